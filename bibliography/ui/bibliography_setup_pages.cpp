/*
 * Builds the property pages for bibliography settings and the record preview, and moves their
 * values between settings objects, page members and Qt controls. SetFromSettings fills a page's
 * members, DoDataExchange carries them to the controls or back, and GetSettings copies them out,
 * so controls must be saved into the members before GetSettings is called. The direction is set by
 * m_bSaveAndValidate: true reads and checks the controls, false displays the members. Helpers
 * create the controls and register them under numeric ids. A shared table ties the optional-field
 * boxes to their settings members and field numbers on two of the pages.
 */
#include "bibliography/ui/bibliography_setup_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <charconv>

#include "formatting/output_style_doc.h"
#include "framework/document_ptr.h"
#include "framework/exchange.h"
#include "framework/file_locations.h"
#include "framework/file_locations_dialog.h"
#include "framework/file_locations_display.h"
#include "framework/file_locations_recent.h"
#include "framework/open_files.h"
#include "framework/ui/font_combos.h"
#include "framework/ui/qt_text.h"
#include "framework/ui/select_fields_dlg.h"
#include "platform/core/exceptions.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/ui/styled_text_control.h"
#include "records/stored_settings.h"
#include "storage/ui/sort_order_exchange.h"
#include "storage/ui/styled_text_exchange.h"

namespace {

// A twip is 1/1440 inch, so this limit is 11520 / 1440 = 8 inches. The margins and both indents
// use it.
constexpr int kMaxTwips = 11520;
constexpr UINT kMsgIntegerRange = 61714;  // "Please enter an integer between %1 and %2."

// A nonzero value shows as checked, but saving writes back exactly 1 or 0, so other nonzero values
// are normalised on the way through.
void ExchangeCheck(CDataExchange& dx, QCheckBox& box, int& value) {
    if (dx.m_bSaveAndValidate)
        value = box.isChecked() ? 1 : 0;
    else
        box.setChecked(value != 0);
}

// The member holds the position in the list, so the order of the items is part of the stored
// meaning. Qt reports -1 when nothing is selected; saving turns that into 0, the first item.
void ExchangeIndex(CDataExchange& dx, QComboBox& combo, int& value) {
    if (dx.m_bSaveAndValidate)
        value = std::max(0, combo.currentIndex());
    else
        combo.setCurrentIndex(value);
}

// Two radio buttons as the index 0 or 1.
void ExchangeRadio(CDataExchange& dx, QRadioButton& first, QRadioButton& second, int& index) {
    // Only the second button is tested, so index 0 also results when neither button is checked.
    if (dx.m_bSaveAndValidate)
        index = second.isChecked() ? 1 : 0;
    else
        (index != 0 ? second : first).setChecked(true);
}

// Decimal text within [low, high]; otherwise 61714 and the exchange stops there.
void ExchangeInt(CDataExchange& dx, int id, int& value, int low, int high) {
    // Names the control before any reading or checking, so that a later failure can be tied to
    // this field.
    dx.PrepareCtrl(id);
    if (!dx.m_bSaveAndValidate) {
        dx.m_pControls->SetControlText(id, std::to_string(value));
        return;
    }
    // From here on the control is being saved. The text is parsed into a local first, and the
    // member is assigned only after all the checks.
    CString text = dx.m_pControls->GetControlText(id);
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    // Strips spaces at both ends because from_chars accepts no leading blanks: " 12 " gives first
    // 1 and last 2, hence a length of 2 and "12". Text made only of spaces has no first position
    // and becomes empty, which avoids calling substr with npos.
    text = first == CString::npos ? CString() : text.substr(first, last - first + 1);
    int read = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
    // Comparing end with the end of the text rejects trailing characters: "12a" parses as 12 but
    // stops before the "a". A number too large for int is caught through ec, and both limits
    // themselves are allowed. A leading minus is read, a leading plus is not.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || read < low || read > high) {
        CString message;
        AfxFormatString2(message, kMsgIntegerRange, std::to_string(low), std::to_string(high));
        AfxMessageBox(message, MB_ICONEXCLAMATION, kMsgIntegerRange);
        // The exchange ends here, so the assignment below is not reached and the member keeps its
        // previous value.
        dx.Fail();
    }
    value = read;
}

// The range check works on the number that the transfer has just put in value, so the transfer has
// to come first. The limits are in twips, whatever text the control shows.
void ExchangeTwips(CDataExchange& dx, int id, int& value, int low, int high) {
    DDX_Twips(dx, id, value);
    DDV_MinMaxTwips(dx, value, low, high);
}

// The length limit applies to the plain text returned by GetText, and is checked only when saving.
// An existing longer value can therefore still be displayed.
void ExchangeStyled(CDataExchange& dx, int id, CStyledString& value, int maxChars) {
    DDX_StyledText(dx, id, value);
    if (dx.m_bSaveAndValidate) DDV_MaxChars(dx, value.GetText(), maxChars);
}

// The style combo's path: shown abbreviated, read back expanded; on saving
// the file must exist, and it goes first in "Recent Styles".
void ExchangeStylePath(CDataExchange& dx, int id, CString& path) {
    DDX_OutputStyleFileName(dx, id, path);
    DDV_OutputStyleFileExists(dx, path);
    // Comes after the existence check so that a path which fails it does not enter the recent
    // list. Displaying a page leaves that list alone.
    if (dx.m_bSaveAndValidate) GetRecentStyles().Add(path);
}

// Editable, so a path can be typed as well as picked. NoInsert stops Qt from adding typed text to
// the list, whose contents come from FillStyleCombo.
QComboBox* MakeStyleCombo(CPropertyPage& page, int id) {
    auto* combo = new QComboBox(&page);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setObjectName(QString::number(id));
    combo->setMinimumContentsLength(40);
    page.AddControl(id, *combo);
    return combo;
}

// The recent styles, abbreviated as the combo shows them, sorted.
void FillStyleCombo(QComboBox& combo) {
    // Remembers the edit text because clearing and refilling an editable combo changes it; the
    // last step puts it back. Callers that want a different text must set it after this call.
    const QString text = combo.currentText();
    QStringList items;
    for (const CString& entry : GetRecentStyles().GetEntries())
        if (!entry.empty()) items << ToQString(AbbreviatePath(entry, GetDefaultStyleFolder(), ".bos"));
    // Done after shortening, since entries that differ as stored may read the same once
    // abbreviated.
    items.removeDuplicates();
    items.sort(Qt::CaseInsensitive);
    combo.clear();
    combo.addItems(items);
    combo.setEditText(text);
}

// "...": the file dialog from the folder of the combo's style, else the
// default styles folder; the chosen file goes into "Recent Styles" and the
// combo. False when cancelled.
bool BrowseForStyle(QComboBox& combo, CString& chosen) {
    // The combo shows shortened paths, so its text is expanded to a full path before the dialog
    // gets it as a starting point.
    const CString current = ExpandPath(FromQString(combo.currentText()), GetDefaultStyleFolder(), ".bos");
    if (!ChooseOutputStyleFile(current, chosen)) return false;
    // Added before the refill so that the new style is already in the list. The refill restores
    // the old edit text, which is why the chosen path is written into the combo last.
    GetRecentStyles().Add(chosen);
    FillStyleCombo(combo);
    combo.setEditText(ToQString(AbbreviatePath(chosen, GetDefaultStyleFolder(), ".bos")));
    return true;
}

// The page is the Qt parent at first and the control is registered under its id. Adding it later
// to a group box's layout changes the parent, but lookups by id and stored pointers stay valid.
QCheckBox* MakeCheck(CPropertyPage& page, int id, const char* caption) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), &page);
    box->setObjectName(QString::number(id));
    page.AddControl(id, *box);
    return box;
}

// Qt makes radio buttons with the same parent exclude one another. A page with several independent
// pairs must therefore place each pair in its own group box, as the subject page does.
QRadioButton* MakeRadio(CPropertyPage& page, int id, const char* caption) {
    auto* radio = new QRadioButton(QString::fromUtf8(caption), &page);
    radio->setObjectName(QString::number(id));
    page.AddControl(id, *radio);
    return radio;
}

// A fixed list without typing. Where it is used with ExchangeIndex, the first caption stands for
// 0, the next for 1 and so on, so inserting or reordering captions changes what stored settings
// mean.
QComboBox* MakeList(CPropertyPage& page, int id, std::initializer_list<const char*> items) {
    auto* combo = new QComboBox(&page);
    combo->setObjectName(QString::number(id));
    for (const char* item : items) combo->addItem(QString::fromUtf8(item));
    page.AddControl(id, *combo);
    return combo;
}

QLineEdit* MakeEdit(CPropertyPage& page, int id) {
    auto* edit = new QLineEdit(&page);
    edit->setObjectName(QString::number(id));
    page.AddControl(id, *edit);
    return edit;
}

CStyledTextControl* MakeStyledEdit(CPropertyPage& page, int id) {
    auto* edit = new CStyledTextControl(&page);
    edit->SetMultiLine(false);
    edit->setObjectName(QString::number(id));
    // One line of text plus 12 pixels: a font height of 16 gives a control 28 pixels high.
    edit->setFixedHeight(edit->fontMetrics().height() + 12);
    page.AddControl(id, *edit);
    return edit;
}

// The buddy is the control that receives the focus when the label's "&" shortcut is pressed;
// without one, the shortcut on the label leads nowhere.
QLabel* Label(QWidget* parent, const char* text, QWidget* buddy = nullptr) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    if (buddy != nullptr) label->setBuddy(buddy);
    return label;
}

// The five Show boxes of the field settings, in member order with their ids.
struct ShowBox {
    int id;
    const char* caption;
    // A pointer to member, so one loop can read or write the right flag in any
    // CBibliographyFieldSettings object.
    int CBibliographyFieldSettings::*member;
    // The field's number in the short form's field set, where 0 is the record number.
    int field;
};
// Positions matter: entry i belongs to m_boxes[i] on both the Fields page and the preview page.
// The Fields page also uses fixed slots 5 and 6 after these, so a longer table would collide with
// them.
constexpr ShowBox kShowBoxes[] = {
    {CBibliographySetup_Fields::IDC_RECORD_NUMBERS, "Show Recor&d Numbers",
     &CBibliographyFieldSettings::m_bShowRecordNumbers, 0},
    {CBibliographySetup_Fields::IDC_NOTES, "Show &Notes", &CBibliographyFieldSettings::m_bShowNotes, 42},
    {CBibliographySetup_Fields::IDC_ABSTRACT, "Show &Abstract", &CBibliographyFieldSettings::m_bShowAbstract, 43},
    {CBibliographySetup_Fields::IDC_CALL_NUMBER, "Show &Call Number", &CBibliographyFieldSettings::m_bShowCallNumber,
     44},
    {CBibliographySetup_Fields::IDC_KEYWORDS, "Show &Keywords", &CBibliographyFieldSettings::m_bShowKeywords, 45},
};

}  // namespace

// ---- Reference List ------------------------------------------------------------------------

CBibliographySetup_ReferenceList::CBibliographySetup_ReferenceList() : CPropertyPage(IDD, "Reference List") {
    m_style = MakeStyleCombo(*this, IDC_STYLE);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QString::number(IDC_BROWSE));
    AddControl(IDC_BROWSE, *browse);
    auto* reset = new QPushButton(QStringLiteral("&Reset"), this);
    reset->setObjectName(QString::number(IDC_RESET));
    AddControl(IDC_RESET, *reset);
    m_titleEdit = MakeStyledEdit(*this, IDC_TITLE);
    m_order = MakeList(*this, IDC_ORDER,
                       {"Author/Title/Date", "Author/Date/Title", "Author-Title/Title/Date", "Title/Date",
                        "Date/Author/Title", "Call Number/Author/Title", "Record Number", "Custom"});
    // This is the page's single radio pair and it stays directly under the page, so the two
    // exclude each other without a group box.
    m_ascending = MakeRadio(*this, IDC_ASCENDING, "&Ascending");
    m_descending = MakeRadio(*this, IDC_DESCENDING, "&Descending");
    m_numbering = MakeCheck(*this, IDC_NUMBERING, "&Number References, Beginning With:");
    m_start = MakeEdit(*this, IDC_START);
    m_prefixEdit = MakeStyledEdit(*this, IDC_PREFIX);
    m_suffixEdit = MakeStyledEdit(*this, IDC_SUFFIX);
    m_alignment = MakeList(*this, IDC_ALIGNMENT, {"Left", "Right", "None"});
    m_firstLine = MakeEdit(*this, IDC_FIRST_LINE);
    m_hanging = MakeEdit(*this, IDC_HANGING);
    m_lineSpacing = MakeList(*this, IDC_LINE_SPACING, {"Single", "1.5 Lines", "Double"});
    m_spaceAfter = MakeList(*this, IDC_SPACE_AFTER, {"None", "Single", "1.5 Lines", "Double", "Page Break"});

    auto* grid = new QGridLayout(this);
    // The row number is raised by the last item placed in each row, so an added control must keep
    // the increment on the final one.
    int row = 0;
    grid->addWidget(Label(this, "&Output Style:", m_style), row, 0);
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(m_style, 1);
    styleRow->addWidget(browse);
    styleRow->addWidget(reset);
    grid->addLayout(styleRow, row++, 1, 1, 3);
    grid->addWidget(Label(this, "Reference List &Title:", m_titleEdit), row, 0);
    grid->addWidget(m_titleEdit, row++, 1, 1, 3);
    grid->addWidget(Label(this, "R&eference List Order:", m_order), row, 0);
    grid->addWidget(m_order, row, 1);
    grid->addWidget(m_ascending, row, 2);
    grid->addWidget(m_descending, row++, 3);
    grid->addWidget(m_numbering, row, 0, 1, 2);
    grid->addWidget(m_start, row++, 2);
    grid->addWidget(Label(this, "Prefi&x:", m_prefixEdit), row, 0);
    grid->addWidget(m_prefixEdit, row, 1);
    grid->addWidget(Label(this, "S&uffix:", m_suffixEdit), row, 2);
    grid->addWidget(m_suffixEdit, row++, 3);
    grid->addWidget(Label(this, "Align&ment:", m_alignment), row, 0);
    grid->addWidget(m_alignment, row++, 1);
    grid->addWidget(Label(this, "&First Line:", m_firstLine), row, 0);
    grid->addWidget(m_firstLine, row, 1);
    grid->addWidget(Label(this, "&Hanging:", m_hanging), row, 2);
    grid->addWidget(m_hanging, row++, 3);
    grid->addWidget(Label(this, "&Line Spacing:", m_lineSpacing), row, 0);
    grid->addWidget(m_lineSpacing, row, 1);
    grid->addWidget(Label(this, "&Space After:", m_spaceAfter), row, 2);
    grid->addWidget(m_spaceAfter, row++, 3);
    // By now row is one past the last used row. Giving that empty row the stretch keeps the
    // controls together at the top when the page grows.
    grid->setRowStretch(row, 1);

    // Qt sends activated when the user picks an item, not when code sets the text or index.
    // Refilling the combo or displaying the members therefore does not load a style. The handler
    // receives the picked item's text directly.
    QObject::connect(m_style, &QComboBox::activated, this,
                     [this](int index) { OnStyleChosen(FromQString(m_style->itemText(index))); });
    QObject::connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
    QObject::connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

// Changes members only; a page already on screen shows the new values after UpdateData(FALSE).
void CBibliographySetup_ReferenceList::SetFromSettings(const CBibliographySettings& settings) {
    const CRefListSettings& list = settings.m_refList;
    m_strStylePath = settings.m_strStylePath;
    m_title = list.m_title;
    m_nOrder = list.m_nOrder;
    // The settings store "ascending" while the page keeps a radio index with Ascending first, so
    // the flag is inverted: 1 becomes index 0, and 0 becomes index 1.
    m_nDescending = list.m_bAscending ? 0 : 1;
    m_bNumbering = list.m_bNumbering;
    m_nStart = list.m_nStart;
    m_prefix = list.m_prefix;
    m_suffix = list.m_suffix;
    m_nAlignment = list.m_nAlignment;
    m_nFirstIndent = list.m_nFirstIndent;
    m_nHangingIndent = list.m_nHangingIndent;
    m_nLineSpacing = list.m_nLineSpacing;
    m_nSpaceAfter = list.m_nSpaceAfter;
}

// Writes only the style path and the reference list part, so the caller's object keeps its field,
// font and page layout settings.
void CBibliographySetup_ReferenceList::GetSettings(CBibliographySettings& settings) const {
    CRefListSettings& list = settings.m_refList;
    settings.m_strStylePath = m_strStylePath;
    list.m_title = m_title;
    list.m_nOrder = m_nOrder;
    // Inverts the radio index back: index 0 is stored as ascending 1.
    list.m_bAscending = m_nDescending ? 0 : 1;
    list.m_bNumbering = m_bNumbering;
    list.m_nStart = m_nStart;
    list.m_prefix = m_prefix;
    list.m_suffix = m_suffix;
    list.m_nAlignment = m_nAlignment;
    list.m_nFirstIndent = m_nFirstIndent;
    list.m_nHangingIndent = m_nHangingIndent;
    list.m_nLineSpacing = m_nLineSpacing;
    list.m_nSpaceAfter = m_nSpaceAfter;
}

BOOL CBibliographySetup_ReferenceList::OnInitDialog() {
    // The list is filled before the base class runs its initial exchange, which then puts the
    // current style's path into the edit text.
    FillStyleCombo(*m_style);
    return CPropertyPage::OnInitDialog();
}

// The order here is also the order of checking: the first invalid control ends a save, and members
// handled before it have already been updated.
void CBibliographySetup_ReferenceList::DoDataExchange(CDataExchange& dx) {
    ExchangeStylePath(dx, IDC_STYLE, m_strStylePath);
    ExchangeStyled(dx, IDC_TITLE, m_title, 255);
    DDX_SortOrder(dx.m_bSaveAndValidate, *m_order, m_nOrder);
    // Index 0 is the ascending button and 1 the descending one.
    ExchangeRadio(dx, *m_ascending, *m_descending, m_nDescending);
    ExchangeCheck(dx, *m_numbering, m_bNumbering);
    ExchangeInt(dx, IDC_START, m_nStart, 1, 32767);
    ExchangeStyled(dx, IDC_PREFIX, m_prefix, 63);
    ExchangeStyled(dx, IDC_SUFFIX, m_suffix, 63);
    ExchangeIndex(dx, *m_alignment, m_nAlignment);
    ExchangeTwips(dx, IDC_FIRST_LINE, m_nFirstIndent, 0, kMaxTwips);
    // Unlike the first-line indent, this one may be negative, down to -11520 twips.
    ExchangeTwips(dx, IDC_HANGING, m_nHangingIndent, -kMaxTwips, kMaxTwips);
    ExchangeIndex(dx, *m_lineSpacing, m_nLineSpacing);
    ExchangeIndex(dx, *m_spaceAfter, m_nSpaceAfter);
}

// Runs a small exchange of its own that involves just the style combo, so an invalid entry
// elsewhere on the page does not prevent a style from being loaded. The path is expanded from the
// picked item's text and must exist before anything on the page is replaced.
void CBibliographySetup_ReferenceList::OnStyleChosen(const CString& text) {
    try {
        CString path;
        const bool ok = RunDataExchange(*this, true, [&](CDataExchange& dx) {
            dx.PrepareCtrl(IDC_STYLE);
            path = ExpandPath(text, GetDefaultStyleFolder(), ".bos");
            DDV_OutputStyleFileExists(dx, path);
        });
        if (ok) LoadFromStyle(path);
    } catch (...) {
        ReportCurrentException();
    }
}

// Loads the style named in the combo again, replacing the page's reference list values with those
// of the style. As with a style picked from the list, only the combo is read and checked, so bad
// text in other controls is no obstacle.
void CBibliographySetup_ReferenceList::OnReset() {
    try {
        CString path;
        const bool ok = RunDataExchange(*this, true, [&](CDataExchange& dx) {
            DDX_OutputStyleFileName(dx, IDC_STYLE, path);
            DDV_OutputStyleFileExists(dx, path);
        });
        if (ok) LoadFromStyle(path);
    } catch (...) {
        ReportCurrentException();
    }
}

void CBibliographySetup_ReferenceList::OnBrowse() {
    try {
        CString chosen;
        // Browsing leaves the chosen path in the combo but, being set by code, it sends no
        // activated signal. OnReset is called to read that path and load the style; cancelling
        // skips it.
        if (BrowseForStyle(*m_style, chosen)) OnReset();
    } catch (...) {
        ReportCurrentException();
    }
}

// Replaces the page's values with the reference list layout of a style file and shows them. If the
// file does not yield an output style document, only the path changes and the other members stay.
// In both cases the final display overwrites text typed into the controls but not yet saved.
void CBibliographySetup_ReferenceList::LoadFromStyle(const CString& path) {
    m_strStylePath = path;
    auto* app = dynamic_cast<CBibrexApp*>(AfxGetApp());
    // Opened read-only and without a window, since only its layout is wanted. With no application
    // object the pointer starts out null.
    CDocumentPtr style(app != nullptr ? app->OpenOutputStyle(path, kOpenNoWindow | kOpenReadOnly) : nullptr);
    if (const auto* doc = style.As<COutputStyleDoc>()) {
        CBibliographySettings loaded;
        // SetFromSettings copies the path too, so it must be set here; otherwise the path of the
        // fresh settings object would replace the one just chosen.
        loaded.m_strStylePath = path;
        loaded.m_refList = LayoutOfStyle(*doc).refList;
        SetFromSettings(loaded);
    }
    UpdateData(FALSE);
}

// ---- Fields --------------------------------------------------------------------------------

CBibliographySetup_Fields::CBibliographySetup_Fields() : CPropertyPage(IDD, "Fields") {
    auto* optional = new QGroupBox(QStringLiteral("Optional Fields"), this);
    auto* optionalLayout = new QVBoxLayout(optional);
    for (std::size_t i = 0; i < std::size(kShowBoxes); ++i) {
        m_boxes[i] = MakeCheck(*this, kShowBoxes[i].id, kShowBoxes[i].caption);
        optionalLayout->addWidget(m_boxes[i]);
    }
    auto* shortForm = new QGroupBox(QStringLiteral("Short Form"), this);
    auto* shortLayout = new QHBoxLayout(shortForm);
    m_boxes[5] = MakeCheck(*this, IDC_SHORT_FORM, "&Use Short Form");
    auto* select = new QPushButton(QStringLiteral("&Select Fields..."), this);
    select->setObjectName(QString::number(IDC_SELECT_FIELDS));
    AddControl(IDC_SELECT_FIELDS, *select);
    shortLayout->addWidget(m_boxes[5]);
    shortLayout->addWidget(select);
    auto* alternate = new QGroupBox(QStringLiteral("Alternate Text"), this);
    auto* alternateLayout = new QVBoxLayout(alternate);
    m_boxes[6] = MakeCheck(*this, IDC_ALTERNATE_TEXT, "&Enable Alternate Text Substitution");
    alternateLayout->addWidget(m_boxes[6]);
    auto* column = new QVBoxLayout(this);
    column->addWidget(optional);
    column->addWidget(shortForm);
    column->addWidget(alternate);
    column->addStretch(1);
    QObject::connect(select, &QPushButton::clicked, this, [this] { OnSelectFields(); });
}

// The result is dereferenced without a test, so id must belong to a check box registered on this
// page.
QCheckBox& CBibliographySetup_Fields::Box(int id) const { return *GetDlgItemAs<QCheckBox>(id); }

void CBibliographySetup_Fields::SetFromSettings(const CBibliographySettings& settings) {
    // Takes the whole field settings, including the short form's field set, which has no control
    // on the page itself but is edited through the dialog.
    m_fields = settings.m_fields;
}

void CBibliographySetup_Fields::GetSettings(CBibliographySettings& settings) const {
    settings.m_fields = m_fields;
}

void CBibliographySetup_Fields::DoDataExchange(CDataExchange& dx) {
    for (std::size_t i = 0; i < std::size(kShowBoxes); ++i) ExchangeCheck(dx, *m_boxes[i], m_fields.*kShowBoxes[i].member);
    ExchangeCheck(dx, *m_boxes[5], m_fields.m_bUseShortForm);
    ExchangeCheck(dx, *m_boxes[6], m_fields.m_bAlternateText);
    // The short form always holds the optional fields that are shown.
    for (const ShowBox& show : kShowBoxes) {
        // This runs in both directions, so the set is brought into line even when the page is only
        // displayed. With Show Notes on, field 42 is added; with it off, 42 is removed, even if it
        // was in the set before. Fields outside the table are left as they are.
        if (m_fields.*show.member)
            m_fields.m_shortFormFields.Add(show.field);
        else
            m_fields.m_shortFormFields.Remove(show.field);
    }
}

// Lets the user choose the short form's fields, then carries the choice back to the Show boxes so
// that set and boxes agree.
void CBibliographySetup_Fields::OnSelectFields() {
    // Saves the boxes first, so the dialog starts from a set that matches what is currently
    // ticked.
    if (!UpdateData(TRUE)) return;
    // The dialog works on a copy; cancelling leaves the page's set untouched.
    CFieldSet fields = m_fields.m_shortFormFields;
    CSelectFieldsDlg dialog(fields, this);
    dialog.TEST_exec = TEST_execSelectFields;
    if (!dialog.Run()) return;
    // The dialog lists fields 1-45 only: the record number keeps its box.
    const bool recordNumbers = m_fields.m_shortFormFields.Contains(0);
    // The dialog's result replaces the entire set, which would lose field 0, so its presence was
    // noted beforehand and is restored next.
    m_fields.m_shortFormFields = fields;
    if (recordNumbers) m_fields.m_shortFormFields.Add(0);
    // The boxes must follow the dialog's choice before UpdateData, because the exchange rebuilds
    // these fields in the set from the flags. If field 43 was deselected, m_bShowAbstract becomes
    // 0 here; left at 1, it would put 43 straight back. Field 0 is skipped since the dialog does
    // not offer it.
    for (const ShowBox& show : kShowBoxes)
        if (show.field != 0) m_fields.*show.member = fields.Contains(show.field) ? 1 : 0;
    UpdateData(FALSE);
}

// ---- Page Layout ---------------------------------------------------------------------------

CBibliographySetup_PageSetup::CBibliographySetup_PageSetup() : CPropertyPage(IDD, "Page Layout") {
    auto* font = new QComboBox(this);
    font->setEditable(true);
    font->setInsertPolicy(QComboBox::NoInsert);
    font->setObjectName(QString::number(IDC_FONT));
    AddControl(IDC_FONT, *font);
    auto* size = new QComboBox(this);
    size->setEditable(true);
    size->setInsertPolicy(QComboBox::NoInsert);
    size->setObjectName(QString::number(IDC_SIZE));
    AddControl(IDC_SIZE, *size);
    QLineEdit* left = MakeEdit(*this, IDC_LEFT);
    QLineEdit* right = MakeEdit(*this, IDC_RIGHT);
    QLineEdit* top = MakeEdit(*this, IDC_TOP);
    QLineEdit* bottom = MakeEdit(*this, IDC_BOTTOM);
    QCheckBox* number = MakeCheck(*this, IDC_NUMBER_PAGES, "&Number Pages, Beginning With:");
    QLineEdit* first = MakeEdit(*this, IDC_FIRST_PAGE);
    QCheckBox* suppress = MakeCheck(*this, IDC_SUPPRESS_FIRST, "&Suppress First Page Number");
    QComboBox* alignment = MakeList(*this, IDC_NUMBER_ALIGNMENT, {"Left", "Center", "Right"});
    QComboBox* location = MakeList(*this, IDC_NUMBER_LOCATION, {"Header", "Footer"});

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label(this, "&Font:", font), 0, 0);
    grid->addWidget(font, 0, 1);
    grid->addWidget(Label(this, "&Size:", size), 0, 2);
    grid->addWidget(size, 0, 3);
    auto* margins = new QGroupBox(QStringLiteral("Margins"), this);
    // Items added to a group box's layout become children of that box, although they were created
    // with the page as parent.
    auto* marginGrid = new QGridLayout(margins);
    marginGrid->addWidget(Label(this, "&Left:", left), 0, 0);
    marginGrid->addWidget(left, 0, 1);
    marginGrid->addWidget(Label(this, "R&ight:", right), 0, 2);
    marginGrid->addWidget(right, 0, 3);
    marginGrid->addWidget(Label(this, "T&op:", top), 1, 0);
    marginGrid->addWidget(top, 1, 1);
    marginGrid->addWidget(Label(this, "&Bottom:", bottom), 1, 2);
    marginGrid->addWidget(bottom, 1, 3);
    grid->addWidget(margins, 1, 0, 1, 4);
    auto* numbers = new QGroupBox(QStringLiteral("Page Numbers"), this);
    auto* numberGrid = new QGridLayout(numbers);
    numberGrid->addWidget(number, 0, 0, 1, 2);
    numberGrid->addWidget(first, 0, 2);
    numberGrid->addWidget(suppress, 1, 0, 1, 3);
    numberGrid->addWidget(Label(this, "&Alignment:", alignment), 2, 0);
    numberGrid->addWidget(alignment, 2, 1);
    numberGrid->addWidget(Label(this, "&Location:", location), 3, 0);
    numberGrid->addWidget(location, 3, 1);
    grid->addWidget(numbers, 2, 0, 1, 4);
    grid->setRowStretch(3, 1);
}

void CBibliographySetup_PageSetup::SetFromSettings(const CBibliographySettings& settings) {
    m_strFontName = settings.m_strFontName;
    m_nFontSize = settings.m_nFontSize;
    m_layout = settings.m_pageLayout;
}

void CBibliographySetup_PageSetup::GetSettings(CBibliographySettings& settings) const {
    settings.m_strFontName = m_strFontName;
    settings.m_nFontSize = m_nFontSize;
    settings.m_pageLayout = m_layout;
}

// Fills the font and size lists before the base class displays the values. The copy mode flag is
// read here, so it has to be set before the page is initialised.
BOOL CBibliographySetup_PageSetup::OnInitDialog() {
    FillPrinterFontCombo(*GetDlgItemAs<QComboBox>(IDC_FONT));
    FillFontSizeCombo(*GetDlgItemAs<QComboBox>(IDC_SIZE));
    if (m_bCopySpecialMode) {
        // Copied records carry no pages.
        for (int id : {IDC_LEFT, IDC_RIGHT, IDC_TOP, IDC_BOTTOM, IDC_NUMBER_PAGES, IDC_FIRST_PAGE,
                       IDC_SUPPRESS_FIRST, IDC_NUMBER_ALIGNMENT, IDC_NUMBER_LOCATION})
            GetDlgItem(id)->setEnabled(false);
    }
    return CPropertyPage::OnInitDialog();
}

// Disabled controls take part as well: in copy mode they hold the values displayed from m_layout
// and hand them back on saving, so page settings pass through unchanged.
void CBibliographySetup_PageSetup::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_FONT, m_strFontName);
    DDV_MaxChars(dx, m_strFontName, 31);
    // Whole numbers from 2 to 72, typed or picked: "10.5" is refused because parsing stops at the
    // point.
    ExchangeInt(dx, IDC_SIZE, m_nFontSize, 2, 72);
    ExchangeTwips(dx, IDC_LEFT, m_layout.m_nLeftMargin, 0, kMaxTwips);
    ExchangeTwips(dx, IDC_RIGHT, m_layout.m_nRightMargin, 0, kMaxTwips);
    ExchangeTwips(dx, IDC_TOP, m_layout.m_nTopMargin, 0, kMaxTwips);
    ExchangeTwips(dx, IDC_BOTTOM, m_layout.m_nBottomMargin, 0, kMaxTwips);
    ExchangeCheck(dx, *GetDlgItemAs<QCheckBox>(IDC_NUMBER_PAGES), m_layout.m_bPageNumbers);
    DDX_Text(dx, IDC_FIRST_PAGE, m_layout.m_nFirstPageNumber);
    ExchangeCheck(dx, *GetDlgItemAs<QCheckBox>(IDC_SUPPRESS_FIRST), m_layout.m_bTitlePage);
    // Stored by list position: 0 left, 1 center, 2 right; for the location below, 0 is the header
    // and 1 the footer.
    ExchangeIndex(dx, *GetDlgItemAs<QComboBox>(IDC_NUMBER_ALIGNMENT), m_layout.m_nNumberAlignment);
    ExchangeIndex(dx, *GetDlgItemAs<QComboBox>(IDC_NUMBER_LOCATION), m_layout.m_nNumberPosition);
}

// ---- Subject Bibliography ------------------------------------------------------------------

namespace {

// Id and caption of one box in a style group, used while the subject page is being built.
struct SubjectCheck {
    int id;
    const char* caption;
};

// Spreads the low three bits over separate ints, since the check box exchange needs an int for
// each box. Bit 0 goes to entry 0: the word 5 (binary 101) becomes {1, 0, 1}. Higher bits are not
// carried over.
void SplitBits(std::uint16_t word, std::array<int, 3>& bits) {
    for (int i = 0; i < 3; ++i) bits[i] = (word & (1u << i)) != 0 ? 1 : 0;
}

// The reverse of SplitBits, starting from zero: {1, 0, 1} gives 1 | 4 = 5. Any nonzero entry sets
// its bit.
std::uint16_t JoinBits(const std::array<int, 3>& bits) {
    std::uint16_t word = 0;
    for (int i = 0; i < 3; ++i)
        if (bits[i]) word = static_cast<std::uint16_t>(word | (1u << i));
    return word;
}

}  // namespace

// Each radio pair gets its own group box, which keeps the three choices independent: under a
// common parent, checking one of the six buttons would clear the other five.
CBibliographySetup_Subject::CBibliographySetup_Subject() : CPropertyPage(IDD, "Subject Bibliography") {
    auto* grid = new QGridLayout(this);
    auto* kind = new QGroupBox(this);
    auto* kindLayout = new QVBoxLayout(kind);
    kindLayout->addWidget(MakeRadio(*this, IDC_TERMS_ONLY, "&Subject Terms Only"));
    kindLayout->addWidget(MakeRadio(*this, IDC_TERMS_AND_LIST, "&Subject Terms and Reference List"));
    grid->addWidget(kind, 0, 0);
    auto* options = new QVBoxLayout;
    options->addWidget(MakeCheck(*this, IDC_REPEATING, "Repeating Subject Ter&ms"));
    options->addWidget(MakeCheck(*this, IDC_RECYCLE, "Re&cycling Reference Numbers"));
    options->addWidget(MakeCheck(*this, IDC_COUNTS, "&Subject Term Counts"));
    options->addWidget(MakeCheck(*this, IDC_NUMBER_LIST, "&List of Record Numbers"));
    grid->addLayout(options, 0, 1);
    auto* line = new QGroupBox(this);
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->addWidget(MakeRadio(*this, IDC_SAME_LINE, "&On Same Line"));
    lineLayout->addWidget(MakeRadio(*this, IDC_NEXT_LINE, "&On Next Line"));
    grid->addWidget(line, 1, 0);
    auto* order = new QGroupBox(this);
    auto* orderLayout = new QHBoxLayout(order);
    orderLayout->addWidget(MakeRadio(*this, IDC_ASCENDING, "&Ascending"));
    orderLayout->addWidget(MakeRadio(*this, IDC_DESCENDING, "&Descending"));
    grid->addWidget(order, 1, 1);
    m_before = MakeStyledEdit(*this, IDC_TEXT_BEFORE);
    m_after = MakeStyledEdit(*this, IDC_TEXT_AFTER);
    auto* texts = new QFormLayout;
    texts->addRow(Label(this, "Te&xt Before:", m_before), m_before);
    texts->addRow(Label(this, "Text &After:", m_after), m_after);
    grid->addLayout(texts, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("New Paragraph\t^p\nNew Line\t^l\nTab\t\t^t"), this), 2, 1);
    // Builds one titled column of check boxes in the given grid cell. It captures local variables
    // by reference, so it is usable only inside this constructor.
    auto addStyles = [&](const char* title, std::initializer_list<SubjectCheck> boxes, int row, int col) {
        auto* group = new QGroupBox(QString::fromUtf8(title), this);
        auto* layout = new QVBoxLayout(group);
        for (const SubjectCheck& b : boxes) layout->addWidget(MakeCheck(*this, b.id, b.caption));
        grid->addWidget(group, row, col);
    };
    // The upper-case box sits with the term styles but has its own flag, m_bUpperCase, and is not
    // one of the three style bits.
    addStyles("Subject Terms",
              {{IDC_TERM_BOLD, "&Bold"}, {IDC_TERM_ITALIC, "&Italic"}, {IDC_TERM_UNDERLINE, "&Underline"},
               {IDC_TERM_UPPER, "&UpperCase"}},
              3, 0);
    addStyles("Subject Term Counts",
              {{IDC_COUNT_BOLD, "&Bold"}, {IDC_COUNT_ITALIC, "&Italic"}, {IDC_COUNT_UNDERLINE, "&Underline"}}, 3, 1);
    addStyles("List of Record Numbers",
              {{IDC_NUMBERS_BOLD, "&Bold"}, {IDC_NUMBERS_ITALIC, "&Italic"}, {IDC_NUMBERS_UNDERLINE, "&Underline"}},
              4, 0);
}

// Keeps the settings whole and unpacks the three style words into arrays, because the check boxes
// edit the arrays and not the words.
void CBibliographySetup_Subject::SetFromSettings(const CSubjectBibliographySettings& settings) {
    m_subject = settings.m_subject;
    SplitBits(m_subject.m_termStyle, m_termBits);
    SplitBits(m_subject.m_countStyle, m_countBits);
    SplitBits(m_subject.m_recordNumberStyle, m_numberBits);
}

void CBibliographySetup_Subject::GetSettings(CSubjectBibliographySettings& settings) const {
    // The copy must come first. Its style words date from SetFromSettings, and the three lines
    // below overwrite them with words packed from the current boxes.
    settings.m_subject = m_subject;
    settings.m_subject.m_termStyle = JoinBits(m_termBits);
    settings.m_subject.m_countStyle = JoinBits(m_countBits);
    settings.m_subject.m_recordNumberStyle = JoinBits(m_numberBits);
}

void CBibliographySetup_Subject::DoDataExchange(CDataExchange& dx) {
    // Stores a two-way choice as 0 for the first id and 1 for the second, so "Subject Terms and
    // Reference List" sets m_bWithReferenceList to 1.
    auto radio = [&](int a, int b, int& value) {
        ExchangeRadio(dx, *GetDlgItemAs<QRadioButton>(a), *GetDlgItemAs<QRadioButton>(b), value);
    };
    auto check = [&](int id, int& value) { ExchangeCheck(dx, *GetDlgItemAs<QCheckBox>(id), value); };
    radio(IDC_TERMS_ONLY, IDC_TERMS_AND_LIST, m_subject.m_bWithReferenceList);
    check(IDC_REPEATING, m_subject.m_bRepeatingTerms);
    check(IDC_RECYCLE, m_subject.m_bRecycleNumbers);
    check(IDC_COUNTS, m_subject.m_bTermCounts);
    check(IDC_NUMBER_LIST, m_subject.m_bRecordNumberList);
    radio(IDC_SAME_LINE, IDC_NEXT_LINE, m_subject.m_nRecordNumbersOnNextLine);
    radio(IDC_ASCENDING, IDC_DESCENDING, m_subject.m_bDescending);
    ExchangeStyled(dx, IDC_TEXT_BEFORE, m_subject.m_textBefore, 63);
    ExchangeStyled(dx, IDC_TEXT_AFTER, m_subject.m_textAfter, 63);
    // The order of ids fixes the bit each box stands for: bold is bit 0 (1), italic bit 1 (2),
    // underline bit 2 (4). Bold with underline is thus stored as 5. The three arrays must keep the
    // same order.
    const int termIds[] = {IDC_TERM_BOLD, IDC_TERM_ITALIC, IDC_TERM_UNDERLINE};
    const int countIds[] = {IDC_COUNT_BOLD, IDC_COUNT_ITALIC, IDC_COUNT_UNDERLINE};
    const int numberIds[] = {IDC_NUMBERS_BOLD, IDC_NUMBERS_ITALIC, IDC_NUMBERS_UNDERLINE};
    for (int i = 0; i < 3; ++i) {
        check(termIds[i], m_termBits[i]);
        check(countIds[i], m_countBits[i]);
        check(numberIds[i], m_numberBits[i]);
    }
    check(IDC_TERM_UPPER, m_subject.m_bUpperCase);
}

// ---- Preview Pane --------------------------------------------------------------------------

CRecordPreviewPage::CRecordPreviewPage() : CPropertyPage(IDD, "Preview Pane") {
    m_style = MakeStyleCombo(*this, IDC_STYLE);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QString::number(IDC_BROWSE));
    AddControl(IDC_BROWSE, *browse);
    auto* column = new QVBoxLayout(this);
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(Label(this, "&Output Style:", m_style));
    styleRow->addWidget(m_style, 1);
    styleRow->addWidget(browse);
    column->addLayout(styleRow);
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i] = MakeCheck(*this, kShowBoxes[i].id, kShowBoxes[i].caption);
        column->addWidget(m_boxes[i]);
    }
    column->addStretch(1);
    QObject::connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

// Copies all field settings, though the page edits only the Show flags.
void CRecordPreviewPage::SetFromSettings(const CBibliographySettings& settings) {
    m_strStylePath = settings.m_strStylePath;
    m_fields = settings.m_fields;
}

void CRecordPreviewPage::GetSettings(CBibliographySettings& settings) const {
    settings.m_strStylePath = m_strStylePath;
    // Writes back the Show flags one by one instead of the whole structure, so the target keeps
    // its own short form set, short form flag and alternate text flag.
    for (const ShowBox& show : kShowBoxes) settings.m_fields.*show.member = m_fields.*show.member;
}

BOOL CRecordPreviewPage::OnInitDialog() {
    // As on the reference list page, the list must be filled before the base class displays the
    // current path.
    FillStyleCombo(*m_style);
    return CPropertyPage::OnInitDialog();
}

void CRecordPreviewPage::DoDataExchange(CDataExchange& dx) {
    // Saving checks that the style file exists before the boxes are read, so a bad path leaves the
    // Show flags as they were.
    ExchangeStylePath(dx, IDC_STYLE, m_strStylePath);
    for (std::size_t i = 0; i < m_boxes.size(); ++i) ExchangeCheck(dx, *m_boxes[i], m_fields.*kShowBoxes[i].member);
}

void CRecordPreviewPage::OnBrowse() {
    try {
        CString chosen;
        // The result is not needed: on success the combo already shows the chosen path, and on
        // cancel it is unchanged. m_strStylePath gets the new path at the next save.
        BrowseForStyle(*m_style, chosen);
    } catch (const CException& e) {
        ReportException(e);
    }
}
