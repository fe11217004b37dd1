#pragma once
// Small file routines: temporary file names, free disk space and archiving
// an object through a file.

#include <cstdint>
#include <limits>

#include "platform/core/types.h"

class CObject;
class CFile;

// The path of a new, empty temporary file (mode 0600, unpredictable name
// starting with "bx", in this user's temporary folder; platform/core/
// temp_file.h). The file exists when the name is returned; the caller opens
// it and removes it when done. Throws CFileException when no file can be
// made.
CString MakeTempFileName();

// What GetDiskFreeBytes returns when the free space cannot be found out:
// callers that guard a write against a full disk then go ahead.
inline constexpr std::uint64_t kDiskFreeUnknown = std::numeric_limits<std::uint64_t>::max();

// Bytes available to this user on the file system that holds path (the path
// itself, or its folder when the path does not exist yet), in 64 bits.
std::uint64_t GetDiskFreeBytes(const CString& path);

// Seeks file to 0, runs the object's Serialize through an archive of the
// given mode (CArchive::load or CArchive::store, 4096-byte buffer), closes
// the archive and seeks file to 0 again.
void SerializeObject(CObject& object, CFile& file, UINT archiveMode);
