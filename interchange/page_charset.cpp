/*
 * Turns the bytes of a downloaded page into program text in two steps: the server's charset name
 * is reduced to a PageCharset, then the body is decoded by a switch on that value. The overload
 * taking a name only joins the two steps. Each case builds the whole text first, and NUL bytes are
 * taken out once at the end, so the rule holds for every charset.
 */
#include "interchange/page_charset.h"

#include <algorithm>

#include "platform/core/utf8.h"

namespace {

bool IsNameEdge(char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; }

// Folds A-Z alone and leaves other bytes as they are, so the result does not depend on the locale.
CString LowerAscii(std::string_view s) {
    CString lower(s);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

void DropNuls(CString& text) { text.erase(std::remove(text.begin(), text.end(), '\0'), text.end()); }

CString DecodeUtf8(std::string_view body) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // substr clamps to the body's length, so a body of fewer than three bytes simply compares
    // unequal.
    if (body.substr(0, kByteOrderMark.size()) == kByteOrderMark) body.remove_prefix(kByteOrderMark.size());
    return FromUtf8(body);
}

}  // namespace

PageCharset PageCharsetOf(std::string_view name) {
    while (!name.empty() && IsNameEdge(name.front())) name.remove_prefix(1);
    while (!name.empty() && IsNameEdge(name.back())) name.remove_suffix(1);
    // A name of nothing but blanks and quotation marks ends up here too. It must not fall through
    // to kOther, because only kNone lets DecodePageText test the body for UTF-8.
    if (name.empty()) return PageCharset::kNone;
    const CString lower = LowerAscii(name);
    struct Label {
        std::string_view name;
        PageCharset charset;
    };
    static constexpr Label kLabels[] = {
        {"utf-8", PageCharset::kUtf8},          {"utf8", PageCharset::kUtf8},
        {"iso-8859-1", PageCharset::kLatin1},   {"iso8859-1", PageCharset::kLatin1},
        {"iso_8859-1", PageCharset::kLatin1},   {"latin1", PageCharset::kLatin1},
        {"l1", PageCharset::kLatin1},           {"windows-1252", PageCharset::kWindows1252},
        {"cp1252", PageCharset::kWindows1252},  {"x-cp1252", PageCharset::kWindows1252},
        {"us-ascii", PageCharset::kAscii},      {"ascii", PageCharset::kAscii},
    };
    // The whole name has to match: "latin1" is found, while "latin1;x" gives kOther.
    for (const Label& label : kLabels)
        if (label.name == lower) return label.charset;
    return PageCharset::kOther;
}

CString DecodePageText(std::string_view body, std::string_view charsetName) {
    return DecodePageText(body, PageCharsetOf(charsetName));
}

CString DecodePageText(std::string_view body, PageCharset charset) {
    CString text;
    switch (charset) {
    case PageCharset::kUtf8:
        text = DecodeUtf8(body);
        break;
    case PageCharset::kNone:
        text = LooksLikeUtf8(body) ? DecodeUtf8(body) : CString(body);
        break;
    case PageCharset::kLatin1:
        text.reserve(body.size());
        for (char c : body) {
            const auto byte = static_cast<unsigned char>(c);
            // The byte's value is passed as a code point, not as a Windows-1252 byte; ASCII needs
            // no lookup.
            text.push_back(byte < 0x80 ? c : Cp1252FromCodePoint(byte));
        }
        break;
    case PageCharset::kAscii:
        text.reserve(body.size());
        for (char c : body) text.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
        break;
    case PageCharset::kWindows1252:
    case PageCharset::kOther:
        text.assign(body);
        break;
    }
    DropNuls(text);
    return text;
}
