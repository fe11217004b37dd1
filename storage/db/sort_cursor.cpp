/*
 * Keeps a place in an ordered sort index and finds, counts and collects entries from there. After
 * a tree search or step, LoadKey copies out the entry's key, and after a change to the index
 * Revalidate uses that copy to find the place again. Row numbers count only the entries whose
 * record id is in a given set. SeekRow and FindRowOfPlace share the marks that NoteRow collects,
 * and both call UseRowContext first so that marks of another set, direction or index state are
 * dropped. Steps and searches reset m_nRow to unknown, so a caller that knows the row stores it
 * afterwards.
 */
#include "storage/db/sort_cursor.h"

#include <algorithm>
#include <cstring>

#include "storage/db/db_record.h"

// ---- DBSortIndex::SeekText -----------------------------------------------------------

BOOL DBSortIndex::SeekText(std::string_view text, bool ascending, DBSortCursor& cursor, BYTE* copy) {
    BYTE key[kSortKeyMaxLength];
    int n = MakeSearchKey(text, key);
    // The caller's buffer must have room for the whole search key. Collect takes the key this way
    // to compare entries with it.
    if (copy != nullptr)
        std::memcpy(copy, key, static_cast<std::size_t>(n));
    cursor.PositionAtKey(key, n);
    if (!ascending && cursor.IsOnEntry()) {
        // A descending list shows the last entry with the typed beginning
        // first: move on over the entries that begin with it.
        std::string_view part = FirstPart(key, n);
        // True while an entry's first part starts with the typed part, compared byte by byte. The
        // size test comes first because a shorter first part cannot contain the typed one.
        auto begins = [&](DBSortCursor& c) {
            BYTE e[kSortKeyMaxLength];
            int len = c.GetKey(e);
            std::string_view p = FirstPart(e, len);
            return len > 0 && p.size() >= part.size() && p.compare(0, part.size(), part) == 0;
        };
        if (begins(cursor)) {
            // The loop ends one entry too far, so the key of the last match is kept and sought
            // again. With first parts "aa", "abc", "abd", "b" and typed "ab", the search lands on
            // "abc", the walk stops on "b", and the cursor returns to "abd".
            BYTE last[kSortKeyMaxLength];
            int lastLen = cursor.GetKey(last);
            while (cursor.StepForward() && begins(cursor)) lastLen = cursor.GetKey(last);
            cursor.PositionAtKey(last, lastLen);
        }
    }
    // TRUE means only that some entry lies at the place, not that it begins with the typed text.
    return cursor.IsOnEntry() ? TRUE : FALSE;
}

// ---- position ------------------------------------------------------------------------

DBSortCursor::DBSortCursor(DBSortIndex* index) : m_pIndex(index), m_cursor(index) {
    m_nChange = index->GetChangeCount();
}

void DBSortCursor::LoadKey() {
    m_nChange = m_pIndex->GetChangeCount();
    // The tree verifies every entry's length (5..128) before it hands it
    // out; m_key has room for the largest entry any tree holds.
    int n = m_cursor.IsOnEntry() ? m_cursor.GetEntry(m_key) : -1;
    // A length of 0 marks the key as unusable, and GetKey and GetRecordID then answer -1. The
    // upper bound also keeps later copies of the key within buffers of kSortKeyMaxLength bytes.
    m_nKeyLen = n >= 5 && n <= kSortKeyMaxLength ? n : 0;
}

bool DBSortCursor::Revalidate() {
    if (m_nChange == m_pIndex->GetChangeCount())
        return true;
    m_nChange = m_pIndex->GetChangeCount();
    if (!m_cursor.IsOnEntry()) {
        // Off the entries: the ends are still the ends.
        int state = m_cursor.m_state;
        // Page and slot are cleared because they may no longer mean anything after the change;
        // only the state carries over.
        m_cursor.SetPosition(0, 0, state);
        return true;
    }
    // Works on a copy, since PositionAtKey reloads m_key and m_nKeyLen from whatever entry it
    // lands on.
    BYTE key[kSortKeyMaxLength];
    int n = m_nKeyLen;
    std::memcpy(key, m_key, static_cast<std::size_t>(n));
    return PositionAtKey(key, n) != FALSE;
}

BOOL DBSortCursor::PositionAtKey(const BYTE* key, int len) {
    m_nRow = -1;
    m_nChange = m_pIndex->GetChangeCount();
    // A root of 0 means an empty tree: there is nothing to search, so the cursor goes past the
    // last entry with no key.
    if (m_pIndex->GetRoot() == 0) {
        m_cursor.SetPosition(0, 0, BTreeCursor::pastLast);
        m_nKeyLen = 0;
        return FALSE;
    }
    BOOL exact = m_pIndex->Seek(m_cursor, key, len);
    LoadKey();
    return exact;
}

BOOL DBSortCursor::StepForward() {
    m_nRow = -1;
    if (!Revalidate()) {
        // The remembered entry is gone; its successor is under the cursor.
        LoadKey();
        // Landing on the successor already is the step forward; calling NextEntry as well would
        // skip an entry.
        return m_cursor.IsOnEntry() ? TRUE : FALSE;
    }
    if (m_pIndex->GetRoot() == 0) {
        m_cursor.SetPosition(0, 0, BTreeCursor::pastLast);
        return FALSE;
    }
    if (m_cursor.m_state == BTreeCursor::pastLast)
        return FALSE;
    BOOL ok = m_pIndex->NextEntry(m_cursor);
    LoadKey();
    return ok;
}

BOOL DBSortCursor::StepBackward() {
    m_nRow = -1;
    // The result can be ignored here. With entries A, C, E and the cursor on a deleted C, the
    // re-seek lands on E, and the step back from there gives A, the right predecessor of C.
    Revalidate();
    if (m_pIndex->GetRoot() == 0) {
        m_cursor.SetPosition(0, 0, BTreeCursor::beforeFirst);
        return FALSE;
    }
    BOOL ok = m_pIndex->PrevEntry(m_cursor);
    LoadKey();
    return ok;
}

BOOL DBSortCursor::ListFirst(bool ascending) {
    m_nRow = -1;
    m_nChange = m_pIndex->GetChangeCount();
    if (m_pIndex->GetRoot() == 0) {
        m_cursor.SetPosition(0, 0, BTreeCursor::pastLast);
        return FALSE;
    }
    // The list's first entry is the index's last one when the list is descending.
    BOOL ok = ascending ? m_cursor.First() : m_cursor.Last();
    LoadKey();
    return ok;
}

int DBSortCursor::GetKey(BYTE* buffer) const {
    if (!m_cursor.IsOnEntry() || m_nKeyLen == 0)
        return -1;
    std::memcpy(buffer, m_key, static_cast<std::size_t>(m_nKeyLen));
    return m_nKeyLen;
}

LONG DBSortCursor::GetRecordID() const {
    if (!m_cursor.IsOnEntry() || m_nKeyLen == 0)
        return -1;
    return DBSortIndex::KeyRecordID(m_key, m_nKeyLen);
}

DBSortCursor::Position DBSortCursor::GetPosition() const {
    Position p;
    p.cursor = m_cursor;
    if (m_cursor.IsOnEntry())
        p.key.assign(m_key, m_key + m_nKeyLen);
    // Hands on the count that belongs to the key, not the index's present one, so a change the
    // cursor has not yet noticed is still detected after SetPosition.
    p.change = m_nChange;
    return p;
}

void DBSortCursor::SetPosition(const Position& position) {
    m_nRow = -1;
    const std::size_t n = position.key.size();
    if (!position.cursor.IsOnEntry() || n < 5 || n > static_cast<std::size_t>(kSortKeyMaxLength)) {
        // Off the entries (or nothing to come back to): the ends stay ends.
        int state = position.cursor.IsOnEntry() ? BTreeCursor::beforeFirst : position.cursor.m_state;
        m_cursor.SetPosition(0, 0, state);
        m_nKeyLen = 0;
        m_nChange = m_pIndex->GetChangeCount();
        return;
    }
    // Page and slot numbers belong to one tree, so in another index only the key can be used.
    if (position.cursor.m_pTree != m_pIndex) {
        BYTE key[kSortKeyMaxLength];
        std::memcpy(key, position.key.data(), n);
        PositionAtKey(key, static_cast<int>(n));
        return;
    }
    // The old change count stays with the key, so that the next move
    // re-seeks it when the slot changed in between (Revalidate).
    std::memcpy(m_key, position.key.data(), n);
    m_nKeyLen = static_cast<int>(n);
    m_cursor.SetPosition(position.cursor.m_page, position.cursor.m_slot, BTreeCursor::onEntry);
    m_nChange = position.change;
}

DBSortCursor::Saved DBSortCursor::Save() const {
    return {m_cursor, std::vector<BYTE>(m_key, m_key + m_nKeyLen), m_nRow};
}

void DBSortCursor::Restore(const Saved& saved) {
    if (saved.cursor.IsOnEntry() && !saved.key.empty()) {
        PositionAtKey(saved.key.data(), static_cast<int>(saved.key.size()));
    } else {
        m_cursor = saved.cursor;
        m_nKeyLen = 0;
        m_nChange = m_pIndex->GetChangeCount();
    }
    // Must come last, because PositionAtKey sets the row to unknown.
    m_nRow = saved.row;
}

BOOL DBSortCursor::Seek(const DBRecord& record) {
    BYTE key[kSortKeyMaxLength];
    int n = m_pIndex->MakeSortKey(record, key);
    m_nRow = -1;
    return PositionAtKey(key, n);
}

// ---- rows ----------------------------------------------------------------------------

void DBSortCursor::UseRowContext(const DBRecordSet& set, bool ascending) {
    // The member-by-member comparison of the sets stands last, so it is reached only when the
    // direction and change count already agree.
    bool same = m_bRowContext && m_bRowAscending == ascending && m_nRowChange == m_pIndex->GetChangeCount() &&
                m_rowSet == set;
    // Updated even when the context stays valid: an equal set may live at another address, and
    // MoveNext recognises the set by its address.
    m_pRowSet = &set;
    if (same)
        return;
    m_bRowContext = true;
    m_bRowAscending = ascending;
    m_nRowChange = m_pIndex->GetChangeCount();
    // A copy, so that members added to or removed from the caller's set later are noticed at the
    // next call.
    m_rowSet = set;
    m_marks.clear();
    m_bComplete = false;
    m_nTotal = 0;
    m_nRow = -1;
}

void DBSortCursor::NoteRow(LONG row) {
    m_nRow = row;
    // Marks are added without gaps, so mark i is always row i * 128. Row 256 is noted only when
    // exactly two marks exist, those of rows 0 and 128.
    if (row % kRowMarkStep == 0 && static_cast<std::size_t>(row / kRowMarkStep) == m_marks.size())
        m_marks.emplace_back(m_key, m_key + m_nKeyLen);
}

LONG DBSortCursor::SeekRow(LONG n, const DBRecordSet& set, bool ascending) {
    if (n < 0)
        return -1;
    UseRowContext(set, ascending);
    if (m_bComplete && n >= m_nTotal)
        return -1;
    // The nearest known place at or before row n: the cursor, a mark, or the
    // start of the list.
    LONG from = -1;
    std::size_t mark = std::min(static_cast<std::size_t>(n / kRowMarkStep), m_marks.size());
    LONG markRow = mark > 0 ? static_cast<LONG>(mark - 1) * kRowMarkStep : -1;
    // The cursor's own row counts as a start only if it is not beyond n and no change has happened
    // since its key was loaded.
    bool here = m_nRow >= 0 && m_nRow <= n && m_cursor.IsOnEntry() && m_nChange == m_pIndex->GetChangeCount();
    if (here && m_nRow >= markRow) {
        from = m_nRow;
    } else if (markRow >= 0) {
        const std::vector<BYTE>& key = m_marks[mark - 1];
        if (!PositionAtKey(key.data(), static_cast<int>(key.size()))) {
            // The marks no longer match the slot: start again.
            m_marks.clear();
            m_bComplete = false;
        } else {
            from = markRow;
        }
    }
    LONG row = from;
    if (row < 0) {
        if (!ListFirst(ascending)) {
            m_bComplete = true;
            m_nTotal = 0;
            m_nRow = -1;
            return -1;
        }
        if (set.Contains(GetRecordID()))
            NoteRow(row = 0);
    }
    // Entries outside the set are stepped over without raising row. If the first entry was no
    // member, row is still -1 and the first member found becomes row 0.
    while (row < n) {
        if (!StepList(ascending)) {
            m_bComplete = true;
            // Here row is the number of the last member, so a last row of 41 means 42 members, and
            // a later request for row 42 is refused without a walk.
            m_nTotal = row + 1;
            m_nRow = -1;
            return -1;
        }
        if (set.Contains(GetRecordID()))
            NoteRow(++row);
    }
    m_nRow = row;
    return GetRecordID();
}

LONG DBSortCursor::MoveNext(const DBRecordSet& set, bool ascending) {
    Saved saved = Save();
    // Worked out before moving, because each step clears m_nRow.
    bool rowKnown = m_nRow >= 0 && m_pRowSet == &set && m_bRowAscending == ascending &&
                    m_nRowChange == m_pIndex->GetChangeCount();
    // StepList re-seeks after a change (and then steps only when the entry
    // under the cursor is still there).
    BOOL ok = m_cursor.IsOnEntry() ? StepList(ascending) : ListFirst(ascending);
    while (ok) {
        if (set.Contains(GetRecordID())) {
            m_nRow = rowKnown ? saved.row + 1 : -1;
            return GetRecordID();
        }
        ok = StepList(ascending);
    }
    Restore(saved);
    return -1;
}

LONG DBSortCursor::SkipToMember(const DBRecordSet& a, const DBRecordSet& b, bool forward) {
    Saved saved = Save();
    LONG count = 0;
    while (forward ? StepForward() : StepBackward()) {
        LONG id = GetRecordID();
        if (!a.Contains(id))
            continue;
        // Counts members of a whether or not they are in b. If the third one met is the first also
        // in b, the result is 3; a hit gives at least 1, so 0 is free to mean none.
        ++count;
        if (b.Contains(id)) {
            m_nRow = -1;
            return count;
        }
    }
    Restore(saved);
    return 0;
}

bool DBSortCursor::BeforePlace(const BYTE* place, int placeLen, bool ascending) const {
    // A null place lies after every entry in index order. An ascending list therefore has all its
    // entries before it, and a descending list none.
    if (place == nullptr)
        return ascending;
    int c = m_pIndex->CompareKeys(m_key, m_nKeyLen, place, placeLen);
    return ascending ? c < 0 : c > 0;
}

LONG DBSortCursor::FindRowOfPlace(const BYTE* place, int placeLen, const DBRecordSet& set, bool ascending) {
    UseRowContext(set, ascending);
    auto markBefore = [&](const std::vector<BYTE>& key) {
        if (place == nullptr)
            return ascending;
        int c = m_pIndex->CompareKeys(key.data(), static_cast<int>(key.size()), place, placeLen);
        return ascending ? c < 0 : c > 0;
    };
    // Extend the marks until one lies at or after the place (or they cover
    // every member), so that the count starts from the last mark before it.
    if (!m_bComplete && (m_marks.empty() || markBefore(m_marks.back()))) {
        LONG row;
        bool ok;
        if (m_marks.empty()) {
            row = -1;
            ok = ListFirst(ascending) != FALSE;
        } else {
            row = static_cast<LONG>(m_marks.size() - 1) * kRowMarkStep;
            const std::vector<BYTE>& key = m_marks.back();
            // The mark's own row is already counted, so the walk starts at the entry after it.
            ok = PositionAtKey(key.data(), static_cast<int>(key.size())) != FALSE && StepList(ascending);
        }
        while (ok) {
            if (set.Contains(GetRecordID())) {
                NoteRow(++row);
                // NoteRow has just added this row as the newest mark. Once it is not before the
                // place, the marks reach far enough.
                if (row % kRowMarkStep == 0 && !markBefore(m_marks.back()))
                    break;
            }
            ok = StepList(ascending) != FALSE;
        }
        if (!ok) {
            m_bComplete = true;
            m_nTotal = row + 1;
        }
    }
    // The last mark before the place, then count on from it.
    std::size_t lo = 0, hi = m_marks.size();
    // Marks lie in list order, so those before the place come first, and lo ends as their number.
    // With marks for rows 0, 128 and 256 and a place at row 200, lo is 2 and counting resumes
    // after row 128.
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (markBefore(m_marks[mid]))
            lo = mid + 1;
        else
            hi = mid;
    }
    LONG row = -1;
    bool ok;
    if (lo == 0) {
        ok = ListFirst(ascending) != FALSE;
    } else {
        const std::vector<BYTE>& key = m_marks[lo - 1];
        ok = PositionAtKey(key.data(), static_cast<int>(key.size())) != FALSE;
        row = static_cast<LONG>(lo - 1) * kRowMarkStep;
        if (ok)
            ok = StepList(ascending) != FALSE;
    }
    for (; ok; ok = StepList(ascending) != FALSE) {
        if (!set.Contains(GetRecordID()))
            continue;
        if (!BeforePlace(place, placeLen, ascending)) {
            // The row equals the number of members before the place: after three of them row is 2
            // and the answer is 3. It is stored only now because the steps cleared it.
            m_nRow = row + 1;
            return row + 1;
        }
        ++row;
    }
    // Five members, all before the place, leave row at 4 and give -6, which FindRowOfText turns
    // back into 5. An empty set gives -1 and so 0, distinct from a member found at row 0.
    return -(row + 1) - 1;  // no member at or after the place: -(count) - 1
}

LONG DBSortCursor::FindRowOfText(std::string_view text, const DBRecordSet& set, bool ascending) {
    m_pIndex->SeekText(text, ascending, *this);
    // FindRowOfPlace moves this same cursor, so the place is saved and its key copied first.
    Saved place = Save();
    std::vector<BYTE> key = place.key;
    bool atEntry = m_cursor.IsOnEntry() && !key.empty();
    LONG r = FindRowOfPlace(atEntry ? key.data() : nullptr, static_cast<int>(key.size()), set, ascending);
    if (r >= 0)
        return r;
    Restore(place);
    m_nRow = -1;
    return -(r + 1);
}

LONG DBSortCursor::FindTextForward(std::string_view text, const DBRecordSet& set) {
    m_nRow = -1;
    if (!m_pIndex->SeekText(text, true, *this))
        return -1;
    do {
        if (set.Contains(GetRecordID()))
            return GetRecordID();
    } while (StepForward());
    return -1;
}

LONG DBSortCursor::FindTextBackward(std::string_view text, const DBRecordSet& set) {
    m_nRow = -1;
    // When the text lies beyond the last entry, the search ends off the entries, and one step back
    // enters the list from its end.
    if (!m_pIndex->SeekText(text, false, *this) && !StepBackward())
        return -1;
    do {
        if (set.Contains(GetRecordID()))
            return GetRecordID();
    } while (StepBackward());
    return -1;
}

LONG DBSortCursor::FindText(std::string_view text, const DBRecordSet& set, bool ascending) {
    LONG id = ascending ? FindTextForward(text, set) : FindTextBackward(text, set);
    // The second search starts again from the text, since the first has run off its end of the
    // index.
    if (id < 0)
        id = ascending ? FindTextBackward(text, set) : FindTextForward(text, set);
    return id;
}

// ---- range scans ---------------------------------------------------------------------

void DBSortCursor::Collect(std::string_view text, DBRecordSet& set, bool fromStart, bool forward, int want) {
    BYTE search[kSortKeyMaxLength];
    m_nRow = -1;
    BOOL on = m_pIndex->SeekText(text, true, *this, search);
    // The key's first byte holds the number of bytes after it, so the full length is that value
    // plus 1.
    std::string_view part = DBSortIndex::FirstPart(search, search[0] + 1);
    // The search above is still needed for its key, but the walk begins at one end of the index
    // instead.
    if (fromStart)
        on = ListFirst(forward);
    for (; on; on = forward ? StepForward() : StepBackward()) {
        int c = m_pIndex->CompareText(DBSortIndex::FirstPart(m_key, m_nKeyLen), part);
        bool take = false;
        switch (want) {
        case 0: take = c == 0; break;
        case -1: take = c < 0; break;
        case -2: take = c <= 0; break;
        case 1: take = c > 0; break;
        default: take = c >= 0; break;
        }
        // Matches lie together from the starting point, so the first miss ends the scan. For
        // entries a, c, e and "greater than b", the walk runs backward from e, adds e and c, and
        // stops at a.
        if (!take)
            break;
        set.Add(GetRecordID());
    }
}

void DBSortCursor::CollectEqual(std::string_view text, DBRecordSet& set) { Collect(text, set, false, true, 0); }
void DBSortCursor::CollectLess(std::string_view text, DBRecordSet& set) { Collect(text, set, true, true, -1); }
void DBSortCursor::CollectLessOrEqual(std::string_view text, DBRecordSet& set) { Collect(text, set, true, true, -2); }
void DBSortCursor::CollectGreater(std::string_view text, DBRecordSet& set) { Collect(text, set, true, false, 1); }
void DBSortCursor::CollectGreaterOrEqual(std::string_view text, DBRecordSet& set) { Collect(text, set, true, false, 2); }
