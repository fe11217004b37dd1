#pragma once
// The small dialogs of the term and journal list windows:
//
//   3098 CEditTermDlg     "Edit Term"     "&Term:" 2094, "&Note:" 2095
//   3097 CEditJournalDlg  "Edit Journal"  "&Journal Title:" 2094,
//                                         "Journal &Abbreviation:" 2095,
//                                         "&Note:" 2096
//   3096 CListFontDlg     "Font"          "&Font:" combo 2113 (at most 31
//                                         characters), "&Size:" 2115 (2 to 72)
//
// The entry fields are single-line styled-text controls exchanged through
// DDX_StyledText. OK refuses an empty first field (4097) and a field of more
// than 255 characters, and keeps the dialog open with the focus there.
//
// RunListDialog runs a dialog modally; tests replace the modal loop with a
// function that fills and closes the dialog (SetListDialogExec).

#include <QDialog>
#include <array>
#include <functional>
#include <vector>

#include "base/profile_font.h"
#include "interchange/list_entry.h"
#include "platform/core/data_exchange.h"
#include "platform/ui/styled_text_control.h"

class QComboBox;
class QLineEdit;

int RunListDialog(QDialog& dialog);
void SetListDialogExec(std::function<int(QDialog&)> exec);

class CListEntryDlg : public QDialog, public IExchangeControls, public IStyledTextControlHost {
public:
    static constexpr int kFirstFieldId = 2094;
    static constexpr int kMaxFieldLength = 255;

    // Edits entry's first fields.size() texts under the labels given.
    CListEntryDlg(const QString& caption, const std::vector<const char*>& labels, CListEntry& entry,
                  QWidget* parent = nullptr);

    CStyledTextControl& Field(int index) { return *m_fields[static_cast<std::size_t>(index)]; }
    int FieldCount() const { return static_cast<int>(m_fields.size()); }

    void accept() override;

    // ---- IExchangeControls, IStyledTextControlHost ------------------------------
    CString GetControlText(int) override { return {}; }
    void SetControlText(int, const CString&) override {}
    CStringArray GetListItems(int) override { return {}; }
    void SetListItems(int, const CStringArray&) override {}
    void FocusControl(int id) override;
    CStyledTextControl* GetStyledTextControl(int id) override;

private:
    void Exchange(CDataExchange& dx);

    CListEntry& m_entry;
    std::vector<CStyledTextControl*> m_fields;
};

class CEditTermDlg : public CListEntryDlg {
public:
    explicit CEditTermDlg(CListEntry& entry, QWidget* parent = nullptr);
};

class CEditJournalDlg : public CListEntryDlg {
public:
    explicit CEditJournalDlg(CListEntry& entry, QWidget* parent = nullptr);
};

class CListFontDlg : public QDialog {
public:
    static constexpr int kMinSize = 2;
    static constexpr int kMaxSize = 72;

    // Shows font's face and its point size (from the height at the screen's
    // pixels per inch).
    explicit CListFontDlg(const LogFont& font, QWidget* parent = nullptr);

    QComboBox& FaceBox() { return *m_face; }
    QLineEdit& SizeEdit() { return *m_size; }
    // The chosen font (valid after OK).
    const LogFont& GetFont() const { return m_font; }

    void accept() override;

private:
    QComboBox* m_face;
    QLineEdit* m_size;
    LogFont m_font;
};
