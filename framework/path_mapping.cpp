/*
 * Compares and matches file names without regard to ASCII case, and turns stored paths with
 * backslashes and drive letters into paths that exist on a case-sensitive file system.
 * MapStoredPath rewrites the form, then ResolvePathNoCase looks up the real spelling.
 */
#include "framework/path_mapping.h"

#include "platform/core/file.h"
#include "platform/core/file_system.h"

namespace {

// Bytes outside A-Z stay as they are, so accented letters match only when identical.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

bool MatchFilePattern(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with one backtrack point for the last '*'.
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last '*' takes one more character and matching resumes after it.
            // Name "aab" with "*ab": 'a' fits, the second 'a' fails against 'b', so the star takes
            // the first 'a' and "ab" fits.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

CString ResolvePathNoCase(const CString& path) {
    if (path.empty() || CFile::Exists(path)) return path;
    const bool absolute = path.front() == '/';
    CString resolved = absolute ? "/" : "";
    std::size_t start = absolute ? 1 : 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == CString::npos) slash = path.size();
        const CString part = path.substr(start, slash - start);
        start = slash + 1;
        // Skips empty parts, so "a//b" resolves as "a/b".
        if (part.empty()) continue;
        CString next = resolved + part;
        if (!CFile::Exists(next)) {
            CStringArray names;
            const CString folder = resolved.empty() ? CString(".") : resolved;
            // An unreadable folder or a part without a match gives back the original path, never a
            // half-resolved one.
            if (GetFileSystem().ListFolder(folder, names) != 0) return path;
            bool found = false;
            for (const CString& name : names) {
                // The first listed name that matches wins when several differ only in case.
                if (EqualNoCaseAscii(name, part)) {
                    next = resolved + name;
                    found = true;
                    break;
                }
            }
            if (!found) return path;
        }
        resolved = next;
        if (slash < path.size()) resolved += '/';
    }
    return resolved;
}

CString MapStoredPath(const CString& stored) {
    CString path = stored;
    for (char& c : path)
        if (c == '\\') c = '/';
    const bool letter = path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (letter && path[1] == ':') {
        // The drive is dropped and the rest hangs from the root: "C:\Refs\a.txt" becomes
        // "/Refs/a.txt", and "C:a.txt" becomes "/a.txt".
        path.erase(0, 2);
        if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    }
    return ResolvePathNoCase(path);
}
