#pragma once
// DBSearchView: the search form of a database's search window, without its
// window. The user types a search expression (storage/search/search_parser.h),
// chooses where to look ("Look in") and runs the search; the records found
// become the last result, which the record list below the form shows.
//
// Look in: "All Records", "Marked Records", "Search Results", then the
// database's group names in list order. The scope of item n is the
// all-records set (0), the marked set (1), the last result, or all records
// while that is empty (2), the group n - 3 (n >= 3). After the groups
// changed (hints 0x8003-0x8005) the items are filled again and the item of
// the same text is chosen again, exactly; with none item 0. (A prefix match
// would put a group "All" on "All Records", or a deleted "Smith" on
// "Smithson", and search other records without a word.)
//
// Search: an empty expression only beeps. The expression reaches the parser
// with every CR LF and lone CR turned into LF: a CR belongs to a term, so a
// line end after "smith" would search "smith" plus a CR. A failed search
// (syntax, a record that does not load) was shown by SearchDatabase and
// changes nothing. No match: message 4121, the focus back in the
// expression; the last result and the list stay. Otherwise the result is
// the last result, the list shows it and becomes the active view.
//
// New Search clears the expression and the last result (the list empties).
// Hint 0x8000 takes the records deleted elsewhere out of the last result and
// refreshes the list with it, so no row is left empty.
//
// Inserting into the expression (ComposeSearchInsertion, a pure rule):
//   operator   " " unless the selection starts the text or follows a space,
//              the operator, " ";
//   expression " " unless a space precedes, the expression, " ";
//   field tag  " " unless a space precedes, the tag, " " unless a space
//              follows the selection;
//   term       quoted (QuoteSearchTerm); after a closing quote (", ' or the
//              curly one) as ', "term"' (a list of terms), after a space
//              alone, otherwise after one space.
// A term is put in double quotes; one holding a double quote in
// apostrophes, one holding both in the curly pair, so that every term reads
// back as itself.
//
// Commands: 33152 Search (the expression holds text), 33151 New Search,
// 33034-33052 the operators, 32790 Insert Field, 32794 Insert Term, 33275
// Insert Symbol, 32789 Insert Search Expression, and the Edit commands
// passed to the expression (ISearchForm).

#include <functional>
#include <span>
#include <string_view>

#include "platform/core/cmd_target.h"
#include "platform/core/document.h"
#include "platform/core/types.h"
#include "storage/value/record_set.h"

class DBDatabase;
class DBDocument;
class DBRecordListView;

// Command ids of the form.
namespace searchcmd {
inline constexpr UINT kSearch = 33152;
inline constexpr UINT kNewSearch = 33151;
inline constexpr UINT kInsertField = 32790;
inline constexpr UINT kInsertOperator = 32791;
inline constexpr UINT kInsertTerm = 32794;
inline constexpr UINT kInsertExpression = 32789;
inline constexpr UINT kInsertSymbol = 33275;
inline constexpr UINT kFirstOperator = 33034;
inline constexpr UINT kLastOperator = 33052;
inline constexpr UINT kFont = 32788;  // "F&ont..." of the context menu: not available
}  // namespace searchcmd

inline constexpr UINT kMsgNoMatchingRecords = 4121;
inline constexpr UINT kSearchContextMenu = 3184;
inline constexpr UINT kOperatorsMenu = 32;
inline constexpr int kMaxSearchExpression = 1024;

// One item of the operators menu: its command, what it inserts and its
// description (the menu shows both, separated by a tab).
struct SearchOperator {
    UINT id;
    std::string_view inserted;
    std::string_view description;
};
std::span<const SearchOperator> GetSearchOperators();
const SearchOperator* FindSearchOperator(UINT id);

enum class SearchInsertKind { Operator, Expression, FieldTag, Term };

// The text that replaces the selection [selStart, selEnd) of text when item
// (an operator's text, a saved expression, a field tag or a raw term) is
// inserted; empty when nothing is inserted (an empty saved expression).
CString ComposeSearchInsertion(std::string_view text, int selStart, int selEnd, SearchInsertKind kind,
                               std::string_view item);
// term in double quotes, apostrophes or the curly pair (see above).
CString QuoteSearchTerm(std::string_view term);
// Every CR LF and lone CR as LF.
CString NormalizeSearchLineEnds(std::string_view text);

// The Look in items of a database and the item to choose after filling them
// anew: the one whose text equals previous exactly, else 0.
CStringArray GetLookInItems(DBDatabase& database);
int ReselectLookIn(const CStringArray& items, const CString& previous);
// The scope of Look in item index.
const DBRecordSet& GetSearchScope(DBDatabase& database, int index, const DBRecordSet& lastResult);

// What the form asks of its window.
class ISearchForm {
public:
    virtual ~ISearchForm() = default;
    virtual CString GetExpression() = 0;
    // Replaces the whole expression (New Search: selected and cleared).
    virtual void SetExpression(const CString& text) = 0;
    virtual void GetSelection(int& start, int& end) = 0;
    // Replaces the selection by text (leaving the caret after it).
    virtual void ReplaceSelection(const CString& text) = 0;
    virtual void FocusExpression() = 0;
    virtual int GetLookIn() = 0;
    virtual void FillLookIn(const CStringArray& items, int selected) = 0;
    virtual void Beep() = 0;
    // The list became the frame's active view.
    virtual void ActivateList() = 0;
    // The dialogs: true with a choice.
    virtual bool ChooseSavedExpression(const CString& current, CString& chosen) = 0;
    virtual bool ChooseSearchField(DBDocument& doc, CString& line) = 0;
    // The Insert Term dialog on source; insert is called per term; source
    // is the one shown last afterwards.
    virtual void RunInsertTerm(DBDocument& doc, CString& source, const std::function<void(const CString&)>& insert) = 0;
    // Insert Symbol: the chosen character.
    virtual bool ChooseSymbol(unsigned char& symbol) = 0;
    // The Edit commands on the expression: whether it can run now, and run.
    virtual bool CanEdit(UINT id) = 0;
    virtual void Edit(UINT id) = 0;
};

class DBSearchView : public CCmdTarget, public CView {
    DECLARE_MESSAGE_MAP()

public:
    DBSearchView() = default;
    ~DBSearchView() override = default;

    void SetForm(ISearchForm* form) { m_pForm = form; }
    // The list that shows the results (set by the frame).
    virtual void SetListView(DBRecordListView* view) { m_pListView = view; }
    DBRecordListView* GetListView() const { return m_pListView; }
    DBDocument* GetDBDocument() const;
    const DBRecordSet& GetLastResult() const { return m_lastResult; }

    // Fills Look in.
    void OnInitialUpdate();
    void OnUpdate(CView* pSender, long lHint, CObject* pHint) override;
    void ActivateFrame() override {
        if (m_activate) m_activate();
    }
    void CloseFrame() override {
        if (m_close) m_close();
    }
    void SetFrameHandlers(std::function<void()> activate, std::function<void()> close) {
        m_activate = std::move(activate);
        m_close = std::move(close);
    }

    BOOL OnCommand(UINT id) override;
    // The operators' range besides the map.
    BOOL OnUpdateCommand(CCmdUI* pCmdUI) override;

    void OnSearch();
    void OnNewSearch();
    void OnOperator();
    void OnInsertField();
    void OnInsertTerm();
    void OnInsertSymbol();
    void OnInsertExpression();
    void OnEditCommand();
    void OnUpdateSearch(CCmdUI* pCmdUI);
    void OnUpdateAlways(CCmdUI* pCmdUI);
    void OnUpdateEditCommand(CCmdUI* pCmdUI);
    void OnUpdateNotAvailable(CCmdUI* pCmdUI);

    // Refills Look in, keeping the chosen text.
    void FillLookIn();
    // Inserts item at the expression's selection by kind's rule; the focus
    // goes back to the expression.
    void Insert(SearchInsertKind kind, std::string_view item);

    // The profile key of the Insert Term source.
    static constexpr const char* kSection = "Search Database Options";
    static constexpr const char* kTermListKey = "Term List";

private:
    ISearchForm* m_pForm = nullptr;
    DBRecordListView* m_pListView = nullptr;
    DBRecordSet m_lastResult;
    // The Look in items as last filled.
    CStringArray m_lookInItems;
    UINT m_nCommand = 0;
    std::function<void()> m_activate;
    std::function<void()> m_close;
};
