#pragma once
// Files of the previous program version that have the common header and
// must be converted before they can be opened.
//
// The first 16 bytes of the header (little-endian): int32 6091956, int32
// 10141964, two int16 tags, int16 kind, uint16 version. A file is of the
// previous version when it is
//   - a database (0x8002) or an output style (0x8005) with a version below
//     1024;
//   - a workform (0x8004) named "*.frm", or a term or journal list (0x8006,
//     0x8007) named "*.lst" (extensions in any letter case).

#include <cstdint>

#include "platform/core/types.h"

// TRUE (with the kind and version read) when path is such a file. FALSE for
// any other file, for one shorter than 16 bytes or with other magic
// numbers. A file that cannot be opened is FALSE; its file error is reported
// when bReportErrors is set (callers that go on to open the file anyway,
// and report there, pass false so that the user sees one message). Other
// exceptions are reported with ReportException and give FALSE.
BOOL IsOldVersionFile(const CString& path, std::uint16_t& kind, std::uint16_t& version, bool bReportErrors = true);
