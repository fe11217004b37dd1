/*
 * Creates temporary files, measures free disk space and passes an object through an archive over
 * an open file.
 */
#include "base/file_utils.h"

#include "base/path_parts.h"
#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/object.h"
#include "platform/core/temp_file.h"

CString MakeTempFileName() { return NewTempFilePath("bx"); }

std::uint64_t GetDiskFreeBytes(const CString& path) {
    std::uint64_t bytes = 0;
    if (GetFileSystem().FreeSpace(path, bytes) == 0)
        return bytes;
    // For "new.bdt" the folder is empty, so the current directory is asked instead.
    const CString folder = CPathParts(path).GetFolder();
    if (GetFileSystem().FreeSpace(folder.empty() ? CString(".") : folder, bytes) == 0)
        return bytes;
    return kDiskFreeUnknown;
}

void SerializeObject(CObject& object, CFile& file, UINT archiveMode) {
    file.SeekToBegin();
    {
        // The archive lives in its own block, so it is destroyed before the final seek; a rethrown
        // exception skips that seek.
        CArchive ar(&file, archiveMode, 4096);
        try {
            object.Serialize(ar);
            ar.Close();
        } catch (...) {
            // Half an object must not be flushed into the file.
            ar.Abort();
            throw;
        }
    }
    file.SeekToBegin();
}
