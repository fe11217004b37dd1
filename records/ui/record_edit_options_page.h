#pragma once
// CConfigureEditRecordPage (dialog 3105 "Edit Record"), the page of the
// "Configure Edit Record" sheet: the editor's font and size, its display
// options and the record number increment.
//
//   2113 "&Font:"                      the screen's font families
//   2115 "&Size:"                      6 to 72 points, the common sizes offered
//   2177 "Show Invisible &Characters"  2176 "Show Field &Numbers"
//   2175 "Show &Empty Fields"          2181 "Show &Term List Buttons"
//   2179 "Show &Record Toolbar"
//   2339 "Record Number &Increment:"   1 to 10000
//
// A size or increment out of its range (or no number) keeps the sheet open
// with the range message. Apply (and OK) hand the values to the callback.
// A choice in either box or a click on a check marks the page modified.

#include <functional>

#include "platform/ui/property_page.h"
#include "platform/ui/property_sheet.h"
#include "records/record_edit_view.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CConfigureEditRecordPage : public CPropertyPage {
public:
    enum : int {
        IDD = 3105,
        IDC_FONT = 2113,
        IDC_SIZE = 2115,
        IDC_INVISIBLES = 2177,
        IDC_FIELD_NUMBERS = 2176,
        IDC_EMPTY_FIELDS = 2175,
        IDC_LIST_BUTTONS = 2181,
        IDC_RECORD_TOOLBAR = 2179,
        IDC_INCREMENT = 2339,
    };
    using ApplyCallback = std::function<void(const EditRecordOptions& options)>;

    explicit CConfigureEditRecordPage(ApplyCallback apply);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnApply() override;

    EditRecordOptions m_options;
    QComboBox& SizeCombo() { return *m_size; }
    QLineEdit& IncrementEdit() { return *m_increment; }
    QCheckBox& Check(int index) { return *m_checks[index]; }

private:
    ApplyCallback m_apply;
    QComboBox* m_font;
    QComboBox* m_size;
    QCheckBox* m_checks[5];
    QLineEdit* m_increment;
};

// Runs the sheet on options (exec, when given, stands for the modal loop:
// tests drive the sheet through it). FALSE on Cancel.
BOOL RunConfigureEditRecordSheet(EditRecordOptions& options,
                                 const std::function<void(const EditRecordOptions&)>& apply, QWidget* parent,
                                 const std::function<int(CPropertySheet&, CConfigureEditRecordPage&)>& exec = {});
// Installs the sheet as the record editor's Configure Edit Record prompt.
void InstallConfigureEditRecordSheet();
