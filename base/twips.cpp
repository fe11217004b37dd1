/*
 * Converts typed lengths to whole twips, and twips to text in inches. ParseTwips moves a single
 * position over sign, number and unit, gives up at the first part it cannot read, then scales,
 * truncates and checks the range. FormatTwips goes the other way and leaves the digits to
 * FormatFixed3.
 */
#include "base/twips.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/charset.h"

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    return charset::CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace

std::optional<int> ParseTwips(std::string_view text) {
    text = text.substr(0, 63);
    std::size_t pos = 0;
    while (pos < text.size() && charset::IsSpace(static_cast<unsigned char>(text[pos])))
        ++pos;
    bool negative = false;
    // The sign is taken here because from_chars accepts no '+'. The digit check below then refuses
    // a second sign, as in "--5".
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // from_chars also reads "inf" and "nan" and hexadecimal forms are not
    // asked for: a number begins with a digit or a point.
    if (pos >= text.size() || !(IsDecimalDigit(text[pos]) || text[pos] == '.'))
        return std::nullopt;
    double number = 0;
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, number, std::chars_format::general);
    // A lone "." and a number too large for a double, such as "1e999", both end here.
    if (ec != std::errc() || end == first)
        return std::nullopt;
    pos = static_cast<std::size_t>(end - text.data());
    while (pos < text.size() && charset::IsSpace(static_cast<unsigned char>(text[pos])))
        ++pos;

    const std::string_view unit = text.substr(pos);
    double factor = 0;
    if (unit.empty() || unit[0] == '"' || StartsWithNoCase(unit, "in"))
        factor = 1440.0;
    else if (StartsWithNoCase(unit, "cm"))
        factor = 1440.0 / 2.54;
    else if (StartsWithNoCase(unit, "li") || StartsWithNoCase(unit, "pi"))
        factor = 240.0;
    else if (StartsWithNoCase(unit, "pt"))
        factor = 20.0;
    else
        return std::nullopt;

    double twips = number * factor;
    if (negative)
        twips = -twips;
    // The factor for centimetres is not exact in binary: 2.54 cm must come
    // out as 1440, not 1439.
    twips += twips >= 0 ? 1e-7 : -1e-7;
    twips = std::trunc(twips);
    // The range must be tested before the cast, which is undefined for a double outside int. The
    // negated form also refuses a NaN.
    if (!(twips >= std::numeric_limits<int>::min() && twips <= std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(twips);
}

CString FormatFixed3(double value) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    // A value whose digits do not fit the 64 characters, such as 1e100, comes out as "0.000".
    if (ec != std::errc())
        return "0.000";
    return CString(buffer, end);
}

CString FormatTwips(int twips) {
    return FormatFixed3(static_cast<double>(twips) / kTwipsPerInch) + " in";
}
