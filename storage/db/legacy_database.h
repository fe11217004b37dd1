#pragma once
// Databases of the earlier, non-paged format (layout: legacy_database_format.h)
// read for conversion: IsLegacyDatabaseFile recognises one, CLegacyDatabaseFile
// finds and reads its records into DBRecord objects in the current form
// (texts in Windows-1252, styles as runs), CLegacyWorkformDefs reads the user
// workform definitions of its ".BMT" file.
//
// Everything read is untrusted. Damage the reader meets is reported as the
// file exception of a short read (CFileException::endOfFile with the path):
//   - a block shorter than the bytes a test or a chain needs;
//   - a free-chain or record-chain link to a block at or past the end, or to
//     a block the chain already went through (a cycle), so that no chain
//     is followed for ever;
// and a record is read with clamping where the format leaves room for
// nonsense: a style table's items are bounded by the bytes left, item
// positions by the text, an item whose start does not pass the one before
// covers nothing, toggle character 0 means no underline toggling, and
// ".BMT" name and title lengths are cut to their slots.

#include <array>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/types.h"

class DBRecord;

// One user workform definition of a ".BMT" file.
struct CLegacyDefinition {
    CString title;                                 // trailing spaces dropped
    std::array<CString, 46> names;                 // [n] for field n 1..45
    std::array<bool, 46> uses{};                   // [n]: field n is used
};

class CLegacyWorkformDefs {
public:
    // The definitions file of a database: its path with the extension
    // ".BMT" in any letter case (the first match in the folder; the path
    // with ".BMT" when none exists).
    static CString DefinitionsPathFor(const CString& databasePath);

    // Reads the definitions: the first is skipped (the file shorter than it:
    // CArchiveException endOfFile), up to 6 whole ones follow. A file that
    // cannot be opened throws its CFileException.
    void Load(const CString& path);
    void LoadFromBytes(const std::vector<BYTE>& bytes, const CString& path = {});

    int GetCount() const { return static_cast<int>(m_defs.size()); }
    const CLegacyDefinition& GetAt(int j) const { return m_defs.at(static_cast<std::size_t>(j)); }

private:
    std::vector<CLegacyDefinition> m_defs;
};

// TRUE when the path names a database of the old format: extension ".dat"
// (any case) or none, at least 728 bytes, and the version tests passed. The
// file is opened read-only with exclusive sharing; one that cannot be opened
// throws its CFileException.
BOOL IsLegacyDatabaseFile(const CString& path);
// The version tests on the first bytes of a file (at least 728 of them):
// the version (12, 13, 14, 20) or 0, with the text flag and toggle.
struct CLegacyIdentity {
    BYTE version = 0;
    BYTE macText = 0;
    BYTE toggle = 0;
};
CLegacyIdentity IdentifyLegacyDatabase(const BYTE* head, std::size_t n);

class CLegacyDatabaseFile : public CFile {
public:
    CLegacyDatabaseFile() = default;
    ~CLegacyDatabaseFile() override;

    // Opens the path read-only with exclusive sharing and reads the header:
    // an open failure throws the CFileException with its cause and the
    // path; a file that fails the version tests throws CArchiveException
    // endOfFile.
    void OpenOrThrow(const CString& path);
    void Close() override;

    BYTE GetVersion() const { return m_version; }
    BYTE GetMacText() const { return m_macText; }
    BYTE GetToggle() const { return m_toggle; }
    LONG GetBlockCount() const { return m_blocks; }

    // Versions 12 to 14: follows the free chain from block 0 (damage: see
    // the top of this file). Nothing for version 20.
    void ReadFreeBlocks();
    bool IsFreeBlock(LONG block) const;
    const std::vector<DWORD>& GetFreeBlocks() const { return m_free; }
    // The first block from the version's first record block on, or the
    // first after `after`, that starts a record; -1 when none is left.
    LONG FirstRecordBlock();
    LONG NextRecordBlock(LONG after);

    // The record's data bytes joined in chain order.
    std::vector<BYTE> ReadRecordData(LONG block);
    // Reads the record starting at block into record (emptied first):
    // workform and record number as stored, fields, styles or underline
    // toggles, texts converted to Windows-1252. defs: the user workforms
    // (null: none).
    void ReadRecord(LONG block, DBRecord& record, const CLegacyWorkformDefs* defs);

private:
    // Reads n bytes at offset; a short read throws endOfFile.
    void ReadExactAt(std::uint64_t offset, BYTE* buffer, UINT n);
    bool StartsRecord(LONG block);
    [[noreturn]] void ThrowDamage() const;

    CString m_path;
    BYTE m_version = 0;
    BYTE m_macText = 0;
    BYTE m_toggle = 0;
    LONG m_blocks = 0;
    std::vector<DWORD> m_free;
    std::vector<bool> m_freeMap;
    std::vector<BYTE> m_head;    // the first 728 bytes
    std::vector<BYTE> m_block0;  // block 0
};

// Turns one record's data bytes into record (the part of ReadRecord after
// the chain was read): exposed for tests and the fuzz target.
void ConvertLegacyRecord(const std::vector<BYTE>& data, BYTE version, BYTE macText, BYTE toggle,
                         const CLegacyWorkformDefs* defs, DBRecord& record);
// TRUE when old workform w uses field n (1..45): built-in table for 0..19,
// the definitions for 20..; FALSE for a workform without either.
bool LegacyWorkformUsesField(int w, int n, const CLegacyWorkformDefs* defs);
