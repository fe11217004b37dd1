// Term keys and extractors; the term, date and workform indexes of a
// database: upkeep on add, update and delete, and lookups against brute
// force over the records.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "base/option_settings.h"
#include "base/string_utils.h"
#include "storage/db/db_database.h"
#include "storage/db/db_indexes.h"
#include "storage/db/db_record.h"
#include "storage/db/index_check.h"
#include "storage/db/term_index.h"
#include "storage/db/workform.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;

// GetNext returns the next member above the id it is given, so the walk starts from -1 and ends at
// the first negative result. An empty set gives an empty result at once. Copying into a std::set
// lets the tests compare members as values.
std::set<int> Ids(const DBRecordSet& set) {
    std::set<int> ids;
    for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) ids.insert(id);
    return ids;
}

struct TermKeyCase {
    const char* text;
    const char* key;
};

// Punctuation acts as a word break before the stop list is consulted, which is why "a-b" becomes
// the words A and B and then loses A. In "Of the Art" the word "the" stays, as it isn't first. A
// text that is nothing but a stop word ends as an empty key. Accented letters are raised to upper
// case but keep their accent.
TEST(TermKey, NormalizeTermKeyDropsOnlyALeadingStopWord) {
    const CStringArray stops = {"a", "the", "la"};
    // The accented literals are written in two pieces because a hex escape takes in every hex
    // digit that follows: without the break, the "c" of "couverte" would be read as part of the
    // escape.
    const TermKeyCase cases[] = {
        {"The Art of War", "ART OF WAR"},
        {"Art of War", "ART OF WAR"},
        {"Of the Art", "OF THE ART"},
        {"  J. Am. Chem. Soc.  ", "J AM CHEM SOC"},
        {"THE", ""},
        {"", ""},
        {"la d\xE9" "couverte", "D\xC9" "COUVERTE"},
        {"Smith, John", "SMITH JOHN"},
        {"a-b", "B"},
    };
    for (const TermKeyCase& c : cases) EXPECT_EQ(NormalizeTermKey(c.text, stops), c.key) << c.text;
}

TEST(TermKey, KeysStopAt255Characters) {
    CString text;
    // The text is 500 characters long. Fifty-one repeats of "abcd " fill exactly 255 with the last
    // blank and 254 without it, so the two bounds below accept a cut with or without the trailing
    // blank.
    for (int i = 0; i < 100; ++i) text += "abcd ";
    CString key = NormalizeTermKey(text, {});
    EXPECT_LE(key.size(), 255u);
    EXPECT_GT(key.size(), 250u);
    // A single word offers no blank to cut at, so the limit falls inside the word and the length
    // must be exactly 255.
    CString longWord(300, 'x');
    EXPECT_EQ(NormalizeTermKey(longWord, {}).size(), 255u);
}

// A leading "=" is removed from the key and also selects the stop list. "=von Trapp" therefore
// keeps VON, which is only in the author list, while "=The Beatles" loses THE, which is only in
// the generic one.
TEST(TermKey, AuthorKeysUseTheGenericListForNamesWrittenWithEquals) {
    const CStringArray authors = {"von"};
    const CStringArray generic = {"the"};
    EXPECT_EQ(NormalizeAuthorKey("von Braun, W.", authors, generic), "BRAUN W");
    EXPECT_EQ(NormalizeAuthorKey("=The Beatles", authors, generic), "BEATLES");
    EXPECT_EQ(NormalizeAuthorKey("=von Trapp", authors, generic), "VON TRAPP");
}

// Cuts every term of a text with one extractor.
std::vector<std::pair<CString, CString>> Cut(DBTermExtractor extractor, std::string_view text) {
    // The extractor takes pos by reference and moves it past the term it cut, so each call resumes
    // where the last one ended. An extractor that returned true without moving pos would keep this
    // loop running for ever.
    std::vector<std::pair<CString, CString>> out;
    std::size_t pos = 0;
    CString key, display;
    while (pos < text.size() && extractor(nullptr, text, pos, key, display)) out.emplace_back(key, display);
    return out;
}

// Each extractor yields a folded key for lookup and a display form that keeps the writing of the
// source. Only the separators differ: authors part at "//", ";" and line ends, keywords at "/" or
// "//", words at blanks, and the whole-text extractor yields one term.
TEST(TermKey, Extractors) {
    using Terms = std::vector<std::pair<CString, CString>>;
    // The "=" mark is left out of the display form of "=Doe, A.", but a line holding only "="
    // still yields a term, with an empty key and "=" as its display form.
    EXPECT_EQ(Cut(ExtractAuthorTerm, "Smith, J.//=Doe, A.; Roe, B.\r\n=\n"),
              (Terms{{"SMITH J", "Smith, J."}, {"DOE A", "Doe, A."}, {"ROE B", "Roe, B."}, {"", "="}}));
    EXPECT_EQ(Cut(ExtractKeywordTerm, "genetics/protein folding//x"),
              (Terms{{"GENETICS", "genetics"}, {"PROTEIN FOLDING", "protein folding"}, {"X", "x"}}));
    // The leading blank and slash are trimmed from both forms. The inner slash stays in the
    // display form and turns into a blank in the key.
    EXPECT_EQ(Cut(ExtractWholeTextTerm, " /Nature/Genetics"), (Terms{{"NATURE GENETICS", "Nature/Genetics"}}));
    // Word keys are cut to four letters and, unlike the other keys, lose their accents, so both
    // the first word and "evolving" give EVOL. Repeats are not merged here, stop words are kept,
    // and the display form is empty.
    EXPECT_EQ(Cut(ExtractWordTerm, "\xC9volution of the evolving ox"),
              (Terms{{"EVOL", ""}, {"OF", ""}, {"THE", ""}, {"EVOL", ""}, {"OX", ""}}));
    CString longItem(300, 'y');
    auto cut = Cut(ExtractKeywordTerm, longItem);
    ASSERT_EQ(cut.size(), 1u);
    // The display form has the same 255 character limit as the key.
    EXPECT_EQ(cut[0].second.size(), 255u);
}

TEST(TermKey, PackedDates) {
    CDatePart june1990b;
    june1990b.year = 1990;
    june1990b.suffix = 2;
    june1990b.month = 6;
    june1990b.era = kEraAD;
    // The top bit marks A.D. and the year sits from bit 16 up: 1990 is 0x7C6, which with the top
    // bit gives 0x87C6. The suffix 2 and the month 6 follow as the digits 2 and 6 of 0x2600.
    EXPECT_EQ(PackDateKey(june1990b), 0x87C62600u);
    CDatePart bc;
    bc.year = 50;
    bc.era = kEraBC;
    // With the top bit clear, a B.C. key is just the shifted year, and so is smaller as a number
    // than any key that has the A.D. bit.
    EXPECT_EQ(PackDateKey(bc), 50u << 16);
    CDatePart q;
    q.year = 40;
    // A B.C. key is before every A.D. date, whatever its year.
    EXPECT_LT(CompareDateKey(PackDateKey(bc), q), 0);
    q.era = kEraBC;
    // Within B.C. the order follows the year number and not the calendar: 50 B.C. counts as
    // greater than 40 B.C., although it is the earlier year.
    EXPECT_GT(CompareDateKey(PackDateKey(bc), q), 0);
    CDatePart may;
    may.year = 1990;
    may.month = 5;
    EXPECT_GT(CompareDateKey(PackDateKey(june1990b), may), 0);  // letter b after none
    CDatePart y1990;
    y1990.year = 1990;
    // Parts the query leaves out are not compared, so a bare year equals every date in that year,
    // whatever its letter or month. The date lookups depend on this to treat "1990" as the whole
    // year.
    EXPECT_EQ(CompareDateKey(PackDateKey(june1990b), y1990), 0);
}

// ---- a database -------------------------------------------------------------------------

struct IndexFixture : ::testing::Test {
    bxtest::ScriptedUi ui;
    // Member order matters here. The path is built from dir, so dir has to be declared before it,
    // and db comes last so that it is destroyed before the directory holding its file.
    bxtest::TempDir dir;
    std::string path = dir.File("terms.bdt");
    std::unique_ptr<DBDatabase> db;

    // The options are reset before the database exists, so settings left by an earlier test can't
    // influence how it is created. Open is checked with EXPECT because a fatal gtest assertion
    // can't be used in a constructor.
    IndexFixture() {
        ResetOptionSettings();
        db = std::make_unique<DBDatabase>();
        db->SetPathName(path);
        db->Create();
        EXPECT_TRUE(db->Open(kOpenRW));
    }
    // The database is closed while the directory still exists, since members are destroyed after
    // this body has run. The second reset keeps option changes from reaching the next test.
    ~IndexFixture() override {
        db->Close();
        ResetOptionSettings();
    }

    DBIndexes& Indexes() { return db->GetIndexes(); }

    // Stores a record from pairs of field number and text, and returns its id. That id, and not
    // the separately drawn record number, is what the index sets hold and what the tests compare.
    // An unknown workform number is accepted.
    LONG Add(std::initializer_list<std::pair<int, const char*>> fields, int workform = 0) {
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetWorkformID(workform);
        for (const auto& [n, text] : fields) r.SetField(n, CStyledString(text));
        LONG id = db->GetFreeRecordNumber();
        r.SetRecordNumber(db->GetNextRecordNumber());
        db->AddRecord(r, id);
        return id;
    }
    // Loads the stored record before changing it, so the new version differs from the old in one
    // field only and the index upkeep sees just that difference. An empty text clears the field.
    void Update(LONG id, int field, const char* text) {
        DBRecord r;
        r.m_bAutoDelete = false;
        db->LoadRecord(r, id);
        r.SetField(field, CStyledString(text));
        db->UpdateRecord(r);
    }
    // Runs one text through the exact or the prefix lookup of the given index. The text is passed
    // as written, since folding it into keys is the index's own work.
    std::set<int> Find(DBTermIndex& index, const char* text, bool prefix = false) {
        DBRecordSet result;
        if (prefix)
            index.FindTermsPrefix(text, result);
        else
            index.FindTerms(text, result);
        return Ids(result);
    }
    void ExpectVerified() {
        // The checker returns one line for each mismatch between indexes and records. Each is
        // reported as a non-fatal failure, so a test shows all of them and passes only when the
        // list is empty.
        for (const CString& line : VerifyIndexes(*db)) ADD_FAILURE() << line;
    }
};

TEST_F(IndexFixture, LookupsByTermAndPrefix) {
    // The three records spread the same terms over different fields: 1 and 7 feed the authors
    // index, 4 and 9 the titles index, 10 the journal index and 45 the keywords index. The word
    // index draws on all of these.
    LONG a = Add({{1, "Smith, John//=The Beatles"}, {4, "The Art of War"}, {10, "Nature"}, {45, "war/strategy"}});
    LONG b = Add({{1, "Smithers, A."}, {4, "Art of War"}, {10, "Nature Genetics"}});
    LONG c = Add({{7, "Smith, John"}, {9, "On Strategy"}});
    DBTermIndex& authors = Indexes().GetAuthorsIndex();
    EXPECT_EQ(Find(authors, "smith, john"), (std::set<int>{a, c}));
    // An exact lookup needs the whole key, so SMITH finds neither SMITH JOHN nor SMITHERS A. The
    // prefix lookup on the next line finds both.
    EXPECT_EQ(Find(authors, "Smith"), (std::set<int>{}));
    EXPECT_EQ(Find(authors, "Smith", true), (std::set<int>{a, b, c}));
    // A record must match every term of the query. The first term gives a and c, the second gives
    // b, and they have no record in common.
    EXPECT_EQ(Find(authors, "smith, john; smithers", true), (std::set<int>{}));
    EXPECT_EQ(Find(authors, "Beatles"), (std::set<int>{a}));  // "=The Beatles" lost its stop word
    EXPECT_EQ(Find(authors, ""), (std::set<int>{a, b, c}));   // no term: all records
    DBTermIndex& titles = Indexes().GetTitlesIndex();
    EXPECT_EQ(Find(titles, "Art of War"), (std::set<int>{a, b}));
    // The set is named by the display form of the record added last to it.
    EXPECT_EQ(titles.GetRecordSet("ART OF WAR").GetName().GetText(), "Art of War");
    EXPECT_EQ(Find(Indexes().GetJournalIndex(), "Nature"), (std::set<int>{a}));
    EXPECT_EQ(Find(Indexes().GetJournalIndex(), "Nat", true), (std::set<int>{a, b}));
    EXPECT_EQ(Find(Indexes().GetKeywordsIndex(), "WAR"), (std::set<int>{a}));
    // Word index: the first four folded letters of each word.
    EXPECT_EQ(Find(Indexes().GetWordIndex(), "strategic"), (std::set<int>{a, c}));
    // The words become WAR, in a and b, and SMIT, in all three records through Smith and Smithers.
    // The answer is the intersection, a and b.
    EXPECT_EQ(Find(Indexes().GetWordIndex(), "war smithereens"), (std::set<int>{a, b}));
    ExpectVerified();
}

TEST_F(IndexFixture, UpkeepChangesOnlyWhatDiffers) {
    LONG a = Add({{4, "Cell Biology"}, {10, "Cell"}, {45, "cell"}});
    LONG b = Add({{4, "Other"}, {10, "Cell"}});
    // The headers are copied after both records are in, so comparing them later shows whether the
    // journal edit touched the stores of the other two indexes.
    BTreeHeader authorsBefore = Indexes().GetAuthorsIndex().GetStore().GetHeader();
    BTreeHeader titlesBefore = Indexes().GetTitlesIndex().GetStore().GetHeader();
    Update(a, 10, "Neuron");
    EXPECT_EQ(Find(Indexes().GetJournalIndex(), "Cell"), (std::set<int>{b}));
    EXPECT_EQ(Find(Indexes().GetJournalIndex(), "Neuron"), (std::set<int>{a}));
    EXPECT_TRUE(Indexes().GetTitlesIndex().GetStore().GetHeader() == titlesBefore);
    EXPECT_TRUE(Indexes().GetAuthorsIndex().GetStore().GetHeader() == authorsBefore);
    // The word "Cell" is still in fields 4 and 45 of record a.
    EXPECT_EQ(Find(Indexes().GetWordIndex(), "cell"), (std::set<int>{a, b}));
    // Removing the only record of a term deletes its key.
    db->DeleteRecord(b);
    // Asking for a key that is gone gives an empty set, not an error. The object count below then
    // shows that the key itself was removed and NEURON is the only one left.
    EXPECT_EQ(Indexes().GetJournalIndex().GetRecordSet("CELL").GetCount(), 0);
    EXPECT_EQ(Indexes().GetJournalIndex().GetStore().GetObjectCount(), 1);
    ExpectVerified();
    EXPECT_FALSE(Indexes().NeedsRebuild());
}

// A term one record has in two fields of the same index stays when only
// one of the fields changes.
TEST_F(IndexFixture, ATermInTwoFieldsSurvivesAChangeOfOne) {
    LONG a = Add({{1, "Smith, J."}, {7, "Smith, J."}, {4, "War"}, {9, "War"}});
    // Field 7 still gives SMITH J after this edit, so the id has to stay in that set while it is
    // added to JONES K. The later edit of field 9 tests the same for WAR, which field 4 still
    // gives.
    Update(a, 1, "Jones, K.");
    EXPECT_EQ(Find(Indexes().GetAuthorsIndex(), "Smith, J."), (std::set<int>{a}));
    EXPECT_EQ(Find(Indexes().GetAuthorsIndex(), "Jones, K."), (std::set<int>{a}));
    Update(a, 9, "Peace");
    EXPECT_EQ(Find(Indexes().GetTitlesIndex(), "War"), (std::set<int>{a}));
    ExpectVerified();
}

// An edit that keeps a term but changes how it is written renames the term's
// set; a record that leaves a set it named hands the name to a member that
// stays. The checker holds every name to a form one of its members gives.
TEST_F(IndexFixture, SetNamesFollowTheSpellingOfTheirMembers) {
    struct Case {
        const char* what;
        int field;
        const char* before;
        const char* after;
        const char* key;
        const char* name;
    };
    // In each case both spellings fold to the same key, so the membership of the set doesn't
    // change and only its name has to. An upkeep that compared keys alone would see no difference
    // and leave the former name in place.
    const Case cases[] = {
        {"case only", 1, "smith, j.", "Smith, J.", "SMITH J", "Smith, J."},
        {"punctuation", 7, "Smith J", "Smith, J.", "SMITH J", "Smith, J."},
        {"'=' name", 16, "=the beatles", "=The Beatles", "BEATLES", "The Beatles"},
        {"'=' dropped from a name", 30, "=Jones, K.", "Jones, K", "JONES K", "Jones, K"},
        {"journal", 10, "nature  genetics", "Nature Genetics", "NATURE GENETICS", "Nature Genetics"},
        {"keyword among others", 45, "x/protein folding", "x/Protein-Folding", "PROTEIN FOLDING", "Protein-Folding"},
    };
    for (const Case& c : cases) {
        LONG id = Add({{c.field, c.before}});
        Update(id, c.field, c.after);
        DBIndexes& ix = Indexes();
        DBTermIndex& index = c.field == 10 ? ix.GetJournalIndex() : c.field == 45 ? ix.GetKeywordsIndex() : ix.GetAuthorsIndex();
        DBRecordSet set = index.GetRecordSet(c.key);
        EXPECT_EQ(Ids(set), (std::set<int>{id})) << c.what;
        EXPECT_EQ(set.GetName().GetText(), c.name) << c.what;
        ExpectVerified();
        // Two cases share the key SMITH J, so each record is deleted before the next case starts;
        // otherwise the check for exactly one member would fail.
        db->DeleteRecord(id);
    }

    // Two spellings of one author: the record added last named the set.
    LONG lower = Add({{1, "smith, j."}});
    LONG upper = Add({{1, "Smith, J."}, {4, "War"}});
    DBTermIndex& authors = Indexes().GetAuthorsIndex();
    ASSERT_EQ(authors.GetRecordSet("SMITH J").GetName().GetText(), "Smith, J.");
    // The namer drops the author: the remaining member's form names the set.
    Update(upper, 1, "");
    EXPECT_EQ(authors.GetRecordSet("SMITH J").GetName().GetText(), "smith, j.");
    ExpectVerified();
    // It comes back and is deleted: the same.
    Update(upper, 1, "Smith, J.");
    // This reaches the handover of the name through deletion, where the step before reached it
    // through an update.
    db->DeleteRecord(upper);
    EXPECT_EQ(authors.GetRecordSet("SMITH J").GetName().GetText(), "smith, j.");
    EXPECT_EQ(Ids(authors.GetRecordSet("SMITH J")), (std::set<int>{lower}));
    ExpectVerified();
    EXPECT_FALSE(Indexes().NeedsRebuild());

    // A stale name is reported.
    DBRecordSet set = authors.GetRecordSet("SMITH J");
    // The false name still folds to SMITH J, so a check of names by key would accept it. It is
    // wrong only because the one remaining member writes "smith, j.". Writing straight to the
    // store bypasses the upkeep that would have set the right name.
    set.SetName(CStyledString("SMITH, J"));
    authors.GetStore().RewriteObject(set, "SMITH J");
    std::vector<CString> lines = VerifyIndexes(*db);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("authors index: key \"SMITH J\": named \"SMITH, J\""), CString::npos) << lines[0];
}

TEST_F(IndexFixture, WorkformIndexMovesIdsAndUnitesByTitle) {
    // The workform list is shared by the whole process, so it is emptied before the test fills it
    // and again at the end.
    GetWorkformList().RemoveAll();
    CWorkformDefinition article{"Journal, Article", 0, {}, StandardFieldNames(), ""};
    CWorkformDefinition book{"Book, Whole", 1, {}, StandardFieldNames(), ""};
    CWorkformDefinition thesis{"Thesis", 6, {}, StandardFieldNames(), ""};
    GetWorkformList().AddFromDefinition(article);
    GetWorkformList().AddFromDefinition(book);
    GetWorkformList().AddFromDefinition(thesis);
    LONG a = Add({{4, "x"}}, 0);
    LONG b = Add({{4, "y"}}, 1);
    LONG c = Add({{4, "z"}}, 6);
    LONG d = Add({{4, "w"}}, 99);  // unknown: "<Default>"
    DBWorkformIndex& wf = Indexes().GetWorkformIndex();
    EXPECT_EQ(Ids(wf.GetRecordSet("Book, Whole")), (std::set<int>{b}));
    EXPECT_EQ(Ids(wf.GetRecordSet("<Default>")), (std::set<int>{d}));
    EXPECT_EQ(wf.GetRecordSet("Thesis").GetName().GetText(), "Thesis");
    // "Journal" is no title: after it come "Journal, Article" and "Thesis".
    EXPECT_EQ(Ids(wf.UniteAfter("Journal")), (std::set<int>{a, c}));
    EXPECT_EQ(Ids(wf.UniteAfter("Journal, Article")), (std::set<int>{c}));
    // Titles sort by character, so "<Default>" comes before "Book, Whole". Neither UniteBefore nor
    // UniteAfter includes the title it is given, which is why a, the journal article, is in
    // neither this result nor the one above.
    EXPECT_EQ(Ids(wf.UniteBefore("Journal, Article")), (std::set<int>{b, d}));
    DBRecord r;
    r.m_bAutoDelete = false;
    db->LoadRecord(r, b);
    r.SetWorkformID(6);
    db->UpdateRecord(r);
    EXPECT_EQ(Ids(wf.GetRecordSet("Thesis")), (std::set<int>{b, c}));
    // Record b was the only one under this title, so moving it to "Thesis" leaves nothing here.
    EXPECT_EQ(wf.GetRecordSet("Book, Whole").GetCount(), 0);
    ExpectVerified();

    // A workform renamed under the index: deleting a record that stands
    // under the former title still completes, and the index asks to be
    // rebuilt; the sort slot that holds workform titles is dropped.
    FillSortSlot(*db, 8);
    CWorkformDefinition renamed{"Dissertation", 6, {}, StandardFieldNames(), ""};
    GetWorkformList().UpdateFromDefinition(renamed);
    // Number 6 now has the title "Dissertation", but c was indexed under "Thesis". The upkeep
    // looks for c under a title the index doesn't hold, and must flag the index instead of
    // abandoning the deletion.
    db->DeleteRecord(c);
    EXPECT_FALSE(db->GetAllRecords().Contains(c));
    EXPECT_TRUE(wf.NeedsRebuild());
    EXPECT_FALSE(db->GetSortIndex(8).IsBuilt());
    EXPECT_EQ(db->GetSortIndex(8).GetRoot(), 0);
    GetWorkformList().RemoveAll();
}

// Every date and prefix lookup equals a scan of the records' own keys.
TEST_F(IndexFixture, DateAndPrefixLookupsEqualBruteForce) {
    // The fixed seed gives the same sequence of random numbers on every run.
    std::mt19937 rng(77);
    const char* surnames[] = {"Smith", "Smithers", "Sm\xEFth", "Sanchez", "Schmidt", "\xC6sop", "Aesop", "Aerts",
                              "O'Brien", "Obrien", "Muller", "M\xFCller", "Mu\xF1oz", "Strauss", "Stra\xDF" "er"};
    const char* eras[] = {"", " B.C.", " A.D."};
    const char* months[] = {"", "Jan ", "Jun ", "Dec "};
    std::map<LONG, std::vector<CString>> datesOf;
    std::map<LONG, CString> authorOf;
    for (int i = 0; i < 400; ++i) {
        // Years either lie close together from 1 to 60 or are spread in steps of 37 up to 2184, so
        // the queries meet both crowded and sparse stretches of keys.
        int year = 1 + static_cast<int>(rng() % 60) * (rng() % 2 ? 1 : 37);
        CString date = CString(months[rng() % 4]) + IntToString(year);
        if (rng() % 5 == 0)
            date += static_cast<char>('a' + rng() % 3);
        date += eras[rng() % 3];
        // Some dates become ranges, such as "Jun 38-41", so that their start and last keys differ.
        if (rng() % 6 == 0)
            date += "-" + IntToString(year + 3);
        CString author = CString(surnames[rng() % 15]) + ", " + static_cast<char>('A' + rng() % 4) + ".";
        // The second date field holds either "n.d." or nothing, so many records have an entry
        // without a year beside their real date.
        CString second = rng() % 3 == 0 ? CString("n.d.") : CString();
        LONG id = Add({{1, author.c_str()}, {20, date.c_str()}, {12, second.c_str()}});
        datesOf[id] = {date, second};
        authorOf[id] = author;
    }
    DBDateIndex& dates = Indexes().GetDateIndex();
    const char* queries[] = {"1990", "30 B.C.", "Jun 60", "100", "1a", "37 A.D.", "Dec 1000 B.C.", "2000-2100",
                             "400", "Jan 1", "No date"};
    for (const char* q : queries) {
        CDateValue query(q);
        std::set<int> notAfter, notBefore, covering;
        for (const auto& [id, texts] : datesOf) {
            for (const CString& t : texts) {
                CDateValue v(t);
                // A query without a year is answered by every record. A record's text without a
                // year is passed over when the query has one, though its other text may still
                // count.
                if (query.Start().year == 0 || v.Start().year == 0) {
                    if (query.Start().year == 0)
                        notAfter.insert(id), notBefore.insert(id), covering.insert(id);
                    continue;
                }
                int s = CompareDateKey(PackDateKey(v.Start()), query.Start());
                int e = CompareDateKey(PackDateKey(v.Last()), query.Last());
                // A date equal to the query belongs to both sets. With the query "1990", any start
                // within 1990 compares as equal, so it is both not after and not before.
                if (s <= 0) notAfter.insert(id);
                if (s >= 0) notBefore.insert(id);
                (void)e;
            }
        }
        // Covering: some start not after and some end not before (the index
        // keeps the two trees apart, so the two may come from two fields).
        if (query.Start().year != 0) {
            for (const auto& [id, texts] : datesOf) {
                // Both flags are kept across the texts of one record and tested only after the
                // last of them. A record running from 37 to 40 covers a query for 37: its start is
                // equal and its end is later.
                bool s = false, e = false;
                for (const CString& t : texts) {
                    CDateValue v(t);
                    if (v.Start().year == 0) continue;
                    s = s || CompareDateKey(PackDateKey(v.Start()), query.Start()) <= 0;
                    e = e || CompareDateKey(PackDateKey(v.Last()), query.Last()) >= 0;
                }
                if (s && e) covering.insert(id);
            }
        }
        // One set receives all three answers in turn, so each lookup has to replace what the set
        // held before.
        DBRecordSet r;
        dates.FindStartingNotAfter(query, r);
        EXPECT_EQ(Ids(r), notAfter) << q;
        dates.FindStartingNotBefore(query, r);
        EXPECT_EQ(Ids(r), notBefore) << q;
        dates.FindCovering(query, r);
        EXPECT_EQ(Ids(r), covering) << q;
    }
    // B.C. keys never end or join an A.D. walk.
    CDateValue ad("1000");
    DBRecordSet r;
    dates.FindStartingNotBefore(ad, r);
    int bc = 0;
    for (const auto& [id, texts] : datesOf) bc += CDateValue(texts[0]).Start().era == kEraBC ? 1 : 0;
    // About a third of the dates are B.C. Without a fair number of them the loop below could pass
    // while proving nothing.
    ASSERT_GT(bc, 20);
    for (int id : Ids(r)) EXPECT_NE(CDateValue(datesOf[id][0]).Start().era, kEraBC) << datesOf[id][0];

    DBTermIndex& authors = Indexes().GetAuthorsIndex();
    const char* prefixes[] = {"S", "Sm", "smi", "Smith", "Smith, A", "M", "Mu", "M\xFC", "Ae", "\xC6", "O", "OB",
                              "Str", "Stra\xDF", "Z", ""};
    for (const char* p : prefixes) {
        CString key = NormalizeTermKey(p, {});
        std::set<int> expected;
        for (const auto& [id, author] : authorOf) {
            CString k = NormalizeTermKey(author, {});
            // The prefix is folded in the same way as the names and then compared with the front
            // of each key. "Smith, A" becomes SMITH A, which matches "Smith, A." but not
            // "Smithers, A.". A prefix with an empty key matches every record, as the index does
            // for a query without terms.
            if (key.empty() || k.compare(0, key.size(), key) == 0)
                expected.insert(id);
        }
        EXPECT_EQ(Find(authors, p, true), expected) << p;
    }
    ExpectVerified();
}

}  // namespace
