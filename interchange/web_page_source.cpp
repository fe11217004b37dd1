/*
 * Takes the media type and charset out of a Content-Type value, keeps the installed source factory
 * and runs a download in its fixed order: Open, the type check, then ReadPage.
 */
#include "interchange/web_page_source.h"

#include <utility>

#include "platform/core/string_resource.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

CString LowerAscii(std::string_view s) {
    CString lower(s);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// A function-local static is built on first use, so a factory can be installed even during static
// initialization.
WebPageSourceFactory& Factory() {
    static WebPageSourceFactory factory;
    return factory;
}

}  // namespace

CString MediaTypeOf(std::string_view contentType) {
    return LowerAscii(Trim(contentType.substr(0, contentType.find(';'))));
}

// Walks the parameters after the first semicolon and returns the first one named charset, in any
// letter case: Text/HTML; Charset="UTF-8" gives utf-8.
CString CharsetOf(std::string_view contentType) {
    std::size_t start = contentType.find(';');
    while (start != std::string_view::npos) {
        std::string_view rest = contentType.substr(start + 1);
        const std::size_t end = rest.find(';');
        std::string_view parameter = Trim(rest.substr(0, end));
        const std::size_t equals = parameter.find('=');
        if (equals != std::string_view::npos && LowerAscii(Trim(parameter.substr(0, equals))) == "charset") {
            std::string_view value = Trim(parameter.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return LowerAscii(Trim(value));
        }
        // end counts from start + 1. In text/html; a=b; charset=x the first semicolon is at 9 and
        // end is 4, so the next start is 9 + 1 + 4 = 14.
        start = end == std::string_view::npos ? end : start + 1 + end;
    }
    return {};
}

// The returned factory lets a caller put the earlier one back.
WebPageSourceFactory SetWebPageSourceFactory(WebPageSourceFactory factory) {
    return std::exchange(Factory(), std::move(factory));
}

std::unique_ptr<CWebPageSource> CreateWebPageSource() {
    return Factory() ? Factory()() : nullptr;
}

bool DownloadWebPage(CWebPageSource& source, const CString& url, IProgress* progress, CString& text,
                     CString& errorText) {
    text.clear();
    errorText.clear();
    if (!source.Open(url, progress)) {
        errorText = source.GetErrorText();
        return false;
    }
    const CString type = source.GetContentType();
    // Checked before ReadPage, so a page that is not text is refused without reading its body; an
    // empty type is refused too.
    if (type.compare(0, 5, "text/") != 0) {
        AfxFormatString2(errorText, 5159, url, type);
        return false;
    }
    if (!source.ReadPage(text, progress)) {
        errorText = source.GetErrorText();
        return false;
    }
    return true;
}
