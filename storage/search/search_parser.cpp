/*
 * Turns the text of a search expression into a tree of query nodes. ParseSearchExpression builds a
 * parser, runs it, and turns the exceptions it throws into a shown message and a null result. The
 * grammar pulls tokens through NextToken and calls Reduce for its productions: field and term
 * productions set the current field set and term list, comparison productions push nodes made from
 * them, and "and", "or" and "not" pop nodes and push the combined one. Fields and terms must
 * therefore be reduced before the comparison that uses them. A finished parse leaves one node on
 * the stack, the root.
 */
#include "storage/search/search_parser.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <utility>

#include "platform/core/report.h"
#include "platform/core/ui_services.h"
#include "storage/search/search_grammar.h"

namespace {

// An empty list gives an empty string and a single name stands without a separator, since
// separators are added from the second name on.
CString JoinTokenNames(const std::vector<int>& tokens) {
    CString out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0) out += (i + 1 == tokens.size()) ? ", or " : ", ";
        out += GetSearchTokenName(tokens[i]);
    }
    return out;
}

bool Has(const std::vector<int>& tokens, int token) {
    return std::find(tokens.begin(), tokens.end(), token) != tokens.end();
}

// The fields of the tag productions 39 to 64.
CFieldSet TagFields(int production) {
    using field_set_detail::Of;
    // Some tags share a field, as productions 44 and 51 do with field 45, so a tag cannot be
    // recovered from its field set. An unlisted production gives an empty set; Reduce calls this
    // for 39 to 64 only.
    switch (production) {
    case 39: return Of({43});            // abst
    case 40: return AuthorFieldSet;      // auth
    case 41: return Of({44});            // call
    case 42: return Of({39});            // codn
    case 43: return Of({22});            // ctno
    case 44: return Of({45});            // desc
    case 45: return Of({12});            // dtmt
    case 46: return Of({15});            // edit
    case 47: return Of({41});            // isbn
    case 48: return Of({24, 34});        // isid
    case 49: return Of({40});            // issn
    case 50: return Of({10});            // jrnl
    case 51: return Of({45});            // key
    case 52: return Of({5, 14});         // medm
    case 53: return Of({42});            // note
    case 54: return Of({18});            // plpu
    case 55: return Of({19});            // publ
    case 56: return Of({23});            // prid
    case 57: return Of({30});            // sred
    case 58: return Of({34});            // sris
    case 59: return Of({32});            // srti
    case 60: return Of({33});            // srvo
    case 61: return TitleFieldSet;       // titl
    case 62: return Of({10});            // jour
    case 63: return Of({22, 33});        // void
    case 64: return DateFieldSet;        // date
    default: return CFieldSet();
    }
}

}  // namespace

// ---- ParseSearchExpression ----------------------------------------------------------

std::unique_ptr<CQueryNode> ParseSearchExpression(std::string_view text, const DBDatabase* database,
                                                  CSearchParseError* pError) {
    // Handlers are tried from top to bottom, so the two search exceptions must stand before
    // CException: a general handler placed first would take any type derived from it and pError
    // would stay unfilled. The parser is local to the try block, so nodes left on its stack are
    // deleted before a handler runs.
    try {
        CSearchParser parser(text, database);
        return parser.Parse();
    } catch (const CSearchMessageException& e) {
        if (pError != nullptr) *pError = {e.m_nMessageId, e.m_strInsert1, e.m_strInsert2, {}};
        ReportException(e);
    } catch (const CSearchLexerException& e) {
        // Message id 0 tells the caller to read lexerText instead of looking up a message. Errors
        // raised through OnGrammarError arrive here too.
        if (pError != nullptr) *pError = {0, {}, {}, e.m_strMessage};
        AfxMessageBox(e.m_strMessage, MB_OK);
    } catch (const CException& e) {
        // This handler and the next show the error but leave *pError as the caller had it.
        ReportException(e);
    } catch (const std::bad_alloc&) {
        ReportException(CMemoryException());
    }
    return nullptr;
}

// ---- CSearchParser ------------------------------------------------------------------

CSearchParser::CSearchParser(std::string_view text, const DBDatabase* database)
    : m_text(text), m_lexer(m_text), m_pDatabase(database) {}

CSearchParser::~CSearchParser() = default;

// The root is handed to the caller, which owns the whole tree from then on. A failure leaves by
// exception, so a returned pointer comes from a parse that ended with exactly one node.
std::unique_ptr<CQueryNode> CSearchParser::Parse() {
    bxsearch::CSearchGrammar grammar(*this);
    int result = 1;
    try {
        result = grammar.parse();
    } catch (const CSearchMessageException& e) {
        // The message is kept for GetError before the same exception goes on to the caller. A
        // lexer exception is not caught here and leaves m_error unchanged.
        m_error = {e.m_nMessageId, e.m_strInsert1, e.m_strInsert2, {}};
        throw;
    }
    if (result != 0 || m_stack.size() != 1) {
        // Every syntax error is reported by OnSyntaxError, which throws; a
        // parse that still fails has no message of its own.
        OnGrammarError("The search expression could not be read.");
    }
    std::unique_ptr<CQueryNode> root = std::move(m_stack.back());
    // The move left a null pointer in the vector; clearing drops that slot.
    m_stack.clear();
    return root;
}

// Counts what the limits cover as the tokens go by. m_nesting falls again when Reduce handles
// productions 4 and 5, so "(a) and (b)" peaks at 1, while m_operators only grows during a parse.
// Parenthesis or "not" number 256 still open passes, and one more is refused.
CSearchTokenValue CSearchParser::NextToken() {
    m_last = m_lexer.Next();
    switch (m_last.token) {
    case kSearchTokenOpen:
    case kSearchTokenNot:
        // Only the token number is replaced. The text stays, so the error message can still name
        // the token that went past the limit.
        if (++m_nesting > kMaxSearchNesting) m_last.token = kRefusedToken;
        break;
    case kSearchTokenAnd:
    case kSearchTokenOr:
    case kSearchTokenComma:
        // A comma past the limit no longer carries the comma token number, so OnSyntaxError does
        // not report it as an unexpected comma but goes by the tokens expected there.
        if (++m_operators > kMaxSearchOperators) m_last.token = kRefusedToken;
        break;
    default:
        break;
    }
    return m_last;
}

// Does not return, which OnSyntaxError relies on: its tests follow one another without a return or
// else.
void CSearchParser::Fail(UINT id, const CString& insert1, const CString& insert2) {
    ShowSearchMessageAndAbort(id, insert1, insert2);
}

// The tests run from the most specific to the most general and the first match decides. A state
// that accepts both a field tag and a string is reported as missing a field, because the tag is
// tested before the string.
void CSearchParser::OnSyntaxError(const std::vector<int>& expectedInTableOrder) {
    // The table lists the end token first; it reads better last.
    std::vector<int> expected;
    for (int t : expectedInTableOrder)
        if (t != kSearchTokenEnd) expected.push_back(t);
    if (Has(expectedInTableOrder, kSearchTokenEnd)) expected.push_back(kSearchTokenEnd);

    const int lookahead = m_last.token;
    const CString& at = m_last.text;
    if (lookahead == kSearchTokenEnd && Has(expected, kSearchTokenClose)) Fail(kMsgSearchUnmatchedParenthesis);
    if (lookahead == kSearchTokenComma) Fail(kMsgSearchUnexpectedComma);
    if (Has(expected, kSearchTokenAbst)) Fail(kMsgSearchExpectedField, at);
    if (Has(expected, kSearchTokenEqual)) Fail(kMsgSearchExpectedOperator, at);
    if (Has(expected, kSearchTokenString)) Fail(kMsgSearchExpectedTerm, at);
    Fail(kMsgSearchExpected, at, JoinTokenNames(expected));
}

// Using the lexer's exception type makes ParseSearchExpression show the text as it is, with no
// message id.
void CSearchParser::OnGrammarError(const std::string& message) { throw CSearchLexerException(message); }

// An empty stack becomes a reported error here, since calling back() on an empty vector is
// undefined. Ownership of the node passes to the caller.
std::unique_ptr<CQueryNode> CSearchParser::Pop() {
    if (m_stack.empty()) OnGrammarError("The search expression could not be read.");
    std::unique_ptr<CQueryNode> node = std::move(m_stack.back());
    m_stack.pop_back();
    return node;
}

void CSearchParser::Push(std::unique_ptr<CQueryNode> node) { m_stack.push_back(std::move(node)); }

// For comparisons that take one value, such as "less than". The result refers into m_terms and is
// valid until the next term production changes the list; without terms it is an empty string.
const CString& CSearchParser::SingleTerm() const {
    static const CString kNone;
    return m_terms.empty() ? kNone : m_terms.front();
}

// Terms a, b and c give or(or(a, b), c). With negate the not node stands above the whole chain, so
// "<> a, b" matches what has neither a nor b. The chain gets one level deeper per comma, which is
// one reason commas count towards kMaxSearchOperators.
template <class MakeNode>
void CSearchParser::PushForEachTerm(MakeNode make, bool negate) {
    std::unique_ptr<CQueryNode> chain;
    for (const CString& term : m_terms) {
        std::unique_ptr<CQueryNode> node = make(term);
        chain = chain ? std::make_unique<CQueryOrNode>(std::move(chain), std::move(node)) : std::move(node);
    }
    // An empty term list would push a null node that a later production would build into the tree,
    // so it is an error.
    if (!chain) OnGrammarError("The search expression could not be read.");
    if (negate) chain = std::make_unique<CQueryNotNode>(std::move(chain));
    Push(std::move(chain));
}

// The four order comparisons use the first term alone, while the matching kinds make one node per
// term and join them with "or".
void CSearchParser::PushFieldNode(TermNode kind, const CFieldSet& fields) {
    const CString& term = SingleTerm();
    switch (kind) {
    case TermNode::kLess: Push(std::make_unique<CQueryFieldLessNode>(fields, term)); break;
    case TermNode::kLessEqual: Push(std::make_unique<CQueryFieldLessEqualNode>(fields, term)); break;
    case TermNode::kGreater: Push(std::make_unique<CQueryFieldGreaterNode>(fields, term)); break;
    case TermNode::kGreaterEqual: Push(std::make_unique<CQueryFieldGreaterEqualNode>(fields, term)); break;
    case TermNode::kWord:
        PushForEachTerm([&](const CString& t) { return std::make_unique<CQueryFieldWordNode>(fields, t); });
        break;
    case TermNode::kBegins:
        PushForEachTerm([&](const CString& t) { return std::make_unique<CQueryFieldBeginsNode>(fields, t); });
        break;
    case TermNode::kEnds:
        PushForEachTerm([&](const CString& t) { return std::make_unique<CQueryFieldEndsNode>(fields, t); });
        break;
    case TermNode::kExact:
        PushForEachTerm([&](const CString& t) { return std::make_unique<CQueryFieldExactNode>(fields, t); });
        break;
    case TermNode::kContains:
        PushForEachTerm([&](const CString& t) { return std::make_unique<CQueryFieldContainsNode>(fields, t); });
        break;
    }
}

// The counterpart of PushFieldNode for conditions on the workform; these nodes take no field set.
void CSearchParser::PushFormNode(FormNode kind) {
    const CString& term = SingleTerm();
    switch (kind) {
    case FormNode::kLess: Push(std::make_unique<CQueryWorkformLessNode>(term)); break;
    case FormNode::kLessEqual: Push(std::make_unique<CQueryWorkformLessEqualNode>(term)); break;
    case FormNode::kGreater: Push(std::make_unique<CQueryWorkformGreaterNode>(term)); break;
    case FormNode::kGreaterEqual: Push(std::make_unique<CQueryWorkformGreaterEqualNode>(term)); break;
    case FormNode::kWord:
        PushForEachTerm([](const CString& t) { return std::make_unique<CQueryWorkformNode>(t); });
        break;
    case FormNode::kBegins:
        PushForEachTerm([](const CString& t) { return std::make_unique<CQueryWorkformBeginsNode>(t); });
        break;
    case FormNode::kEnds:
        PushForEachTerm([](const CString& t) { return std::make_unique<CQueryWorkformEndsNode>(t); });
        break;
    case FormNode::kExact:
        PushForEachTerm([](const CString& t) { return std::make_unique<CQueryWorkformExactNode>(t); });
        break;
    case FormNode::kContains:
        PushForEachTerm([](const CString& t) { return std::make_unique<CQueryWorkformContainsNode>(t); });
        break;
    }
}

// Field and term productions change only m_fields and m_terms, which hold the latest field and
// list and are overwritten by the next one. Comparison productions consume them at once, so
// operands waiting on the stack do not depend on them any more.
void CSearchParser::Reduce(int production, const CString& lexeme) {
    switch (production) {
    case 1: break;  // start -> E
    case 2: {       // E -> E and E: the right operand is the first child
        // The right operand was pushed last and so comes off first. For "a and b" the stack holds
        // a, b and the new node is and(b, a).
        std::unique_ptr<CQueryNode> right = Pop();
        std::unique_ptr<CQueryNode> left = Pop();
        Push(std::make_unique<CQueryAndNode>(std::move(right), std::move(left)));
        break;
    }
    case 3: {  // E -> E or E
        std::unique_ptr<CQueryNode> right = Pop();
        std::unique_ptr<CQueryNode> left = Pop();
        Push(std::make_unique<CQueryOrNode>(std::move(right), std::move(left)));
        break;
    }
    case 4:  // E -> not E
        // The "not" is no longer pending, so it stops counting towards the nesting limit that
        // NextToken checks.
        --m_nesting;
        Push(std::make_unique<CQueryNotNode>(Pop()));
        break;
    case 5:  // E -> ( E )
        // The node of the inner expression is already on top of the stack and stands for the
        // parenthesised one, so only the nesting count changes.
        --m_nesting;
        break;
    case 6: {  // E -> L: every field
        const CFieldSet all(CFieldSet::kAllFields);
        PushForEachTerm([&](const CString& t) { return std::make_unique<CQueryFieldWordNode>(all, t); });
        break;
    }
    case 7: PushFieldNode(TermNode::kWord, m_fields); break;
    case 8: {  // F <> L
        const CFieldSet fields = m_fields;
        PushForEachTerm([&](const CString& t) { return std::make_unique<CQueryFieldWordNode>(fields, t); }, true);
        break;
    }
    case 9: PushFieldNode(TermNode::kLess, m_fields); break;
    case 10: PushFieldNode(TermNode::kLessEqual, m_fields); break;
    case 11: PushFieldNode(TermNode::kGreater, m_fields); break;
    case 12: PushFieldNode(TermNode::kGreaterEqual, m_fields); break;
    case 13: PushFieldNode(TermNode::kBegins, m_fields); break;
    case 14: PushFieldNode(TermNode::kEnds, m_fields); break;
    case 15: PushFieldNode(TermNode::kExact, m_fields); break;
    case 16: PushFieldNode(TermNode::kContains, m_fields); break;
    // The empty tests have no term list, so they push one node straight from the field set.
    case 17: Push(std::make_unique<CQueryFieldEmptyNode>(m_fields)); break;
    case 18: Push(std::make_unique<CQueryFieldNotEmptyNode>(m_fields)); break;
    case 19: PushFormNode(FormNode::kWord); break;
    case 20:
        PushForEachTerm([](const CString& t) { return std::make_unique<CQueryWorkformNode>(t); }, true);
        break;
    case 21: PushFormNode(FormNode::kLess); break;
    case 22: PushFormNode(FormNode::kLessEqual); break;
    case 23: PushFormNode(FormNode::kGreater); break;
    case 24: PushFormNode(FormNode::kGreaterEqual); break;
    case 25: PushFormNode(FormNode::kBegins); break;
    case 26: PushFormNode(FormNode::kEnds); break;
    case 27: PushFormNode(FormNode::kExact); break;
    case 28: PushFormNode(FormNode::kContains); break;
    case 29: PushForEachTerm([](const CString& t) { return MakeRecordNumberNode(t); }); break;
    case 30: PushForEachTerm([](const CString& t) { return MakeRecordNumberNode(t); }, true); break;
    // The order comparisons take a number, so the term is converted before the node is built.
    case 31: Push(std::make_unique<CQueryRecordNumberLessNode>(ParseRecordNumber(SingleTerm()))); break;
    case 32: Push(std::make_unique<CQueryRecordNumberLessEqualNode>(ParseRecordNumber(SingleTerm()))); break;
    case 33: Push(std::make_unique<CQueryRecordNumberGreaterNode>(ParseRecordNumber(SingleTerm()))); break;
    case 34:
        Push(std::make_unique<CQueryRecordNumberGreaterEqualNode>(ParseRecordNumber(SingleTerm())));
        break;
    case 35: {  // rset = L: each group must exist
        const DBDatabase* database = m_pDatabase;
        PushForEachTerm([&](const CString& t) { return std::make_unique<CQueryGroupNode>(database, t); });
        break;
    }
    case 36:  // T -> string
    case 37:  // L -> string
        // Replaces whatever an earlier comparison left, which starts a new list. For "a, b, c"
        // this stores a, and production 38 then appends b and c.
        m_terms.assign(1, lexeme);
        break;
    case 38:  // L -> L , string
        m_terms.push_back(lexeme);
        break;
    case 65: {  // F -> # fld#: the lexer gives one or two digits
        // The value stays 0 if no digits can be read, because from_chars leaves its target alone
        // on failure.
        int number = 0;
        std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), number);
        m_fields = CFieldSet(number);
        break;
    }
    default:
        if (production >= 39 && production <= 64) {
            m_fields = TagFields(production);
            break;
        }
        // A production number this switch does not know ends the parse rather than leaving the
        // stack out of step with the grammar.
        OnGrammarError("The search expression could not be read.");
    }
}
