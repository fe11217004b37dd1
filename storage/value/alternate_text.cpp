// Reading the alternate-text file; the format is described in
// alternate_text.h.

#include "storage/value/alternate_text.h"

#include <cstddef>

#include "base/path_parts.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/utf8.h"
#include "storage/value/text_utils.h"

namespace {

constexpr std::size_t kMaxLine = 2047;

void AddLine(std::string_view line, AlternateTextMap& map) {
    // The cut comes before the search for braces: a '{' past the limit is not seen and the line is
    // then all key, and a '}' past it leaves the value running to the cut.
    if (line.size() > kMaxLine) line = line.substr(0, kMaxLine);
    std::string_view key = line;
    std::string_view value;
    if (const std::size_t brace = line.find('{'); brace != std::string_view::npos) {
        key = line.substr(0, brace);
        value = line.substr(brace + 1);
        // Searched in the value alone, so a '}' in front of the '{' stays in the key: a}b{c}d maps
        // "a}b" to "c".
        if (const std::size_t close = value.find('}'); close != std::string_view::npos) {
            value = value.substr(0, close);
        }
    }
    CString k = TrimToAlnum(key);
    if (k.empty()) return;
    map[std::move(k)] = TrimToAlnum(value);
}

// Folds a to z by hand, so no locale has a say and the bytes of UTF-8 multi-byte characters have
// to match exactly.
bool EqualNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

CString JoinPath(const CString& folder, std::string_view name) {
    CString path = folder.empty() ? CString(".") : folder;
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace

void ParseAlternateText(std::string_view bytes, AlternateTextMap& map) {
    CString converted;
    // The mark has to go before the lines are read, since 0xEF is a Windows-1252 letter and would
    // stay at the head of the first key. After either conversion bytes views converted, which
    // therefore lives outside the branches.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        converted = FromUtf8(bytes.substr(3));
        bytes = converted;
    } else if (LooksLikeUtf8(bytes)) {
        converted = FromUtf8(bytes);
        bytes = converted;
    }
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // next is worked out while end may still be npos; a last line without LF then ends at
        // bytes.size(), and start = next stops the loop.
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        AddLine(line, map);
        start = next;
    }
}

bool ReadAlternateTextFile(const CString& fileName, AlternateTextMap& map) {
    CFile file;
    if (!file.Open(fileName, CFile::modeRead | CFile::shareDenyWrite)) return false;
    try {
        // The whole file is read first: its encoding is decided on all of it.
        // A file of this kind holds a few hundred lines; one that claims more
        // than 64 MiB is read no further than that.
        constexpr ULONGLONG kMaxBytes = 64u << 20;
        CString bytes;
        char buf[65536];
        while (bytes.size() < kMaxBytes) {
            const UINT n = file.Read(buf, sizeof buf);
            if (n == 0) break;
            bytes.append(buf, n);
        }
        file.Close();
        // Parsing waits until reading and closing have both succeeded, which is how an exception
        // from either leaves map as it was.
        ParseAlternateText(bytes, map);
        return true;
    } catch (const CFileException&) {
        file.Abort();
        return false;
    }
}

CString FindCompanionFile(const CString& folder, std::string_view name) {
    CStringArray names;
    CString listed = folder.empty() ? CString(".") : folder;
    if (listed.size() > 1 && listed.back() == '/') listed.pop_back();
    if (GetFileSystem().ListFolder(listed, names) != 0) return {};
    const CString* match = nullptr;
    for (const CString& entry : names) {
        if (entry == name) return JoinPath(folder, entry);
        // The search goes on after this match, since an exact name may still follow: with
        // Alternat.txt listed before ALTERNAT.TXT, the second is returned. match points into
        // names, which must not change until the return.
        if (match == nullptr && EqualNoCaseAscii(entry, name)) match = &entry;
    }
    return match != nullptr ? JoinPath(folder, *match) : CString();
}

void LoadAlternateText(const CString& path, AlternateTextMap& map, const CString& programFolder) {
    map.clear();
    if (!path.empty()) {
        const CString found = FindCompanionFile(CPathParts(path).GetFolder(), kAlternateTextFileName);
        if (!found.empty()) {
            AlternateTextMap read;
            // A file that can be read ends the search even when it holds no entry; one that is
            // found but cannot be read falls through to the program's folder.
            if (ReadAlternateTextFile(found, read)) {
                map = std::move(read);
                return;
            }
        }
    }
    const CString found = FindCompanionFile(programFolder, kAlternateTextFileName);
    if (!found.empty()) {
        AlternateTextMap read;
        if (ReadAlternateTextFile(found, read)) map = std::move(read);
    }
}

void LoadAlternateText(const CString& path, AlternateTextMap& map) {
    LoadAlternateText(path, map, GetProgramFolder());
}
