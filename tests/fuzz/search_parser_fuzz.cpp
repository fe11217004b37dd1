// Search expressions are typed by users and pasted from anywhere: any bytes
// must lex and parse without a fault. A parse either gives a tree and shows
// nothing, or gives nothing and shows exactly one message; the lexer never
// moves backwards and always reaches the end token.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/ui_services.h"
#include "storage/search/query_node.h"
#include "storage/search/search_lexer.h"
#include "storage/search/search_parser.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

class CountingMessageBox : public IMessageBox {
public:
    int Show(const CString& text, UINT, UINT) override {
        ++count;
        Check(!text.empty());
        return IDOK;
    }
    int count = 0;
};

void CheckLexer(std::string_view text) {
    CSearchLexer lexer(text);
    std::size_t last = 0;
    try {
        for (;;) {
            CSearchTokenValue t = lexer.Next();
            Check(t.offset >= last && t.offset <= text.size());
            last = t.offset;
            if (t.token == kSearchTokenEnd) break;
            Check(!t.text.empty());
            Check(t.offset + t.text.size() <= text.size());
            // Every lexeme is its input bytes as they stand (a quoted term
            // without its quotes).
            Check(text.substr(t.offset, t.text.size()) == t.text);
        }
    } catch (const CSearchLexerException& e) {
        Check(!e.m_strMessage.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckLexer(text);

    CountingMessageBox box;
    IMessageBox* previous = ui::SetMessageBox(&box);
    CSearchParseError error;
    std::unique_ptr<CQueryNode> root = ParseSearchExpression(text, nullptr, &error);
    ui::SetMessageBox(previous);
    if (root) {
        Check(box.count == 0);
        Check(!DescribeQueryTree(*root).empty());
    } else {
        Check(box.count == 1);
        Check(error.messageId != 0 || !error.lexerText.empty());
    }
    return 0;
}
