// A marker's inner text is searched as typed in a user's document: any bytes
// must lex and parse without a fault. Every term lies within the text, in
// order and never empty; the parse always gives a tree.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "citations/citation_search.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CCiteSearchLexer lexer(text);
    std::size_t last = 0;
    for (;;) {
        const CCiteSearchLexeme t = lexer.Next();
        Check(t.offset >= last && t.offset <= t.end && t.end <= text.size());
        last = t.end;
        if (t.token == kCiteSrchEof) break;
        Check(!t.text.empty());
        if (t.token == kCiteSrchRecordNumber) Check(text.substr(t.offset, t.end - t.offset) == t.text);
    }
    std::unique_ptr<CQueryNode> root = CCiteSearchParser(text).Parse();
    Check(root != nullptr && !DescribeQueryTree(*root).empty());
    return 0;
}
