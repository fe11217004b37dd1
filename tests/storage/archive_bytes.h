#pragma once
// Test helpers: archive something into bytes, read it back from bytes, and
// write expected bytes as hex text ("0A 61 62").

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/mem_file.h"

namespace archive_bytes {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Hex(std::string_view text) {
    Bytes out;
    int nibble = -1;
    for (char c : text) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (v < 0) continue;
        if (nibble < 0) {
            nibble = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(nibble * 16 + v));
            nibble = -1;
        }
    }
    return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline Bytes Store(const std::function<void(CArchive&)>& write) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    return file.GetBytes();
}

// Reads with `read` and returns how many bytes were left unread.
inline std::size_t Load(const Bytes& bytes, const std::function<void(CArchive&)>& read) {
    CMemFile file{Bytes(bytes)};
    CArchive ar(&file, CArchive::load);
    read(ar);
    ar.Close();
    return static_cast<std::size_t>(file.GetLength() - file.GetPosition());
}

}  // namespace archive_bytes
