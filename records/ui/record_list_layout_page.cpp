/*
 * Edits a record list's font and its columns on a property page, and runs the sheet around that
 * page. The caller's choice is copied into the page, shown in the controls by DoDataExchange, read
 * back and checked by the same method, and handed to the caller only when the sheet ends with
 * IDOK. Field combos work with item positions while the layout stores field codes, so two static
 * methods convert between them. The combos have to be filled before a choice is shown, since a
 * position can only be selected once its item exists.
 */
#include "records/ui/record_list_layout_page.h"

#include "records/ui/record_preview_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>

#include "base/profile_font.h"
#include "framework/ui/font_combos.h"
#include "framework/ui/qt_text.h"
#include "platform/core/data_exchange.h"
#include "platform/core/ui_services.h"
#include "storage/db/workform.h"

namespace {

constexpr UINT kSheetCaption = 5320;  // "Configure Record List"

// The five fixed items and the code each stands for.
struct FixedItem {
    const char* text;
    int code;
};
// The order here is the order in the combos, so the index in this table is the item number: Title
// is item 1 and stands for code 254.
constexpr FixedItem kFixedItems[DBRecordListLayoutDlg::kFixedFieldItems] = {
    {"Author", 255}, {"Title", 254}, {"Date", 253}, {"Workform", 252}, {"Record Number", 0},
};
constexpr int kFieldCount = 45;

// The whole text is a decimal integer (surrounding blanks allowed).
bool ParseInt(const CString& text, int& value) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    // Empty or all blank text is refused here, before from_chars.
    if (begin == end) return false;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // Both tests are needed: "12pt" parses as 12 but stops at the p, so ptr is not last, while a
    // number too large for int reaches the end with an error in ec.
    return ec == std::errc() && ptr == last;
}

}  // namespace

DBRecordListLayoutDlg::DBRecordListLayoutDlg() : CPropertyPage(IDD, "Layout") {
    m_font = new QComboBox(this);
    m_font->setEditable(true);
    m_font->setInsertPolicy(QComboBox::NoInsert);
    m_size = new QComboBox(this);
    m_size->setEditable(true);
    m_size->setInsertPolicy(QComboBox::NoInsert);
    AddControl(IDC_FONT, *m_font);
    AddControl(IDC_SIZE, *m_size);

    auto* fontLabel = new QLabel(QStringLiteral("&Font:"), this);
    fontLabel->setBuddy(m_font);
    auto* sizeLabel = new QLabel(QStringLiteral("&Size:"), this);
    sizeLabel->setBuddy(m_size);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(fontLabel);
    fontRow->addWidget(m_font, 1);
    fontRow->addSpacing(12);
    fontRow->addWidget(sizeLabel);
    fontRow->addWidget(m_size);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Heading"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Field"), this), 0, 2);
    // Row 0 of the grid holds the headings, so column i sits in row i + 1. Its three control ids
    // are the matching FIRST constants plus i.
    for (int i = 0; i < DBColumnLayout::kColumnCount; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        m_show[k] = new QCheckBox(i == 0 ? QStringLiteral("Show:") : QString(), this);
        m_heading[k] = new QLineEdit(this);
        m_heading[k]->setMaxLength(kMaxHeading);
        m_field[k] = new QComboBox(this);
        // Its size follows its items (they come when the page opens).
        m_field[k]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        AddControl(IDC_SHOW_FIRST + i, *m_show[k]);
        AddControl(IDC_HEADING_FIRST + i, *m_heading[k]);
        AddControl(IDC_FIELD_FIRST + i, *m_field[k]);
        grid->addWidget(m_show[k], i + 1, 0);
        grid->addWidget(m_heading[k], i + 1, 1);
        grid->addWidget(m_field[k], i + 1, 2);
        QObject::connect(m_show[k], &QCheckBox::toggled, this, [this]() { UpdateControls(); });
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fontRow);
    layout->addSpacing(8);
    layout->addLayout(grid);
    layout->addStretch(1);
}

// Positions 0 to 4 come from the table, later ones are shifted by 4: item 5 gives field 1 and item
// 49 gives field 45. The -1 also covers a combo with no selection, whose index is -1.
int DBRecordListLayoutDlg::CodeOfItem(int item) {
    if (item >= 0 && item < kFixedFieldItems) return kFixedItems[item].code;
    if (item >= kFixedFieldItems && item < kFixedFieldItems + kFieldCount) return item - (kFixedFieldItems - 1);
    return -1;
}

// The reverse of CodeOfItem. The table is searched first, which is how code 0 finds Record Number
// at item 4; code 1 then gives item 5.
int DBRecordListLayoutDlg::ItemOfCode(int code) {
    for (int i = 0; i < kFixedFieldItems; ++i)
        if (kFixedItems[i].code == code) return i;
    if (code >= 1 && code <= kFieldCount) return code + (kFixedFieldItems - 1);
    return -1;
}

BOOL DBRecordListLayoutDlg::OnInitDialog() {
    FillScreenFontCombo(*m_font);
    m_size->clear();
    for (int points : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_size->addItem(QString::number(points));
    QStringList names;
    for (const FixedItem& item : kFixedItems) names << QString::fromLatin1(item.text);
    // Field k must land at item 4 + k, so these lines have to follow the five fixed names directly
    // and in field order.
    for (const CString& line : GetWorkformList().GetDefault().GetFieldListLines()) names << ToQString(line);
    for (QComboBox* combo : m_field) {
        combo->clear();
        combo->addItems(names);
        // The grid shares its width between the heading and field columns:
        // a field combo never gets less than its widest item.
        combo->setMinimumWidth(combo->sizeHint().width());
    }
    const BOOL result = CPropertyPage::OnInitDialog();
    // Needed even though the boxes are connected: toggled is emitted only on a change, so a box
    // that was unchecked and stays so would leave its heading and field enabled.
    UpdateControls();
    return result;
}

// Works in both directions: with m_bSaveAndValidate unset it fills the controls from m_choice and
// returns, otherwise it reads the controls into m_choice.
void DBRecordListLayoutDlg::DoDataExchange(CDataExchange& dx) {
    if (!dx.m_bSaveAndValidate) {
        m_font->setEditText(ToQString(m_choice.fontName));
        m_size->setEditText(QString::number(m_choice.fontSize));
        for (int i = 0; i < DBColumnLayout::kColumnCount; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            const DBColumnSpec& c = m_choice.layout.Column(i);
            m_show[k]->setChecked(c.shown != 0);
            m_heading[k]->setText(ToQString(c.title).left(kMaxHeading));
            // A code that has no item, such as 46, gives -1, which max turns into item 0, Author.
            m_field[k]->setCurrentIndex(std::max(ItemOfCode(c.fieldCode), 0));
        }
        return;
    }
    dx.PrepareCtrl(IDC_FONT);
    CString face = FromQString(m_font->currentText().trimmed());
    if (face.size() > kMaxFaceNameLength) face.resize(kMaxFaceNameLength);
    dx.PrepareCtrl(IDC_SIZE);
    int size = 0;
    // ParseInt comes first, so that the range is tested only on a number that was really read;
    // "abc" and "73" end in the same message.
    if (!ParseInt(FromQString(m_size->currentText()), size) || size < kMinSize || size > kMaxSize) {
        AfxMessageBox(CString("Please enter an integer between ") + std::to_string(kMinSize) + " and " +
                      std::to_string(kMaxSize) + ".");
        dx.Fail();
    }
    // The values are gathered in a copy that starts from m_choice, so whatever this page has no
    // control for is carried over, and m_choice changes in a single assignment at the end.
    RecordListLayoutChoice choice = m_choice;
    choice.fontName = face;
    choice.fontSize = size;
    for (int i = 0; i < DBColumnLayout::kColumnCount; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        DBColumnSpec& c = choice.layout.Column(i);
        c.shown = m_show[k]->isChecked() ? 1 : 0;
        CString title = FromQString(m_heading[k]->text());
        // The edit's own limit counts QString's UTF-16 units, so the length is checked again on
        // the converted text.
        if (title.size() > static_cast<std::size_t>(kMaxHeading)) title.resize(static_cast<std::size_t>(kMaxHeading));
        c.title = title;
        const int code = CodeOfItem(m_field[k]->currentIndex());
        // With nothing selected in the combo the code is -1 and the column keeps the field it had.
        if (code >= 0) c.fieldCode = code;
    }
    m_choice = choice;
}

void DBRecordListLayoutDlg::UpdateControls() {
    bool any = false;
    for (int i = 0; i < DBColumnLayout::kColumnCount; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const bool on = m_show[k]->isChecked();
        m_heading[k]->setEnabled(on);
        m_field[k]->setEnabled(on);
        any = any || on;
    }
    // The page has no parent sheet until it is added to one; the columns are then still updated
    // and only the button is left out.
    if (CPropertySheet* sheet = GetParentSheet()) sheet->OkButton().setEnabled(any);
}

bool RunRecordListLayoutSheet(RecordListLayoutChoice& choice, QWidget* parent,
                              const std::function<int(CPropertySheet&, DBRecordListLayoutDlg&)>& exec) {
    DBRecordListLayoutDlg page;
    page.m_choice = choice;
    CPropertySheet sheet(kSheetCaption, parent);
    sheet.ShowApplyButton(false);
    sheet.AddPage(&page);
    // The preview pane's page second, when the database has its settings.
    std::unique_ptr<IPreviewPage> preview = choice.hasPreview ? MakePreviewPage(choice.preview) : nullptr;
    if (preview) sheet.AddPage(&preview->Page());
    // The caller's exec takes the sheet and the page, while DoModalOr passes only the sheet, so a
    // lambda adds the page. An empty exec is passed on as an empty function.
    const int result =
        sheet.DoModalOr(exec ? std::function<int(CPropertySheet&)>([&](CPropertySheet& s) { return exec(s, page); })
                             : std::function<int(CPropertySheet&)>());
    // On any other result choice is still as the caller gave it, because the page worked on its
    // own copy.
    if (result != IDOK) return false;
    // The preview settings are set aside because the next assignment replaces the whole choice.
    // The preview page then writes over them, so a value it does not touch stays as it was.
    const CBibliographySettings before = choice.preview;
    choice = page.m_choice;
    choice.preview = before;
    if (preview) preview->GetSettings(choice.preview);
    // Becomes false as well when the settings were there but MakePreviewPage gave no page.
    choice.hasPreview = preview != nullptr;
    return true;
}

void InstallRecordListLayoutSheet(std::function<int(CPropertySheet&, DBRecordListLayoutDlg&)> exec) {
    // The prompt holds its own copy of exec, so it can be called long after this function has
    // returned.
    DBRecordListView::SetConfigurePrompt([exec](DBRecordListView& view, RecordListLayoutChoice& choice) {
        (void)view;
        return RunRecordListLayoutSheet(choice, QApplication::activeWindow(), exec);
    });
}
