/*
 * Turns string-table entries into arrays and count-dependent messages, and converts numbers to and
 * from text. Both loaders split an entry at line feeds; for a missing id, one leaves the array as
 * it was and the other returns an empty string. LoadCountedString takes its digits from
 * IntToString, and the CString form of FormatHex8 wraps the buffer form, so each conversion is
 * written once.
 */
#include "base/string_utils.h"

#include <charconv>
#include <optional>

#include "platform/core/charset.h"
#include "resources/string_table.h"

void LoadStringArray(CStringArray& array, UINT id) {
    const std::optional<std::string_view> text = resources::FindString(id);
    if (!text)
        return;
    std::string_view rest = *text;
    for (;;) {
        const std::size_t end = rest.find('\n');
        // With no line feed left, end is npos and substr takes the whole rest. An entry ending in
        // a line feed therefore adds a last, empty element.
        array.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
}

CString LoadCountedString(UINT id, long count) {
    const std::optional<std::string_view> text = resources::FindString(id);
    if (!text)
        return {};
    const std::size_t newline = text->find('\n');
    if (count == 1)
        return CString(text->substr(0, newline));
    // An entry without a line feed serves as both forms.
    const std::string_view plural =
        newline == std::string_view::npos ? *text : text->substr(newline + 1);

    // The plural forms hold one number conversion and may hold "%%".
    CString result;
    // Only the first conversion becomes the count; a later one stays in the text as written.
    bool replaced = false;
    for (std::size_t i = 0; i < plural.size(); ++i) {
        if (plural[i] != '%' || i + 1 >= plural.size()) {
            result += plural[i];
            continue;
        }
        const std::string_view spec = plural.substr(i + 1);
        if (spec[0] == '%') {
            result += '%';
            ++i;
            continue;
        }
        std::size_t length = 0;
        for (std::string_view form : {"ld", "lu", "d", "u"}) {
            if (spec.substr(0, form.size()) == form) {
                length = form.size();
                break;
            }
        }
        if (length == 0 || replaced) {
            result += '%';
            continue;
        }
        result += IntToString(count);
        replaced = true;
        i += length;
    }
    return result;
}

CString IntToString(long value) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return CString(buffer, ec == std::errc() ? end : buffer);
}

int FindStringNoCase(std::string_view text, std::size_t length, const CStringArray& array) {
    const std::string_view key = text.substr(0, length);
    for (std::size_t i = 0; i < array.size(); ++i) {
        // Equal sizes are required first, so "an" does not match the element "and".
        if (array[i].size() == key.size() && charset::CompareNoCase(array[i], key) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void FormatHex8(DWORD value, char buffer[9]) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Filled from the right, because the low four bits come off first: 0x1A gives "0000001A".
    for (int i = 7; i >= 0; --i) {
        buffer[i] = kDigits[value & 0xF];
        value >>= 4;
    }
    buffer[8] = '\0';
}

CString FormatHex8(DWORD value) {
    char buffer[9];
    FormatHex8(value, buffer);
    return CString(buffer, 8);
}

DWORD ParseHex8(std::string_view text) {
    DWORD value = 0;
    for (std::size_t i = 0; i < text.size() && i < 8; ++i) {
        const unsigned code = static_cast<unsigned char>(text[i]);
        const DWORD digit = code > 64 ? code - 55 : code - 48;
        // "1A" gives 1, then 16 + (65 - 55) = 26.
        value = (value << 4) + digit;
    }
    return value;
}
