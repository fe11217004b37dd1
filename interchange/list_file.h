#pragma once
// CListFile: a term or journal list file (".bjl"): a paged file holding one
// text-keyed object store whose keys are list keys (BuildListKey,
// list_entry.h) and whose objects are CListEntry images, at most one entry
// per key, in the program's collation order.
//
// Header (FROZEN): the paged-file header record (kind 0x8006 term list or
// 0x8007 journal list, version 769, title, comments, free pages), then the
// store's 22-byte tree header. A list of an older version of the same kind
// reads the same way: its entries have no version-dependent form.

#include "interchange/list_entry.h"
#include "storage/file/paged_file.h"
#include "storage/tree/object_store.h"

class CListFile : public BTPagedFile {
public:
    explicit CListFile(WORD kind);

    // Stores entry under its key. When an entry with that key is there, asks
    // 4115 ("Replace existing "%1" with "%2"?", the stored entry's text 1 and
    // the new one's): No keeps the stored entry and gives TRUE; Cancel gives
    // FALSE; Yes deletes the stored one (FALSE when that fails) and stores
    // the new one. Otherwise the store's result.
    BOOL AddEntry(CListEntry& entry);
    // Deletes the entry stored under entry's key; TRUE when one was there.
    BOOL DeleteEntry(const CListEntry& entry);
    // The row-th entry in key order (0-based); FALSE when there is none.
    BOOL GetEntryAt(CListEntry& entry, int row);
    // result = text 2 of the entry under text's key, with its runs; text
    // itself when no entry has that key.
    void LookupEntry(const CStyledString& text, CStyledString& result);
    // The entry under the key of text 1 of a text; FALSE when none.
    BOOL FindEntry(const CString& text, CListEntry& entry);

    LONG GetEntryCount() const { return m_tree.GetObjectCount(); }
    BTStringKeyStore& GetTree() { return m_tree; }

protected:
    void SerializeHeader(CArchive& ar) override;
    void InitNew() override;

private:
    BTStringKeyStore m_tree;
};
