#pragma once
// CBibliographySorter: the records cited in a document, which may come from
// several databases, in the order of a sort definition. A B-tree in a
// temporary paged file of its own (per-user temporary folder, mode 0600),
// made with the sorter and removed from the disk with it on every path out.
//
// Entry (the whole entry is the key), little-endian:
//
//   byte 0          L, the number of bytes that follow
//   bytes 1..L-8    one part per sort key, each NUL-terminated, at most 119
//                   bytes in all; made as a sort slot's parts
//                   (DBSortKeyBuilder) with the profile's stop lists
//   4 bytes         the database's ordinal in the run (order of first
//                   citation): no address ever reaches the file
//   4 bytes         the record id, int32
//
// Order: the parts in step (CompareSortKeyParts: the program's collation,
// never the locale; an empty part by "empty values first" whatever the
// direction); equal parts by database ordinal, then record id (signed).
// The same record added twice is stored once.
//
//   CBibliographySorter sorter;                 // throws CFileException
//   sorter.SetSortSpec(MakeCitationSortSpec(2));
//   sorter.AddRecord(record, ordinal);          // each cited record
//   sorter.Rewind();
//   while (sorter.NextEntry(ordinal, id)) ...

#include <cstdint>
#include <memory>

#include "platform/core/types.h"
#include "storage/db/sort_index_def.h"
#include "storage/tree/btree.h"

class BTPagedFile;
class DBRecord;

// The sort definition of the sorter: a sort slot's definition.
using CSortSpec = DBSortSpec;

// The definition of a citing run's reference-list order 1-6: 1 author,
// title, date; 2 author, date, title; 3 author-title, title, date; 4-6 as
// 1-3 with only the first author counting. Every key ascending, empty
// values first, surname only and year only off. Any other order gives no
// keys.
CSortSpec MakeCitationSortSpec(int order);

class CBibliographySorter : public BTree {
public:
    static constexpr int kPartsBudget = 119;
    static constexpr int kMaxEntryLength = 1 + kPartsBudget + 8;

    // Reads the two stop lists ("Database Settings" / "Author Stop List" and
    // "Generic Stop List"), makes the temporary file and attaches the tree
    // to it. Throws CFileException when the file cannot be made.
    CBibliographySorter();
    // Closes the file and deletes it.
    ~CBibliographySorter() override;

    const CSortSpec& GetSortSpec() const { return m_spec; }
    void SetSortSpec(const CSortSpec& spec) { m_spec = spec; }

    // Builds the record's entry into out (kMaxEntryLength bytes); returns
    // its length (L + 1).
    int BuildKey(const DBRecord& record, std::uint32_t database, BYTE* out) const;
    // Inserts the record's entry (once); the count goes up in both cases.
    void AddRecord(const DBRecord& record, std::uint32_t database);
    int GetRecordCount() const { return m_nRecords; }

    // The walk in key order: Rewind, then NextEntry until FALSE. Adding a
    // record ends a walk (rewind again).
    void Rewind();
    BOOL NextEntry(std::uint32_t& database, LONG& recordID);

    // The temporary file's path ("" once it is gone).
    const CString& GetFilePath() const { return m_strPath; }

    int CompareKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const override;
    int CompareScanKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const override {
        return CompareKeys(a, aLen, b, bLen);
    }
    int IsContinuation(const BYTE*, int) const override { return 0; }
    int GetEntryLength(const BYTE* entry, int avail) const override;
    int GetKeyLength(const BYTE* entry, int len) const override { return GetEntryLength(entry, len); }
    int GetDataLength(const BYTE*, int) const override { return 0; }

private:
    void RemoveFile();

    CStringArray m_authorStops;
    CStringArray m_genericStops;
    CSortSpec m_spec;
    std::unique_ptr<BTPagedFile> m_pFile;
    CString m_strPath;
    int m_nRecords = 0;
    BTreeCursor m_walk;
    bool m_bWalking = false;
};
