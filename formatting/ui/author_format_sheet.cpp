/*
 * Builds the pages of the two author sheets and moves their values to and from an option record.
 * Each page's constructor creates controls under numeric ids, and its DoDataExchange names the
 * same ids again to tie them to record fields; nothing but the id links the two. EditSheet gives
 * the pages parts of one shared copy and runs them together. Ids count per page: 2239 is a count
 * on the author list pages but a styled text on the separators and text pages.
 */
#include "formatting/ui/author_format_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "formatting/ui/format_dialog.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/styled_text_control.h"
#include "storage/ui/styled_text_exchange.h"

namespace {

// The ids stand in the order of the labels given to MakeFormatRadios, where they are written out a
// second time; both lists must stay alike.
const std::vector<int> kEmptyAuthorButtons = {2249, 2250, 2251};
const std::vector<int> kRepeatedAuthorButtons = {2252, 2253, 2254};
// The same numbers as the author list buttons above, but on the names page, so the two sets never
// meet on one page.
const std::vector<int> kFirstCapitalsButtons = {2249, 2250, 2251};
const std::vector<int> kOtherCapitalsButtons = {2252, 2253, 2254};

// "Abbreviated Author List", "If [n] or more authors, list the first: [m]"
// and "Abbreviate with:" as the first three rows of grid.
void AddAbbreviationRows(CPropertyPage& page, QGridLayout& grid, int checkId, const char* checkText, int ifId,
                         const char* ifText, int firstId, const char* firstText, int textId,
                         const char* textLabel) {
    // Rows 0 to 2 of grid must be free. Ids and texts come from the caller because the in-text
    // page holds two of these blocks, whose ids and Alt letters have to differ.
    grid.addWidget(MakeFormatCheck(page, checkId, checkText), 0, 0, 1, 2);
    QLineEdit* ifEdit = MakeFormatCountEdit(page, ifId);
    QLineEdit* firstEdit = MakeFormatCountEdit(page, firstId);
    // The sentence with its two counts gets a layout of its own, since its four widgets do not fit
    // the two columns; the stretch takes the spare width and keeps them together.
    auto* counts = new QHBoxLayout;
    counts->addWidget(FormatLabel(page, ifText, ifEdit));
    counts->addWidget(ifEdit);
    counts->addWidget(FormatLabel(page, firstText, firstEdit));
    counts->addWidget(firstEdit);
    counts->addStretch();
    grid.addLayout(counts, 1, 0, 1, 2);
    AddFormatRow(page, grid, 2, textLabel, *MakeFormatStyledEdit(page, textId));
}

// The empty-author choice with its text control.
QGroupBox* EmptyAuthorGroup(CPropertyPage& page, int textId) {
    // Both author list pages use this with the same button ids; only the text's id varies, 2242 or
    // 2245, because 2242 is already a count on the in-text page. Laying the buttons out makes them
    // children of the box, and Qt's auto-exclusive radio buttons switch off only their siblings.
    auto* group = new QGroupBox(QStringLiteral("If Author Field Is Empty"), &page);
    auto* layout = new QGridLayout(group);
    const auto radios = MakeFormatRadios(page, {2249, 2250, 2251},
                                         {"&No Substitution", "&Move Corresponding Title to Author Position",
                                          "&Print Text:"});
    layout->addWidget(radios[0], 0, 0, 1, 2);
    layout->addWidget(radios[1], 1, 0, 1, 2);
    layout->addWidget(radios[2], 2, 0);
    layout->addWidget(MakeFormatStyledEdit(page, textId), 2, 1);
    return group;
}

// One "Name Order", "Initials" and "Uppercasing" group.
QGroupBox* NamesGroup(CPropertyPage& page, const char* title, int orderId, const char* orderText, int initialsId,
                      const char* initialsText, const char* capitalsTitle, std::initializer_list<int> capitalsIds,
                      std::initializer_list<const char*> capitalsTexts) {
    auto* group = new QGroupBox(QString::fromUtf8(title), &page);
    auto* layout = new QGridLayout(group);
    // The exchange is given only the list's id and a record field, never these texts, so the
    // entries must stay in the order of the values the record uses. The same goes for the initials
    // below.
    QComboBox* order = MakeFormatList(page, orderId,
                                      {"First Middle Last", "Last, First Middle", "Last First Middle", "Last"});
    QComboBox* initials =
        MakeFormatList(page, initialsId, {"First Middle", "First M.", "F. M. ", "F.M.", "F M", "FM"});
    layout->addWidget(FormatLabel(page, orderText, order), 0, 0);
    layout->addWidget(order, 0, 1);
    layout->addWidget(FormatLabel(page, initialsText, initials), 1, 0);
    layout->addWidget(initials, 1, 1);
    auto* capitals = new QGroupBox(QString::fromUtf8(capitalsTitle), group);
    auto* capitalsLayout = new QVBoxLayout(capitals);
    for (QRadioButton* radio : MakeFormatRadios(page, capitalsIds, capitalsTexts)) capitalsLayout->addWidget(radio);
    layout->addWidget(capitals, 0, 2, 2, 1);
    return group;
}

// Serves both sheet types, which must offer the members named here; only the class of the first
// page differs. ListPageWnd cannot be deduced from the arguments, so callers name both types.
template <class Sheet, class ListPageWnd>
bool EditSheet(QWidget* parent, Sheet& record) {
    // Declared before the pages because they keep references into it; it is destroyed after them.
    Sheet copy = record;
    ListPageWnd listPage(copy.m_listPage);
    CAuthorSeparatorsPageWnd separatorsPage(copy.m_separatorsPage);
    CAuthorNamesPageWnd namesPage(copy.m_namesPage);
    CAuthorTextPageWnd textPage(copy.m_textPage);
    CPropertySheet sheet(LoadStringResource(copy.m_nCaptionID), parent);
    sheet.ShowApplyButton(false);
    sheet.AddPage(&listPage);
    sheet.AddPage(&separatorsPage);
    sheet.AddPage(&namesPage);
    sheet.AddPage(&textPage);
    // The pages write into copy as they are exchanged, so on a result other than IDOK it may hold
    // partial edits; it is dropped and record stays as it was.
    if (RunFormatSheet(sheet) != IDOK) return false;
    record = copy;
    return true;
}

}  // namespace

// The Alt letters of this page, L, F, R, B, N, M, P, A, W and S, are all different. A letter used
// twice would make Qt move between the controls instead of activating one.
CAuthorListPageWnd::CAuthorListPageWnd(CAuthorListPage& record)
    : CPropertyPage(CAuthorListPage::kDialogId, "Author List"), m_record(record) {
    auto* layout = new QVBoxLayout(this);
    auto* abbreviation = new QGridLayout;
    AddAbbreviationRows(*this, *abbreviation, 2231, "Abbreviated Author &List", 2239, "I&f", 2240,
                        "or more authors, list the fi&rst:", 2241, "A&bbreviate with:");
    layout->addLayout(abbreviation);
    layout->addWidget(EmptyAuthorGroup(*this, 2242));
    // The box has no title, but it keeps its three buttons apart from those of the empty-author
    // choice.
    auto* repeated = new QGroupBox(this);
    auto* repeatedLayout = new QGridLayout(repeated);
    const auto radios = MakeFormatRadios(*this, {2252, 2253, 2254},
                                         {"Print the &Author List as Defined Above",
                                          "Replace Repeated Authors &With:", "&Suppress the Author List"});
    repeatedLayout->addWidget(radios[0], 0, 0, 1, 2);
    repeatedLayout->addWidget(radios[1], 1, 0);
    repeatedLayout->addWidget(MakeFormatStyledEdit(*this, 2243), 1, 1);
    repeatedLayout->addWidget(radios[2], 2, 0, 1, 2);
    layout->addWidget(repeated);
    layout->addStretch();
}

// The counts and texts are exchanged whether or not check box 2231 is on, so switching
// abbreviation off does not discard them. The id decides where a value goes: 2240 is the
// list-first count although it comes before 2239 here.
void CAuthorListPageWnd::DoDataExchange(CDataExchange& dx) {
    ExchangeFormatCheck(dx, 2231, m_record.m_bAbbreviated);
    ExchangeFormatCount(dx, 2240, m_record.m_nListFirst);
    ExchangeFormatCount(dx, 2239, m_record.m_nIfAtLeast);
    DDX_StyledText(dx, 2241, m_record.m_strAbbreviation);
    ExchangeFormatRadios(dx, kEmptyAuthorButtons, m_record.m_nEmptyAuthor);
    DDX_StyledText(dx, 2242, m_record.m_strSubstitute);
    ExchangeFormatRadios(dx, kRepeatedAuthorButtons, m_record.m_nRepeatedAuthors);
    DDX_StyledText(dx, 2243, m_record.m_strReplacement);
    // Comes last because Validate looks at the record as the lines above left it.
    CheckFormatRecord(dx, m_record.Validate());
}

CInTextAuthorListPageWnd::CInTextAuthorListPageWnd(CInTextAuthorListPage& record)
    : CPropertyPage(CInTextAuthorListPage::kDialogId, "Author List"), m_record(record) {
    auto* layout = new QVBoxLayout(this);
    auto* first = new QGroupBox(QStringLiteral("First Citation"), this);
    auto* firstLayout = new QGridLayout(first);
    AddAbbreviationRows(*this, *firstLayout, 2231, "Abbreviated Author &List", 2239, "I&f", 2240,
                        "or more authors, list the fi&rst:", 2241, "A&bbreviate with:");
    layout->addWidget(first);
    auto* later = new QGroupBox(QStringLiteral("Subsequent Citations"), this);
    auto* laterLayout = new QGridLayout(later);
    // The second block has its own ids and the Alt letters T, I, S and V, where the first has L,
    // F, R and B. 2242 and 2243 are counts here but styled texts on the reference-list page.
    AddAbbreviationRows(*this, *laterLayout, 2232, "Abbreviated Author Lis&t", 2242, "&If", 2243,
                        "or more authors, list the fir&st:", 2244, "Abbre&viate with:");
    layout->addWidget(later);
    layout->addWidget(EmptyAuthorGroup(*this, 2245));
    layout->addStretch();
}

void CInTextAuthorListPageWnd::DoDataExchange(CDataExchange& dx) {
    ExchangeFormatCheck(dx, 2231, m_record.m_bFirstAbbreviated);
    ExchangeFormatCount(dx, 2239, m_record.m_nFirstIfAtLeast);
    ExchangeFormatCount(dx, 2240, m_record.m_nFirstListFirst);
    DDX_StyledText(dx, 2241, m_record.m_strFirstAbbreviation);
    ExchangeFormatCheck(dx, 2232, m_record.m_bLaterAbbreviated);
    ExchangeFormatCount(dx, 2242, m_record.m_nLaterIfAtLeast);
    ExchangeFormatCount(dx, 2243, m_record.m_nLaterListFirst);
    DDX_StyledText(dx, 2244, m_record.m_strLaterAbbreviation);
    ExchangeFormatRadios(dx, kEmptyAuthorButtons, m_record.m_nEmptyAuthor);
    DDX_StyledText(dx, 2245, m_record.m_strSubstitute);
    CheckFormatRecord(dx, m_record.Validate());
}

CAuthorSeparatorsPageWnd::CAuthorSeparatorsPageWnd(CAuthorSeparatorsPage& record)
    : CPropertyPage(CAuthorSeparatorsPage::kDialogId, "Separators"), m_record(record) {
    auto* layout = new QVBoxLayout(this);
    auto* two = new QGroupBox(QStringLiteral("Exactly Two Authors"), this);
    auto* twoLayout = new QGridLayout(two);
    // By the labels, authors A and B alone are joined by text 2239, while A, B and C take 2240
    // between A and B and 2241 before C.
    AddFormatRow(*this, *twoLayout, 0, "&Between Each Author:", *MakeFormatStyledEdit(*this, 2239));
    layout->addWidget(two);
    auto* more = new QGroupBox(QStringLiteral("More Than Two Authors"), this);
    auto* moreLayout = new QGridLayout(more);
    AddFormatRow(*this, *moreLayout, 0, "Between &Each Author:", *MakeFormatStyledEdit(*this, 2240));
    AddFormatRow(*this, *moreLayout, 1, "Before the &Last Author:", *MakeFormatStyledEdit(*this, 2241));
    layout->addWidget(more);
    layout->addStretch();
}

void CAuthorSeparatorsPageWnd::DoDataExchange(CDataExchange& dx) {
    DDX_StyledText(dx, 2239, m_record.m_strBetweenTwo);
    DDX_StyledText(dx, 2240, m_record.m_strBetweenEach);
    DDX_StyledText(dx, 2241, m_record.m_strBeforeLast);
    CheckFormatRecord(dx, m_record.Validate());
}

CAuthorNamesPageWnd::CAuthorNamesPageWnd(CAuthorNamesPage& record)
    : CPropertyPage(CAuthorNamesPage::kDialogId, "Names"), m_record(record) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NamesGroup(*this, "First Author", 2233, "&Name Order:", 2234, "&Initials:", "Uppercasing",
                                 {2249, 2250, 2251}, {"N&one", "&Last Name Only", "En&tire Name"}));
    // Shares the page with the group above, so it needs other ids and other Alt letters: M, A, U,
    // E, Y and R against N, I, O, L and T.
    layout->addWidget(NamesGroup(*this, "All Other Authors", 2235, "Na&me Order:", 2236, "Initi&als:",
                                 "&Uppercasing", {2252, 2253, 2254},
                                 {"Non&e", "Last Name Onl&y", "Enti&re Name"}));
    layout->addStretch();
}

// Has no CheckFormatRecord, unlike the other pages: lists and radio buttons offer fixed choices,
// with no count or text length to limit.
void CAuthorNamesPageWnd::DoDataExchange(CDataExchange& dx) {
    ExchangeFormatList(dx, 2233, m_record.m_nFirstOrder);
    ExchangeFormatList(dx, 2234, m_record.m_nFirstInitials);
    ExchangeFormatRadios(dx, kFirstCapitalsButtons, m_record.m_nFirstCapitals);
    ExchangeFormatList(dx, 2235, m_record.m_nOtherOrder);
    ExchangeFormatList(dx, 2236, m_record.m_nOtherInitials);
    ExchangeFormatRadios(dx, kOtherCapitalsButtons, m_record.m_nOtherCapitals);
}

CAuthorTextPageWnd::CAuthorTextPageWnd(CAuthorTextPage& record)
    : CPropertyPage(CAuthorTextPage::kDialogId, "Text"), m_record(record) {
    auto* layout = new QVBoxLayout(this);
    auto* single = new QGroupBox(QStringLiteral("A Single Author"), this);
    auto* singleLayout = new QGridLayout(single);
    AddFormatRow(*this, *singleLayout, 0, "&Preceding Text:", *MakeFormatStyledEdit(*this, 2239));
    AddFormatRow(*this, *singleLayout, 1, "&Following Text:", *MakeFormatStyledEdit(*this, 2240));
    layout->addWidget(single);
    auto* multiple = new QGroupBox(QStringLiteral("Multiple Authors"), this);
    auto* multipleLayout = new QGridLayout(multiple);
    AddFormatRow(*this, *multipleLayout, 0, "P&receding Text:", *MakeFormatStyledEdit(*this, 2241));
    AddFormatRow(*this, *multipleLayout, 1, "F&ollowing Text:", *MakeFormatStyledEdit(*this, 2242));
    layout->addWidget(multiple);
    layout->addStretch();
}

// The texts go in pairs, preceding and following: 2239 and 2240 for one author, 2241 and 2242 for
// several. Two swapped ids would still compile and would mix up the texts.
void CAuthorTextPageWnd::DoDataExchange(CDataExchange& dx) {
    DDX_StyledText(dx, 2239, m_record.m_strSinglePreceding);
    DDX_StyledText(dx, 2240, m_record.m_strSingleFollowing);
    DDX_StyledText(dx, 2241, m_record.m_strMultiplePreceding);
    DDX_StyledText(dx, 2242, m_record.m_strMultipleFollowing);
    CheckFormatRecord(dx, m_record.Validate());
}

// The record's type picks the overload, and with it the first page; the other three pages are
// common to both sheets.
bool EditAuthorFormat(QWidget* parent, CAuthorFormatSheet& record) {
    return EditSheet<CAuthorFormatSheet, CAuthorListPageWnd>(parent, record);
}

bool EditAuthorFormat(QWidget* parent, CInTextAuthorFormatSheet& record) {
    return EditSheet<CInTextAuthorFormatSheet, CInTextAuthorListPageWnd>(parent, record);
}
