/*
 * Decides from the first 16 bytes whether a file needs conversion: the magic numbers are checked
 * first, then the kind field selects whether the version or the file's extension settles it. The
 * outputs are zeroed on entry and filled only on success, so a FALSE result leaves both at 0.
 */
#include "framework/old_version.h"

#include <new>

#include "base/path_parts.h"
#include "framework/path_mapping.h"
#include "platform/core/file.h"
#include "platform/core/report.h"
#include "storage/file/paged_file_format.h"

BOOL IsOldVersionFile(const CString& path, std::uint16_t& kind, std::uint16_t& version, bool bReportErrors) {
    kind = 0;
    version = 0;
    try {
        CFile file;
        CFileException error;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
            if (bReportErrors) ReportSaveLoadException(path, &error, false, AFX_IDP_FAILED_TO_OPEN_DOC);
            return FALSE;
        }
        BYTE header[16];
        // A short read is a plain FALSE with no message, even when bReportErrors is set.
        if (file.Read(header, sizeof header) != sizeof header) return FALSE;
        if (pagedfile::GetS32(header) != pagedfile::kMagic1 || pagedfile::GetS32(header + 4) != pagedfile::kMagic2)
            return FALSE;
        const std::uint16_t fileKind = pagedfile::Get16(header + 12);
        const std::uint16_t fileVersion = pagedfile::Get16(header + 14);
        const CString ext = CPathParts(path).m_ext;
        bool old = false;
        switch (fileKind) {
        case pagedfile::kKindDatabaseData:
        case pagedfile::kKindOutputStyle:
            // Version 1023 is old and 1024 is not; the extension plays no part here.
            old = fileVersion < 1024;
            break;
        case pagedfile::kKindWorkform:
            old = EqualNoCaseAscii(ext, ".frm");
            break;
        case pagedfile::kKindTermList:
        case pagedfile::kKindJournalList:
            // Lists are judged by name alone; the version is handed back untested.
            old = EqualNoCaseAscii(ext, ".lst");
            break;
        default:
            break;
        }
        if (!old) return FALSE;
        kind = fileKind;
        version = fileVersion;
        return TRUE;
    } catch (const CException& e) {
        ReportException(e);
    } catch (const std::bad_alloc&) {
        ReportException(CMemoryException());
    }
    return FALSE;
}
