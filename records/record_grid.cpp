#include "records/record_grid.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "base/profile_font.h"
#include "platform/core/exceptions.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "records/db_document.h"
#include "records/db_hints.h"
#include "records/record_list_data.h"
#include "resources/commands.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"

// Reading rows. Row r lives in cache entry r mod the cache size. A row is
// reached, in this order of preference: one step on from row r - 1 when
// that row is cached with a record, one step back from row r + 1 likewise,
// a seek of row 0, a seek of the first row from the far end when r is the
// last row, else a seek of row r. A row that none of these reach is empty
// (no texts, record id -1) and never shows another row's text; the failure
// is held and shown once per refresh, never from inside painting.
//
// Mouse states (m_nMouseState), and what moves between them:
//   idle --press on a row that is not highlighted--> pressed
//   idle --press on the current row (no drop)------> drag-select
//   pressed --the current-row change that follows--> drag-select
//   drag-select --row changes while held-----------> drag-select (range)
//   any --press that ended in a drop---------------> dropped
//   dropped --next current-row change (kept set)---> idle
//   any --release----------------------------------> idle
// The dropped state follows a BeginDrag whose drag ended in a drop.

namespace {

constexpr UINT kMsgDamaged = 4096;
// The mark images (unmarked, marked) are drawn by the grid kit; the side
// column is their width plus 6 pixels.
constexpr int kMarkImageWidth = 14;
constexpr int kSideWidth = kMarkImageWidth + 6;
constexpr int kMinColumnWidth = 10;
constexpr std::size_t kMaxCellText = 255;
const char* const kUnknownWorkform = "<Unknown>";

CRecordGridListBox::GoToPrompt& GoToPromptSlot() {
    static CRecordGridListBox::GoToPrompt prompt;
    return prompt;
}

// The one member of a set that holds exactly one.
LONG OnlyMember(const DBRecordSet& set) { return set.GetNext(-1); }

// Counts the paints under way, so that failures met meanwhile wait.
class PaintScope {
public:
    explicit PaintScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~PaintScope() { --m_depth; }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

private:
    int& m_depth;
};

}  // namespace

CRecordGridListBox::CRecordGridListBox() : m_nDragSerial(NextGridSerial()) { m_cache.resize(kMinCacheRows); }

CRecordGridListBox::~CRecordGridListBox() = default;

void CRecordGridListBox::SetGoToPrompt(GoToPrompt prompt) { GoToPromptSlot() = std::move(prompt); }

const CRecordGridListBox::GoToPrompt& CRecordGridListBox::GetGoToPrompt() { return GoToPromptSlot(); }

void CRecordGridListBox::SetDocument(DBDocument* pDoc) {
    m_pDoc = pDoc;
    m_pForward.reset();
    m_pBackward.reset();
    m_pCursorIndex = nullptr;
    EmptyCache();
}

// ---- cursors and the cache -------------------------------------------------------------

void CRecordGridListBox::MakeCursors() {
    if (m_pDoc == nullptr) {
        m_pForward.reset();
        m_pBackward.reset();
        m_pCursorIndex = nullptr;
        return;
    }
    DBSortIndex* index = &m_pDoc->GetSortIndex(m_nSortSlot);
    if (index == m_pCursorIndex && m_pForward && m_pBackward)
        return;
    m_pCursorIndex = index;
    m_pForward = std::make_unique<DBSortCursor>(index);
    m_pBackward = std::make_unique<DBSortCursor>(index);
}

DBSortCursor* CRecordGridListBox::Cursor(bool ascending) {
    if (!m_pForward)
        MakeCursors();
    return ascending ? m_pForward.get() : m_pBackward.get();
}

void CRecordGridListBox::EnsureCacheSize() {
    std::size_t want = kMinCacheRows;
    if (m_pKit != nullptr)
        want = std::max<std::size_t>(want, 2 * static_cast<std::size_t>(std::max(m_pKit->GetRowsPerPage(), 1)) + 2);
    if (want <= m_cache.size())
        return;
    // Grown: the cached rows move to their places in the larger cache.
    std::vector<RowEntry> grown(want);
    for (RowEntry& e : m_cache)
        if (e.row >= 0)
            grown[static_cast<std::size_t>(e.row) % want] = std::move(e);
    m_cache = std::move(grown);
}

void CRecordGridListBox::EmptyCache() {
    for (RowEntry& e : m_cache) e = RowEntry();
    m_bReportedThisRefresh = false;
}

const CRecordGridListBox::RowEntry& CRecordGridListBox::GetRow(long r) {
    RowEntry& e = m_cache[static_cast<std::size_t>(r < 0 ? 0 : r) % m_cache.size()];
    if (e.row == r && r >= 0)
        return e;
    ReadRow(r, e);
    return e;
}

void CRecordGridListBox::ReadRow(long r, RowEntry& e) {
    e = RowEntry();
    const long count = GetListCount();
    if (r < 0 || r >= count || m_pDoc == nullptr) {
        // Not a row of the list: empty, and nothing to report.
        e.row = r;
        return;
    }
    const bool asc = m_bAscending != FALSE;
    const std::size_t size = m_cache.size();
    const RowEntry& before = m_cache[static_cast<std::size_t>(r - 1 + static_cast<long>(size)) % size];
    const RowEntry& after = m_cache[static_cast<std::size_t>(r + 1) % size];
    LONG id = -1;
    DBSortCursor* cursor = nullptr;
    try {
        // A neighbour counts only when it holds a record: an empty row has
        // no position to step from.
        if (r > 0 && before.row == r - 1 && before.recordId >= 0) {
            cursor = Cursor(asc);
            cursor->SetPosition(before.position);
            id = cursor->MoveNext(m_listed, asc);
            ++m_counters.steps;
        } else if (r + 1 < count && after.row == r + 1 && after.recordId >= 0) {
            cursor = Cursor(asc);
            cursor->SetPosition(after.position);
            id = cursor->MoveNext(m_listed, !asc);
            ++m_counters.steps;
        } else if (r == 0) {
            cursor = Cursor(asc);
            id = cursor->SeekRow(0, m_listed, asc);
            ++m_counters.seeks;
        } else if (r == count - 1) {
            cursor = Cursor(!asc);
            id = cursor->SeekRow(0, m_listed, !asc);
            ++m_counters.seeks;
        } else {
            cursor = Cursor(asc);
            id = cursor->SeekRow(r, m_listed, asc);
            ++m_counters.seeks;
        }
    } catch (const CUserException&) {
        id = -1;
    } catch (const CException& ex) {
        NoteFailure(GetReportText(ex));
        e.row = r;
        return;
    }
    // A neighbour holding the same record means the cursor and the list
    // disagree (the slot lacks members of the set): no row shows another
    // row's record.
    const bool twice = id >= 0 && ((before.row == r - 1 && before.recordId == id) ||
                                   (after.row == r + 1 && after.recordId == id));
    if (id < 0 || twice) {
        NoteFailure(FormatMessageId(kMsgDamaged));
        e.row = r;
        return;
    }
    e.position = cursor->GetPosition();
    e.recordId = id;
    FillRow(id, e);
    e.row = r;
}

CString CRecordGridListBox::CellText(const DBRecord& record, int code) const {
    if (code == 0) {
        char buf[16];
        auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long>(record.GetRecordNumber()));
        return CString(buf, res.ptr);
    }
    if (code == kSortCodeWorkform) {
        const CWorkform* form = GetWorkformList().FindEntryByID(record.GetWorkformID());
        return form != nullptr ? form->GetTitle() : CString(kUnknownWorkform);
    }
    CString text = record.GetField(record.ResolveFieldCode(code)).GetText();
    if (text.size() > kMaxCellText)
        text.resize(kMaxCellText);
    return text;
}

void CRecordGridListBox::FillRow(LONG id, RowEntry& e) {
    for (CString& t : e.texts) t.clear();
    DBDatabase& db = m_pDoc->GetDatabase();
    // A scratch record of the database document, so that it reads as the
    // document's records do; gone again when the row is filled.
    std::unique_ptr<CDocument> scratch(m_pDoc->GetRecordTemplate().CreateNewDocument());
    auto* record = dynamic_cast<DBRecord*>(scratch.get());
    if (record == nullptr) {
        NoteFailure(FormatMessageId(AFX_IDP_FAILED_TO_CREATE_DOC));
        return;
    }
    record->m_bAutoDelete = false;
    ++m_counters.fills;
    try {
        // The record store directly: a missing record is a failure to hold,
        // not a message box in the middle of painting.
        if (id < 0 || !db.GetRecordStore().ReadObject(*record, static_cast<DWORD>(id))) {
            NoteFailure(FormatMessageId(kMsgDamaged));
            return;
        }
        record->SetRecordID(id);
        for (int i = 0; i < m_nColumns; ++i)
            e.texts[static_cast<std::size_t>(i)] = CellText(*record, m_codes[static_cast<std::size_t>(i)]);
    } catch (const CUserException&) {
    } catch (const CException& ex) {
        NoteFailure(GetReportText(ex));
    }
}

// ---- failures ------------------------------------------------------------------------

void CRecordGridListBox::NoteFailure(const CString& text) {
    if (m_bReportedThisRefresh)
        return;
    m_bReportedThisRefresh = true;
    m_pendingReport = text.empty() ? FormatMessageId(kMsgDamaged) : text;
}

void CRecordGridListBox::ShowPendingReport() {
    if (m_pendingReport.empty() || m_nPaintDepth > 0)
        return;
    CString text = std::move(m_pendingReport);
    m_pendingReport.clear();
    AfxMessageBox(text, MB_OK);
}

void CRecordGridListBox::ReportIfSafe() {
    if (m_nPaintDepth == 0)
        ShowPendingReport();
}

// ---- the list --------------------------------------------------------------------------

void CRecordGridListBox::SetRecordSet(const DBRecordSet& set) {
    if (m_pKit != nullptr)
        m_pKit->SetRedraw(false);
    EnsureCacheSize();
    EmptyCache();
    m_listed = set;
    m_listed.SetName(CStyledString());
    m_highlighted.RemoveAll();
    m_nAnchorRow = 0;
    m_nAnchorRecord = -1;
    m_nMouseState = kMouseIdle;
    if (m_pKit != nullptr) {
        m_pKit->SetRowCount(GetListCount());
        m_pKit->SetCurrentRow(GetListCount() > 0 ? 0 : -1);
    }
    if (GetListCount() > 0) {
        // Whatever the row change did (keys held, a kit that does not report
        // a row that stayed current): row 0 alone is highlighted.
        const LONG id = GetRow(0).recordId;
        m_highlighted.RemoveAll();
        if (id >= 0)
            m_highlighted.Add(id);
        m_nAnchorRow = 0;
        m_nAnchorRecord = id;
    }
    if (m_pKit != nullptr)
        m_pKit->SetRedraw(true);
    ReportIfSafe();
}

void CRecordGridListBox::RefreshRecordSet(const DBRecordSet& set) {
    m_listed = set;
    m_listed.SetName(CStyledString());
    m_highlighted &= m_listed;
    Reread(true);
}

void CRecordGridListBox::SetSort(int slot, BOOL ascending) {
    m_nSortSlot = slot;
    m_bAscending = ascending ? TRUE : FALSE;
    // The cursors follow the slot (the same slot keeps them, and with them
    // the row marks of both directions); cached rows belong to the old order.
    MakeCursors();
    EmptyCache();
}

void CRecordGridListBox::Resort() { Reread(false); }

void CRecordGridListBox::Reread(bool setRowCount) {
    if (m_pKit != nullptr)
        m_pKit->SetRedraw(false);
    EnsureCacheSize();
    EmptyCache();
    const long count = GetListCount();
    if (m_pKit != nullptr && setRowCount)
        m_pKit->SetRowCount(count);
    auto finish = [&] {
        if (m_pKit != nullptr)
            m_pKit->SetRedraw(true);
        ReportIfSafe();
    };
    if (count == 0) {
        m_nAnchorRow = 0;
        m_nAnchorRecord = -1;
        finish();
        return;
    }
    const bool asc = m_bAscending != FALSE;
    const long top = m_pKit != nullptr ? std::clamp<long>(m_pKit->GetTopRow(), 0, count - 1) : 0;
    if (m_highlighted.GetCount() == 0 || m_nAnchorRecord < 0) {
        // Nothing highlighted (or a list that had no row before): row 0
        // becomes current and highlighted.
        const LONG id = GetRow(0).recordId;
        m_highlighted.RemoveAll();
        if (id >= 0)
            m_highlighted.Add(id);
        DBRecordSet keep = m_highlighted;
        if (m_pKit != nullptr) {
            m_pKit->SetCurrentRow(0);
            m_pKit->SetTopRow(top);
        }
        m_highlighted = keep;
        m_nAnchorRow = 0;
        m_nAnchorRecord = id;
        finish();
        return;
    }
    // The row of the anchor record when it is still highlighted, else of
    // the first highlighted record in list order.
    long target = 0;
    if (m_pDoc != nullptr) {
        try {
            DBSortCursor c(&m_pDoc->GetSortIndex(m_nSortSlot));
            const LONG first = c.SeekRow(0, m_listed, asc);
            const bool byAnchor = m_highlighted.Contains(m_nAnchorRecord);
            if (byAnchor ? first == m_nAnchorRecord : m_highlighted.Contains(first)) {
                target = 0;
            } else if (byAnchor && GetRow(count - 1).recordId == m_nAnchorRecord) {
                // Found from the far end at once (a reversed list).
                target = count - 1;
            } else if (first >= 0) {
                DBRecordSet only;
                only.Add(m_nAnchorRecord);
                target = c.SkipToMember(m_listed, byAnchor ? only : m_highlighted, asc);
            }
        } catch (const CUserException&) {
            target = 0;
        } catch (const CException& ex) {
            NoteFailure(GetReportText(ex));
            target = 0;
        }
    }
    target = std::clamp<long>(target, 0, count - 1);
    DBRecordSet keep = m_highlighted;
    if (m_pKit != nullptr) {
        m_pKit->SetCurrentRow(target);
        m_pKit->SetTopRow(top);
    }
    m_highlighted = keep;
    m_nAnchorRow = target;
    m_nAnchorRecord = GetRow(target).recordId;
    finish();
}

// ---- columns -----------------------------------------------------------------------------

void CRecordGridListBox::ApplyLayout(const DBColumnLayout& layout) {
    // The list font of "Record List Options" (the program's one reading of
    // a profile font: the default face and size when none is stored).
    const LogFont font = ReadProfileFont("Record List Options");

    int shown = 0;
    long sum = 0;
    for (int i = 0; i < DBColumnLayout::kColumnCount; ++i) {
        const DBColumnSpec& c = layout.Column(i);
        if (c.shown == 0)
            continue;
        m_titles[static_cast<std::size_t>(shown)] = c.title;
        m_codes[static_cast<std::size_t>(shown)] = c.fieldCode;
        sum += std::max<std::int32_t>(c.width, 0);
        ++shown;
    }
    m_nColumns = shown;
    EmptyCache();
    if (m_pKit == nullptr) {
        m_font = font;
        return;
    }
    // The font first: its layout fits the old columns, which the widths
    // below then replace.
    SetFont(font);
    m_pKit->SetColumnCount(shown);
    const int client = m_pKit->GetClientWidth();
    int j = 0;
    for (int i = 0; i < DBColumnLayout::kColumnCount; ++i) {
        const DBColumnSpec& c = layout.Column(i);
        if (c.shown == 0)
            continue;
        const long stored = std::max<std::int32_t>(c.width, 0);
        long w;
        if (client <= 0)
            w = stored;  // no window yet: the stored widths keep their shares
        else if (sum <= 0)
            w = client / std::max(shown, 1);
        else
            w = stored * client / sum;
        m_pKit->SetColumnWidth(j++, static_cast<int>(std::max<long>(w, 0)));
    }
    m_pKit->RedrawAll();
}

void CRecordGridListBox::ReadColumnWidths(DBColumnLayout& layout) const {
    int j = 0;
    for (int i = 0; i < DBColumnLayout::kColumnCount && j < m_nColumns; ++i) {
        DBColumnSpec& c = layout.Column(i);
        if (c.shown == 0)
            continue;
        const int w = GetColumnWidth(j++);
        // A column squeezed to nothing (or a window never shown) keeps its
        // stored width: no column is stored 0 pixels wide.
        if (w >= kMinColumnWidth)
            c.width = std::min<std::int32_t>(w, DBColumnLayout::kMaxWidth);
        else if (c.width < kMinColumnWidth)
            c.width = kMinColumnWidth;
    }
}

void CRecordGridListBox::ResizeColumn(int column, int width) {
    const int count = m_pKit->GetColumnCount();
    if (column < 0 || column >= count - 1)
        return;
    std::vector<int> w(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) w[static_cast<std::size_t>(i)] = m_pKit->GetColumnWidth(i);
    const auto at = [&](int i) -> int& { return w[static_cast<std::size_t>(i)]; };
    const int client = m_pKit->GetClientWidth();
    at(column) = std::max(width, kMinColumnWidth);
    long others = 0;
    for (int i = 0; i < count; ++i)
        if (i != column + 1)
            others += at(i);
    const long rest = client - others;
    if (rest >= kMinColumnWidth) {
        // Room to spare: the next column takes what is left.
        at(column + 1) = static_cast<int>(rest);
    } else {
        // Too wide: the following columns give up width in order, each down
        // to the minimum, and what they cannot give comes off this column.
        long excess = others + at(column + 1) - client;
        for (int i = column + 1; i < count && excess > 0; ++i) {
            const long give = std::min<long>(excess, std::max(at(i) - kMinColumnWidth, 0));
            at(i) -= static_cast<int>(give);
            excess -= give;
        }
        if (excess > 0)
            at(column) = static_cast<int>(std::max<long>(at(column) - excess, kMinColumnWidth));
    }
    for (int i = 0; i < count; ++i) m_pKit->SetColumnWidth(i, at(i));
    m_pKit->RedrawAll();
}

BOOL CRecordGridListBox::OnColumnResizing(GridNotify& n, int width) {
    (void)width;
    // The last column follows the others; the user cannot drag it.
    return n.column >= 0 && n.column < m_nColumns - 1 ? TRUE : FALSE;
}

void CRecordGridListBox::OnColumnResized(GridNotify& n, int width) {
    if (m_pKit != nullptr)
        ResizeColumn(n.column, width);
    ReportIfSafe();
}

// ---- rows -----------------------------------------------------------------------------------

LONG CRecordGridListBox::GetCurrentRecord() {
    if (m_pKit == nullptr)
        return -1;
    const long row = m_pKit->GetCurrentRow();
    if (row < 0 || row >= GetListCount())
        return -1;
    const LONG id = GetRow(row).recordId;
    ReportIfSafe();
    return id;
}

void CRecordGridListBox::GoTo(const CString& initialText) {
    if (m_pDoc == nullptr || m_pKit == nullptr || !GoToPromptSlot())
        return;
    CString text = initialText;
    int slot = m_nSortSlot;
    if (!GoToPromptSlot()(*m_pDoc, text, slot))
        return;
    if (slot != m_nSortSlot) {
        if (slot < 0 || slot >= m_pDoc->GetDatabase().GetSortSlotCount() || !m_pDoc->BuildSort(slot))
            return;
        SetSort(slot, TRUE);
        Resort();
    }
    const long count = GetListCount();
    if (count == 0)
        return;
    const bool asc = m_bAscending != FALSE;
    long row = 0;
    try {
        row = Cursor(asc)->FindRowOfText(text, m_listed, asc);
    } catch (const CUserException&) {
        return;
    } catch (const CException& ex) {
        ReportException(ex);
        return;
    }
    // Text after every key: the last row, not a row past the end.
    m_pKit->SetCurrentRow(std::clamp<long>(row, 0, count - 1));
    ReportIfSafe();
}

// ---- selection ----------------------------------------------------------------------------

template <class F>
void CRecordGridListBox::ForEachRowId(long from, long to, F f) {
    from = std::max<long>(from, 0);
    to = std::min<long>(to, GetListCount() - 1);
    if (from > to)
        return;
    if (to - from < static_cast<long>(m_cache.size())) {
        for (long r = from; r <= to; ++r) f(r, GetRow(r).recordId);
        return;
    }
    // A long range: walk a cursor over the ids alone, without reading the
    // records behind them.
    const bool asc = m_bAscending != FALSE;
    DBSortCursor* c = Cursor(asc);
    if (c == nullptr)
        return;
    const RowEntry& e = m_cache[static_cast<std::size_t>(from) % m_cache.size()];
    LONG id;
    if (e.row == from && e.recordId >= 0) {
        c->SetPosition(e.position);
        id = e.recordId;
    } else {
        id = c->SeekRow(from, m_listed, asc);
    }
    for (long r = from; r <= to && id >= 0; ++r) {
        f(r, id);
        if (r < to)
            id = c->MoveNext(m_listed, asc);
    }
}

void CRecordGridListBox::SelectOnlyRow(long row) {
    const LONG id = GetRow(row).recordId;
    if (m_pKit == nullptr || m_highlighted.GetCount() != 1) {
        m_highlighted.RemoveAll();
        if (id >= 0)
            m_highlighted.Add(id);
        if (m_pKit != nullptr)
            m_pKit->RedrawAll();
        return;
    }
    // One row was highlighted: repaint only it (when it is in view) and the
    // new one. A visible row that is not cached has not been painted since
    // the cache was emptied (a repaint of everything is on its way), so only
    // cached rows are looked at: no row is read for this.
    const LONG old = OnlyMember(m_highlighted);
    const long top = m_pKit->GetTopRow();
    const long end = std::min<long>(top + m_pKit->GetRowsPerPage(), GetListCount());
    for (long r = std::max<long>(top, 0); r < end; ++r) {
        const RowEntry& e = m_cache[static_cast<std::size_t>(r) % m_cache.size()];
        if (e.row == r && e.recordId == old) {
            m_highlighted.RemoveAll();
            m_pKit->RedrawRow(r);
            break;
        }
    }
    m_highlighted.RemoveAll();
    if (id >= 0)
        m_highlighted.Add(id);
    m_pKit->RedrawRow(row);
}

void CRecordGridListBox::AddRow(long row) {
    const LONG id = GetRow(row).recordId;
    if (id >= 0 && !m_highlighted.Contains(id)) {
        m_highlighted.Add(id);
        if (m_pKit != nullptr)
            m_pKit->RedrawRow(row);
    }
}

void CRecordGridListBox::RemoveRow(long row) {
    const LONG id = GetRow(row).recordId;
    if (id >= 0 && m_highlighted.Contains(id)) {
        m_highlighted.Remove(id);
        if (m_pKit != nullptr)
            m_pKit->RedrawRow(row);
    }
}

void CRecordGridListBox::ToggleRow(long row) {
    const LONG id = GetRow(row).recordId;
    if (id < 0)
        return;
    if (m_highlighted.Contains(id))
        m_highlighted.Remove(id);
    else
        m_highlighted.Add(id);
    if (m_pKit != nullptr)
        m_pKit->RedrawRow(row);
}

void CRecordGridListBox::ClearSelection() {
    m_highlighted.RemoveAll();
    if (m_pKit != nullptr)
        m_pKit->RedrawAll();
}

void CRecordGridListBox::SelectAll() {
    m_highlighted = m_listed;
    if (m_pKit != nullptr)
        m_pKit->RedrawAll();
}

BOOL CRecordGridListBox::IsRowSelected(long row) {
    const LONG id = GetRow(row).recordId;
    return id >= 0 && m_highlighted.Contains(id) ? TRUE : FALSE;
}

long CRecordGridListBox::GetSelectedCount() const { return m_highlighted.GetCount(); }

void CRecordGridListBox::ExtendToRow(long row) {
    const long from = m_nAnchorRow;
    long lo = row, hi = row;
    if (row > from)
        lo = from + 1;
    else if (row < from)
        hi = from - 1;
    const bool many = m_pKit != nullptr && hi - lo >= m_pKit->GetRowsPerPage();
    ForEachRowId(lo, hi, [&](long r, LONG id) {
        if (id >= 0 && !m_highlighted.Contains(id)) {
            m_highlighted.Add(id);
            if (m_pKit != nullptr && !many)
                m_pKit->RedrawRow(r);
        }
    });
    if (many)
        m_pKit->RedrawAll();
}

void CRecordGridListBox::DragSelectToRow(long row) {
    // Rows between the press row and the new current row are highlighted;
    // rows that were between the press row and the previous current row and
    // are no longer are not; every other row keeps its state.
    const long q = m_nPressRow;
    const long c = m_nAnchorRow;
    const auto between = [](long x, long a, long b) { return x >= std::min(a, b) && x <= std::max(a, b); };
    const long lo = std::min({q, c, row});
    const long hi = std::max({q, c, row});
    const bool many = m_pKit != nullptr && hi - lo >= m_pKit->GetRowsPerPage();
    ForEachRowId(lo, hi, [&](long r, LONG id) {
        if (id < 0)
            return;
        const bool now = between(r, q, row);
        const bool before = between(r, q, c);
        if (now && !before && !m_highlighted.Contains(id)) {
            m_highlighted.Add(id);
        } else if (before && !now && m_highlighted.Contains(id)) {
            m_highlighted.Remove(id);
        } else {
            return;
        }
        if (m_pKit != nullptr && !many)
            m_pKit->RedrawRow(r);
    });
    if (many)
        m_pKit->RedrawAll();
}

// ---- drag ----------------------------------------------------------------------------------

namespace {

CRecordGridListBox::DragService& DragServiceSlot() {
    static CRecordGridListBox::DragService service;
    return service;
}

}  // namespace

CRecordGridListBox::DragService CRecordGridListBox::SetDragService(DragService service) {
    return std::exchange(DragServiceSlot(), std::move(service));
}

int CRecordGridListBox::BeginDrag() {
    // Without a drag the press goes on as a press.
    const DragService& service = DragServiceSlot();
    if (!service || m_pDoc == nullptr || m_highlighted.GetCount() == 0)
        return 0;
    const UINT keys = m_pKit != nullptr ? m_pKit->GetKeyState() : 0;
    if ((keys & (kGridKeyShift | kGridKeyCtrl | kGridKeyAlt)) != 0)
        return 0;
    try {
        const std::vector<BYTE> listData = CRecordListData(m_pDoc->GetPathName(), m_highlighted).ToBytes();
        const bool canMove = m_pDoc->GetDatabase().CanModify() != FALSE;
        // The service runs the drag loop: the highlighted set may change
        // under it (a drop into this database's other lists), so it works
        // on the bytes made here.
        return service(listData, MakeDragSourceBlock(m_nDragSerial), canMove);
    } catch (...) {
        ReportCurrentException();
        return 0;
    }
}

// ---- grid notifications ------------------------------------------------------------------

void CRecordGridListBox::InitAppearance() {
    if (m_pKit == nullptr)
        return;
    m_pKit->SetLastColumnFixed(true);
    m_pKit->SetSideWidth(kSideWidth);
    EnsureCacheSize();
}

void CRecordGridListBox::RecalcLayout() {
    if (m_pKit == nullptr)
        return;
    EnsureCacheSize();
    // A window without width yet keeps the columns' shares for later.
    if (m_pKit->GetClientWidth() > 0)
        FitColumns();
    ReportIfSafe();
}

BOOL CRecordGridListBox::OnGetCellText(GridNotify& n) {
    PaintScope paint(m_nPaintDepth);
    if (n.row < 0 || n.row >= GetListCount() || n.column < 0 || n.column >= m_nColumns)
        return FALSE;
    const RowEntry& e = GetRow(n.row);
    const CString& text = e.texts[static_cast<std::size_t>(n.column)];
    n.text = text.size() > kMaxCellText ? text.substr(0, kMaxCellText) : text;
    n.cellFormat = kCellFormatLeft;
    const bool lit = e.recordId >= 0 && m_highlighted.Contains(e.recordId);
    n.textColor = lit ? GridColor::HighlightText : GridColor::WindowText;
    n.backColor = lit ? GridColor::Highlight : GridColor::Window;
    return TRUE;
}

BOOL CRecordGridListBox::OnGetHeadingText(GridNotify& n) {
    if (n.column < 0 || n.column >= m_nColumns)
        return FALSE;
    n.text = m_titles[static_cast<std::size_t>(n.column)];
    n.cellFormat = kCellFormatLeft;
    return TRUE;
}

BOOL CRecordGridListBox::OnGetSideImage(GridNotify& n) {
    PaintScope paint(m_nPaintDepth);
    if (m_pDoc == nullptr || n.row < 0 || n.row >= GetListCount())
        return FALSE;
    const LONG id = GetRow(n.row).recordId;
    return id >= 0 && m_pDoc->GetDatabase().GetMarkedRecords().Contains(id) ? TRUE : FALSE;
}

void CRecordGridListBox::OnSideClick(GridNotify& n) {
    if (!IsListed() || m_pDoc == nullptr || n.row < 0 || n.row >= GetListCount())
        return;
    const LONG id = GetRow(n.row).recordId;
    if (id >= 0) {
        DBRecordSet& marked = m_pDoc->GetDatabase().GetMarkedRecords();
        if (marked.Contains(id))
            marked.Remove(id);
        else
            marked.Add(id);
        m_pDoc->UpdateAllViews(nullptr, kHintMarkedSetChanged);
    }
    ReportIfSafe();
}

void CRecordGridListBox::OnHeadingClick(GridNotify& n) {
    if (m_pDoc == nullptr || n.column < 0 || n.column >= m_nColumns)
        return;
    const int code = m_codes[static_cast<std::size_t>(n.column)];
    DBSortIndex& index = m_pDoc->GetSortIndex(m_nSortSlot);
    const DBSortSpec current = index.GetSortSpec();
    if (current.keyCount > 0 && current.keys[0].code == code) {
        // The list is sorted by this column already: the other way round.
        SetSort(m_nSortSlot, m_bAscending ? FALSE : TRUE);
        Resort();
        return;
    }
    DBSortSpec wanted = current;
    wanted.keyCount = 0;
    wanted.AddSortKey(code, true);
    if (current.keyCount > 0)
        wanted.AddSortKey(current.keys[0].code, current.keys[0].ascending != 0);
    DBDatabase& db = m_pDoc->GetDatabase();
    for (int n2 = std::min(wanted.keyCount, 2); n2 >= 1; --n2) {
        DBSortSpec want = wanted;
        want.keyCount = n2;
        for (int s = 0; s < db.GetSortSlotCount(); ++s) {
            DBSortSpec spec = db.GetSortIndex(s).GetSortSpec();
            if (spec.keyCount > n2)
                spec.keyCount = n2;
            if (!spec.IsSame(want))
                continue;
            if (m_pDoc->BuildSort(s)) {
                SetSort(s, TRUE);
                Resort();
                m_pDoc->SetCurrentSort(s);
            }
            ReportIfSafe();
            return;
        }
    }
    if (m_pKit != nullptr)
        m_pKit->Beep();
}

void CRecordGridListBox::OnKey(GridNotify& n) {
    if (!IsListed() || m_pKit == nullptr)
        return;
    const int ch = n.ch;
    if (ch >= 33 && ch <= 127) {
        GoTo(CString(1, static_cast<char>(ch)));
    } else if (ch == kGridKeyDelete) {
        m_pKit->SendCommand(cmd::ID_RECORD_DELETE);
    } else if (ch == kGridKeyHome) {
        m_pKit->SetCurrentRow(0);
    } else if (ch == kGridKeyEnd) {
        m_pKit->SetCurrentRow(GetListCount() - 1);
    }
    ReportIfSafe();
}

void CRecordGridListBox::OnCellDoubleClick(GridNotify& n) {
    (void)n;
    if (m_pKit != nullptr)
        m_pKit->SendCommand(cmd::ID_RECORD_EDIT);
}

void CRecordGridListBox::OnEnterKey(GridNotify& n) {
    (void)n;
    if (m_pKit != nullptr)
        m_pKit->SendCommand(cmd::ID_RECORD_EDIT);
}

void CRecordGridListBox::OnRowChange(GridNotify& n) {
    if (!IsListed() || m_pKit == nullptr)
        return;
    const long p = std::clamp<long>(n.row, 0, GetListCount() - 1);
    const UINT k = n.keys;
    if (m_nMouseState == kMouseDropped) {
        m_nMouseState = kMouseIdle;
    } else if (m_nMouseState == kMouseDragSelect) {
        DragSelectToRow(p);
    } else {
        if ((k & kGridKeyShift) != 0 && !m_bNavigation)
            ExtendToRow(p);
        else if (m_bNavigation)
            SelectOnlyRow(p);
        else if ((k & kGridKeyCtrl) != 0)
            ToggleRow(p);
        else
            SelectOnlyRow(p);
        if (m_nMouseState == kMousePressed)
            m_nMouseState = kMouseDragSelect;
    }
    m_nAnchorRow = p;
    m_nAnchorRecord = GetRow(p).recordId;
    m_pKit->PostRowChangeNotification();
    ReportIfSafe();
}

void CRecordGridListBox::OnOtherCellClick(GridNotify& n) {
    if (!IsListed())
        return;
    if (!n.buttonDown) {
        m_nMouseState = kMouseIdle;
        m_nPressKeys = 0;
        return;
    }
    if (!IsRowSelected(n.row)) {
        m_nMouseState = kMousePressed;
        m_nPressKeys = n.keys;
        m_nPressRow = n.row;
    } else {
        m_nMouseState = BeginDrag() != 0 ? kMouseDropped : kMouseIdle;
    }
    ReportIfSafe();
}

void CRecordGridListBox::OnCellClick(GridNotify& n) {
    if (!IsListed())
        return;
    if (!n.buttonDown) {
        m_nMouseState = kMouseIdle;
        m_nPressKeys = 0;
        return;
    }
    if (BeginDrag() != 0) {
        m_nMouseState = kMouseDropped;
        m_nPressKeys = 0;
        return;
    }
    const long row = std::clamp<long>(n.row, 0, GetListCount() - 1);
    m_nAnchorRow = row;
    m_nAnchorRecord = GetRow(row).recordId;
    m_nPressRow = row;
    m_nMouseState = kMousePressed;
    m_nPressKeys = n.keys;
    if ((n.keys & kGridKeyShift) != 0)
        ExtendToRow(row);
    else if ((n.keys & kGridKeyCtrl) != 0)
        ToggleRow(row);
    else
        SelectOnlyRow(row);
    m_nMouseState = kMouseDragSelect;
    ReportIfSafe();
}
