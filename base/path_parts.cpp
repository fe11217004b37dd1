/*
 * Splits paths at the last slash and the last dot, joins them again, and converts between absolute
 * paths and paths relative to the program's folder. That folder is the override when one is set,
 * otherwise the executable's; both forms end in a slash, which the prefix test and the joining
 * rely on.
 */
#include "base/path_parts.h"

#include <filesystem>
#include <system_error>

CPathParts::CPathParts(const CString& path) {
    const std::size_t slash = path.rfind('/');
    std::size_t nameStart = 0;
    if (slash != CString::npos) {
        m_dir = path.substr(0, slash + 1);
        nameStart = slash + 1;
    }
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: in "/a.b/c" the dot is at 2 and the name
    // starts at 5, so there is no extension.
    if (dot != CString::npos && dot >= nameStart) {
        m_name = path.substr(nameStart, dot - nameStart);
        m_ext = path.substr(dot);
    } else {
        m_name = path.substr(nameStart);
    }
}

CString CPathParts::GetFolder() const {
    CString folder = m_drive + m_dir;
    // A lone "/" must stay, or the root would become the empty path.
    if (m_dir.size() > 1)
        folder.pop_back();
    return folder;
}

CString ChangeFileExtension(const CString& path, const CString& ext) {
    CPathParts parts(path);
    parts.m_ext = ext;
    return parts.GetPath();
}

namespace {

CString& ProgramFolderOverride() {
    static CString folder;
    return folder;
}

CString ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "./";
    CString folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace

CString GetProgramFolder() {
    if (!ProgramFolderOverride().empty())
        return ProgramFolderOverride();
    // The link is resolved once, at the first call made without an override.
    static const CString executableFolder = ExecutableFolder();
    return executableFolder;
}

void SetProgramFolder(const CString& folder) {
    CString& stored = ProgramFolderOverride();
    stored = folder;
    if (!stored.empty() && stored.back() != '/')
        stored += '/';
}

CString GetProgramRelativePath(const CString& path) {
    // The trailing slash makes the prefix end at a whole folder name: "/opt/bx/" does not match
    // "/opt/bxold/".
    const CString program = GetProgramFolder();
    const CPathParts parts(path);
    // Drives are always empty here, so they are always equal.
    if (program.size() > 1 && program.front() == '/' &&
        parts.m_dir.compare(0, program.size(), program) == 0)
        return path.substr(program.size());
    return path;
}

CString GetProgramAbsolutePath(const CString& path) {
    if (path.empty() || path.front() == '/')
        return path;
    return GetProgramFolder() + path;
}
