#pragma once
// Paths split into their parts, and paths relative to the program's folder.
//
// Paths are POSIX paths in the bytes the operating system uses (UTF-8, see
// platform/core/file.h). There are no drives: the drive part is always
// empty and kept only so that callers written against drive letters read the
// same. File names are case-sensitive, so prefixes compare exactly.

#include "platform/core/types.h"

class CPathParts {
public:
    // "/data/refs/main.bdt" -> directory "/data/refs/", name "main",
    // extension ".bdt". The directory is everything up to and including the
    // last '/'; the extension starts at the last '.' of the rest (a name
    // such as ".profile" is all extension, as it always was).
    explicit CPathParts(const CString& path);

    // Drive and directory joined, without the trailing '/' when the
    // directory is longer than one character: "/data/refs/main.bdt" gives
    // "/data/refs"; "/main.bdt" gives "/".
    CString GetFolder() const;
    // The parts joined again.
    CString GetPath() const { return m_drive + m_dir + m_name + m_ext; }

    CString m_drive;  // always empty
    CString m_dir;    // with its trailing '/' (and its leading one when absolute)
    CString m_name;   // without extension
    CString m_ext;    // with its '.'
};

// path with its extension replaced by ext (given with its dot, ".bdx");
// directory and name are kept: "/d/a.bdt" -> "/d/a.bdx", "/d/a" -> "/d/a.bdx".
CString ChangeFileExtension(const CString& path, const CString& ext);

// The program's folder, with a trailing '/': the folder of the running
// executable unless SetProgramFolder set another (tests; or the build's
// bin folder). The data folders ("Database", "Styles", ...) lie below it.
CString GetProgramFolder();
// folder with or without its trailing '/'; "" returns to the executable's.
void SetProgramFolder(const CString& folder);

// A path below the program's folder as a path relative to it
// ("/opt/bx/Styles/A.bos" -> "Styles/A.bos" with the program in /opt/bx/);
// any other path unchanged.
CString GetProgramRelativePath(const CString& path);
// The inverse: an absolute path (starting with '/') and the empty path stay
// as they are; a relative one gets the program's folder in front.
CString GetProgramAbsolutePath(const CString& path);
