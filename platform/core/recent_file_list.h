#pragma once
// CRecentFileList: a most-recently-used list of file paths kept in one
// profile section, as the framework keeps its recent-file lists.
//
// Entries are numbered from 1 in the profile: with the entry format
// "file%d" and 4 entries the values are "file1" .. "file4", "file1" the most
// recent. Add puts a path first, drops an equal path further down (paths are
// compared exactly: file names are case-sensitive here) and keeps at most
// GetSize() entries.
//
// Paths are the bytes the file system uses (UTF-8); the profile holds
// program text (Windows-1252), so ReadList and WriteList convert at that
// boundary. A path the profile cannot spell (a character Windows-1252 lacks)
// is stored as the nearest text the conversion gives.

#include "platform/core/types.h"

class CRecentFileList {
public:
    // nStart is the menu position of the first entry (kept for the window
    // layer); pszEntryFormat holds one "%d".
    CRecentFileList(UINT nStart, CString section, CString entryFormat, int nSize, int nMaxDispLen = 30);

    int GetSize() const { return m_nSize; }
    UINT GetStart() const { return m_nStart; }
    const CString& GetSection() const { return m_strSection; }
    // Entry index (0-based); "" past the entries held.
    CString operator[](int index) const;
    // The entries held, most recent first (no empty ones).
    const CStringArray& GetEntries() const { return m_entries; }

    // Puts path first; an empty path is ignored.
    void Add(const CString& path);
    // Removes entry index (0-based), when it exists.
    void Remove(int index);
    void RemoveAll() { m_entries.clear(); }

    // The profile value name of entry index (0-based): "file1" for 0.
    CString GetEntryName(int index) const;
    // Replaces the entries by those of the profile (empty values skipped).
    void ReadList();
    // Writes every entry and removes the values past the last one.
    void WriteList() const;

    // The entry shortened for a menu: the path itself when it fits in the
    // display length, else its first folder, "..." and as many of its last
    // parts as fit (the file name is always kept). Program text.
    CString GetDisplayName(int index) const;

private:
    UINT m_nStart;
    CString m_strSection;
    CString m_strEntryFormat;
    int m_nSize;
    int m_nMaxDispLen;
    CStringArray m_entries;
};

// A path as profile text and back (see above).
CString PathToProfileText(const CString& path);
CString ProfileTextToPath(const CString& text);
