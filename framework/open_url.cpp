/*
 * Classifies typed text by its form, builds an absolute URL from it and passes that URL to a
 * replaceable opener. OpenURLInBrowser runs CheckUrlText first, and only a result that isn't
 * refused goes on to the question for local files and then to the opener. Refusal is the default
 * result, so text that no branch accepts falls through to it. The opener is the one piece of
 * shared state, and SetUrlOpener swaps it.
 */
#include "framework/open_url.h"

#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/core/charset.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"

namespace {

// Built on first use, so an opener can be installed even while other static objects are still
// being initialised.
UrlOpener& Opener() {
    static UrlOpener opener;
    return opener;
}

// The result is a view into the caller's text, which must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && charset::IsSpace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && charset::IsSpace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool HasControlCharacter(std::string_view s) {
    for (char c : s) {
        // Without the unsigned cast, bytes from 0x80 up could be negative and pass for control
        // characters.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            return true;
    }
    return false;
}

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The scheme before the first ':' (lower case), when the text begins with
// one: a letter, then letters, digits, '+', '-' or '.'. Empty otherwise.
std::string SchemeOf(std::string_view s) {
    if (s.empty() || !IsAsciiLetter(static_cast<unsigned char>(s.front())))
        return {};
    for (std::size_t i = 1; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == ':')
            return charset::Lower(s.substr(0, i));
        if (!IsAsciiLetter(c) && !charset::IsDigit(c) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return {};
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && charset::CompareNoCase(s.substr(0, prefix.size()), prefix) == 0;
}

// Percent-encodes the bytes of a path for a file: URL (unreserved bytes and
// '/' stay).
std::string EncodePath(std::string_view utf8Path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8Path.size());
    for (char ch : utf8Path) {
        const auto c = static_cast<unsigned char>(ch);
        // The percent sign is escaped too, so a file named "a%20b" becomes "a%2520b" and keeps its
        // literal name. A UTF-8 letter of two bytes gives two escapes.
        if (IsAsciiLetter(c) || charset::IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

UrlCheck Refused() { return {}; }

UrlCheck Web(std::string_view text) { return {UrlKind::Web, ToUtf8(text)}; }

}  // namespace

UrlCheck CheckUrlText(const CString& input) {
    const std::string_view text = Trim(input);
    if (text.empty() || HasControlCharacter(text))
        return Refused();

    // A plain path.
    if (text.front() == '/')
        return {UrlKind::LocalFile, "file://" + EncodePath(ToUtf8(text))};
    // A bare "~/" fails the size test, has no scheme either and ends up refused.
    if (text.size() > 2 && text.substr(0, 2) == "~/") {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/')
            return Refused();
        std::string path(home);
        // The text after "~" brings its own slash: HOME "/home/a/" with "~/x" gives "/home/a/x",
        // and HOME "/" gives "/x".
        if (path.back() == '/')
            path.pop_back();
        path += ToUtf8(text.substr(1));
        return {UrlKind::LocalFile, "file://" + EncodePath(path)};
    }

    const std::string scheme = SchemeOf(text);
    if (scheme.empty()) {
        // A web address written without its scheme.
        if (StartsWithNoCase(text, "www.") && text.size() > 4)
            return Web("http://" + std::string(text));
        return Refused();
    }
    // Lowering the scheme keeps its length, so this skips exactly the scheme and its colon.
    const std::string_view rest = text.substr(scheme.size() + 1);
    if (scheme == "http" || scheme == "https") {
        // An authority is required: "//" and a host.
        if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/')
            return Refused();
        return Web(text);
    }
    if (scheme == "mailto") {
        if (rest.empty())
            return Refused();
        return {UrlKind::Mail, ToUtf8(text)};
    }
    if (scheme == "file") {
        // Local files only: file:/path, file:///path, file://localhost/path.
        std::string_view path = rest;
        if (path.substr(0, 2) == "//") {
            path.remove_prefix(2);
            // What follows the host must start with a slash: "localhost/x" leaves "/x", while
            // "localhostx/y" leaves "x/y" and is refused below.
            if (StartsWithNoCase(path, "localhost"))
                path.remove_prefix(9);
        }
        if (path.empty() || path.front() != '/')
            return Refused();
        // This path came as part of a URL, so it isn't percent-encoded again; "%20" would
        // otherwise turn into "%2520".
        return {UrlKind::LocalFile, "file://" + ToUtf8(path)};
    }
    return Refused();
}

UrlOpener SetUrlOpener(UrlOpener opener) { return std::exchange(Opener(), std::move(opener)); }

BOOL OpenURLInBrowser(const CString& text) {
    // The messages show the trimmed text as it was entered, not the URL built from it.
    const CString shown(Trim(text));
    const UrlCheck check = CheckUrlText(text);
    if (check.kind == UrlKind::Refused) {
        AfxMessageBox(AfxFormatStrings(kUrlRefusedMessage, {shown}), MB_OK | MB_ICONEXCLAMATION, 0);
        return FALSE;
    }
    if (check.kind == UrlKind::LocalFile &&
        AfxMessageBox(AfxFormatStrings(kUrlConfirmFileMessage, {shown}), MB_YESNO | MB_ICONQUESTION, 0) != IDYES)
        return FALSE;
    // The emptiness test must come first, because calling an empty std::function throws.
    if (!Opener() || !Opener()(check.url)) {
        AfxMessageBox(AfxFormatStrings(kUrlOpenFailedMessage, {shown}), MB_OK | MB_ICONEXCLAMATION, 0);
        return FALSE;
    }
    return TRUE;
}
