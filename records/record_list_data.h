#pragma once
// Records carried between record lists and databases by the clipboard and
// by drag and drop: the source database's path and a set of its record ids.
//
// Record list data ("Bibrex4.RecordListData"): the archive form of the
// path (the archive's string form) followed by the archive form of the
// DBRecordSet (name, int32 count, int16 block count, packed blocks).
// Example: "/db/a.bdt" with {0, 1, 2} is
//   09 2F 64 62 2F 61 2E 62 64 74 00 01 00 00 03 00 00 00 01 00 04 07 00 00 7E
//
// Drag source block ("Bibrex4.DragDropSource"): 8 bytes, a random token of
// this process (little-endian DWORD) and the serial of the source grid
// (DWORD). It names no handle or address: a drop target only compares it
// with its own process token and grid serial.
//
// The data comes from any process: reading checks every length and count
// against the payload (the archive's bounded reads) and raises
// CArchiveException on anything short or damaged.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/types.h"
#include "storage/value/record_set.h"

inline constexpr const char kRecordListDataFormat[] = "Bibrex4.RecordListData";
inline constexpr const char kDragDropSourceFormat[] = "Bibrex4.DragDropSource";

class CRecordListData : public CObject {
public:
    CRecordListData() = default;
    CRecordListData(const CString& path, const DBRecordSet& records) : m_path(path), m_records(records) {
        m_records.SetName(records.GetName());
    }

    // The path, then the set.
    void Serialize(CArchive& ar) override;

    // The payload bytes of this data.
    std::vector<BYTE> ToBytes() const;
    // Reads a payload; CArchiveException on a short or damaged one.
    static CRecordListData FromBytes(std::span<const BYTE> bytes);

    CString m_path;
    DBRecordSet m_records;
};

// The source path of a payload may name a database to open: only an
// absolute path of an existing regular file is taken (looked at with stat
// before anything opens it, so that a FIFO or a device cannot hang the
// program).
bool IsUsableSourcePath(const CString& path);

// ---- Drag source block ----------------------------------------------------

struct DragSourceId {
    std::uint32_t token = 0;
    std::uint32_t serial = 0;
};

// This process's token: random, drawn once.
std::uint32_t ProcessDragToken();
// A new serial for a grid (never 0).
std::uint32_t NextGridSerial();

std::vector<BYTE> MakeDragSourceBlock(std::uint32_t gridSerial);
// True when block is exactly 8 bytes naming this process and that grid.
bool IsOwnDragSource(std::span<const BYTE> block, std::uint32_t gridSerial);

// ---- On the clipboard ------------------------------------------------------

// Puts path and records on the clipboard as record list data (rendered
// now), replacing what it held. A clipboard failure is shown and thrown
// (CClipboardGuard).
void PutRecordListOnClipboard(const CString& path, const DBRecordSet& records);
// Empties the clipboard (the same failure handling).
void EmptyClipboard();
// The record list data on the clipboard; nothing when it holds none.
// CArchiveException when what it holds is damaged.
std::optional<CRecordListData> ReadClipboardRecordList();
// After records of the database at path were deleted: record list data of
// that same path (exact comparison) keeps only the ids still in allRecords,
// and the clipboard is emptied when none stays. Data of another database is
// left alone. Failures throw.
void PruneClipboardRecordList(const CString& path, const DBRecordSet& allRecords);
