#pragma once
// The search expression parser: text in, query tree out (query_node.h).
//
// ParseSearchExpression is what callers use. It runs a CSearchParser: the
// lexer (search_lexer.h) feeds bison's LALR(1) parser (search_grammar.yy),
// whose reduce action (CSearchParser::Reduce) keeps a current field set, a
// current term list and a stack of query nodes, and whose syntax-error hook
// (CSearchParser::OnSyntaxError) chooses the message from the tokens the
// parse table accepts in the failing state:
//
//   1. the lookahead is the end and ")" is expected  -> 5283
//   2. the lookahead is ","                           -> 5279
//   3. a field tag is expected ("abst")              -> 5280 "%1" = lookahead
//   4. an operator is expected ("=")                 -> 5282 "%1" = lookahead
//   5. a term is expected ("string")                 -> 5286 "%1" = lookahead
//   6. otherwise                                      -> 5281 "%1" = lookahead,
//                                                        "%2" = the expected names
//
// The lookahead's text is its lexeme, "eof" at the end of the input. The
// names in "%2" are joined "a, b, or c" ("a, or b" for two), in the table's
// token order with "eof" last.
//
// Limits: more than kMaxSearchNesting open parentheses and pending "not"s,
// or more than kMaxSearchOperators "and", "or" and term-list commas in one
// expression, are a syntax error at the token that goes past the limit (the
// tree stays shallow enough for recursive walks and destruction).

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/types.h"
#include "storage/value/field_set.h"
#include "storage/search/query_node.h"
#include "storage/search/search_lexer.h"

class DBDatabase;

inline constexpr int kMaxSearchNesting = 256;
inline constexpr int kMaxSearchOperators = 4096;

// Message ids of the search language.
inline constexpr UINT kMsgSearchUnexpectedComma = 5279;
inline constexpr UINT kMsgSearchExpectedField = 5280;
inline constexpr UINT kMsgSearchExpected = 5281;
inline constexpr UINT kMsgSearchExpectedOperator = 5282;
inline constexpr UINT kMsgSearchUnmatchedParenthesis = 5283;
inline constexpr UINT kMsgSearchExpectedTerm = 5286;

// What a failed parse reported, for callers that need more than the message
// box (tools, tests). messageId 0 is a lexer error whose text is lexerText.
struct CSearchParseError {
    UINT messageId = 0;
    CString insert1;
    CString insert2;
    CString lexerText;
};

// Parses text into a query tree over database (used to check group names; a
// null database has no groups). Returns nothing when the text does not
// parse: the error has then been shown (a message box through the installed
// IMessageBox) and, when pError is given, stored there.
std::unique_ptr<CQueryNode> ParseSearchExpression(std::string_view text, const DBDatabase* database,
                                                  CSearchParseError* pError = nullptr);

// The parser object. One parse per object; nodes left on its stack when it
// is destroyed are deleted with it.
class CSearchParser {
public:
    // The token the lexer glue hands the grammar instead of one that goes
    // past a limit: the parse table accepts it nowhere.
    static constexpr int kRefusedToken = 0;

    CSearchParser(std::string_view text, const DBDatabase* database);
    ~CSearchParser();
    CSearchParser(const CSearchParser&) = delete;
    CSearchParser& operator=(const CSearchParser&) = delete;

    // Runs the parse and returns the root. Throws CUserException after a
    // syntax or node error was shown, CSearchLexerException for input that
    // matches no token.
    std::unique_ptr<CQueryNode> Parse();

    // The message chosen for the last syntax or node error (id 0 before).
    const CSearchParseError& GetError() const { return m_error; }

    // The name of a token number ("SSLexTokenNotFound" for none).
    static const char* GetTokenName(int token) { return GetSearchTokenName(token); }

    // ---- called by the grammar ------------------------------------------------
    // The next token for the grammar (kRefusedToken past a limit).
    CSearchTokenValue NextToken();
    // Carries out the action of a production; lexeme is the text of the
    // string or field-number token of productions 36, 37, 38 and 65.
    void Reduce(int production, const CString& lexeme = {});
    // Chooses and shows the syntax-error message for the last token read,
    // given the tokens the table expected; throws CUserException.
    [[noreturn]] void OnSyntaxError(const std::vector<int>& expected);
    // An error the parser runtime raises itself; thrown as a lexer error.
    [[noreturn]] void OnGrammarError(const std::string& message);

private:
    enum class TermNode { kWord, kLess, kLessEqual, kGreater, kGreaterEqual, kBegins, kEnds, kExact, kContains };
    enum class FormNode { kWord, kLess, kLessEqual, kGreater, kGreaterEqual, kBegins, kEnds, kExact, kContains };

    [[noreturn]] void Fail(UINT id, const CString& insert1 = {}, const CString& insert2 = {});
    std::unique_ptr<CQueryNode> Pop();
    void Push(std::unique_ptr<CQueryNode> node);
    // One node per term of the current list, chained by or nodes with the
    // first term leftmost; under a not node when negate.
    template <class MakeNode>
    void PushForEachTerm(MakeNode make, bool negate = false);
    void PushFieldNode(TermNode kind, const CFieldSet& fields);
    void PushFormNode(FormNode kind);
    const CString& SingleTerm() const;

    CString m_text;
    CSearchLexer m_lexer;
    const DBDatabase* m_pDatabase;
    CFieldSet m_fields;
    CStringArray m_terms;
    std::vector<std::unique_ptr<CQueryNode>> m_stack;
    CSearchParseError m_error;

    CSearchTokenValue m_last;  // the token read last: the lookahead at an error
    int m_nesting = 0;         // "(" and "not" read and not yet reduced
    int m_operators = 0;       // "and", "or" and "," read
};
