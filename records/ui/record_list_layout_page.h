#pragma once
// The "Configure Record List" sheet (string 5320) and its layout page
// DBRecordListLayoutDlg (dialog 3109): the list font and the six columns.
//
//   2113 "&Font:"  the screen's font families (an editable combo)
//   2115 "&Size:"  6 to 72 points, the common sizes offered
//   per column i = 0..5:
//     2056+i  check box "Show:" (the first), the column is shown
//     2123+i  heading edit, at most 31 characters
//     2081+i  field combo: "Author" 255, "Title" 254, "Date" 253,
//             "Workform" 252, "Record Number" 0, then "(%02d) %s" for the
//             fields 1..45 of the built-in default workform (item 4+k is
//             field k)
//
// A column's heading and field are enabled while its box is checked; the
// sheet's OK button while at least one box is. A size outside 6 to 72 (or
// not a number) keeps the sheet open with the range message.
//
// The sheet has this one page: the record preview page comes with the
// preview pane in a later version.
//
// InstallRecordListLayoutSheet makes the sheet the Configure Record List
// prompt of every record list view (DBRecordListView::SetConfigurePrompt).

#include <QPointer>
#include <array>
#include <functional>

#include "base/profile_font.h"
#include "platform/ui/property_page.h"
#include "platform/ui/property_sheet.h"
#include "records/record_list_view.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class DBRecordListLayoutDlg : public CPropertyPage {
public:
    static constexpr UINT IDD = 3109;
    static constexpr int IDC_FONT = 2113;
    static constexpr int IDC_SIZE = 2115;
    static constexpr int IDC_SHOW_FIRST = 2056;
    static constexpr int IDC_FIELD_FIRST = 2081;
    static constexpr int IDC_HEADING_FIRST = 2123;
    static constexpr int kMaxHeading = 31;
    static constexpr int kMinSize = kMinFontPoints;
    static constexpr int kMaxSize = kMaxFontPoints;
    // The five fixed items of the field combos, before the 45 fields.
    static constexpr int kFixedFieldItems = 5;

    DBRecordListLayoutDlg();

    // What the page edits (filled before the sheet runs, read after OK).
    RecordListLayoutChoice m_choice;

    // The field code of field combo item, and the item of a code (-1 for a
    // code the combo does not offer).
    static int CodeOfItem(int item);
    static int ItemOfCode(int code);

    QComboBox& FontCombo() { return *m_font; }
    QComboBox& SizeCombo() { return *m_size; }
    QCheckBox& ShowBox(int i) { return *m_show[static_cast<std::size_t>(i)]; }
    QLineEdit& HeadingEdit(int i) { return *m_heading[static_cast<std::size_t>(i)]; }
    QComboBox& FieldCombo(int i) { return *m_field[static_cast<std::size_t>(i)]; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;

    // Enables each column's heading and field by its box, and the sheet's
    // OK button by whether any box is checked.
    void UpdateControls();

private:
    QComboBox* m_font;
    QComboBox* m_size;
    std::array<QCheckBox*, 6> m_show{};
    std::array<QLineEdit*, 6> m_heading{};
    std::array<QComboBox*, 6> m_field{};
};

// The sheet with the layout page, filled from choice; true (and choice
// read back) on OK. exec (tests) replaces the modal run: it gets the sheet
// shown without a modal loop and returns IDOK or IDCANCEL after driving it.
bool RunRecordListLayoutSheet(RecordListLayoutChoice& choice, QWidget* parent,
                              const std::function<int(CPropertySheet&, DBRecordListLayoutDlg&)>& exec = {});

// Installs the sheet as the Configure Record List prompt (exec as above).
void InstallRecordListLayoutSheet(std::function<int(CPropertySheet&, DBRecordListLayoutDlg&)> exec = {});
