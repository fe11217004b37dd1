// Citation options come from markers in users' documents: any bytes must lex
// and parse without a fault. The lexer moves forward and reaches the end; a
// parse either fills the options or throws the syntax error with a message;
// options written as a marker writes them read back to the same options
// unless a text holds all three closing quote marks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "citations/citation_options_parser.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

bool HoldsAllClosingMarks(const CString& text) {
    return text.find('"') != CString::npos && text.find('\'') != CString::npos &&
           text.find(kRightCurlyQuote) != CString::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CCiteOptionsLexer lexer(text);
    std::size_t last = 0;
    for (std::size_t n = 0;; ++n) {
        const CCiteOptionsLexeme t = lexer.Next();
        Check(t.offset >= last && t.offset <= text.size());
        last = t.offset;
        if (t.token == kCiteOptEof) break;
        Check(n <= 2 * size + 1);
    }
    CCitationOptions options;
    try {
        CCiteOptionsParser(text, options).Parse();
    } catch (const CCitationSyntaxError& e) {
        CString message;
        Check(e.GetErrorMessage(message) && !message.empty());
        return 0;
    }
    if (HoldsAllClosingMarks(options.m_strPreceding) || HoldsAllClosingMarks(options.m_strFollowing)) return 0;
    Check(ParseCitationOptions(FormatCitationOptions(options)) == options);
    return 0;
}
