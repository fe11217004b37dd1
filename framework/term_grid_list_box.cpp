/*
 * Cells are read on demand: OnGetCellText asks GetRow, which moves the shared cursor through
 * ReachRow and lets the subclass's FillRow turn the entry under it into texts. A reached row keeps
 * its page and slot, from which neighbouring rows and later reads start. Those positions belong to
 * the tree as it was when read, so a change of tree or contents must go through SetTree, ClearTree
 * or Reload, which empty the cache. In the Insert Term list the tree may belong to an open
 * document, and the pointers to it are dropped before the document is released.
 */
#include "framework/term_grid_list_box.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>
#include <string_view>

#include "framework/file_document.h"
#include "framework/open_files.h"
#include "platform/core/app_core.h"
#include "platform/core/charset.h"
#include "platform/core/exceptions.h"
#include "platform/core/ui_services.h"
#include "storage/tree/object_store.h"
#include "storage/value/record_set.h"
#include "storage/value/styled_string.h"

namespace {

// Limit in bytes on the text handed to the grid for one cell; the cached text stays whole.
constexpr int kMaxCellText = 255;

// The profile value of the Insert Term list's widths.
constexpr const char* kWidthsSection = "Term List Options";
constexpr const char* kWidthsEntry = "Column Widths.1";
// Loading refuses a width outside these bounds and saving clamps into them, so a saved pair can be
// loaded again.
constexpr int kMinStoredWidth = 1;
constexpr int kMaxStoredWidth = 10000;

CString Decimal(long value) {
    char buf[24];
    // to_chars writes no terminating zero, so the string is built from the two pointers. The
    // longest 64-bit value takes 20 characters with its sign.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return CString(buf, r.ptr);
}

// One "%d" as the stored value has it: blanks, an optional sign, digits.
bool ParseInt(std::string_view& text, int& value) {
    std::size_t i = 0;
    while (i < text.size() && charset::IsSpace(static_cast<unsigned char>(text[i]))) ++i;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    // from_chars accepts a minus sign but not a plus, so the plus is stepped over here.
    if (first != last && *first == '+') ++first;
    const auto r = std::from_chars(first, last, value);
    // Fails both when there are no digits and when the number does not fit an int; text is then
    // left unmoved.
    if (r.ec != std::errc()) return false;
    // Only what was read is taken off the front: "375,174" leaves ",174" for the caller.
    text.remove_prefix(static_cast<std::size_t>(r.ptr - text.data()));
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// CTermGridListBox

CTermGridListBox::CTermGridListBox() = default;
CTermGridListBox::~CTermGridListBox() = default;

// A null kit or tree leaves that part as it was; unlike SetTree, a null tree here does not clear
// the list. The kit comes first because SetTree needs it to set the rows.
void CTermGridListBox::SetIndex(IGridKit* kit, BTStringKeyStore* tree, int columns) {
    if (kit != nullptr) {
        Attach(kit);
        m_pKit->SetColumnCount(std::clamp(columns, 1, kMaxColumns));
    }
    if (tree != nullptr) SetTree(tree);
}

void CTermGridListBox::SetTree(BTStringKeyStore* tree) {
    if (tree == nullptr) {
        ClearTree();
        return;
    }
    m_pTree = tree;
    // The old cursor and the cached positions belong to the former tree, so both are replaced
    // before the kit learns of new rows.
    m_cursor = BTreeCursor(tree);
    EmptyCache();
    if (m_pKit == nullptr) return;
    m_pKit->SetRowCount(CountRows());
    if (m_pKit->GetRowCount() > 0) m_pKit->SetCurrentRow(0);
    m_pKit->RedrawAll();
}

void CTermGridListBox::ClearTree() {
    // Dropped before the kit is called, so a cell asked for meanwhile reads nothing from the old
    // tree.
    m_pTree = nullptr;
    m_cursor = BTreeCursor();
    EmptyCache();
    if (m_pKit == nullptr) return;
    m_pKit->SetRedraw(false);
    m_pKit->SetRowCount(0);
    m_pKit->SetRedraw(true);
}

void CTermGridListBox::Reload() {
    EmptyCache();
    if (m_pKit == nullptr) return;
    // Read before the row count changes, because the new row derives from it: with row 9 current
    // and 5 rows left, min(9, 4) gives row 4.
    long row = m_pKit->GetCurrentRow();
    if (row < 0) row = 0;
    const long rows = CountRows();
    m_pKit->SetRowCount(rows);
    // The row count itself would be one past the end: the last row is the
    // nearest row there is.
    if (rows > 0) m_pKit->SetCurrentRow(std::min(row, rows - 1));
    m_pKit->RedrawAll();
}

long CTermGridListBox::CountRows() const {
    if (m_pTree == nullptr) return 0;
    // Objects, not entries: a term whose record set takes several chunks is
    // one row.
    const LONG n = m_pTree->GetObjectCount();
    return n > 0 ? n : 0;
}

void CTermGridListBox::EmptyCache() {
    // No row counts as highlighted now, so the next row change repaints only the new row.
    m_litRow = -1;
    for (RowEntry& e : m_cache) {
        e.row = -1;
        e.reached = false;
        for (CString& t : e.texts) t.clear();
    }
    // Letters typed against the former rows must not move the selection in the new ones, so the
    // text and its timer go too.
    m_typeAhead.clear();
    if (m_pKit != nullptr && m_pKit->IsTypeAheadTimerRunning()) m_pKit->StopTypeAheadTimer();
}

bool CTermGridListBox::ReachRow(long r) {
    // The cache is a ring: for row 50 the neighbours sit in entries 49 and 1. An entry may hold a
    // row 50 or more away, so the row number is compared before its position is used.
    const RowEntry& before = m_cache[static_cast<std::size_t>((r + kCacheRows - 1) % kCacheRows)];
    const RowEntry& after = m_cache[static_cast<std::size_t>((r + 1) % kCacheRows)];
    // Only a neighbour the cursor really reached has a position to step from.
    if (r > 0 && before.row == r - 1 && before.reached) {
        ++m_counters.steps;
        // The cursor may stand anywhere after earlier reads, so it is first put on the neighbour.
        // If the step then fails, the row counts as unreachable and no other way is tried.
        m_cursor.SetPosition(before.page, before.slot, BTreeCursor::onEntry);
        return m_cursor.NextKey() != FALSE;
    }
    if (after.row == r + 1 && after.reached) {
        ++m_counters.steps;
        m_cursor.SetPosition(after.page, after.slot, BTreeCursor::onEntry);
        return m_cursor.Previous() != FALSE;
    }
    if (r == 0) {
        ++m_counters.ends;
        return m_cursor.First() != FALSE;
    }
    // The last row is known only from the grid's row count; without a kit it is sought by ordinal
    // like any other.
    if (m_pKit != nullptr && r == m_pKit->GetRowCount() - 1) {
        ++m_counters.ends;
        return m_cursor.Last() != FALSE;
    }
    ++m_counters.seeks;
    return m_cursor.SeekOrdinal(r) != FALSE;
}

// The reference points into the cache and its contents change when another row takes the entry:
// rows 3 and 53 share entry 3. Use it before asking for a further row.
const CTermGridListBox::RowEntry& CTermGridListBox::GetRow(long r) {
    if (r < 0) r = 0;
    RowEntry& e = m_cache[static_cast<std::size_t>(r % kCacheRows)];
    // A hit also covers a row that could not be reached: it stays empty and is not tried again
    // until the cache is emptied.
    if (e.row == r) return e;
    for (CString& t : e.texts) t.clear();
    e.reached = false;
    if (m_pTree != nullptr) {
        // Reading happens while the grid paints: damage leaves the row empty
        // and never escapes into the painting.
        try {
            if (ReachRow(r) && m_cursor.IsOnEntry()) {
                e.page = m_cursor.m_page;
                e.slot = m_cursor.m_slot;
                // Set before FillRow, so an entry whose object FillRow merely fails to read shows
                // empty but still serves its neighbours as a starting point. An exception takes
                // the mark back.
                e.reached = true;
                FillRow(e);
            }
        } catch (const CException&) {
            for (CString& t : e.texts) t.clear();
            e.reached = false;
        }
    }
    if (!e.reached) ++m_counters.misses;
    e.row = r;
    return e;
}

BOOL CTermGridListBox::ReadEntrySet(const RowEntry& entry, DBRecordSet& set) {
    if (m_pTree == nullptr || !entry.reached) return FALSE;
    try {
        // A cursor of its own leaves m_cursor where painting put it.
        BTreeCursor at(m_pTree);
        at.SetPosition(entry.page, entry.slot, BTreeCursor::onEntry);
        return m_pTree->ReadObject(set, at);
    } catch (const CException&) {
        return FALSE;
    }
}

BOOL CTermGridListBox::GetCurrentEntry(DBRecordSet& set) {
    if (m_pKit == nullptr || m_pTree == nullptr) return FALSE;
    const long row = m_pKit->GetCurrentRow();
    // GetRow would take a negative row as row 0, so the lack of a current row must be caught here.
    if (row < 0 || row >= m_pKit->GetRowCount()) return FALSE;
    return ReadEntrySet(GetRow(row), set);
}

BOOL CTermGridListBox::GetCurrentTerm(CStyledString& term) {
    DBRecordSet set;
    if (!GetCurrentEntry(set)) return FALSE;
    term = set.GetName();
    return TRUE;
}

// The pointer is into the cache and is good only until another row takes that entry or the cache
// is emptied.
const CTermGridListBox::RowEntry* CTermGridListBox::CurrentReachedRow() {
    if (m_pKit == nullptr || m_pTree == nullptr) return nullptr;
    const long row = m_pKit->GetCurrentRow();
    if (row < 0 || row >= m_pKit->GetRowCount()) return nullptr;
    const RowEntry& e = GetRow(row);
    return e.reached ? &e : nullptr;
}

BTreeCursor CTermGridListBox::CursorAt(const RowEntry& entry) const {
    BTreeCursor at(m_pTree);
    at.SetPosition(entry.page, entry.slot, BTreeCursor::onEntry);
    return at;
}

void CTermGridListBox::SetCellFormat(int column, int format) {
    // A column outside the array is ignored here, and GetCellFormat reports it as left-aligned.
    if (column >= 0 && column < kMaxColumns) m_cellFormat[static_cast<std::size_t>(column)] = format;
}

int CTermGridListBox::GetCellFormat(int column) const {
    return column >= 0 && column < kMaxColumns ? m_cellFormat[static_cast<std::size_t>(column)] : kCellFormatLeft;
}

BOOL CTermGridListBox::OnGetCellText(GridNotify& n) {
    if (m_pKit == nullptr || n.row < 0 || n.row >= m_pKit->GetRowCount()) return FALSE;
    if (n.column < 0 || n.column >= kMaxColumns) return FALSE;
    // The first cell asked for fills the whole row; its other columns are then served from the
    // cache.
    const RowEntry& e = GetRow(n.row);
    const CString& text = e.texts[static_cast<std::size_t>(n.column)];
    n.text = text.substr(0, kMaxCellText);
    n.cellFormat = m_cellFormat[static_cast<std::size_t>(n.column)];
    // A term list has one selected row: the current one.
    const bool selected = n.row == m_pKit->GetCurrentRow();
    n.textColor = selected ? GridColor::HighlightText : GridColor::WindowText;
    n.backColor = selected ? GridColor::Highlight : GridColor::Window;
    return TRUE;
}

void CTermGridListBox::OnKey(GridNotify& n) {
    if (m_pKit == nullptr) return;
    const long rows = m_pKit->GetRowCount();
    if (rows <= 0) return;
    // The range is checked before the cast, which would otherwise cut a larger code down to a
    // byte: 321 would become 65, the letter A.
    if (n.ch > 0 && n.ch < 256 && charset::IsAlnum(static_cast<unsigned char>(n.ch))) {
        if (m_typeAhead.size() < kMaxTypeAheadText) m_typeAhead += static_cast<char>(n.ch);
        // Restarted even when the text is full and the character was dropped.
        m_pKit->StartTypeAheadTimer(kTypeAheadMilliseconds);
    } else if (n.ch == kGridKeyHome) {
        m_pKit->SetCurrentRow(0);
    } else if (n.ch == kGridKeyEnd) {
        m_pKit->SetCurrentRow(rows - 1);
    }
}

void CTermGridListBox::OnTypeAheadTimer() {
    // Emptied before any return below, so a search that cannot run does not leak into the next
    // one.
    const CString text = std::exchange(m_typeAhead, CString());
    if (m_pKit == nullptr || m_pTree == nullptr || text.empty()) return;
    const long rows = m_pKit->GetRowCount();
    if (rows <= 0) return;
    try {
        BTreeCursor at(m_pTree);
        // The number of terms before the text is also the zero-based row of the first one not
        // below it. With ALPHA, BETA and GAMMA, "b" gives row 1; "z" gives 3, which is held to row
        // 2.
        const LONG before = m_pTree->GetOrdinal(at, text);
        if (before < 0) return;
        m_pKit->SetCurrentRow(std::min<long>(before, rows - 1));
    } catch (const CException&) {
        // A damaged tree: the search finds nothing; the rows say the rest.
    }
}

void CTermGridListBox::OnRowChange(GridNotify& n) {
    if (m_pKit != nullptr) {
        // The highlight moves with the current row: both rows repaint whole.
        if (m_litRow != n.row) {
            if (m_litRow >= 0) m_pKit->RedrawRow(m_litRow);
            m_pKit->RedrawRow(n.row);
            m_litRow = n.row;
        }
        // Posted even when the same row is reported again; only the repainting is skipped then.
        m_pKit->PostRowChangeNotification();
    }
    NotifyParent(1);
}

void CTermGridListBox::OnCellDoubleClick(GridNotify& n) {
    (void)n;
    if (m_pKit != nullptr) m_pKit->SendCommand(kEditTermCommand);
}

void CTermGridListBox::NotifyParent(int code) {
    if (m_parentNotify) m_parentNotify(code);
}

// ---------------------------------------------------------------------------
// CTermCountListBox

void CTermCountListBox::SetIndex(IGridKit* kit, BTStringKeyStore* index, BOOL twoColumns) {
    // SetIndex is not virtual: a call through a CTermGridListBox pointer reaches the base version
    // and skips this alignment and the layout below.
    SetCellFormat(1, kCellFormatRight);
    CTermGridListBox::SetIndex(kit, index, twoColumns ? 2 : 1);
    if (kit != nullptr) RecalcLayout();
}

void CTermCountListBox::RecalcLayout() {
    if (m_pKit == nullptr) return;
    const int client = m_pKit->GetClientWidth();
    if (m_pKit->GetColumnCount() >= 2) {
        const int count = m_pKit->GetTextWidth("00000");
        m_pKit->SetColumnWidth(1, count);
        // The term column takes what the count leaves: a client width of 300 and a count of 40
        // give 258. In a window too narrow for both it becomes 0, never negative.
        m_pKit->SetColumnWidth(0, std::max(client - count - 2, 0));
    } else if (m_pKit->GetColumnCount() == 1) {
        m_pKit->SetColumnWidth(0, std::max(client - 2, 0));
    }
}

void CTermCountListBox::FillRow(RowEntry& entry) {
    DBRecordSet set;
    // GetRow has already checked m_pTree and cleared the texts, so returning here leaves an empty
    // row.
    if (!m_pTree->ReadObject(set, m_cursor)) return;
    entry.texts[0] = set.GetName().GetText();
    entry.texts[1] = Decimal(set.GetCount());
}

// ---------------------------------------------------------------------------
// CInsertTermListBox

CInsertTermListBox::CInsertTermListBox() = default;

CInsertTermListBox::~CInsertTermListBox() {
    // The grid may still point at the document's tree: it goes first.
    m_pTree = nullptr;
    // The grid's widths are not read here, so SaveColumnWidths must run earlier if they are to be
    // kept.
    m_pList = nullptr;
    m_listDoc.Reset();
}

void CInsertTermListBox::Init(IGridKit* kit, BTStringKeyStore* tree) {
    SetIndex(kit, tree, 2);
    // This only fills m_widths; the grid gets them when ShowListFile sets up its two columns.
    LoadColumnWidths();
}

void CInsertTermListBox::ReleaseListDocument() {
    if (!m_listDoc) return;
    // Read while both columns still stand, since ShowIndex goes down to one afterwards. Without a
    // list document the function has already returned, so an index's column never overwrites the
    // kept widths.
    if (m_pKit != nullptr && m_pKit->GetColumnCount() >= 2) {
        m_widths[0] = m_pKit->GetColumnWidth(0);
        m_widths[1] = m_pKit->GetColumnWidth(1);
    }
    // The tree belongs to the document: the grid lets go of it before the
    // document may close.
    if (m_pList != nullptr && m_pTree == m_pList->GetListTree()) ClearTree();
    // FillRow chooses its source by this pointer: null means the tree holds record sets of an
    // index.
    m_pList = nullptr;
    m_bJournal = false;
    m_listDoc.Reset();
}

void CInsertTermListBox::ShowIndex(BTStringKeyStore* index) {
    ReleaseListDocument();
    if (m_pKit != nullptr) m_pKit->SetColumnCount(1);
    SetTree(index);
    FitColumns();
}

BOOL CInsertTermListBox::ShowListFile(const CString& path) {
    // Done before opening, so a failed open does not bring the previous list back.
    ReleaseListDocument();
    auto* app = dynamic_cast<CBibrexApp*>(AfxGetApp());
    if (app == nullptr) return FALSE;
    // Held locally until it proves to be a list; on the failure path m_listDoc stays empty.
    CDocumentPtr doc(app->OpenListFile(path, kOpenNoWindow | kOpenReadOnly));
    auto* list = doc.As<IListDocument>();
    BTStringKeyStore* tree = list != nullptr ? list->GetListTree() : nullptr;
    if (tree == nullptr) {
        // Nothing opened, or not a list: the grid shows nothing of it.
        ClearTree();
        // ReleaseListDocument leaves a database index on show, so the ClearTree above is what
        // removes its rows.
        return FALSE;
    }
    auto* file = doc.As<CFileBasedDocument>();
    m_listDoc = std::move(doc);
    // Both m_pList and m_bJournal must be set before SetTree, because FillRow reads the new rows
    // through them.
    m_pList = list;
    m_bJournal = file != nullptr && file->GetFileKind() == kJournalListKind;
    if (m_pKit != nullptr) {
        // Held until columns, rows and fitting are done, so no half-made layout is painted.
        m_pKit->SetRedraw(false);
        m_pKit->SetColumnCount(2);
        m_pKit->SetColumnWidth(0, m_widths[0]);
        m_pKit->SetColumnWidth(1, m_widths[1]);
    }
    SetTree(tree);
    FitColumns();
    if (m_pKit != nullptr) m_pKit->SetRedraw(true);
    return TRUE;
}

BOOL CInsertTermListBox::GetSelectedListEntry(CStyledString& text) {
    if (!m_listDoc || m_pList == nullptr) return FALSE;
    const RowEntry* e = CurrentReachedRow();
    if (e == nullptr) return FALSE;
    // Read into a local first, so the caller's text changes only on success.
    CStyledString chosen;
    try {
        if (!m_pList->ReadListText(CursorAt(*e), m_bJournal ? 1 : 0, chosen)) return FALSE;
    } catch (const CException&) {
        return FALSE;
    }
    if (chosen.GetText().empty()) return FALSE;
    text = chosen;
    return TRUE;
}

BOOL CInsertTermListBox::GetCurrentTerm(CStyledString& term) {
    if (!m_listDoc || m_pList == nullptr) return CTermGridListBox::GetCurrentTerm(term);
    const RowEntry* e = CurrentReachedRow();
    if (e == nullptr) return FALSE;
    try {
        // Unlike GetSelectedListEntry, this takes the first text for journals too and accepts an
        // empty one.
        return m_pList->ReadListText(CursorAt(*e), 0, term);
    } catch (const CException&) {
        return FALSE;
    }
}

void CInsertTermListBox::FillRow(RowEntry& entry) {
    if (m_pList != nullptr) {
        std::array<CString, 3> texts;
        if (!m_pList->ReadListEntry(m_cursor, texts)) return;
        entry.texts[0] = texts[0];
        // A journal list shows its third text as the note, while GetSelectedListEntry gives the
        // second, the abbreviation.
        entry.texts[1] = m_bJournal ? texts[2] : texts[1];
        return;
    }
    DBRecordSet set;
    if (!m_pTree->ReadObject(set, m_cursor)) return;
    entry.texts[0] = set.GetName().GetText();
}

BOOL CInsertTermListBox::LoadColumnWidths() {
    const std::optional<CString> value = ui::Profile().GetString(kWidthsSection, kWidthsEntry);
    if (!value) return FALSE;
    std::string_view text = *value;
    int term = 0;
    int note = 0;
    if (!ParseInt(text, term)) return FALSE;
    // The comma must follow the first number directly: "375" alone and "375 ,174" are both
    // refused. Anything after the second number is ignored.
    if (text.empty() || text.front() != ',') return FALSE;
    text.remove_prefix(1);
    if (!ParseInt(text, note)) return FALSE;
    // A width of 0 would hide a column for good, a huge one would push the
    // other out of any window: such a value is not the user's layout.
    for (int w : {term, note})
        if (w < kMinStoredWidth || w > kMaxStoredWidth) return FALSE;
    // Assigned only once both numbers have passed, so a bad value never changes just one width.
    m_widths = {term, note};
    return TRUE;
}

void CInsertTermListBox::SaveColumnWidths() {
    if (m_listDoc && m_pKit != nullptr && m_pKit->GetColumnCount() >= 2) {
        m_widths[0] = m_pKit->GetColumnWidth(0);
        m_widths[1] = m_pKit->GetColumnWidth(1);
    }
    // A column dragged to 0 is stored as 1; a stored 0 would make LoadColumnWidths refuse the
    // whole pair.
    const int term = std::clamp(m_widths[0], kMinStoredWidth, kMaxStoredWidth);
    const int note = std::clamp(m_widths[1], kMinStoredWidth, kMaxStoredWidth);
    ui::Profile().WriteString(kWidthsSection, kWidthsEntry, Decimal(term) + "," + Decimal(note));
}

BOOL CInsertTermListBox::OnGetHeadingText(GridNotify& n) {
    if (n.column != 0 && n.column != 1) return FALSE;
    n.text = n.column == 0 ? "Term" : "Note";
    n.cellFormat = kCellFormatLeft;
    return TRUE;
}

void CInsertTermListBox::OnCellDoubleClick(GridNotify& n) {
    (void)n;
    // Replaces the base's edit command: here a double click tells the parent that the term was
    // chosen, and Enter sends the same code.
    NotifyParent(2);
}

void CInsertTermListBox::OnEnterKey(GridNotify& n) {
    (void)n;
    NotifyParent(2);
}
