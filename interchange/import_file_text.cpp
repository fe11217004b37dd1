/*
 * Converts a file's bytes to window text and back, with form carrying from decoding to encoding
 * what the text itself no longer shows.
 */
#include "interchange/import_file_text.h"

#include "platform/core/utf8.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

CString DecodeImportFileText(const CString& bytes, CImportTextForm& form) {
    form = CImportTextForm();
    std::string_view body(bytes);
    if (body.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        form.utf8 = true;
        form.byteOrderMark = true;
        body.remove_prefix(kByteOrderMark.size());
    } else {
        form.utf8 = LooksLikeUtf8(body);
    }
    const std::size_t firstEnd = body.find_first_of("\r\n");
    if (firstEnd != std::string_view::npos) {
        // A CR in the last position has no follower to test and counts as a lone CR.
        const bool crlf = body[firstEnd] == '\r' && firstEnd + 1 < body.size() && body[firstEnd + 1] == '\n';
        form.lineEnd = crlf ? "\r\n" : CString(1, body[firstEnd]);
    }
    CString text;
    text.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;  // the CR LF's LF follows
        text.push_back(c == '\n' ? '\r' : c);
    }
    // Line ends can be replaced before the character conversion because the bytes of a multi-byte
    // UTF-8 character are all 0x80 or above, never CR or LF.
    return form.utf8 ? FromUtf8(text) : text;
}

CString EncodeImportFileText(const CString& text, const CImportTextForm& form) {
    CString out;
    // The extra thirty-second part leaves room for CR growing to CR LF: 3200 characters reserve
    // 100 more, plus the mark.
    out.reserve(text.size() + text.size() / 32 + kByteOrderMark.size());
    if (form.byteOrderMark) out.append(kByteOrderMark);
    const CString body = form.utf8 ? ToUtf8(text) : text;
    for (const char c : body) {
        if (c == '\r') out.append(form.lineEnd);
        else out.push_back(c);
    }
    return out;
}
