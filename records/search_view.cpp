/*
 * Runs searches from a form and composes the text its menu commands insert into the expression. A
 * command id is remembered before dispatch, so that handlers shared by several commands can tell
 * which one ran. Insertions other than symbols pass through one routine that reads the text and
 * selection, adds the spacing or quotes and replaces the selection. A search resolves the chosen
 * scope, collects matches aside and, when there are some, makes them the last result, which feeds
 * the list and can itself be the next scope. The form and document must be set first; without them
 * the handlers do nothing.
 */
#include "records/search_view.h"

#include "base/settings.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "records/db_document.h"
#include "records/db_hints.h"
#include "records/record_list_view.h"
#include "resources/commands.h"
#include "storage/db/db_record.h"
#include "storage/search/search_database.h"

namespace {

// The ids have gaps: 33040, 33045 and 33050 lie inside the command range but have no entry, so a
// lookup by id can fail for a command that the range accepts.
constexpr SearchOperator kOperators[] = {
    {33034, "=", "Equal; this text appears anywhere in the field"},
    {33035, "<>", "Not Equal; field does NOT contain this text"},
    {33036, "<", "Less Than"},
    {33037, "<=", "Less Than or Equal"},
    {33038, ">", "Greater Than"},
    {33039, ">=", "Greater Than or Equal"},
    {33041, "AND", "Both expressions match"},
    {33042, "OR", "Either expression matches"},
    {33043, "NOT", "Expression does NOT match"},
    {33044, "AND NOT", "First expression matches, second expression does not"},
    {33046, "BEGINS WITH", "Field, Author, or Keyword begins with this text"},
    {33047, "ENDS WITH", "Field, Author, or Keyword ends with this text"},
    {33048, "EXACTLY", "Entire Field, Author, or Keyword matches this text"},
    {33049, "CONTAINS", "Field contains this text, possibly as part of another word or phrase"},
    {33051, "= EMPTY", "Field is empty"},
    {33052, "= NOT EMPTY", "Field contains any text"},
};

constexpr unsigned char kCurlyOpen = 0x93;
constexpr unsigned char kCurlyClose = 0x94;

// One setting object serves every search view, so the source last used in one view is offered in
// the next.
CStringSetting g_termListSource(DBSearchView::kSection, DBSearchView::kTermListKey, "Authors");

char CharAt(std::string_view text, int index) {
    // Positions outside the text give a null character, so callers may ask for the neighbour
    // before the start or after the end without checking first.
    return index >= 0 && index < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(index)] : '\0';
}

bool IsClosingQuote(char c) {
    // The cast matters where char is signed: 0x94 would then be negative and never equal the
    // constant.
    return c == '"' || c == '\'' || static_cast<unsigned char>(c) == kCurlyClose;
}

}  // namespace

std::span<const SearchOperator> GetSearchOperators() { return kOperators; }

const SearchOperator* FindSearchOperator(UINT id) {
    for (const SearchOperator& op : kOperators)
        if (op.id == id) return &op;
    return nullptr;
}

CString QuoteSearchTerm(std::string_view term) {
    const bool hasDouble = term.find('"') != std::string_view::npos;
    const bool hasSingle = term.find('\'') != std::string_view::npos;
    CString quoted;
    // The double quote is tested first, so O'Neil becomes "O'Neil", while a term such as 5" disk,
    // which holds only a double quote, becomes '5" disk'.
    if (!hasDouble) {
        quoted = "\"" + CString(term) + "\"";
    } else if (!hasSingle) {
        quoted = "'" + CString(term) + "'";
    } else {
        quoted.push_back(static_cast<char>(kCurlyOpen));
        quoted += term;
        quoted.push_back(static_cast<char>(kCurlyClose));
    }
    return quoted;
}

CString ComposeSearchInsertion(std::string_view text, int selStart, int selEnd, SearchInsertKind kind,
                               std::string_view item) {
    const char before = CharAt(text, selStart - 1);
    const char after = CharAt(text, selEnd);
    CString out;
    switch (kind) {
    case SearchInsertKind::Operator:
        if (selStart <= 0 || before != ' ') out = " ";
        out += item;
        out += " ";
        break;
    case SearchInsertKind::Expression:
        // The early return gives no text at all, not even the spaces, which lets the caller leave
        // the selection alone.
        if (item.empty()) return {};
        if (before != ' ') out = " ";
        out += item;
        out += " ";
        break;
    case SearchInsertKind::FieldTag:
        if (before != ' ') out = " ";
        out += item;
        // Only a following space suppresses the trailing one. At the end of the text the neighbour
        // is a null character, so the space is added and typing can go on after the tag.
        if (after != ' ') out += " ";
        break;
    case SearchInsertKind::Term:
        // With the caret after "smith", the term Jones gives , "Jones" and so extends the list;
        // after "smith" OR and a space it gives just "Jones". Only the character directly before
        // the selection is looked at, so a space after the closing quote starts no list item.
        if (IsClosingQuote(before))
            out = ", ";
        else if (before != ' ')
            out = " ";
        out += QuoteSearchTerm(item);
        break;
    }
    return out;
}

CString NormalizeSearchLineEnds(std::string_view text) {
    CString out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            // The LF of a pair is skipped because its CR has already produced one. CR CR LF
            // therefore gives two LFs, and a lone LF is copied unchanged.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

CStringArray GetLookInItems(DBDatabase& database) {
    // The order is a contract with GetSearchScope, which decodes items by position: these three
    // must stay first, and the groups must follow in the order of the database's group indexes.
    CStringArray items = {"All Records", "Marked Records", "Search Results"};
    CStringArray groups;
    database.GetGroupNames(groups);
    items.insert(items.end(), groups.begin(), groups.end());
    return items;
}

int ReselectLookIn(const CStringArray& items, const CString& previous) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == previous) return static_cast<int>(i);
    return 0;
}

// The result is a reference to a set owned by the database or to lastResult itself, so a caller
// that changes either one needs a copy. Item 5 is group 2; a negative index, or one past the last
// group, falls back to all records.
const DBRecordSet& GetSearchScope(DBDatabase& database, int index, const DBRecordSet& lastResult) {
    switch (index) {
    case 1: return database.GetMarkedRecords();
    case 2: return lastResult.GetCount() > 0 ? lastResult : database.GetAllRecords();
    default:
        if (index >= 3 && index - 3 < database.GetGroupCount()) return *database.GetGroup(index - 3);
        return database.GetAllRecords();
    }
}

// ---- DBSearchView ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(DBSearchView, CCmdTarget)
    ON_COMMAND(searchcmd::kSearch, &DBSearchView::OnSearch)
    ON_UPDATE_COMMAND_UI(searchcmd::kSearch, &DBSearchView::OnUpdateSearch)
    ON_COMMAND(searchcmd::kNewSearch, &DBSearchView::OnNewSearch)
    ON_UPDATE_COMMAND_UI(searchcmd::kNewSearch, &DBSearchView::OnUpdateAlways)
    ON_COMMAND_RANGE(searchcmd::kFirstOperator, searchcmd::kLastOperator, &DBSearchView::OnOperator)
    ON_COMMAND(searchcmd::kInsertField, &DBSearchView::OnInsertField)
    ON_UPDATE_COMMAND_UI(searchcmd::kInsertField, &DBSearchView::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(searchcmd::kInsertOperator, &DBSearchView::OnUpdateAlways)
    ON_COMMAND(searchcmd::kInsertTerm, &DBSearchView::OnInsertTerm)
    ON_UPDATE_COMMAND_UI(searchcmd::kInsertTerm, &DBSearchView::OnUpdateAlways)
    ON_COMMAND(searchcmd::kInsertSymbol, &DBSearchView::OnInsertSymbol)
    ON_UPDATE_COMMAND_UI(searchcmd::kInsertSymbol, &DBSearchView::OnUpdateAlways)
    ON_COMMAND(searchcmd::kInsertExpression, &DBSearchView::OnInsertExpression)
    ON_UPDATE_COMMAND_UI(searchcmd::kInsertExpression, &DBSearchView::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(searchcmd::kFont, &DBSearchView::OnUpdateNotAvailable)
    ON_COMMAND(cmd::ID_EDIT_CUT, &DBSearchView::OnEditCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_CUT, &DBSearchView::OnUpdateEditCommand)
    ON_COMMAND(cmd::ID_EDIT_COPY, &DBSearchView::OnEditCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_COPY, &DBSearchView::OnUpdateEditCommand)
    ON_COMMAND(cmd::ID_EDIT_PASTE, &DBSearchView::OnEditCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_PASTE, &DBSearchView::OnUpdateEditCommand)
    ON_COMMAND(cmd::ID_EDIT_CLEAR, &DBSearchView::OnEditCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_CLEAR, &DBSearchView::OnUpdateEditCommand)
    ON_COMMAND(cmd::ID_EDIT_UNDO, &DBSearchView::OnEditCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_UNDO, &DBSearchView::OnUpdateEditCommand)
    ON_COMMAND(cmd::ID_EDIT_SELECT_ALL, &DBSearchView::OnEditCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_SELECT_ALL, &DBSearchView::OnUpdateEditCommand)
END_MESSAGE_MAP()

DBDocument* DBSearchView::GetDBDocument() const { return dynamic_cast<DBDocument*>(GetDocument()); }

BOOL DBSearchView::OnCommand(UINT id) {
    if (!HasCommand(id)) return FALSE;
    // The handlers take no argument, so OnOperator and OnEditCommand read the id from here. It has
    // to be set before dispatch; calling either one directly would act on the id of the previous
    // command.
    m_nCommand = id;
    return CCmdTarget::OnCommand(id);
}

void DBSearchView::OnInitialUpdate() { FillLookIn(); }

void DBSearchView::FillLookIn() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr || m_pForm == nullptr) return;
    // The chosen item's text, read before the items change.
    CString previous;
    // The index refers to the items of the last fill, so it is turned into text before they are
    // replaced. If "Smith" was item 4 and the group before it is deleted, the text finds it again
    // at 3.
    const int index = m_pForm->GetLookIn();
    if (index >= 0 && index < static_cast<int>(m_lookInItems.size()))
        previous = m_lookInItems[static_cast<std::size_t>(index)];
    m_lookInItems = GetLookInItems(doc->GetDatabase());
    m_pForm->FillLookIn(m_lookInItems, ReselectLookIn(m_lookInItems, previous));
}

void DBSearchView::OnUpdate(CView* /*pSender*/, long lHint, CObject* /*pHint*/) {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr) return;
    switch (lHint) {
    case kHintRecordsChanged:
        // Intersecting can only shrink the last result: records added elsewhere do not join it
        // until a new search runs.
        m_lastResult &= doc->GetDatabase().GetAllRecords();
        if (m_pListView != nullptr) m_pListView->GetGrid().RefreshRecordSet(m_lastResult);
        break;
    case kHintGroupAdded:
    case kHintGroupRenamed:
    case kHintGroupDeleted: FillLookIn(); break;
    default: break;
    }
}

void DBSearchView::OnSearch() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr || m_pForm == nullptr) return;
    const CString text = NormalizeSearchLineEnds(m_pForm->GetExpression());
    // Normalizing never empties a text that has characters, so this agrees with the test on the
    // raw text in OnUpdateSearch.
    if (text.empty()) {
        m_pForm->Beep();
        return;
    }
    DBDatabase& db = doc->GetDatabase();
    // The scope may be the last result itself: searched through a copy.
    const DBRecordSet scope = GetSearchScope(db, m_pForm->GetLookIn(), m_lastResult);
    // Matches go into a local set, so a failed or empty search leaves m_lastResult as it was.
    DBRecordSet result;
    if (!SearchDatabase(text, db, scope, result)) return;
    if (result.GetCount() == 0) {
        AfxMessageBox(kMsgNoMatchingRecords, MB_OK);
        m_pForm->FocusExpression();
        return;
    }
    m_lastResult = result;
    if (m_pListView != nullptr) m_pListView->GetGrid().SetRecordSet(m_lastResult);
    m_pForm->ActivateList();
}

void DBSearchView::OnNewSearch() {
    if (m_pForm == nullptr) return;
    m_pForm->SetExpression(CString());
    // The Look in choice is not reset. If it is "Search Results", the next search covers all
    // records, because the last result is now empty.
    m_lastResult.RemoveAll();
    if (m_pListView != nullptr) m_pListView->GetGrid().SetRecordSet(m_lastResult);
    m_pForm->FocusExpression();
}

void DBSearchView::Insert(SearchInsertKind kind, std::string_view item) {
    if (m_pForm == nullptr) return;
    const CString text = m_pForm->GetExpression();
    int start = 0;
    int end = 0;
    // The offsets are used to index the text just read, so both must be fetched before anything is
    // replaced.
    m_pForm->GetSelection(start, end);
    const CString inserted = ComposeSearchInsertion(text, start, end, kind, item);
    // Replacing with an empty text would delete what the user had selected, so an empty insertion
    // is skipped.
    if (!inserted.empty()) m_pForm->ReplaceSelection(inserted);
    m_pForm->FocusExpression();
}

void DBSearchView::OnOperator() {
    // Ids in the gaps of the table find no operator and insert nothing.
    if (const SearchOperator* op = FindSearchOperator(m_nCommand)) Insert(SearchInsertKind::Operator, op->inserted);
}

void DBSearchView::OnInsertField() {
    DBDocument* doc = GetDBDocument();
    CString line;
    if (doc == nullptr || m_pForm == nullptr || !m_pForm->ChooseSearchField(*doc, line)) return;
    const std::size_t tab = line.find('\t');
    // A line "#7", tab, name inserts "#7". A line without a tab is inserted whole, since substr
    // accepts npos as a length.
    Insert(SearchInsertKind::FieldTag, std::string_view(line).substr(0, tab));
}

void DBSearchView::OnInsertExpression() {
    CString chosen;
    if (m_pForm == nullptr || !m_pForm->ChooseSavedExpression(m_pForm->GetExpression(), chosen)) return;
    Insert(SearchInsertKind::Expression, chosen);
}

void DBSearchView::OnInsertTerm() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr || m_pForm == nullptr) return;
    CString source = g_termListSource.Get();
    // Each term reads the text and selection afresh and relies on the caret standing after the
    // previous one. Choosing Jones and then Smith in an empty expression gives "Jones", "Smith"
    // after a leading space.
    m_pForm->RunInsertTerm(*doc, source, [this](const CString& term) { Insert(SearchInsertKind::Term, term); });
    g_termListSource.Set(source);
}

void DBSearchView::OnInsertSymbol() {
    unsigned char symbol = 0;
    if (m_pForm == nullptr || !m_pForm->ChooseSymbol(symbol)) return;
    // The symbol goes in bare, without spaces or quotes, so it can be put in the middle of a word
    // or a quoted term.
    m_pForm->ReplaceSelection(CString(1, static_cast<char>(symbol)));
    m_pForm->FocusExpression();
}

void DBSearchView::OnEditCommand() {
    // The check is repeated here because a command can arrive without its enabled state having
    // been updated first.
    if (m_pForm != nullptr && m_pForm->CanEdit(m_nCommand)) m_pForm->Edit(m_nCommand);
}

void DBSearchView::OnUpdateSearch(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pForm != nullptr && !m_pForm->GetExpression().empty());
}

void DBSearchView::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void DBSearchView::OnUpdateEditCommand(CCmdUI* pCmdUI) {
    // The id comes from the item being updated; m_nCommand still holds the last command run.
    pCmdUI->Enable(m_pForm != nullptr && m_pForm->CanEdit(pCmdUI->m_nID));
}

void DBSearchView::OnUpdateNotAvailable(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

BOOL DBSearchView::OnUpdateCommand(CCmdUI* pCmdUI) {
    // The message map routes the operator range to a handler but has no update entry for it, so
    // the state is set here. Ids without an operator, such as 33040, are disabled, and returning
    // TRUE keeps the base class from handling the range.
    if (pCmdUI->m_nID >= searchcmd::kFirstOperator && pCmdUI->m_nID <= searchcmd::kLastOperator) {
        pCmdUI->Enable(FindSearchOperator(pCmdUI->m_nID) != nullptr);
        return TRUE;
    }
    return CCmdTarget::OnUpdateCommand(pCmdUI);
}
