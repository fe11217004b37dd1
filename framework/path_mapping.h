#pragma once
// Paths from elsewhere made into paths of this system.
//
// Older files and profiles hold paths in the other platform's form
// ("C:\Refs\Main.BDT", "\\server\share\x.bos"), and this system's file names
// are case-sensitive while the other platform's were not. MapStoredPath is
// the one place that turns such a stored path into a path here:
//
//   1. Backslashes become '/'.
//   2. A drive letter ("C:") is dropped, so "C:\Refs\a.bdt" becomes
//      "/Refs/a.bdt"; a UNC prefix "\\server\share" becomes "//server/share".
//   3. When the result names nothing, each part of it is looked up without
//      regard to ASCII letter case, folder by folder (ResolvePathNoCase), and
//      the first existing spelling is taken; when some part has no match the
//      mapped path is returned as it is.
//
// A path that already has this system's form (no backslash, no drive) is
// only resolved as in step 3. All paths are file-system bytes (UTF-8).

#include <string_view>

#include "platform/core/types.h"

CString MapStoredPath(const CString& stored);

// path as it exists on disk when it exists in another ASCII letter case
// (each part matched ignoring case; an exact match wins); else path itself.
CString ResolvePathNoCase(const CString& path);

// True when name matches the wildcard pattern ("*" any run, "?" one byte),
// ASCII letters compared without regard to case: "*.BDT" matches "a.bdt".
bool MatchFilePattern(std::string_view name, std::string_view pattern);

// True when a and b are equal ignoring ASCII letter case.
bool EqualNoCaseAscii(std::string_view a, std::string_view b);
