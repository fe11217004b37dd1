#include "storage/search/search_lexer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tokens of text as "name[lexeme]" joined by single spaces, ending in
// "eof"; a lexer error appends "!error".
std::string Tokens(std::string_view text) {
    CSearchLexer lexer(text);
    std::string out;
    for (int guard = 0; guard < 1000; ++guard) {
        CSearchTokenValue t;
        try {
            t = lexer.Next();
        } catch (const CSearchLexerException&) {
            return out + (out.empty() ? "" : " ") + "!error";
        }
        if (!out.empty()) out += ' ';
        if (t.token == kSearchTokenEnd) {
            EXPECT_EQ(t.text, "eof");
            return out + "eof";
        }
        out += GetSearchTokenName(t.token);
        out += '[' + t.text + ']';
    }
    ADD_FAILURE() << "no end token";
    return out;
}

struct Case {
    const char* input;
    const char* tokens;
};

void RunCases(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->input);
        EXPECT_EQ(Tokens(c->input), c->tokens);
    }
}

TEST(SearchLexer, OperatorsAndPunctuationTakeTheLongestMatch) {
    const Case cases[] = {
        {"=", "=[=] eof"},
        {"<>", "<>[<>] eof"},
        {"<=", "<=[<=] eof"},
        {">=", ">=[>=] eof"},
        {"<", "<[<] eof"},
        {">", ">[>] eof"},
        {"<>=", "<>[<>] =[=] eof"},
        {"=>", "=[=] >[>] eof"},
        {"><", ">[>] <[<] eof"},
        {"()", "([(] )[)] eof"},
        {"a=b", "string[a] =[=] string[b] eof"},
        {"", "eof"},
        {" \t\n ", "eof"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(SearchLexer, KeywordsInAnyCaseAndEverySpelling) {
    const Case cases[] = {
        {"abst abstract", "abst[abst] abst[abstract] eof"},
        {"Auth AUTHOR author", "auth[Auth] auth[AUTHOR] auth[author] eof"},
        {"call codn ctno desc dtmt edit", "call[call] codn[codn] ctno[ctno] desc[desc] dtmt[dtmt] edit[edit] eof"},
        {"isbn isid issn jrnl", "isbn[isbn] isid[isid] issn[issn] jrnl[jrnl] eof"},
        {"key KEYWORD Keywords", "key[key] key[KEYWORD] key[Keywords] eof"},
        {"medm note plpu publ prid", "medm[medm] note[note] plpu[plpu] publ[publ] prid[prid] eof"},
        {"sred sris srti srvo", "sred[sred] sris[sris] srti[srti] srvo[srvo] eof"},
        {"titl TITLE jour Journal void", "titl[titl] titl[TITLE] jour[jour] jour[Journal] void[void] eof"},
        {"rec# RECNO record# Record Number", "rec#[rec#] rec#[RECNO] rec#[record#] rec#[Record Number] eof"},
        {"date form WorkForm", "date[date] form[form] form[WorkForm] eof"},
        {"rs GROUP result set", "rset[rs] rset[GROUP] rset[result set] eof"},
        {"and OR Not  empty", "and[and] or[OR] not[Not] empty[empty] eof"},
        {"not empty", "nempty[not empty] eof"},
        {"Begins With ends with EXACTLY contains",
         "bw[Begins With] ew[ends with] exactly[EXACTLY] contains[contains] eof"},
        // The token names are not keywords.
        {"bw ew nempty rset fld#", "string[bw] string[ew] string[nempty] string[rset] string[fld] #[#] eof"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(SearchLexer, AKeywordCountsOnlyWhenNoLongerTermCanBeRead) {
    const Case cases[] = {
        {"authors", "string[authors] eof"},
        {"dates", "string[dates] eof"},
        {"titles", "string[titles] eof"},
        {"author=x", "auth[author] =[=] string[x] eof"},
        {"andy", "string[andy] eof"},
        {"or.", "string[or.] eof"},
        // '#' ends a term, so "rec#" is longer than the term "rec".
        {"rec#5", "rec#[rec#] string[5] eof"},
        {"record#12", "rec#[record#] string[12] eof"},
        // A space ends a term but not a two-word keyword: the keyword is the
        // longer match.
        {"record numbers", "rec#[record number] string[s] eof"},
        {"not emptyish", "nempty[not empty] string[ish] eof"},
        {"begins without", "bw[begins with] string[out] eof"},
        {"auth(x)", "auth[auth] ([(] string[x] )[)] eof"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(SearchLexer, TwoWordKeywordsNeedExactlyOneSpace) {
    const Case cases[] = {
        {"begins  with", "string[begins] string[with] eof"},
        {"begins\twith", "string[begins] string[with] eof"},
        {"ends\nwith", "string[ends] string[with] eof"},
        {"not  empty", "not[not] empty[empty] eof"},
        {"not\tempty", "not[not] empty[empty] eof"},
        {"result  set", "string[result] string[set] eof"},
        {"record  number", "string[record] string[number] eof"},
        {"begins", "string[begins] eof"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(SearchLexer, TermBytes) {
    const Case cases[] = {
        // Carriage return, other control bytes and * - . / : ; belong to terms.
        {"a\rb", "string[a\rb] eof"},
        {"a\x01" "b", "string[a\x01" "b] eof"},
        {"*smi-th./:;*", "string[*smi-th./:;*] eof"},
        // Tab, line feed and space end a term.
        {"a\tb\nc d", "string[a] string[b] string[c] string[d] eof"},
        // 0x94 and every byte above belong to terms; 0x93 opens a quote.
        {"a\x94\xff" "b", "string[a\x94\xff" "b] eof"},
        {"ab\x93" "cd\x94" "ef", "string[ab] string[cd] string[ef] eof"},
        // '<', '=', '>', '(', ')', ',' and '#' end a term.
        {"a<b", "string[a] <[<] string[b] eof"},
        {"a)b(c", "string[a] )[)] string[b] ([(] string[c] eof"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(SearchLexer, QuotedTerms) {
    const Case cases[] = {
        {"\"Smith, J (ed.)\"", "string[Smith, J (ed.)] eof"},
        {"'a = b, c'", "string[a = b, c] eof"},
        {"\x93" "curly \"inner\" 'x'\x94", "string[curly \"inner\" 'x'] eof"},
        // Each kind closes only with its own quote.
        {"\"it's\"", "string[it's] eof"},
        {"'say \"hi\"'", "string[say \"hi\"] eof"},
        {"\x93" "a\x93" "b\x94", "string[a\x93" "b] eof"},
        // Never closed: runs to the end.
        {"auth = \"Smith", "auth[auth] =[=] string[Smith] eof"},
        {"'open (", "string[open (] eof"},
        // An empty pair is no token at all.
        {"\"\"", "eof"},
        {"auth = '' x", "auth[auth] =[=] string[x] eof"},
        {"\x93\x94", "eof"},
        {"\"", "eof"},
        // Keywords inside quotes are terms.
        {"'and'", "string[and] eof"},
        {"\"not empty\"", "string[not empty] eof"},
        // An apostrophe inside a word opens a quoted term.
        {"it's", "string[it] string[s] eof"},
        {"it's a 'x", "string[it] string[s a ] string[x] eof"},
        // A quote directly after a term starts a new term.
        {"ab\"cd\"ef", "string[ab] string[cd] string[ef] eof"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(SearchLexer, FieldNumbersAfterHash) {
    const Case cases[] = {
        {"#1", "#[#] fld#[1] eof"},
        {"#9", "#[#] fld#[9] eof"},
        {"#12", "#[#] fld#[12] eof"},
        {"#39", "#[#] fld#[39] eof"},
        {"#40", "#[#] fld#[40] eof"},
        {"#45", "#[#] fld#[45] eof"},
        {"#07", "#[#] fld#[07] eof"},
        {"#00", "#[#] fld#[00] eof"},
        // Only the longest valid number; the rest follows the normal rules.
        {"#46", "#[#] fld#[4] string[6] eof"},
        {"#99", "#[#] fld#[9] string[9] eof"},
        {"#100", "#[#] fld#[10] string[0] eof"},
        {"#5x", "#[#] fld#[5] string[x] eof"},
        {"#12=a", "#[#] fld#[12] =[=] string[a] eof"},
        {"#1 #2", "#[#] fld#[1] #[#] fld#[2] eof"},
        // Nothing but a field number may follow '#'.
        {"#a", "#[#] !error"},
        {"# 1", "#[#] !error"},
        {"#0", "#[#] !error"},
        {"#0x", "#[#] !error"},
        {"##", "#[#] !error"},
        {"#", "#[#] eof"},
        // '#' inside a quoted term is text.
        {"'#a'", "string[#a] eof"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(SearchLexer, CommaTakesTheBlanksAroundIt) {
    const Case cases[] = {
        {"a,b", "string[a] ,[,] string[b] eof"},
        {"a , b", "string[a] ,[ , ] string[b] eof"},
        {"a \t,\t b", "string[a] ,[ \t,\t ] string[b] eof"},
        // Line feeds are skipped as white space, not taken by the comma.
        {"a \n , \nb", "string[a] ,[, ] string[b] eof"},
        {",,", ",[,] ,[,] eof"},
        {"a, 'b, c'", "string[a] ,[, ] string[b, c] eof"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(SearchLexer, OffsetsPointAtTheLexeme) {
    CSearchLexer lexer("auth = 'x y' ,z");
    EXPECT_EQ(lexer.Next().offset, 0u);
    EXPECT_EQ(lexer.Next().offset, 5u);
    EXPECT_EQ(lexer.Next().offset, 8u);   // inside the quotes
    EXPECT_EQ(lexer.Next().offset, 12u);  // the blank before the comma
    EXPECT_EQ(lexer.Next().offset, 14u);
    CSearchTokenValue end = lexer.Next();
    EXPECT_EQ(end.token, kSearchTokenEnd);
    EXPECT_EQ(end.offset, 15u);
    EXPECT_EQ(lexer.Next().token, kSearchTokenEnd);  // and again
}

TEST(SearchLexer, ErrorTextSaysWhatFollowedTheHash) {
    CSearchLexer lexer("auth #x");
    lexer.Next();
    lexer.Next();
    try {
        lexer.Next();
        FAIL() << "no error";
    } catch (const CSearchLexerException& e) {
        CString text;
        EXPECT_TRUE(e.GetErrorMessage(text));
        EXPECT_EQ(text, "A field number from 1 to 45 must follow \"#\" (found \"x\" at position 7).");
    }
}

TEST(SearchLexer, TokenNames) {
    EXPECT_STREQ(GetSearchTokenName(kSearchTokenEnd), "eof");
    EXPECT_STREQ(GetSearchTokenName(kSearchTokenError), "%error");
    EXPECT_STREQ(GetSearchTokenName(kSearchTokenBeginsWith), "bw");
    EXPECT_STREQ(GetSearchTokenName(kSearchTokenNotEmpty), "nempty");
    EXPECT_STREQ(GetSearchTokenName(kSearchTokenRset), "rset");
    EXPECT_STREQ(GetSearchTokenName(kSearchTokenFieldNumber), "fld#");
    for (int consumed : {0, 1, 16, 17, 18, 54, 55, 56, 58}) {
        SCOPED_TRACE(consumed);
        EXPECT_STREQ(GetSearchTokenName(consumed), "SSLexTokenNotFound");
    }
}

}  // namespace
