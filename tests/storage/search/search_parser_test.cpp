// The search parser: expressions against the trees they build (in the compact
// form of DescribeQueryTree) or the message they report (id and inserts), and
// the message box the user sees.

#include "storage/search/search_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "base/option_settings.h"
#include "platform/core/file.h"
#include "platform/core/string_resource.h"
#include "storage/db/db_database.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

// Drives the search parser with tables of typed expressions and compares one string per
// expression. RunCases hands each expression to ParseText, which catches the message box and turns
// the result into a tree description, a numbered message with its inserts, or a lexer text.
// Numbers 5279 and 5283 are compared without inserts, since their messages quote nothing from the
// input. The group tests send an open database down the same path, and the tests of the caps build
// their input from the parser's own constants.
bool UsesInsert1(UINT id) { return id != 5279 && id != 5283; }

// The tree, or "error ID \"insert1\" \"insert2\"" (only the inserts the
// message has), or "lexer: TEXT". Checks that a success shows nothing and a
// failure shows exactly one box with the reported message.
std::string ParseText(std::string_view text, const DBDatabase* database = nullptr) {
    // A fresh box for each call makes the message count below belong to this one parse. The
    // installer refers to the box, so it is declared second and therefore destroyed first.
    bxtest::ScriptedMessageBox box;
    bxtest::ScopedMessageBox install(box);
    CSearchParseError error;
    // A null root is the only sign of failure here; error is read only after that, to find out
    // which message was reported.
    std::unique_ptr<CQueryNode> root = ParseSearchExpression(text, database, &error);
    if (root) {
        EXPECT_TRUE(box.Messages().empty());
        return DescribeQueryTree(*root);
    }
    // The function returns a string, so a fatal ASSERT cannot be used. The failure is recorded and
    // the function leaves early, because front() below needs at least one message.
    if (box.Messages().size() != 1) {
        ADD_FAILURE() << "expected one message box, saw " << box.Messages().size();
        return "no message";
    }
    const bxtest::RecordedMessage& shown = box.Messages().front();
    EXPECT_EQ(shown.style, static_cast<UINT>(MB_OK));
    // A messageId of zero marks an error raised by the lexer, which comes as finished text and not
    // as a number with inserts.
    if (error.messageId == 0) {
        EXPECT_EQ(shown.text, error.lexerText);
        return "lexer: " + error.lexerText;
    }
    // Formatting the reported number and inserts again ties the two outputs together: the box and
    // the error record must describe the same failure, even though the case tables only list the
    // latter.
    EXPECT_EQ(shown.text, FormatMessageId(error.messageId, error.insert1, error.insert2));
    std::string out = "error " + std::to_string(error.messageId);
    if (UsesInsert1(error.messageId)) out += " \"" + error.insert1 + "\"";
    // Only 5281 has a second insert, the names of the tokens that would have been accepted. For
    // "auth = x)" the result is: error 5281 ")" "and, or, or eof".
    if (error.messageId == 5281) out += " \"" + error.insert2 + "\"";
    return out;
}

// The expected text is compared character by character, so spacing, child order and the order of
// the field numbers all matter.
struct Case {
    const char* expression;
    const char* expected;
};

// Takes a half-open range. A mismatch is not fatal: the trace names the expression and the
// remaining cases still run. With the default null database, any case that names a group ends in
// error 5285.
void RunCases(const Case* begin, const Case* end, const DBDatabase* database = nullptr) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->expression);
        EXPECT_EQ(ParseText(c->expression, database), c->expected);
    }
}

// Read the trees from the right end of the input. In "auth = x or titl = y and key = z" the "and"
// node is the first child of "or", because it is the right operand, and inside it Z comes before
// Y. Comma lists are the other way round: "smith, jones" puts SMITH first.
TEST(SearchParser, PrecedenceAndGrouping) {
    // "and" and "or" nodes hold the right operand as their first child.
    const Case cases[] = {
        {"auth = a and titl = b", "(and (word 4,9,11,32 \"B\") (word 1,7,16,30 \"A\"))"},
        {"auth = a or titl = b", "(or (word 4,9,11,32 \"B\") (word 1,7,16,30 \"A\"))"},
        // and binds tighter than or, on either side.
        {"auth = x or titl = y and key = z",
         "(or (and (word 45 \"Z\") (word 4,9,11,32 \"Y\")) (word 1,7,16,30 \"X\"))"},
        {"auth = x and titl = y or key = z",
         "(or (word 45 \"Z\") (and (word 4,9,11,32 \"Y\") (word 1,7,16,30 \"X\")))"},
        // Both group from the left.
        {"auth = x and titl = y and key = z",
         "(and (word 45 \"Z\") (and (word 4,9,11,32 \"Y\") (word 1,7,16,30 \"X\")))"},
        {"auth = x or titl = y or key = z",
         "(or (word 45 \"Z\") (or (word 4,9,11,32 \"Y\") (word 1,7,16,30 \"X\")))"},
        // not takes the single expression after it.
        {"not auth = x and titl = y", "(and (word 4,9,11,32 \"Y\") (not (word 1,7,16,30 \"X\")))"},
        {"not auth = x or titl = y", "(or (word 4,9,11,32 \"Y\") (not (word 1,7,16,30 \"X\")))"},
        {"auth = x and not titl = y", "(and (not (word 4,9,11,32 \"Y\")) (word 1,7,16,30 \"X\"))"},
        {"not not auth = x", "(not (not (word 1,7,16,30 \"X\")))"},
        // Parentheses group.
        {"not (auth = x or titl = y)", "(not (or (word 4,9,11,32 \"Y\") (word 1,7,16,30 \"X\")))"},
        {"(auth = x or titl = y) and key = z",
         "(and (word 45 \"Z\") (or (word 4,9,11,32 \"Y\") (word 1,7,16,30 \"X\")))"},
        {"((auth = x))", "(word 1,7,16,30 \"X\")"},
        // A bare term list stands wherever an expression may.
        {"smith", "(word all \"SMITH\" date=none)"},
        {"smith, jones", "(or (word all \"SMITH\" date=none) (word all \"JONES\" date=none))"},
        {"x and not (y)", "(and (not (word all \"Y\" date=none)) (word all \"X\" date=none))"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// Different tags may share a field: 30 is reached by both "auth" and "sred", and 22 by both "ctno"
// and "void". The tags that cover field 12 print a date part even for a term that is no date,
// hence date=none for "dtmt = x" and "date = x".
TEST(SearchParser, EveryTagStandsForItsFields) {
    const Case cases[] = {
        {"abst = x", "(word 43 \"X\")"},
        {"abstract = x", "(word 43 \"X\")"},
        {"auth = x", "(word 1,7,16,30 \"X\")"},
        {"Author = x", "(word 1,7,16,30 \"X\")"},
        {"call = x", "(word 44 \"X\")"},
        {"codn = x", "(word 39 \"X\")"},
        {"ctno = x", "(word 22 \"X\")"},
        {"desc = x", "(word 45 \"X\")"},
        {"dtmt = x", "(word 12 \"X\" date=none)"},
        {"edit = x", "(word 15 \"X\")"},
        {"isbn = x", "(word 41 \"X\")"},
        {"isid = x", "(word 24,34 \"X\")"},
        {"issn = x", "(word 40 \"X\")"},
        {"jrnl = x", "(word 10 \"X\")"},
        {"key = x", "(word 45 \"X\")"},
        {"keyword = x", "(word 45 \"X\")"},
        {"KEYWORDS = x", "(word 45 \"X\")"},
        {"medm = x", "(word 5,14 \"X\")"},
        {"note = x", "(word 42 \"X\")"},
        {"plpu = x", "(word 18 \"X\")"},
        {"publ = x", "(word 19 \"X\")"},
        {"prid = x", "(word 23 \"X\")"},
        {"sred = x", "(word 30 \"X\")"},
        {"sris = x", "(word 34 \"X\")"},
        {"srti = x", "(word 32 \"X\")"},
        {"srvo = x", "(word 33 \"X\")"},
        {"titl = x", "(word 4,9,11,32 \"X\")"},
        {"title = x", "(word 4,9,11,32 \"X\")"},
        {"jour = x", "(word 10 \"X\")"},
        {"journal = x", "(word 10 \"X\")"},
        {"void = x", "(word 22,33 \"X\")"},
        {"date = x", "(word 12,20,21 \"X\" date=none)"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// A term list becomes nested "or" nodes in typing order, so "a, b, c" gives ((A or B) or C). With
// "<>" a single "not" encloses the whole list: "auth <> a, b" finds records with neither term,
// which would not hold if each term were negated and then joined by "or". Field numbers are stored
// as values, so "#07" and "#7" build the same node.
TEST(SearchParser, FieldOperatorsAndTermLists) {
    const Case cases[] = {
        {"auth = a, b, c", "(or (or (word 1,7,16,30 \"A\") (word 1,7,16,30 \"B\")) (word 1,7,16,30 \"C\"))"},
        {"auth <> a, b", "(not (or (word 1,7,16,30 \"A\") (word 1,7,16,30 \"B\")))"},
        {"auth <> a", "(not (word 1,7,16,30 \"A\"))"},
        {"titl < m", "(lt 4,9,11,32 \"M\")"},
        {"titl <= m", "(le 4,9,11,32 \"M\")"},
        {"titl > m", "(gt 4,9,11,32 \"M\")"},
        {"titl >= m", "(ge 4,9,11,32 \"M\")"},
        {"auth begins with sm, jo", "(or (begins 1,7,16,30 \"SM\") (begins 1,7,16,30 \"JO\"))"},
        {"auth ends with son", "(ends 1,7,16,30 \"SON\")"},
        {"auth exactly 'Smith, J.', x", "(or (exact 1,7,16,30 \"SMITH, J.\") (exact 1,7,16,30 \"X\"))"},
        {"note contains 'a b'", "(contains 42 \"A B\")"},
        {"auth = empty", "(empty 1,7,16,30)"},
        {"auth = not empty", "(notempty 1,7,16,30)"},
        {"date = empty", "(empty 12,20,21)"},
        // Field numbers select one field.
        {"#12 = 1990", "(word 12 \"1990\" date=1990.0.0)"},
        {"#07 = x", "(word 7 \"X\")"},
        {"#7 = x", "(word 7 \"X\")"},
        {"#00 = x", "(word 0 \"X\")"},
        {"#45 contains x", "(contains 45 \"X\")"},
        {"#1=x", "(word 1 \"X\")"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// At most one star is taken from each end and leaves a flag; a star in the middle stays text. A
// lone "*" sets both flags and leaves empty text, the same result as "**". In "it's" the
// apostrophe opens a quoted term, so the parser sees the terms "it" and "s" side by side and
// rejects the second.
TEST(SearchParser, TermsAreFoldedAndStarsBecomeFlags) {
    const Case cases[] = {
        {"auth = smith*", "(word 1,7,16,30 \"SMITH\" trail)"},
        {"auth = *son", "(word 1,7,16,30 \"SON\" lead)"},
        {"auth = *mit*", "(word 1,7,16,30 \"MIT\" lead trail)"},
        {"auth = *", "(word 1,7,16,30 \"\" lead trail)"},
        {"auth = **", "(word 1,7,16,30 \"\" lead trail)"},
        {"auth = *a*", "(word 1,7,16,30 \"A\" lead trail)"},
        {"auth = a*b", "(word 1,7,16,30 \"A*B\")"},
        {"*", "(word all \"\" date=none lead trail)"},
        // Only word nodes take the stars off.
        {"auth begins with smi*", "(begins 1,7,16,30 \"SMI*\")"},
        {"auth < *a", "(lt 1,7,16,30 \"*A\")"},
        // Folding: accents off, capitals, curly quotes straight.
        {"auth = M\xfcller", "(word 1,7,16,30 \"MULLER\")"},
        {"auth = \xe9t\xe9", "(word 1,7,16,30 \"ETE\")"},
        {"auth = a\x94", "(word 1,7,16,30 \"A\\x22\")"},
        // Quotes of every kind keep commas, spaces and parentheses.
        {"auth = \"Smith, J (ed.)\"", "(word 1,7,16,30 \"SMITH, J (ED.)\")"},
        {"auth = 'x, y'", "(word 1,7,16,30 \"X, Y\")"},
        {"auth = \x93" "a, b\x94", "(word 1,7,16,30 \"A, B\")"},
        {"auth = \"smith", "(word 1,7,16,30 \"SMITH\")"},
        {"auth = it's", "error 5281 \"s\" \"), ,, and, or, or eof\""},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// Dates print as year.month.day, with zero for a part that was not given: 'May 1990' becomes
// 1990.5.0. A range prints both ends. The call-number key appears only on the ordering
// comparisons; "=" and "contains" on the same field work from the folded text alone.
TEST(SearchParser, DateTermsAndCallNumberKeys) {
    const Case cases[] = {
        {"date = 1990", "(word 12,20,21 \"1990\" date=1990.0.0)"},
        {"date = 'May 1990'", "(word 12,20,21 \"MAY 1990\" date=1990.5.0)"},
        {"dtmt < 1990", "(lt 12 \"1990\" date=1990.0.0)"},
        {"date >= 1990-1992", "(ge 12,20,21 \"1990-1992\" date=1990.0.0-1992.0.0)"},
        {"date = smith", "(word 12,20,21 \"SMITH\" date=none)"},
        {"date = empty", "(empty 12,20,21)"},
        // A set without date fields parses no date.
        {"edit = 1990", "(word 15 \"1990\")"},
        // Comparisons over field 44 keep the call-number key of the term.
        {"call < QA76", "(lt 44 \"QA76\" callkey=\"CQA007600000000\")"},
        {"#44 >= '973.2 SMI'", "(ge 44 \"973.2 SMI\" callkey=\"D97320000000SMI00000000\")"},
        {"call = QA76", "(word 44 \"QA76\")"},
        {"call contains QA76", "(contains 44 \"QA76\")"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// Workform conditions get node kinds of their own, without field numbers. Stars follow the same
// rule as for fields: "=" turns them into flags, while "begins with jo*" keeps the star as part of
// the text.
TEST(SearchParser, WorkformNodes) {
    const Case cases[] = {
        {"form = 'journal'", "(form \"JOURNAL\")"},
        // "journal" unquoted is the tag "jour", not a term.
        {"form = journal", "error 5286 \"journal\""},
        {"WorkForm = *art*", "(form \"ART\" lead trail)"},
        {"form = a, b", "(or (form \"A\") (form \"B\"))"},
        {"form <> a, b", "(not (or (form \"A\") (form \"B\")))"},
        {"form < m", "(form-lt \"M\")"},
        {"form <= m", "(form-le \"M\")"},
        {"form > m", "(form-gt \"M\")"},
        {"form >= m", "(form-ge \"M\")"},
        {"form begins with jo*", "(form-begins \"JO*\")"},
        {"form ends with al", "(form-ends \"AL\")"},
        {"form exactly 'Journal, Article'", "(form-exact \"JOURNAL, ARTICLE\")"},
        {"form contains a, b", "(or (form-contains \"A\") (form-contains \"B\"))"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// A range is cut at its first hyphen and becomes an "and" of two limits, lower one first. "1-2-3"
// therefore fails on "2-3", and "-5" fails on the empty part before the hyphen. The ends are not
// put in order: "10-5" parses, but no number can satisfy both limits. The ordering operators do
// not cut at all, so "rec# < 5-10" reports the whole "5-10". The largest number accepted is
// 2147483647.
TEST(SearchParser, RecordNumbers) {
    const Case cases[] = {
        {"rec# = 5", "(rec= 5)"},
        {"rec# = 5-10, 20", "(or (and (rec>= 5) (rec<= 10)) (rec= 20))"},
        {"rec# = 10-5", "(and (rec>= 10) (rec<= 5))"},
        {"rec# <> 5, 6", "(not (or (rec= 5) (rec= 6)))"},
        {"rec# < 100", "(rec< 100)"},
        {"recno <= 1", "(rec<= 1)"},
        {"record# > 2", "(rec> 2)"},
        {"Record Number >= 3", "(rec>= 3)"},
        {"rec# = 007", "(rec= 7)"},
        {"rec# = 2147483647", "(rec= 2147483647)"},
        {"rec# = 0", "(rec= 0)"},
        // Every part must be digits that fit in 31 bits.
        {"rec# = 5a", "error 5284 \"5a\""},
        {"rec# = 2147483648", "error 5284 \"2147483648\""},
        {"rec# = 99999999999999999999", "error 5284 \"99999999999999999999\""},
        {"rec# = 5-", "error 5284 \"\""},
        {"rec# = -5", "error 5284 \"\""},
        {"rec# = 5-x", "error 5284 \"x\""},
        {"rec# = 1-2-3", "error 5284 \"2-3\""},
        {"rec# = ' 5'", "error 5284 \" 5\""},
        {"rec# = +5", "error 5284 \"+5\""},
        {"rec# < 5-10", "error 5284 \"5-10\""},
        {"rec# >= x", "error 5284 \"x\""},
        // A later term fails after earlier nodes were built.
        {"auth = a and rec# = 1, 2, x", "error 5284 \"x\""},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// Expected names are listed in the table's order with "eof" last.
TEST(SearchParser, SyntaxErrors) {
    // The message depends on how far the parser had got. After a term it still lists ")" and ",",
    // even with no parenthesis open, as in "auth = smith jones"; once "auth = x" is complete and a
    // stray ")" arrives, neither is listed. Several cases turn on the lexer: "authors" is a term
    // and not the tag, so "=" is what surprises; "#46" is read as field 4 followed by the term
    // "6"; and an empty pair of quotes yields no token, so "auth = """ fails at the end of the
    // text.
    const Case cases[] = {
        // 5281 names what the state accepts.
        {"auth = smith jones", "error 5281 \"jones\" \"), ,, and, or, or eof\""},
        {"auth < x y", "error 5281 \"y\" \"), and, or, or eof\""},
        {"authors = x", "error 5281 \"=\" \"), ,, and, or, or eof\""},
        {"auth = x)", "error 5281 \")\" \"and, or, or eof\""},
        {"(auth = x))", "error 5281 \")\" \"and, or, or eof\""},
        {"smith jones", "error 5281 \"jones\" \"), ,, and, or, or eof\""},
        {"#", "error 5281 \"eof\" \"fld#\""},
        {"auth = 'a' 'b'", "error 5281 \"b\" \"), ,, and, or, or eof\""},
        // 5283: the end while ")" is expected.
        {"(auth = x", "error 5283"},
        {"((auth = x)", "error 5283"},
        {"(x", "error 5283"},
        {"(auth < x", "error 5283"},
        // 5279: a comma where none may stand.
        {"auth < a, b", "error 5279"},
        {",", "error 5279"},
        {"x and , y", "error 5279"},
        {"auth = not empty, x", "error 5279"},
        {"rec# >= 5, 6", "error 5279"},
        // 5280: a field (an expression) is expected.
        {"", "error 5280 \"eof\""},
        {"and", "error 5280 \"and\""},
        {"auth = x and", "error 5280 \"eof\""},
        {"not", "error 5280 \"eof\""},
        {"()", "error 5280 \")\""},
        {"x or )", "error 5280 \")\""},
        // 5282: an operator is expected.
        {"auth", "error 5282 \"eof\""},
        {"#46 = x", "error 5282 \"6\""},
        {"auth x", "error 5282 \"x\""},
        {"form", "error 5282 \"eof\""},
        {"rec# begins with x", "error 5282 \"begins with\""},
        {"rs < x", "error 5282 \"<\""},
        // "rset" is only the token's name: typed, it is a term.
        {"rset = x", "error 5281 \"=\" \"), ,, and, or, or eof\""},
        {"auth auth", "error 5282 \"auth\""},
        // 5286: a term is expected.
        {"auth =", "error 5286 \"eof\""},
        {"auth = \"\"", "error 5286 \"eof\""},
        {"auth <> empty", "error 5286 \"empty\""},
        {"auth < empty", "error 5286 \"empty\""},
        {"auth = (x)", "error 5286 \"(\""},
        {"auth = x,", "error 5286 \"eof\""},
        {"auth = not  empty", "error 5286 \"not\""},
        {"form = empty", "error 5286 \"empty\""},
        {"rec# = empty", "error 5286 \"empty\""},
        // Lexer errors.
        {"#a = x", "lexer: A field number from 1 to 45 must follow \"#\" (found \"a\" at position 2)."},
        {"auth = x or # 1 = y", "lexer: A field number from 1 to 45 must follow \"#\" (found \" \" at position 14)."},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(SearchParser, MessageTextsAsTheUserSeesThem) {
    struct TextCase {
        const char* expression;
        const char* text;
    };
    // The odd run "), ,, and, or, or eof" is a list of five token names: a parenthesis, a comma,
    // "and", "or" and "eof", separated by commas and with the word "or" before the last.
    const TextCase cases[] = {
        {"auth = smith jones", "Invalid search expression at \"jones\", expected ), ,, and, or, or eof."},
        {"auth = x)", "Invalid search expression at \")\", expected and, or, or eof."},
        {"#", "Invalid search expression at \"eof\", expected fld#."},
        {"auth < a, b",
         "An unexpected ',' was found. Terms that contain commas must be enclosed in quotes. Term lists (terms "
         "separated by commas)  can only be used with the =, <>, Contains, or Exactly operator."},
        {"(x", "The search expressions contains an unmatched '(' or ')'."},
        {"and", "Invalid search expression at \"and\", expected a valid field."},
        {"auth", "Invalid search expression at \"eof\", expected a valid operator."},
        {"auth =", "Invalid search expression at \"eof\", expected a valid term."},
        {"rec# = 5a", "\"5a\" is not a valid record number."},
        {"group = Missing", "The group named \"Missing\" does not exist."},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.expression);
        bxtest::ScriptedMessageBox box;
        bxtest::ScopedMessageBox install(box);
        // No error record is passed, so this also covers callers that rely on the message box
        // alone. The null database is what makes the group case fail.
        EXPECT_EQ(ParseSearchExpression(c.expression, nullptr), nullptr);
        EXPECT_EQ(box.Single().text, c.text);
    }
}

// Uses the parser class directly, where a failure is an exception and not a null tree. The
// exception type tells the two kinds apart: CUserException for a numbered message,
// CSearchLexerException for bad characters after "#". The error record can still be read from the
// parser after the throw.
TEST(SearchParser, TheParserThrowsTheMessageItShowed) {
    bxtest::ScriptedMessageBox box;
    bxtest::ScopedMessageBox install(box);
    CSearchParser parser("auth = x and rec# = 5a", nullptr);
    EXPECT_THROW(parser.Parse(), CUserException);
    EXPECT_EQ(parser.GetError().messageId, 5284u);
    EXPECT_EQ(parser.GetError().insert1, "5a");
    CSearchParser lexing("#x", nullptr);
    EXPECT_THROW(lexing.Parse(), CSearchLexerException);
}

// Members are destroyed in reverse order, so the database goes before the directory that holds its
// file, and the scripted UI outlives both.
struct SearchParserGroups : ::testing::Test {
    bxtest::ScriptedUi ui;
    bxtest::TempDir dir;
    DBDatabase db;

    // Options are reset here and again in the destructor, so that neither earlier tests influence
    // these nor these the later ones.
    SearchParserGroups() { ResetOptionSettings(); }
    ~SearchParserGroups() override {
        // The fixture is destroyed even when SetUp stopped at a failed assertion, so the database
        // may never have been opened.
        if (db.IsOpen()) db.Close();
        ResetOptionSettings();
    }
    // The setup stands here and not in the constructor because ASSERT macros cannot be used in a
    // constructor. A fatal failure here also keeps the test body from running against a database
    // without its groups.
    void SetUp() override {
        db.SetPathName(dir.File("groups.bdt"));
        db.Create();
        ASSERT_TRUE(db.Open(CFile::modeReadWrite | CFile::shareExclusive));
        ASSERT_NE(db.AddGroup("Reviews"), nullptr);
        ASSERT_NE(db.AddGroup("Read Later"), nullptr);
    }
};

// Names match without regard to case, but the node keeps the spelling that was typed, unlike field
// terms, which are folded to capitals. One missing name fails the whole list, even after a name
// that exists.
TEST_F(SearchParserGroups, GroupsMustExist) {
    const Case cases[] = {
        {"group = Reviews", "(group \"Reviews\")"},
        {"rs = reviews", "(group \"reviews\")"},
        {"result set = 'Read Later', Reviews", "(or (group \"Read Later\") (group \"Reviews\"))"},
        {"group = Missing", "error 5285 \"Missing\""},
        {"group = Reviews, Missing", "error 5285 \"Missing\""},
        {"rs <> Reviews", "error 5282 \"<>\""},
    };
    RunCases(std::begin(cases), std::end(cases), &db);
}

// A null database is accepted as an argument and gives the same error as a name that is not found.
TEST(SearchParser, WithoutADatabaseNoGroupExists) {
    EXPECT_EQ(ParseText("group = Reviews"), "error 5285 \"Reviews\"");
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Each cap is tried at its limit and one beyond. Going over it is reported as 5280 at the token
// that would open one more level, just as if no expression could start there. Parentheses leave no
// node, so the deepest accepted nesting still describes a single word.
TEST(SearchParser, NestingIsCapped) {
    const int max = kMaxSearchNesting;
    EXPECT_EQ(ParseText(Repeat("(", max) + "x" + Repeat(")", max)), "(word all \"X\" date=none)");
    EXPECT_EQ(ParseText(Repeat("(", max + 1) + "x" + Repeat(")", max + 1)), "error 5280 \"(\"");
    const std::string nots = ParseText(Repeat("not ", max) + "x");
    // Comparing the start is enough to show nested "not" nodes without spelling out a tree that is
    // max levels deep.
    EXPECT_EQ(nots.substr(0, 10), "(not (not ");
    EXPECT_EQ(ParseText(Repeat("not ", max + 1) + "x"), "error 5280 \"not\"");
    // Reduced parentheses and nots no longer count.
    std::string wide;
    // Opens 2 * max "not"s and as many parentheses in total, but at most one of each at a time, so
    // a count that was not lowered again would exceed the cap. The 2 * max - 1 "or"s between them
    // must also fit under kMaxSearchOperators.
    for (int i = 0; i < 2 * max; ++i) wide += (i ? " or not (x)" : "not (x)");
    EXPECT_NE(ParseText(wide).substr(0, 5), "error");
}

TEST(SearchParser, OperatorsAndTermListsAreCapped) {
    const int max = kMaxSearchOperators;
    // max commas make max + 1 terms, so the cap counts the separators and not the terms.
    std::string list = "x" + Repeat(", x", max);
    EXPECT_EQ(ParseText(list).substr(0, 8), "(or (or ");
    // The quoted token is ", " with its blank, because the lexer takes the blanks around a comma
    // into the token. The expected names still include the comma, as they depend on the position
    // and not on the cap.
    EXPECT_EQ(ParseText(list + ", x"), "error 5281 \", \" \"), ,, and, or, or eof\"");
    std::string ands = "x" + Repeat(" and x", max);
    EXPECT_EQ(ParseText(ands).substr(0, 10), "(and (word");
    // After max "and"s a single "or" is refused, which shows that both operators draw on one
    // count.
    EXPECT_EQ(ParseText(ands + " or x"), "error 5281 \"or\" \"), ,, and, or, or eof\"");
}

}  // namespace
