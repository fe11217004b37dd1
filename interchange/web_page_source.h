#pragma once
// CWebPageSource: where a web-page record's page comes from. A source opens
// one address, reports the page's media type and hands over its body as
// program text; the window layer installs the network implementation
// (interchange/ui/web/qt_web_page_source.h), tests install their own.
//
// A source follows nothing in the page: it fetches exactly the address it
// is given (and the server's redirects of it) and no other.

#include <functional>
#include <memory>
#include <string_view>

#include "platform/core/types.h"

class IProgress;

class CWebPageSource {
public:
    virtual ~CWebPageSource() = default;

    // Starts the download of url and waits for the server's answer to it:
    // false when there is no page to read (GetErrorText says why; empty
    // after Cancel). progress, when given, is stepped while waiting and
    // its Cancel stops the download.
    virtual bool Open(const CString& url, IProgress* progress) = 0;
    // The page's media type, lower case and without parameters
    // ("text/html" for "Text/HTML; charset=UTF-8"); empty before Open.
    virtual CString GetContentType() const = 0;
    // The charset the server named, lower case; empty when none.
    virtual CString GetCharset() const = 0;
    // Reads the rest of the page and decodes it by its charset
    // (DecodePageText) into text. False on a failure or Cancel.
    virtual bool ReadPage(CString& text, IProgress* progress) = 0;
    // The last failure as a sentence for a message box; empty when the
    // user cancelled or nothing failed.
    virtual CString GetErrorText() const = 0;
};

// The media type of a Content-Type value: the part before any ";", without
// blanks around it, lower case.
CString MediaTypeOf(std::string_view contentType);
// The value of the charset parameter of a Content-Type value, unquoted and
// lower case; empty when there is none.
CString CharsetOf(std::string_view contentType);

// The sources web-page records download through. Without a factory
// installed, CreateWebPageSource returns nullptr.
using WebPageSourceFactory = std::function<std::unique_ptr<CWebPageSource>()>;
// Installs factory (an empty one removes it) and returns the one before.
WebPageSourceFactory SetWebPageSourceFactory(WebPageSourceFactory factory);
std::unique_ptr<CWebPageSource> CreateWebPageSource();

// A web-page record's download: opens url on source, refuses a page whose
// media type is not text (message 5159 with the URL and the type), reads
// it into text. False on any failure with errorText set to the message to
// show (empty after Cancel, which shows nothing).
bool DownloadWebPage(CWebPageSource& source, const CString& url, IProgress* progress, CString& text,
                     CString& errorText);
