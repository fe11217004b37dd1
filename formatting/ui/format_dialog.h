#pragma once
// What the style editor's dialogs share: how they run modally (and how
// tests drive them instead), the dialog whose controls sit on one body
// page, and the control makers and exchange steps of the option records.
//
// An option record's dialog edits the record's members through its
// controls; when saving fails (a value outside its limit) the dialog stays
// open with the message shown and the focus on the control. The limits are
// the records' own (Validate in formatting/field_format_base.h), so the
// dialogs and the records never disagree about what is accepted.

#include <QDialog>
#include <functional>
#include <initializer_list>
#include <vector>

#include "formatting/field_format_base.h"
#include "platform/ui/property_page.h"

class CPropertySheet;
class CStyledString;
class CStyledTextControl;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;

// ---- Running -----------------------------------------------------------------

// Tests install a function that drives a dialog shown without a modal loop
// and returns IDOK or IDCANCEL (the dialog is closed afterwards if still
// open); an empty function restores the modal loop.
using FormatDialogDriver = std::function<int(QDialog&)>;
void SetFormatDialogDriver(FormatDialogDriver driver);
// Keeps a driver installed for its lifetime.
class CFormatDialogDriverScope {
public:
    explicit CFormatDialogDriverScope(FormatDialogDriver driver) { SetFormatDialogDriver(std::move(driver)); }
    ~CFormatDialogDriverScope() { SetFormatDialogDriver({}); }
    CFormatDialogDriverScope(const CFormatDialogDriverScope&) = delete;
    CFormatDialogDriverScope& operator=(const CFormatDialogDriverScope&) = delete;
};

// Runs the dialog (modally, or through the driver): IDOK or IDCANCEL.
int RunFormatDialog(QDialog& dialog);
int RunFormatSheet(CPropertySheet& sheet);

// ---- The dialog ----------------------------------------------------------------

// A dialog whose controls are on one body page (so the exchange routines
// reach them by id as on a sheet's page), with OK and Cancel below. OK
// saves the body (UpdateData TRUE) and closes only when that succeeds;
// Cancel closes without saving.
class CFormatDialog : public QDialog {
public:
    CFormatDialog(UINT dialogId, const CString& caption, QWidget* parent);

    CPropertyPage& Body() { return m_body; }
    UINT GetDialogId() const { return m_body.GetTemplateId(); }

    // Loads the controls (UpdateData FALSE), centres on the parent and
    // runs: IDOK after a successful save.
    int DoModal();
    void accept() override;

    // The exchange of the dialog's members with its controls.
    virtual void DoDataExchange(CDataExchange& dx) = 0;

protected:
    // Adds a Help button to the buttons.
    void AddHelpButton();

private:
    class CBody : public CPropertyPage {
    public:
        CBody(CFormatDialog& owner, UINT dialogId) : CPropertyPage(dialogId, {}), m_owner(owner) {}
        void DoDataExchange(CDataExchange& dx) override { m_owner.DoDataExchange(dx); }

    private:
        CFormatDialog& m_owner;
    };

    CBody m_body;
    QDialogButtonBox* m_buttons;
};

// ---- Controls --------------------------------------------------------------------

// Controls made on page and registered there under id.
QCheckBox* MakeFormatCheck(CPropertyPage& page, int id, const char* caption);
QComboBox* MakeFormatList(CPropertyPage& page, int id, std::initializer_list<const char*> items);
QLineEdit* MakeFormatCountEdit(CPropertyPage& page, int id);
// A single-line styled-text control (its text's limit is the record's,
// checked on saving).
CStyledTextControl* MakeFormatStyledEdit(CPropertyPage& page, int id);
// Radio buttons with the ids given, one per caption, as one group.
std::vector<QRadioButton*> MakeFormatRadios(CPropertyPage& page, std::initializer_list<int> ids,
                                            std::initializer_list<const char*> captions);

// A label for buddy (its "&" key moves there).
QLabel* FormatLabel(QWidget& parent, const char* text, QWidget* buddy);
// label and control in row of grid; the control spans columns 1..span.
void AddFormatRow(QWidget& parent, QGridLayout& grid, int row, const char* label, QWidget& control, int span = 1);

// ---- Exchange --------------------------------------------------------------------

// A check box as 0 or 1.
void ExchangeFormatCheck(CDataExchange& dx, int id, int& value);
// A drop-down list's position.
void ExchangeFormatList(CDataExchange& dx, int id, int& value);
// A count as decimal text; text that is no integer shows the framework's
// message and fails.
void ExchangeFormatCount(CDataExchange& dx, int id, int& value);
// The radio group of buttonIds: the value is the position of the checked
// button in that list (buttonIds[value] checked on loading).
void ExchangeFormatRadios(CDataExchange& dx, const std::vector<int>& buttonIds, int& value);
// Saving: when the record's check failed, shows its message, puts the focus
// on its control and fails the exchange.
void CheckFormatRecord(CDataExchange& dx, const CFieldFormatCheck& check);
