// The citation marker in both directions: the options grammar's tokens and
// parses, options written into a marker and read back, the search grammar's
// tokens and queries, records found by a marker's text, and the label.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "citations/citation_label.h"
#include "citations/citation_options_parser.h"
#include "citations/citation_search.h"
#include "storage/db/db_record.h"
#include "tests/citations/citation_fixture.h"

namespace {

// Checks the text inside a citation marker from both sides: options and search terms are split
// into tokens, parsed, and compared with tables of expected results. OptionTokens and SearchTokens
// flatten a lexer's output to one line, so that a row can state it as plain text. The two grammars
// read the same marker for different ends: the options parser skips stray words, while the search
// side skips the options and looks for the words. The database tests then follow a marker the
// whole way, from stored record to written text and back to the same record and options.
std::string OptionTokens(std::string_view text) {
    CCiteOptionsLexer lexer(text);
    std::string out;
    for (CCiteOptionsLexeme t = lexer.Next(); t.token != kCiteOptEof; t = lexer.Next()) {
        if (!out.empty()) out += ' ';
        out += std::to_string(t.token);
        // Brackets around the text make an empty string visible as 2[], distinct from no token at
        // all.
        if (t.token == kCiteOptString) out += "[" + t.text + "]";
    }
    return out;
}

TEST(CiteOptionsLexer, TokensByLongestMatch) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    // In the rows 2 is a string, 6 is /ft or "=", 7 is /h, 8 is /d and 9 is /pt, in either case of
    // letters. "=" ends a word (a=b gives three tokens), but a quote in the middle of one doesn't.
    const std::vector<Case> cases = {
        {"", ""},
        {" \t\n", ""},
        {"/pt see /d", "9 2[see] 8"},
        {"/PT 'x y' /Ft \"p. 7\"", "9 2[x y] 6 2[p. 7]"},
        {"/H /d /h", "7 8 7"},
        // Words that only begin like an option are strings.
        {"/ptx /p /hx /d2", "2[/ptx] 2[/p] 2[/hx] 2[/d2]"},
        // Curly quotes hold straight ones; no escape; an open quote runs to the end.
        {"\x93" "a\"b'c" "\x94", "2[a\"b'c]"},
        {"\"unclosed text", "2[unclosed text]"},
        {"''", "2[]"},
        // "=" takes the rest of its line, blanks and quotes included.
        {"= p. \"7\"\n/h", "6 2[ p. \"7\"] 7"},
        {"a=b", "2[a] 6 2[b]"},
        {"=", "6 2[]"},
        {"x\"y", "2[x\"y]"},
    };
    for (const Case& c : cases) EXPECT_EQ(OptionTokens(c.text), c.tokens) << c.text;
}

TEST(CiteOptionsParser, ProductionsFillTheOptions) {
    struct Case {
        const char* text;
        const char* preceding;
        const char* following;
        int hideAuthor;
        int hideAll;
    };
    // Strings that follow no /pt, /ft or "=" are skipped, and an option takes just one string:
    // after /pt "x" the word "more" is stray again. A repeated text option replaces the earlier
    // text, and a repeated /d or /h leaves its flag at 1.
    const std::vector<Case> cases = {
        {"", "", "", 0, 0},
        {"just stray words", "", "", 0, 0},
        {"/pt see", "see", "", 0, 0},
        {"/pt 'see ' /d", "see ", "", 1, 0},
        {"= p. 7", "", " p. 7", 0, 0},
        {"/FT 'p. 7'", "", "p. 7", 0, 0},
        {"/pt a /pt b /ft c /ft d", "b", "d", 0, 0},
        {"/d /d /h /h", "", "", 1, 1},
        {"word /pt \x93" "x\x94 more", "x", "", 0, 0},
    };
    for (const Case& c : cases) {
        const CCitationOptions o = ParseCitationOptions(c.text);
        EXPECT_EQ(o.m_strPreceding, c.preceding) << c.text;
        EXPECT_EQ(o.m_strFollowing, c.following) << c.text;
        EXPECT_EQ(o.m_bHideAuthor, c.hideAuthor) << c.text;
        EXPECT_EQ(o.m_bHideAll, c.hideAll) << c.text;
    }
}

TEST(CiteOptionsParser, AnOptionWithoutItsTextIsAnErrorNamingTheToken) {
    struct Case {
        const char* text;
        const char* named;
    };
    // The token named is the one found where the text should be, not the option lacking it: /ft
    // /pt x names /pt.
    const std::vector<Case> cases = {
        {"/pt /d", "\"/d\""},
        {"/pt", "the end of the text"},
        {"/ft /pt x", "\"/pt\""},
        {"/d /PT /h", "\"/h\""},
    };
    for (const Case& c : cases) {
        // A try block rather than EXPECT_THROW, because the message of the error is looked at too.
        try {
            ParseCitationOptions(c.text);
            // Reached when the parse returns normally, which would otherwise let the row pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const CCitationSyntaxError& e) {
            CString message;
            EXPECT_TRUE(e.GetErrorMessage(message));
            EXPECT_NE(message.find(c.named), CString::npos) << message;
        }
    }
}

using citetest::MakeOptions;

TEST(CitationOptionsText, WrittenOptionsReadBackTheSame) {
    struct Case {
        CCitationOptions options;
        const char* written;
    };
    // The parts come in a fixed order, /pt, /ft, /d, /h, each with a blank before it, so the
    // result can be put straight after a label. Empty texts and flags of 0 write nothing. The last
    // row shows why texts are quoted: bare, its "=" and /d would be read as options.
    const std::vector<Case> cases = {
        {MakeOptions("", "", 0, 0), ""},
        {MakeOptions("see ", "", 0, 0), " /pt \"see \""},
        {MakeOptions("", ", p. 7", 0, 0), " /ft \", p. 7\""},
        {MakeOptions("", "", 1, 0), " /d"},
        {MakeOptions("", "", 0, 1), " /h"},
        {MakeOptions("see ", ", p. 7", 1, 1), " /pt \"see \" /ft \", p. 7\" /d /h"},
        // A double quote in the text: single quotes; an apostrophe too: curly ones.
        {MakeOptions("he said \"no\" ", "", 0, 0), " /pt 'he said \"no\" '"},
        {MakeOptions("", "it's \"so\"", 0, 0), " /ft \x93it's \"so\"\x94"},
        {MakeOptions("= /d '", "", 0, 0), " /pt \"= /d '\""},
    };
    for (const Case& c : cases) {
        const CString text = FormatCitationOptions(c.options);
        EXPECT_EQ(text, c.written);
        // Compares the whole options after the round trip, so a text cut short or a lost blank at
        // its end shows up here.
        EXPECT_TRUE(ParseCitationOptions(text) == c.options) << text;
    }
    // Only a text holding all three closing marks keeps the plain form, and
    // cannot read back.
    const CCitationOptions all = MakeOptions("a\"b'c\x94", "", 0, 0);
    EXPECT_EQ(FormatCitationOptions(all), " /pt \"a\"b'c\x94\"");
    EXPECT_FALSE(ParseCitationOptions(FormatCitationOptions(all)) == all);
}

// A record number is shown as #[...] and a term as s[...], with the token's text as the lexer
// gives it; this is how "#12" and "#12abc" are told apart in the rows.
std::string SearchTokens(std::string_view text) {
    CCiteSearchLexer lexer(text);
    std::string out;
    for (CCiteSearchLexeme t = lexer.Next(); t.token != kCiteSrchEof; t = lexer.Next()) {
        if (!out.empty()) out += ' ';
        out += (t.token == kCiteSrchRecordNumber ? "#[" : "s[") + t.text + "]";
    }
    return out;
}

TEST(CiteSearchLexer, TermsNoiseAndOptions) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    // The text after /pt or /ft must go with its option, or words such as "see" would be searched
    // for. A lone "&" is noise but "&&" is a term, and "etal" without its blank is one too.
    const std::vector<Case> cases = {
        {"Smith & Jones 1997 #12 /pt \"see \"", "s[Smith] s[Jones] s[1997] #[#12]"},
        {"Smith,Jones", "s[Smith] s[Jones]"},
        // Noise.
        {"and AND et al. et. al.. Et Al & /d /H", ""},
        {"etal Andrew && O'Brien", "s[etal] s[Andrew] s[&&] s[O'Brien]"},
        // Record numbers: "#" digits, digits with the suffix; digits alone are words.
        {"12 /id", "#[12 /id]"},
        {"12\t/ID 13/id #14 /id", "#[12\t/ID] #[13/id] #[#14 /id]"},
        {"12", "s[12]"},
        {"#12abc #", "s[#12abc] s[#]"},
        // Text options go with their item; "=" with its line.
        {"/ft 'p. 7' Smith", "s[Smith]"},
        {"/pt, see Smith", "s[Smith]"},
        {"/pt \"see \"\" Smith", "s[Smith]"},
        {"/PT\"x y\"Smith", "s[Smith]"},
        {"Smith /pt", "s[Smith]"},
        {"/ptx", "s[/ptx]"},
        {"= anything, 12 /id\nSmith", "s[Smith]"},
        // Quoted texts are one term; an empty one is none.
        {"\x93quoted text\x94 'two words' \"\"", "s[quoted text] s[two words]"},
    };
    for (const Case& c : cases) EXPECT_EQ(SearchTokens(c.text), c.tokens) << c.text;
}

TEST(CiteSearchParser, TermsAreJoinedByAnd) {
    struct Case {
        const char* text;
        const char* tree;
    };
    // 2147483647 is 2^31 - 1, the greatest number still searched for. A number beyond it drops out
    // of the query instead of being cut to 32 bits.
    const std::vector<Case> cases = {
        {"", "(none)"},
        {"and et al. /d /pt x", "(none)"},
        {"#12", "(rec= 12)"},
        {"#2147483647", "(rec= 2147483647)"},
        // Beyond 31 bits no record can have the number (2^32 + 12 is not 12).
        {"#4294967308", "(none)"},
        {"99999999999999999999999 /id", "(none)"},
        {"#12 #13", "(and (rec= 12) (rec= 13))"},
    };
    // Parse gives a tree to describe even where no term is left, as for the empty text; such a
    // tree shows as (none).
    for (const Case& c : cases) EXPECT_EQ(DescribeQueryTree(*CCiteSearchParser(c.text).Parse()), c.tree) << c.text;
    const CString word = DescribeQueryTree(*CCiteSearchParser("Smi 1997").Parse());
    // A word becomes an "or" of two leaves over different fields, and several words are joined by
    // the outer "and". Searching from position 0 with rfind asks whether the description begins
    // with this text.
    EXPECT_EQ(word.rfind("(and (or (word 1,4,7,9,10,11,16,30,32,45 \"SMI\" trail) (word 12,20,21 \"SMI\" date=none))", 0),
              0u)
        << word;
    // A word that reads as a year carries it as a date (1997.0.0, no month or day), where SMI
    // above has date=none.
    EXPECT_NE(word.find("(word 12,20,21 \"1997\" date=1997.0.0)"), CString::npos) << word;
}

// Adds nothing to its base; it gives these tests the application and the databases held until
// TearDown.
class FindRecordsTest : public citetest::CitationTest {};

TEST_F(FindRecordsTest, AMarkersTextFindsTheRecordsItNames) {
    DBDocument* db = OpenDatabase("find.bdt");
    ASSERT_NE(db, nullptr);
    // 12, 13 and 14 are record numbers, the ones "#13" refers to; a, b and c are the ids AddRecord
    // returns, and the result set holds those. The two needn't agree.
    const LONG a = AddRecord(db, {{1, "Smith, J.//Jones, K."}, {4, "Alpha"}, {20, "1997"}}, 12);
    const LONG b = AddRecord(db, {{1, "Smith, J."}, {4, "Beta"}, {20, "1997"}}, 13);
    const LONG c = AddRecord(db, {{1, "Jones, K."}, {4, "Gamma"}, {20, "1990"}}, 14);
    struct Case {
        const char* text;
        std::vector<LONG> found;
    };
    // "13" alone is a word, and no field here contains it, while "1990" is found through the date.
    // A text without terms finds nothing rather than everything. In the last row "=" swallows
    // Jones; as a term it would have left a alone.
    const std::vector<Case> cases = {
        {"Smith & Jones 1997 #12 /pt \"see \"", {a}},
        {"Smith 1997", {a, b}},
        {"smi", {a, b}},
        {"Jones", {a, c}},
        {"Alp", {a}},
        {"1990", {c}},
        {"#13", {b}},
        {"13 /id", {b}},
        {"13", {}},
        {"#4294967308", {}},
        {"and et al.", {}},
        {"", {}},
        {"Smith /d /h =Jones", {a, b}},
    };
    for (const Case& k : cases) {
        DBRecordSet result;
        result.Add(c);  // replaced, never added to
        FindCitationRecords(k.text, db, result);
        std::vector<LONG> ids;
        // Starting from -1 gives the first id, and a negative result ends the loop.
        for (int id = result.GetNext(-1); id >= 0; id = result.GetNext(id)) ids.push_back(id);
        EXPECT_EQ(ids, k.found) << k.text;
    }
}

TEST_F(FindRecordsTest, AMarkerReadsBackToItsRecordAndOptions) {
    DBDocument* db = OpenDatabase("marker.bdt");
    ASSERT_NE(db, nullptr);
    const LONG id = AddRecord(db, {{1, "Smith, J.//Jones, K."}, {20, "1997"}}, 12);
    // The same authors and year under number 40: names and date fit both records, so only #12 can
    // single out the first.
    AddRecord(db, {{1, "Smith, J.//Jones, K."}, {20, "1997"}}, 40);
    DBRecord* record = db->OpenRecord(id, FALSE);
    ASSERT_NE(record, nullptr);
    DBRecordReference hold(record);
    // The double quotes in the preceding text make the writer choose single ones for it, while the
    // following text keeps the usual double quotes.
    const CCitationOptions options = MakeOptions("see \"this\" ", ", p. 7", 1, 0);
    const CStyledString marker = MakeCitationMarker(*record, options);
    EXPECT_EQ(marker.GetText(), "{Smith & Jones 1997 #12 /pt 'see \"this\" ' /ft \", p. 7\" /d}");

    // The braces belong to the marker, not to the grammars, so they come off first.
    const CString inner = marker.GetText().substr(1, marker.GetText().size() - 2);
    DBRecordSet found;
    FindCitationRecords(inner.c_str(), db, found);
    EXPECT_EQ(found.GetCount(), 1);
    EXPECT_TRUE(found.Contains(id));
    // Steps past the three characters of "#12": the search gets the whole inner text, the options
    // parser just what follows the label.
    const std::size_t after = inner.find("#12") + 3;
    EXPECT_TRUE(ParseCitationOptions(inner.substr(after)) == options);
}

TEST(CitationLabel, NamesTitleAndYear) {
    struct Case {
        const char* author;
        const char* title;
        const char* date;
        const char* label;
    };
    // Two names are joined by "&"; from three on, the first two are followed by "et al.". Empty
    // names count as well: "Smith, J.////" has two of them after Smith. The title stands in when
    // there is no author. A date is cut to its year where it has one ("May 1990" gives 1990, but
    // 1990b keeps its letter), and is otherwise used as it is.
    const std::vector<Case> cases = {
        {"Smith, J.", "Title", "1990", "Smith 1990 #12"},
        {"Smith, J.//Jones, K.", "", "1997", "Smith & Jones 1997 #12"},
        {"Smith, J.////", "", "1997", "Smith, et al. 1997 #12"},
        {"Smith, J.//Jones, K.//Adams, B.", "", "1997", "Smith, Jones, et al. 1997 #12"},
        {"", "A Title", "1990", "A Title 1990 #12"},
        {"", "", "May 1990", "1990 #12"},
        {"Smith, J.", "", "", "Smith #12"},
        {"", "", "", " #12"},
        {"Smith, J.", "", "1990b", "Smith 1990b #12"},
        {"Smith, J.", "", "In Press", "Smith In Press #12"},
        {"Smith, J.", "", "no year", "Smith no year #12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeCitationLabel(CStyledString(c.author), CStyledString(c.title), c.date, 12).GetText(), c.label)
            << c.author << "|" << c.title << "|" << c.date;
}

TEST(CitationLabel, NamesKeepTheirRunsAndTheRestIsPlain) {
    CStyleRunArray runs;
    // 20 is the length of the whole author text, so the given names and the "//" are bold too,
    // though they don't reach the label.
    runs.Add(CStyleRun(kStyleBold, 0, "", 20));
    const CStyledString author("Smith, J.//Jones, K.", runs);
    const CStyledString label = MakeCitationLabel(author, CStyledString(), "1997", 3);
    // The flags below are matched by position, so they mean something only if the text is exactly
    // this.
    ASSERT_EQ(label.GetText(), "Smith & Jones 1997 #3");
    std::string flags;
    const CStyleRunArray& out = label.GetRuns();
    // Spreads the runs into one letter per character, B for any style and a dot for none, so the
    // check doesn't depend on how the plain stretches are divided into runs.
    for (int i = 0; i < out.GetSize(); ++i) flags += std::string(static_cast<std::size_t>(out[i].length), out[i].flags ? 'B' : '.');
    // The 21 characters split into 5 bold for Smith, 3 plain for " & ", 5 bold for Jones and 8
    // plain for " 1997 #3": the joining text doesn't take on the style of the names around it.
    EXPECT_EQ(flags, "BBBBB...BBBBB........");
}

}  // namespace
