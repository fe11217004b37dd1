#pragma once
// Term lists on a grid list (framework/grid_list_box.h): lists whose rows are
// the entries of a text-keyed B-tree (a term index of a database, the groups
// of a database, the entries of a term or journal list file).
//
//   CTermGridListBox    the base: rows read on demand through a cursor and a
//                       row cache, type-ahead search, Home and End;
//   CTermCountListBox   terms with the number of records of each (quick
//                       search, term selection);
//   CInsertTermListBox  the list of the Insert Term dialog: the terms of a
//                       database index in one column, or the entries of a
//                       term or journal list file in two ("Term", "Note").
//
// Rows. Row r is the r-th object of the tree (an object's continuation
// chunks make no rows); it lives in cache entry r mod kCacheRows. A row
// whose neighbour is cached costs one cursor step from the neighbour's
// position; row 0 and the last row are found from the ends; any other row is
// sought by its ordinal. A row the cursor cannot reach (a damaged tree, a
// header whose count does not match the leaves) is shown empty, never with
// the texts of the row that used the entry before.
//
// Type-ahead. Letters and digits typed into the list collect into a search
// text; every one restarts a 400 ms timer of the grid kit. When the timer
// fires, the first row not below the text (the number of terms that sort
// before the upper-cased text, at most the last row) becomes current and
// the text starts afresh. Home and End go to the first and last rows.

#include <array>
#include <cstddef>
#include <functional>

#include "framework/document_ptr.h"
#include "framework/grid_list_box.h"
#include "storage/tree/btree.h"
#include "storage/value/styled_string.h"

class BTStringKeyStore;
class CStyledString;
class DBRecordSet;

class CTermGridListBox : public CGridListBox {
public:
    static constexpr int kCacheRows = 50;
    static constexpr int kMaxColumns = 6;
    static constexpr int kTypeAheadMilliseconds = 400;
    // Longest search text kept (a longer one cannot match a key).
    static constexpr std::size_t kMaxTypeAheadText = 255;
    // "Edit an existing term": what a double click sends to the window that
    // holds the list (the term and journal list windows handle it).
    static constexpr UINT kEditTermCommand = 33031;

    struct RowEntry {
        long row = -1;                         // -1: empty
        std::array<CString, kMaxColumns> texts;
        bool reached = false;                  // the cursor found the row's entry
        LONG page = 0;                         // where the entry sits: leaf page
        int slot = 0;                          // and slot
    };

    // What GetRow did, for tests and benchmarks.
    struct Counters {
        long steps = 0;    // one move from a cached neighbour
        long ends = 0;     // First or Last
        long seeks = 0;    // a seek by ordinal
        long misses = 0;   // rows the cursor could not reach
    };

    CTermGridListBox();
    ~CTermGridListBox() override;

    // With a kit: attach to it and give it columns columns (1 to 6). With a
    // tree: as SetTree. The tree is not owned; it must outlive its showing.
    void SetIndex(IGridKit* kit, BTStringKeyStore* tree, int columns);
    // Shows tree (nullptr: as ClearTree): cache emptied, row 0 current, the
    // row count from the tree, repainted.
    void SetTree(BTStringKeyStore* tree);
    // No tree, an empty cache and no rows.
    void ClearTree();
    // After the tree changed: the current row stays where it was (0 when
    // there was none), or becomes the last row when the tree shrank below it.
    void Reload();
    BTStringKeyStore* GetTree() const { return m_pTree; }

    // The cache entry of row r, filled on demand.
    const RowEntry& GetRow(long r);
    // The record set of the current row's entry; FALSE when there is no
    // current row or its entry cannot be read.
    virtual BOOL GetCurrentEntry(DBRecordSet& set);
    // The name of the current row's term; FALSE when there is none.
    virtual BOOL GetCurrentTerm(CStyledString& term);

    // The column's text alignment (kCellFormat*), 0 at construction.
    void SetCellFormat(int column, int format);
    int GetCellFormat(int column) const;

    // The search text collected so far (empty when none is being typed).
    const CString& GetTypeAheadText() const { return m_typeAhead; }

    // Told of a change of the current row (code 1) and, in the Insert Term
    // list, of a double click or Enter (code 2): the notifications the list
    // gives the dialog or window around its own window.
    void SetParentNotify(std::function<void(int code)> notify) { m_parentNotify = std::move(notify); }

    const Counters& GetCounters() const { return m_counters; }
    void ResetCounters() { m_counters = {}; }

    // ---- grid notifications ------------------------------------------------
    BOOL OnGetCellText(GridNotify& n) override;
    void OnKey(GridNotify& n) override;
    void OnTypeAheadTimer() override;
    void OnRowChange(GridNotify& n) override;
    void OnCellDoubleClick(GridNotify& n) override;

protected:
    // Fills entry's texts from the tree entry under the cursor. Leaves the
    // texts empty when the entry's object cannot be read.
    virtual void FillRow(RowEntry& entry) = 0;
    // Rows the tree holds (its object count).
    long CountRows() const;
    void EmptyCache();
    void NotifyParent(int code);

    BTStringKeyStore* m_pTree = nullptr;
    BTreeCursor m_cursor;

private:
    // Moves the cursor to row r by the cheapest way the cache allows.
    bool ReachRow(long r);
    // Reads the tree's record set at the entry's position.
    BOOL ReadEntrySet(const RowEntry& entry, DBRecordSet& set);

protected:
    // The current row's cache entry when its entry was reached; nullptr
    // when there is no current row.
    const RowEntry* CurrentReachedRow();
    // A cursor on the entry of a reached row.
    BTreeCursor CursorAt(const RowEntry& entry) const;

private:

    std::array<RowEntry, kCacheRows> m_cache;
    long m_litRow = -1;  // the row drawn highlighted last
    CString m_typeAhead;
    std::array<int, kMaxColumns> m_cellFormat{};
    std::function<void(int)> m_parentNotify;
    Counters m_counters;
};

// Terms with the number of records of each: column 0 the term, column 1
// (right-aligned, as wide as "00000") its record count.
class CTermCountListBox : public CTermGridListBox {
public:
    // As SetIndex with two columns (or one without the count).
    void SetIndex(IGridKit* kit, BTStringKeyStore* index, BOOL twoColumns = TRUE);
    void RecalcLayout() override;

protected:
    void FillRow(RowEntry& entry) override;
};

// What the Insert Term list and the formatter need of a term or journal list
// document (the list documents implement it): the tree of its entries, the
// three texts of the entry object under a cursor, and the lookup of a title.
class IListDocument {
public:
    virtual BTStringKeyStore* GetListTree() = 0;
    // FALSE when the entry's object cannot be read.
    virtual BOOL ReadListEntry(const BTreeCursor& cursor, std::array<CString, 3>& texts) = 0;
    // Text index (0..2) of the entry under the cursor with its style runs;
    // FALSE when the entry's object cannot be read. By default the plain
    // text ReadListEntry gives.
    virtual BOOL ReadListText(const BTreeCursor& cursor, int index, CStyledString& text) {
        std::array<CString, 3> texts;
        if (index < 0 || index >= 3 || !ReadListEntry(cursor, texts)) return FALSE;
        text = CStyledString(texts[static_cast<std::size_t>(index)]);
        return TRUE;
    }
    // result = the second text (a journal's abbreviation, with its runs) of
    // the entry whose list key is text's; text itself when there is none.
    virtual void LookupEntry(const CStyledString& text, CStyledString& result) = 0;

protected:
    ~IListDocument() = default;
};

class CInsertTermListBox : public CTermGridListBox {
public:
    static constexpr int kDefaultTermWidth = 375;
    static constexpr int kDefaultNoteWidth = 174;
    // The file kind of journal lists (the others are term lists).
    static constexpr WORD kJournalListKind = 0x8007;

    CInsertTermListBox();
    ~CInsertTermListBox() override;

    // Attaches to kit with two columns, shows tree, loads the stored widths.
    void Init(IGridKit* kit, BTStringKeyStore* tree);
    // Lets any list document go (keeping its column widths) and shows the
    // terms of a database index in one column fitted to the width.
    void ShowIndex(BTStringKeyStore* index);
    // Lets any list document go, then opens path through the application as
    // a term or journal list: its entries in two columns with the kept
    // widths, fitted to the width; TRUE. FALSE, with no document and no
    // rows, when nothing opens (the application reports why) or the file is
    // not a list document.
    BOOL ShowListFile(const CString& path);
    // While a list document is shown: the current entry's first text (term
    // list) or second text (journal list); FALSE when there is no current
    // row, the entry cannot be read or the text is empty.
    BOOL GetSelectedListEntry(CStyledString& text);
    // While a list document is shown: the current entry's first text (the
    // term, the journal title) with its runs; else the index's term.
    BOOL GetCurrentTerm(CStyledString& term) override;
    CDocument* GetListDocument() const { return m_listDoc.Get(); }
    bool IsJournalList() const { return m_bJournal; }

    // "Term List Options"/"Column Widths.1" as "term,note": FALSE (widths
    // unchanged) when the value is missing, has not two numbers, or a
    // width is outside 1 to 10000.
    BOOL LoadColumnWidths();
    // Takes the grid's widths when a list document is shown, then always
    // writes the pair.
    void SaveColumnWidths() override;
    int GetKeptWidth(int column) const { return m_widths[column == 0 ? 0 : 1]; }

    BOOL OnGetHeadingText(GridNotify& n) override;
    void OnCellDoubleClick(GridNotify& n) override;
    void OnEnterKey(GridNotify& n) override;

protected:
    void FillRow(RowEntry& entry) override;

private:
    // Keeps the grid's widths when a list document is shown, clears its
    // tree from the grid and lets the document go.
    void ReleaseListDocument();

    CDocumentPtr m_listDoc;
    IListDocument* m_pList = nullptr;
    bool m_bJournal = false;
    std::array<int, 2> m_widths{kDefaultTermWidth, kDefaultNoteWidth};
};
