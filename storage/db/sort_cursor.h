#pragma once
// DBSortCursor: a position in a sort slot (DBSortIndex), and the walks the
// record lists make over it: rows of a record set in list order (index
// order for an ascending list, reverse index order for a descending one),
// the next member, quick find by typed text, and the range scans of the
// search language.
//
// The cursor remembers the key under it. A change made to the slot through
// DBSortIndex raises the slot's change count; the next move re-seeks the
// remembered key, so a cursor survives record changes between grid fetches
// (when its own entry was deleted, it continues from the next one).
//
// Rows. SeekRow and FindRowOfText count set members in list order. So that a
// grid that fetches rows near each other, or jumps about a big set, does not
// walk from the first leaf every time, the cursor keeps row marks: the key
// of every 128th member row, in list order, for one set, one direction and
// one state of the slot. A seek starts from the nearest mark at or before
// its row (or from the cursor itself when that is nearer), one tree search
// and at most 127 steps once the marks reach that far. The marks are
// dropped when the slot changes, the direction changes, or the set's
// members differ from the copy kept with the marks.
//
// States: on an entry (GetRecordID() >= 0), or off the entries (before the
// first or past the last). Single-threaded, like the whole program.

#include <cstdint>
#include <string_view>
#include <vector>

#include "storage/tree/btree.h"
#include "storage/value/record_set.h"
#include "storage/db/sort_index_def.h"

class DBRecord;

class DBSortCursor {
public:
    // Where the cursor stands, kept to come back to it later (the record
    // grid keeps one per cached row): the tree position, the key under it
    // and the slot's change count when it was taken. SetPosition puts the
    // cursor back there; when the slot changed since, the next move re-seeks
    // the key first, just as the cursor does with its own remembered key
    // (and when that entry is gone, it goes on from its successor).
    struct Position {
        BTreeCursor cursor{nullptr};
        std::vector<BYTE> key;
        std::uint32_t change = 0;
    };

    // A cursor on the index, before the first entry.
    explicit DBSortCursor(DBSortIndex* index);

    DBSortIndex* GetIndex() const { return m_pIndex; }

    // Positions at the first entry not less than the record's key: TRUE on
    // an exact match.
    BOOL Seek(const DBRecord& record);
    // Positions at the n-th (from 0) member of set in list order; returns
    // its record id, or -1 when there are fewer members.
    LONG SeekRow(LONG n, const DBRecordSet& set, bool ascending);
    // The next member after the current entry in list order (the first one
    // when the cursor is on no entry); -1 and the cursor stays when none.
    LONG MoveNext(const DBRecordSet& set, bool ascending);
    // From the entry after (forward) or before the current one, counts the
    // members of a and stops at the first that is also in b: returns the
    // count including it and stays there, or 0 (the cursor stays).
    LONG SkipToMember(const DBRecordSet& a, const DBRecordSet& b, bool forward);
    // Copies the key under the cursor (length byte and all); its length, or
    // -1 when the cursor is on no entry.
    int GetKey(BYTE* buffer) const;
    // The record id under the cursor; -1 when it is on no entry.
    LONG GetRecordID() const;
    bool IsOnEntry() const { return m_cursor.IsOnEntry(); }
    // The present position, and back to one taken from a cursor on the same
    // index (a position from another index is re-sought by its key). The
    // row the cursor stands on is unknown afterwards.
    Position GetPosition() const;
    void SetPosition(const Position& position);

    // Positions at typed text and returns its row: the number of members
    // before that place in list order; the cursor moves to the first member
    // at or after it. With none there, the count of all members, and the
    // cursor stays at the place.
    LONG FindRowOfText(std::string_view text, const DBRecordSet& set, bool ascending);
    // Positions at typed text and walks forward (backward, from the place
    // inclusive) to the first member: its record id, or -1.
    LONG FindTextForward(std::string_view text, const DBRecordSet& set);
    LONG FindTextBackward(std::string_view text, const DBRecordSet& set);
    // Forward then backward for an ascending list, backward then forward
    // for a descending one.
    LONG FindText(std::string_view text, const DBRecordSet& set, bool ascending);

    // Add to set the records whose key's first part is equal to, less than,
    // at most, greater than or at least the typed text's part (compared by
    // DBSortIndex::CompareText; exact record-number comparisons on slot 0).
    void CollectEqual(std::string_view text, DBRecordSet& set);
    void CollectLess(std::string_view text, DBRecordSet& set);
    void CollectLessOrEqual(std::string_view text, DBRecordSet& set);
    void CollectGreater(std::string_view text, DBRecordSet& set);
    void CollectGreaterOrEqual(std::string_view text, DBRecordSet& set);

    // Used by DBSortIndex::SeekText: positions at the first entry not less
    // than key (past the last when there is none); TRUE on an exact match.
    BOOL PositionAtKey(const BYTE* key, int len);
    // One entry on in index order; FALSE (off the entries) at the end.
    BOOL StepForward();
    BOOL StepBackward();

    // Row marks kept (for tests).
    std::size_t TEST_MarkCount() const { return m_marks.size(); }

private:
    static constexpr LONG kRowMarkStep = 128;

    void LoadKey();
    // Re-seeks the remembered key after a change; false when the entry is
    // gone and the cursor now stands on its successor.
    bool Revalidate();
    BOOL StepList(bool ascending) { return ascending ? StepForward() : StepBackward(); }
    BOOL ListFirst(bool ascending);
    // Drops the marks unless they belong to this set, direction and state.
    void UseRowContext(const DBRecordSet& set, bool ascending);
    void NoteRow(LONG row);
    // Entry before place in list order (place null: past the last entry in
    // index order).
    bool BeforePlace(const BYTE* place, int placeLen, bool ascending) const;
    LONG FindRowOfPlace(const BYTE* place, int placeLen, const DBRecordSet& set, bool ascending);
    void Collect(std::string_view text, DBRecordSet& set, bool fromStart, bool forward, int want);

    struct Saved {
        BTreeCursor cursor;
        std::vector<BYTE> key;
        LONG row;
    };
    Saved Save() const;
    void Restore(const Saved& saved);

    DBSortIndex* m_pIndex;
    BTreeCursor m_cursor;
    BYTE m_key[btree::kMaxEntryLength] = {};
    int m_nKeyLen = 0;
    std::uint32_t m_nChange = 0;

    // The row context: the set copy, the direction and the slot state the
    // marks and m_nRow belong to.
    bool m_bRowContext = false;
    bool m_bRowAscending = true;
    std::uint32_t m_nRowChange = 0;
    const DBRecordSet* m_pRowSet = nullptr;
    DBRecordSet m_rowSet;
    std::vector<std::vector<BYTE>> m_marks;  // key of member row i * kRowMarkStep
    bool m_bComplete = false;                // the marks cover every member
    LONG m_nTotal = 0;                       // members, when complete
    LONG m_nRow = -1;                        // row of the current entry, -1 unknown
};
