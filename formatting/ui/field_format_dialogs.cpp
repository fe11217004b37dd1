/*
 * Runs five modal dialogs, each editing one field-format record through EditFieldFormatRecord. The
 * constructors lay out controls under numeric ids, and DoDataExchange ties the same ids to the
 * fields of the copy that EditCopy made. The journal dialog does more: its editable list offers
 * recently used files, and its browse button puts a chosen file into that list and into the edit
 * line, leaving the record to the next exchange.
 */
#include "formatting/ui/field_format_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/file_locations.h"
#include "framework/file_locations_dialog.h"
#include "framework/file_locations_display.h"
#include "framework/file_locations_recent.h"
#include "framework/ui/qt_text.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/ui/styled_text_control.h"
#include "storage/ui/styled_text_exchange.h"

namespace {

// Shared by the title and journal dialogs. The array behind a namespace-scope initializer_list
// lives as long as the list object, so it is still there when a dialog opens. The exchange gets
// only an id and a field, not these texts, so their order must match the record's values.
const std::initializer_list<const char*> kTitleCases = {"Unchanged", "Uppercase", "Lowercase", "Headline"};
const std::initializer_list<const char*> kDateComponents = {"Month", "Day", "Year", "--None--"};

// The caption string, or the dialog's own title when the record has none.
CString CaptionOf(UINT captionId, const char* fallback) {
    // Two cases lead to the fallback: id 0, for which nothing is loaded, and an id whose string
    // comes back empty.
    const CString caption = captionId != 0 ? LoadStringResource(captionId) : CString();
    return caption.empty() ? CString(fallback) : caption;
}

// Shows dialog Wnd on a copy of record; on OK the copy goes back.
template <class Wnd, class Record>
bool EditCopy(QWidget* parent, Record& record) {
    // Declared before the dialog, which edits it in place and is destroyed first.
    Record copy = record;
    Wnd dialog(copy, parent);
    if (dialog.DoModal() != IDOK) return false;
    record = copy;
    return true;
}

}  // namespace

CTitleFormatWnd::CTitleFormatWnd(CTitleFormatDlg& record, QWidget* parent)
    : CFormatDialog(CTitleFormatDlg::kDialogId, CaptionOf(record.m_nCaptionID, "Title Formatting"), parent),
      m_record(record) {
    auto* grid = new QGridLayout(&Body());
    AddFormatRow(Body(), *grid, 0, "&Title Case:", *MakeFormatList(Body(), 2233, kTitleCases));
}

void CTitleFormatWnd::DoDataExchange(CDataExchange& dx) { ExchangeFormatList(dx, 2233, m_record.m_nTitleCase); }

CJournalFormatWnd::CJournalFormatWnd(CJournalFormatDlg& record, QWidget* parent)
    : CFormatDialog(CJournalFormatDlg::kDialogId, CJournalFormatDlg::kCaption, parent),
      m_record(record),
      m_list(new QComboBox(&Body())),
      m_browse(new QPushButton(QStringLiteral("..."), &Body())) {
    auto* grid = new QGridLayout(&Body());
    QComboBox* titleCase = MakeFormatList(Body(), 2233, kTitleCases);
    QLabel* titleLabel = FormatLabel(Body(), "&Title Case:", titleCase);
    titleLabel->setObjectName(QStringLiteral("2255"));
    grid->addWidget(titleLabel, 0, 0);
    grid->addWidget(titleCase, 0, 1);
    m_list->setEditable(true);
    // Keeps Enter from adding typed text as an entry; the entries come from FillList alone.
    m_list->setInsertPolicy(QComboBox::NoInsert);
    m_list->setObjectName(QString::number(kListId));
    m_list->setMinimumContentsLength(36);
    // The list is built by hand, so it is registered here under the id that the exchanges use; the
    // MakeFormat helpers are given the id directly.
    Body().AddControl(kListId, *m_list);
    QLabel* listLabel = FormatLabel(Body(), "&Journal List to use for substitution:", m_list);
    listLabel->setObjectName(QStringLiteral("2256"));
    grid->addWidget(listLabel, 1, 0, 1, 2);
    grid->addWidget(m_list, 2, 0, 1, 2);
    m_browse->setObjectName(QString::number(kBrowseId));
    // At most as wide as six dots plus 16 pixels, so the button stays small beside the list.
    m_browse->setMaximumWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("......")) + 16);
    Body().AddControl(kBrowseId, *m_browse);
    grid->addWidget(m_browse, 2, 2);
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // Must follow setEditable, because setEditText does nothing on a list that is not editable.
    FillList();
}

void CJournalFormatWnd::FillList() {
    // clear empties the edit line too, and adding to an empty list selects the first entry, so the
    // text is kept here and put back at the end. On the constructor's call it is empty, which
    // leaves the line blank instead of showing the no-list entry.
    const QString shown = m_list->currentText();
    m_list->clear();
    m_list->addItem(QString::fromLatin1(kNoJournalListText));
    for (const CString& entry : GetRecentJournalLists().GetEntries())
        if (!entry.empty()) m_list->addItem(ToQString(AbbreviatePath(entry, GetDefaultListFolder(), ".bjl")));
    m_list->setEditText(shown);
}

// Changes the list and the recent files but not m_record, so cancelling the dialog drops the
// choice while nothing here takes the file out of the recent ones. The returns leave only the
// lambda, which ends the handler.
void CJournalFormatWnd::OnBrowse() {
    CallGuarded([this] {
        CString current;
        // The flag true reads the control into current, and false further down writes chosen to
        // it. A failed read ends here, before a file is asked for.
        if (!RunDataExchange(Body(), true,
                             [&](CDataExchange& dx) { DDX_JournalListFileName(dx, kListId, current); }))
            return;
        CString chosen;
        if (!ChooseJournalListFile(current.empty() ? GetDefaultListFolder() : current, chosen)) return;
        // The order matters: Add comes before FillList so that the refill can offer the new file,
        // and the last exchange comes after it because FillList puts the old text back.
        GetRecentJournalLists().Add(chosen);
        FillList();
        RunDataExchange(Body(), false, [&](CDataExchange& dx) { DDX_JournalListFileName(dx, kListId, chosen); });
    });
}

void CJournalFormatWnd::DoDataExchange(CDataExchange& dx) {
    ExchangeFormatList(dx, 2233, m_record.m_nTitleCase);
    DDX_JournalListFileName(dx, kListId, m_record.m_strJournalListPath);
    // Checks the path that the line above has just exchanged, so it has to follow it.
    DDV_JournalListFileExists(dx, m_record.m_strJournalListPath);
}

CDateFormatWnd::CDateFormatWnd(CDateFormatDlg& record, QWidget* parent)
    : CFormatDialog(CDateFormatDlg::kDialogId, CaptionOf(record.m_nCaptionID, "Date Formatting"), parent),
      m_record(record) {
    auto* layout = new QVBoxLayout(&Body());
    layout->addWidget(MakeFormatCheck(Body(), 2231, "&Enable Date Formatting"));
    auto* order = new QHBoxLayout;
    order->addWidget(MakeFormatList(Body(), 2233, kDateComponents));
    // The separators are made ahead of their place, so that one loop can set their widths, and are
    // fetched by id as the row is filled: list 2233, text 2239, list 2234, text 2240, list 2235.
    for (const int id : {2239, 2240}) {
        CStyledTextControl* separator = MakeFormatStyledEdit(Body(), id);
        separator->setMinimumWidth(60);
        separator->setMaximumWidth(90);
    }
    order->addWidget(Body().GetDlgItem(2239));
    order->addWidget(MakeFormatList(Body(), 2234, kDateComponents));
    order->addWidget(Body().GetDlgItem(2240));
    order->addWidget(MakeFormatList(Body(), 2235, kDateComponents));
    layout->addLayout(order);
    auto* formats = new QGridLayout;
    AddFormatRow(Body(), *formats, 0, "&Month Format:",
                 *MakeFormatList(Body(), 2236,
                                 {"Full", "Abbr.  (Sept.)", "3 ch., no period (Sep)", "Numeric (9)", "Roman (IX)"}));
    AddFormatRow(Body(), *formats, 1, "&Day Format:", *MakeFormatList(Body(), 2237, {"Numeric (18)", "Roman (xviii)"}));
    AddFormatRow(Body(), *formats, 2, "&Year Format:",
                 *MakeFormatList(Body(), 2238, {"4 digit (1995)", "2 digit (95)", "Roman (MCMXCV)"}));
    // Gives the spare width to column 2, so the labels and lists are not pulled apart when the
    // dialog is wider than they need.
    formats->setColumnStretch(2, 1);
    layout->addLayout(formats);
    layout->addWidget(MakeFormatCheck(Body(), 2232, "&Pad Numeric Components with Leading Zeros"));
}

// All settings are exchanged whatever check box 2231 says, so turning date formatting off keeps
// the rest.
void CDateFormatWnd::DoDataExchange(CDataExchange& dx) {
    ExchangeFormatCheck(dx, 2231, m_record.m_bEnabled);
    ExchangeFormatList(dx, 2233, m_record.m_nFirstComponent);
    DDX_StyledText(dx, 2239, m_record.m_strFirstSeparator);
    ExchangeFormatList(dx, 2234, m_record.m_nSecondComponent);
    DDX_StyledText(dx, 2240, m_record.m_strSecondSeparator);
    ExchangeFormatList(dx, 2235, m_record.m_nThirdComponent);
    ExchangeFormatList(dx, 2236, m_record.m_nMonthFormat);
    ExchangeFormatList(dx, 2237, m_record.m_nDayFormat);
    ExchangeFormatList(dx, 2238, m_record.m_nYearFormat);
    ExchangeFormatCheck(dx, 2232, m_record.m_bPadWithZeros);
    CheckFormatRecord(dx, m_record.Validate());
}

CKeywordFormatWnd::CKeywordFormatWnd(CKeywordFormatDlg& record, QWidget* parent)
    : CFormatDialog(CKeywordFormatDlg::kDialogId, CKeywordFormatDlg::kCaption, parent), m_record(record) {
    auto* grid = new QGridLayout(&Body());
    AddFormatRow(Body(), *grid, 0, "&Keyword Separator:", *MakeFormatStyledEdit(Body(), 2239));
}

void CKeywordFormatWnd::DoDataExchange(CDataExchange& dx) {
    DDX_StyledText(dx, 2239, m_record.m_strSeparator);
    CheckFormatRecord(dx, m_record.Validate());
}

CPageNumberFormatWnd::CPageNumberFormatWnd(CPageNumberFormatDlg& record, QWidget* parent)
    : CFormatDialog(CPageNumberFormatDlg::kDialogId, CPageNumberFormatDlg::kCaption, parent), m_record(record) {
    auto* layout = new QVBoxLayout(&Body());
    auto* single = new QGroupBox(QStringLiteral("Single Page Number"), &Body());
    auto* singleGrid = new QGridLayout(single);
    AddFormatRow(Body(), *singleGrid, 0, "&Preceding Text:", *MakeFormatStyledEdit(Body(), 2239));
    AddFormatRow(Body(), *singleGrid, 1, "&Following Text:", *MakeFormatStyledEdit(Body(), 2240));
    layout->addWidget(single);
    auto* range = new QGroupBox(QStringLiteral("Page Range"), &Body());
    auto* rangeGrid = new QGridLayout(range);
    AddFormatRow(Body(), *rangeGrid, 0, "P&receding Text:", *MakeFormatStyledEdit(Body(), 2241));
    AddFormatRow(Body(), *rangeGrid, 1, "F&ollowing Text:", *MakeFormatStyledEdit(Body(), 2242));
    layout->addWidget(range);
    auto* format = new QGroupBox(QStringLiteral("Page Range Format"), &Body());
    auto* formatLayout = new QVBoxLayout(format);
    // The array is spelled out because MakeFormatRadios is given braced lists; its five ids pair
    // with the five labels in order. The labels show how the formats differ: 200-203 stays whole
    // in Full and Chicago, becomes 200-3 in Abbreviated and 200-03 in MLA, and is just 200 in
    // Start Page Only.
    const auto& ids = CPageNumberFormatDlg::kRangeFormatButtons;
    for (QRadioButton* radio : MakeFormatRadios(Body(), {ids[0], ids[1], ids[2], ids[3], ids[4]},
                                                {"F&ull (52-53, 101-104, 200-203, 558-561, 871-879)",
                                                 "&Abbreviated (52-3, 101-4, 200-3, 558-61, 871-9)",
                                                 "&Chicago (52-53, 101-4, 200-203, 558-61, 871-79)",
                                                 "&MLA (52-53, 101-04, 200-03, 558-61, 871-79)",
                                                 "&Start Page Only (52, 101, 200, 558, 871)"}))
        formatLayout->addWidget(radio);
    layout->addWidget(format);
}

void CPageNumberFormatWnd::DoDataExchange(CDataExchange& dx) {
    // Built once, on the first call, from the same array that gave the buttons their ids, so the
    // two cannot drift apart.
    static const std::vector<int> buttons(CPageNumberFormatDlg::kRangeFormatButtons.begin(),
                                          CPageNumberFormatDlg::kRangeFormatButtons.end());
    DDX_StyledText(dx, 2239, m_record.m_strSinglePreceding);
    DDX_StyledText(dx, 2240, m_record.m_strSingleFollowing);
    DDX_StyledText(dx, 2241, m_record.m_strRangePreceding);
    DDX_StyledText(dx, 2242, m_record.m_strRangeFollowing);
    ExchangeFormatRadios(dx, buttons, m_record.m_nRangeFormat);
    CheckFormatRecord(dx, m_record.Validate());
}

// The record's type picks the overload, which names the dialog class; EditCopy deduces the record
// type itself.
bool EditFieldFormatRecord(QWidget* parent, CTitleFormatDlg& record) {
    return EditCopy<CTitleFormatWnd>(parent, record);
}
bool EditFieldFormatRecord(QWidget* parent, CJournalFormatDlg& record) {
    return EditCopy<CJournalFormatWnd>(parent, record);
}
bool EditFieldFormatRecord(QWidget* parent, CDateFormatDlg& record) {
    return EditCopy<CDateFormatWnd>(parent, record);
}
bool EditFieldFormatRecord(QWidget* parent, CKeywordFormatDlg& record) {
    return EditCopy<CKeywordFormatWnd>(parent, record);
}
bool EditFieldFormatRecord(QWidget* parent, CPageNumberFormatDlg& record) {
    return EditCopy<CPageNumberFormatWnd>(parent, record);
}
