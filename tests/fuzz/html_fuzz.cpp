// Any bytes as an HTML page file, and as a download in every charset,
// converted into a styled string. Must never crash, hang or trip a
// sanitizer, and:
//   - the lexer's tokens lie in order inside the page, none empty, and its
//     work stays within a few reads of each byte;
//   - the conversion is complete, or ends with the kit's end-of-page error;
//   - neither the text nor the title holds a C0 control other than TAB, LF
//     and CR, and the runs cover the text exactly;
//   - a decoded page holds no NUL.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "interchange/html_lexer.h"
#include "interchange/html_page_dump.h"
#include "interchange/html_parser.h"
#include "interchange/page_charset.h"
#include "output/styled_string_writer.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool HasDroppedControl(std::string_view text) {
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return true;
    }
    return false;
}

void CheckTokens(std::string_view page) {
    CHTMLLexer lexer(page);
    const char* last = page.data();
    for (;;) {
        const CHTMLToken token = lexer.Next();
        if (token.kind == HtmlTokenKind::kEnd) break;
        Check(!token.text.empty());
        Check(token.text.data() >= last);
        Check(token.text.data() + token.text.size() <= page.data() + page.size());
        last = token.text.data() + token.text.size();
    }
    Check(lexer.Next().kind == HtmlTokenKind::kEnd);
    Check(lexer.TEST_CharactersRead() <= 3 * page.size() + 16);
}

void CheckConversion(std::string_view page) {
    CStyledStringWriter writer;
    CString title;
    CString error;
    const bool complete = ConvertHTMLPage(page, writer, title, error);
    Check(complete ? error.empty() : error == CHTMLParser::kEndOfPageError);
    const CStyledString& text = writer.result;
    Check(!HasDroppedControl(text.GetText()));
    Check(!HasDroppedControl(title));
    long long covered = 0;
    for (int i = 0; i < text.GetRuns().GetSize(); ++i) covered += text.GetRuns()[i].length;
    Check(covered == text.GetLength());
    Check(DumpConvertedPage(title, text, complete, error).size() >= 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024) return 0;
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    CheckTokens(page);
    CheckConversion(page);
    for (const char* charset : {"", "utf-8", "iso-8859-1", "windows-1252", "us-ascii"}) {
        const CString decoded = DecodePageText(page, charset);
        Check(decoded.find('\0') == CString::npos);
        if (charset[0] == '\0') CheckConversion(decoded);
    }
    return 0;
}
