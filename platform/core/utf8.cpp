/*
 * Converts text between Windows-1252 and UTF-8 one character at a time, with the Unicode code
 * point as the step between. ToUtf8 turns each byte into its code point and encodes that; FromUtf8
 * decodes a sequence and then searches for the byte, writing '?' when either step fails.
 * LooksLikeUtf8 walks the bytes by the same rules of well-formedness but gives up at the first bad
 * sequence.
 */
#include "platform/core/utf8.h"

namespace {

// Code points of Windows-1252 bytes 0x80-0x9F. The unassigned bytes 0x81,
// 0x8D, 0x8F, 0x90 and 0x9D keep the C1 control of their own number.
constexpr char32_t kHighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// The euro sign 0x20AC takes the three-byte branch: 0xE0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2C give
// E2 82 AC.
void AppendUtf8(CString& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one well-formed UTF-8 sequence at s[i]; returns its length, or 0
// when the bytes there are not one (overlong forms, surrogates and values
// above U+10FFFF are not well-formed).
std::size_t DecodeOne(std::string_view s, std::size_t i, char32_t& cp) {
    // The caller must make sure that i is below s.size(); this read and the subtraction below
    // depend on it.
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() - i < len) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // min is the smallest value that needs this length. The bytes C0 AF decode to 0x2F, which is
    // below 0x80, so this overlong slash is refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

char32_t Cp1252ToCodePoint(BYTE ch) {
    if (ch >= 0x80 && ch < 0xA0) return kHighBlock[ch - 0x80];
    return ch;
}

char Cp1252FromCodePoint(char32_t cp) {
    // Code points 0x80 to 0x9F must go through the table: 0x81 finds itself at index 1, while 0x80
    // is not in it and becomes '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (int k = 0; k < 32; ++k) {
        if (kHighBlock[k] == cp) return static_cast<char>(0x80 + k);
    }
    return '?';
}

CString ToUtf8(std::string_view cp1252) {
    CString out;
    out.reserve(cp1252.size());
    for (char c : cp1252) AppendUtf8(out, Cp1252ToCodePoint(static_cast<BYTE>(c)));
    return out;
}

CString FromUtf8(std::string_view utf8) {
    CString out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        const std::size_t len = DecodeOne(utf8, i, cp);
        if (len == 0) {
            out += '?';
            ++i;
        } else {
            out += Cp1252FromCodePoint(cp);
            i += len;
        }
    }
    return out;
}

// True when bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF) and hold at least one multi-byte character.
bool LooksLikeUtf8(std::string_view bytes) {
    // Stays false for empty or pure ASCII input, which reads the same in both encodings and so
    // proves nothing.
    bool multiByte = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        // Counts only the continuation bytes, unlike len in DecodeOne, hence the "- 1" in the
        // length test and the "n + 1" when moving on.
        std::size_t n = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((b & 0xE0) == 0xC0) {
            n = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3, cp = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (bytes.size() - i - 1 < n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        multiByte = true;
        i += n + 1;
    }
    return multiByte;
}
