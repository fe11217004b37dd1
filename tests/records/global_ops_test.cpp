// The global record operations: the separator tests, the text search and
// each command's change to one record (tables), then the commands over a
// database: confirmation texts, counts, Cancel, a failing save, Change
// Workform's choice and a marked record open with unsaved text.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "platform/core/fault_file_system.h"
#include "platform/core/mem_file_system.h"
#include "records/global_ops.h"
#include "records/global_ops_commands.h"
#include "tests/records/global_ops_fixture.h"
#include "tests/records/record_edit_fixture.h"

namespace rectest {
namespace {

// ---- pure functions ---------------------------------------------------------------------

TEST(GlobalOpsText, SeparatorsByField) {
    // The streamed field number names the failing field, since the loop shares one expectation.
    for (int f : {1, 7, 16, 30}) EXPECT_EQ(GetFieldSeparator(f), "//") << f;
    EXPECT_EQ(GetFieldSeparator(45), "/");
    for (int f : {2, 4, 9, 10, 44}) EXPECT_EQ(GetFieldSeparator(f), " ") << f;
}

// One table drives both functions, because they answer the same question for different commands:
// would joining the two texts leave them without a separator between them? An empty field needs
// none, as there is nothing to part from.
TEST(GlobalOpsText, NeedsFieldSeparatorAndMoveSeparator) {
    struct Case {
        const char* field;
        const char* text;
        const char* sep;
        int mode;
        bool edit;  // NeedsFieldSeparator(field, text)
        bool move;  // NeedsMoveSeparator(source = text, destination = field)
    };
    // The mode decides which ends meet. In mode 0 the text goes in front, so its end and the
    // field's beginning count: "T" before "//F" is already parted. In mode 1 it goes behind, so
    // the field's end and the text's beginning count: "F//" before "T" is parted, while "F" before
    // "T/" is not.
    const Case cases[] = {
        {"", "T", "//", 0, false, false},          // empty field / destination: never
        {"F", "T", "//", 0, true, true},
        {"F", "T//", "//", 0, false, false},       // text ends with the separator
        {"//F", "T", "//", 0, false, false},       // field begins with it
        {"F//", "T", "//", 0, true, true},         // the wrong end counts for nothing in mode 0
        {"F", "T", "//", 1, true, true},
        {"F//", "T", "//", 1, false, false},       // field ends with it
        {"F", "//T", "//", 1, false, false},       // text begins with it
        {"F", "T/", "//", 1, true, true},          // half a separator is none
        {"a b", "c", " ", 1, true, true},
        {"a ", "c", " ", 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " | " + c.text + " mode " + std::to_string(c.mode));
        EXPECT_EQ(NeedsFieldSeparator(c.field, c.text, c.sep, c.mode), c.edit);
        // The argument order is reversed here: the moved text comes first and the destination
        // second, whereas the line above passes the field first.
        EXPECT_EQ(NeedsMoveSeparator(c.text, c.field, c.sep, c.mode), c.move);
    }
    // Where the two differ: mode 0 of Global Edit looks at the text's end,
    // mode 1 at its beginning; Move Field looks at the source's end in mode
    // 0 and its beginning in mode 1 too, but at the destination's end in
    // mode 1 and its beginning in mode 0.
    EXPECT_TRUE(NeedsFieldSeparator("x", "//t", "//", 0));
    // Moved to the end, the source gives "x" followed by "//t", which already holds the separator
    // at the join.
    EXPECT_FALSE(NeedsMoveSeparator("//t", "x", "//", 1));
}

// A hit is reported as a start and an end offset, and a miss as an empty optional. The table
// writes a miss as -1.
TEST(GlobalOpsText, FindFieldText) {
    struct Case {
        const char* text;
        const char* pattern;
        bool whole;
        bool matchCase;
        int start;  // -1: not found
    };
    // In the first row "Smithson, A." fills offsets 0 to 11 and "//" 12 and 13, so the whole word
    // starts at 14. The "x-ray" row is a whole-word hit although letters stand on both sides,
    // because "-" itself is no letter. In the last two rows the accented letters are single bytes:
    // with case matched the capital at 0 is passed over and the hit is at 6, without it the
    // capital matches.
    const Case cases[] = {
        {"Smithson, A.//Smith, B.", "Smith", true, false, 14},   // Smithson is skipped
        {"Smithson, A.", "Smith", true, false, -1},
        {"Smithson, A.", "Smith", false, false, 0},
        {"SMITH, J.", "Smith", false, false, 0},                 // any case
        {"SMITH, J.", "Smith", false, true, -1},                 // match case
        {"banana", "a", false, true, 1},
        {"", "a", false, false, -1},
        {"abc", "", false, false, -1},
        {"x-ray -y", "-", true, false, 1},                       // a pattern edge that is no letter is free
        {"\xC9tude \xE9tude", "\xE9tude", true, true, 6},        // program letters
        {"\xC9tude", "\xE9tude", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        const auto found = FindFieldText(c.text, c.pattern, c.whole, c.matchCase);
        if (c.start < 0) {
            EXPECT_FALSE(found.has_value());
        } else {
            // An assertion that ends the test is needed here, since the next lines read through
            // the optional.
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->start, c.start);
            // The end is one past the last matched character. A match is as long as the pattern
            // even when the case differs.
            EXPECT_EQ(found->end, c.start + static_cast<int>(std::string(c.pattern).size()));
        }
    }
}

// Replacing with an empty text also takes out a neighbouring separator, so that no doubled or
// dangling one stays behind. Which separator counts depends on the field number, so the rows cover
// fields 1, 4 and 45.
TEST(GlobalOpsText, ReplaceInFieldWidensDeletionsAndGoesOnAfterInsertedText) {
    struct Case {
        int field;
        const char* text;
        const char* find;
        const char* replace;
        bool whole;
        const char* expected;
        int count;
    };
    // In "banana" each "a" becomes "aa" and the search resumes behind the inserted text, which
    // gives three replacements; resuming inside it would find the new letters again. Deleting "B"
    // from "A//B//C" takes one "//" along and leaves "A//C". The last entry takes the separator
    // before it, the first the one after it, and in field 1 a carriage return parts entries just
    // as "//" does.
    const Case cases[] = {
        {4, "banana", "a", "aa", false, "baanaanaa", 3},
        {1, "Smith, J.//Jones, K.", "Smith, J.", "", false, "Jones, K.", 1},
        {1, "Smith, J.//Jones, K.", "Jones, K.", "", false, "Smith, J.", 1},
        {1, "Smith, J.\rJones, K.", "Jones, K.", "", false, "Smith, J.", 1},
        {1, "A//B//C", "B", "", false, "A//C", 1},
        {4, "The big dog", "big", "", false, "The dog", 1},
        {4, "The big dog", "dog", "", false, "The big", 1},
        {4, "big dog", "big", "", false, "dog", 1},
        {45, "alpha/beta/gamma", "beta", "", false, "alpha/gamma", 1},
        {45, "alpha/beta", "beta", "", false, "alpha", 1},
        {4, "Smith and Smithson", "Smith", "Jones", true, "Jones and Smithson", 1},
        {4, "SMITH", "smith", "Jones", false, "Jones", 1},
        {4, "aaa", "a", "", false, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " less " + c.find);
        CGlobalReplaceSettings s;
        s.findText = c.find;
        s.replaceText = c.replace;
        s.wholeWords = c.whole ? TRUE : FALSE;
        CStyledString value{CString(c.text)};
        // The value is edited in place, and the return value is the number of replacements made.
        EXPECT_EQ(ReplaceInField(value, c.field, s), c.count);
        EXPECT_EQ(value.GetText(), c.expected);
        int runs = 0;
        // The style runs must cover the text exactly. A replacement that changed the text but not
        // the run lengths would pass the text check above and fail on this sum.
        for (int i = 0; i < value.GetRuns().GetSize(); ++i) runs += value.GetRuns()[i].length;
        EXPECT_EQ(runs, value.GetLength());
    }
}

// A workform that uses the author, title and keyword fields and 9, 10 only.
CWorkform SmallWorkform() {
    // The name "---" marks a field the workform does not use. All are set to it first, then the
    // few used ones are named.
    CWorkformNames names;
    for (auto& n : names) n = "---";
    // Field numbers start at 1 and the array at 0, hence the f - 1.
    for (int f : {1, 4, 9, 10, 45}) names[static_cast<std::size_t>(f - 1)] = "F" + std::to_string(f);
    return CWorkform("Small", 0, names, {});
}

// Each row fills a fresh record, applies one edit and compares the fields listed under after.
// Fields 1, 4 and 45 are used by the workform and field 2 is not, which is what the "unused" rows
// rely on.
TEST(GlobalOpsRecord, GlobalEditPerRecordTable) {
    struct Case {
        const char* name;
        std::int16_t mode;
        const char* text;
        std::vector<int> fields;
        std::vector<std::pair<int, const char*>> before;
        std::vector<std::pair<int, const char*>> after;
        bool changed;
    };
    // The separator goes in only where neither side brings one: "T" before "F" gives "T//F", and
    // so do "T//" before "F" and "T" before "//F". An empty text still brings its separator, so
    // "A" becomes "//A" in mode 0 and "k" becomes "k/" in mode 1, while "A//" stays as it is.
    // Modes 0 to 2 pass over a field the workform lacks; mode 3 clears it all the same.
    const Case cases[] = {
        {"author mode 0", 0, "T", {1}, {{1, "F"}}, {{1, "T//F"}}, true},
        {"text ends with //", 0, "T//", {1}, {{1, "F"}}, {{1, "T//F"}}, true},
        {"field starts with //", 0, "T", {1}, {{1, "//F"}}, {{1, "T//F"}}, true},
        {"empty author", 0, "T", {1}, {}, {{1, "T"}}, true},
        {"keywords mode 1", 1, "new", {45}, {{45, "old"}}, {{45, "old/new"}}, true},
        {"title mode 1", 1, "new", {4}, {{4, "old"}}, {{4, "old new"}}, true},
        {"replace", 2, "X", {4}, {{4, "old"}}, {{4, "X"}}, true},
        {"clear", 3, "", {4}, {{4, "old"}}, {{4, ""}}, true},
        {"unused field skipped, mode 0", 0, "T", {2}, {{2, "F"}}, {{2, "F"}}, false},
        {"unused field skipped, mode 1", 1, "T", {2}, {{2, "F"}}, {{2, "F"}}, false},
        {"unused field skipped, mode 2", 2, "T", {2}, {{2, "F"}}, {{2, "F"}}, false},
        {"unused field cleared, mode 3", 3, "", {2}, {{2, "F"}}, {{2, ""}}, true},
        {"empty text, mode 0", 0, "", {1, 4}, {{1, "A"}, {4, "t"}}, {{1, "//A"}, {4, " t"}}, true},
        {"empty text, mode 1", 1, "", {1, 45}, {{1, "A//"}, {45, "k"}}, {{1, "A//"}, {45, "k/"}}, true},
        {"empty text, empty field: counted", 1, "", {4}, {}, {{4, ""}}, true},
    };
    const CWorkform form = SmallWorkform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBRecord r;
        // The record lives on the stack, so its auto-delete flag is cleared before anything else
        // uses it.
        r.m_bAutoDelete = false;
        for (const auto& [n, t] : c.before) r.SetField(n, CStyledString(t));
        CGlobalEditSettings s;
        s.mode = c.mode;
        s.text = c.text;
        for (int f : c.fields) s.fields.Add(f);
        // True means that the record counts as changed, not that its text differs: adding an empty
        // text to an empty title leaves "" and still returns true.
        EXPECT_EQ(ApplyGlobalEdit(r, form, s), c.changed);
        for (const auto& [n, t] : c.after) EXPECT_EQ(r.GetField(n).GetText(), t) << "field " << n;
    }
}

// Styling must survive an insertion in front of it: the old text keeps its own run, and what is
// put before it takes the default style instead of the bold next to it.
TEST(GlobalOpsRecord, GlobalEditModeZeroGivesTextAndSeparatorDefaultRunsBeforeTheOldRuns) {
    DBRecord r;
    r.m_bAutoDelete = false;
    CStyleRunArray runs;
    // The run's length of 3 is that of "Old", so it covers the whole field.
    runs.Add(CStyleRun(kStyleBold, 12, "Arial", 3));
    r.SetField(1, CStyledString("Old", runs));
    CGlobalEditSettings s;
    // The mode is not set here, so the test also relies on the initial settings meaning mode 0,
    // add to the beginning.
    s.text = "New";
    s.fields.Add(1);
    ASSERT_TRUE(ApplyGlobalEdit(r, SmallWorkform(), s));
    const CStyledString& v = r.GetField(1);
    EXPECT_EQ(v.GetText(), "New//Old");
    // The new part may be one run or several, for instance one for "New" and one for "//", so only
    // a lower bound is asked and just the first and last runs are looked at.
    ASSERT_GE(v.GetRuns().GetSize(), 2);
    EXPECT_TRUE(v.GetRuns()[0].IsDefaultStyle());
    const CStyleRun& last = v.GetRuns()[v.GetRuns().GetSize() - 1];
    EXPECT_EQ(last.flags, kStyleBold);
    // A length of 3 shows that the bold run did not grow over the five characters "New//" put
    // before it.
    EXPECT_EQ(last.length, 3);
}

// A move has two outcomes to check, the emptied source and the joined destination, so each row
// states both texts as well as the returned flag.
TEST(GlobalOpsRecord, MoveFieldPerRecordTable) {
    struct Case {
        const char* name;
        int from, to;
        std::int16_t mode;
        std::vector<std::pair<int, const char*>> before;
        const char* source;
        const char* destination;
        bool changed;
    };
    // The separator is that of the destination: moving field 4 to field 1 gives "A//B", although
    // field 4 itself parts with a space. An empty source changes nothing in mode 1, but in mode 2
    // it replaces "ten" with nothing and counts as a change.
    const Case cases[] = {
        {"9 -> 10 to the end", 9, 10, 1, {{9, "nine"}, {10, "ten"}}, "", "ten nine", true},
        {"9 -> 10 to the beginning", 9, 10, 0, {{9, "nine"}, {10, "ten"}}, "", "nine ten", true},
        {"replace", 9, 10, 2, {{9, "nine"}, {10, "ten"}}, "", "nine", true},
        {"replace with an empty source", 9, 10, 2, {{10, "ten"}}, "", "", true},
        {"empty source, mode 1", 9, 10, 1, {{10, "ten"}}, "", "ten", false},
        {"into an empty destination", 9, 10, 1, {{9, "nine"}}, "", "nine", true},
        {"into authors", 4, 1, 1, {{4, "B"}, {1, "A"}}, "", "A//B", true},
        {"destination the workform lacks", 9, 2, 1, {{9, "nine"}, {2, "two"}}, "nine", "two", false},
    };
    const CWorkform form = SmallWorkform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBRecord r;
        r.m_bAutoDelete = false;
        for (const auto& [n, t] : c.before) r.SetField(n, CStyledString(t));
        CMoveFieldSettings s;
        s.source = static_cast<BYTE>(c.from);
        s.destination = static_cast<BYTE>(c.to);
        s.mode = c.mode;
        EXPECT_EQ(ApplyMoveField(r, form, s), c.changed);
        // In the row whose destination the workform lacks, the source must still read "nine".
        // Emptying it before the refusal would lose the text.
        EXPECT_EQ(r.GetField(c.from).GetText(), c.source);
        EXPECT_EQ(r.GetField(c.to).GetText(), c.destination);
    }
}

// The last number given is start + increment x (count - 1), and it has to fit into 31 bits. The
// check returns an empty string when the values are accepted and the message to show otherwise.
TEST(GlobalOpsRecord, RenumberBoundIsSixtyFourBit) {
    // With two records the last number is 2147483646 + 1, exactly the greatest that fits. A start
    // one higher is refused on the next line.
    EXPECT_EQ(CheckRenumberValues(2147483646, 1, 2), "");
    EXPECT_EQ(CheckRenumberValues(2147483647, 1, 2), "Please enter an integer between 0 and 2147483646.");
    // The increment has a limit of its own, 32767, whatever the start and the count are.
    EXPECT_EQ(CheckRenumberValues(0, 32768, 2), "Please enter an integer between 0 and 32767.");
    EXPECT_EQ(CheckRenumberValues(-1, 1, 2), "Please enter an integer between 0 and 2147483646.");
    // 32,767 x 99,999 is past 31 bits: every start is refused.
    EXPECT_LT(MaxRenumberStart(32767, 100000), 0);
    // The product is 3,276,667,233, so the greatest start would be 2,147,483,647 less that, which
    // is below zero, and even 0 is refused.
    EXPECT_NE(CheckRenumberValues(0, 32767, 100000), "");
    // Where 32 bits would wrap round to a small positive bound (65539).
    EXPECT_LT(MaxRenumberStart(32767, 196613), 0);
    // Here the product is 6,442,385,404 and the bound -4,294,901,757. Cut to 32 bits that would
    // read 65,539 and let the start 0 through.
    EXPECT_NE(CheckRenumberValues(0, 32767, 196613), "");
    EXPECT_EQ(CheckRenumberValues(2147483647, 0, 100000), "");  // increment 0: all the same number
    // The last argument is the record count that the bound depends on: two records, as in the
    // first checks above.
    CRenumberDlg dlg(0, 10, 10, 2);
    EXPECT_EQ(dlg.Check("2147483646", "1"), "");
    EXPECT_NE(dlg.Check("2147483647", "1"), "");
    // After a refusal the dialog knows which control holds the bad text: 2093 for the start, 2091
    // for the increment.
    EXPECT_EQ(dlg.GetFailedControl(), 2093);
    EXPECT_NE(dlg.Check("1", "x"), "");
    EXPECT_EQ(dlg.GetFailedControl(), 2091);
}

// The comparisons are exact, down to the doubled spaces in the two replace questions, so a change
// of wording in the commands has to be made here as well.
TEST(GlobalOpsRecord, ConfirmationTexts) {
    CGlobalEditSettings e;
    e.text = "a\tb\rc\nd";
    // Control characters are shown by their codes so that the question stays on one line: tab as
    // ^t, carriage return as ^p, line feed as ^l.
    const char* escaped = "a^tb^pc^ld";
    const std::pair<std::int16_t, std::string> edits[] = {
        {0, "OK to add \"" + std::string(escaped) + "\" to the beginning of each selected field in all marked records?"},
        {1, "OK to add \"" + std::string(escaped) + "\" to the end of each selected field in all marked records?"},
        {2, "OK to replace the contents of each selected field  in all marked records with \"" + std::string(escaped) +
                "\"?"},
        {3, "OK to clear each selected field in all marked records?"},
    };
    for (const auto& [mode, text] : edits) {
        e.mode = mode;
        EXPECT_EQ(GlobalEditConfirmation(e), text);
    }
    CGlobalReplaceSettings r;
    r.findText = "x\ty";
    r.replaceText = "z\n";
    EXPECT_EQ(GlobalReplaceConfirmation(r),
              "OK to replace all occurrences of \"x^ty\" with \"z^l\" in each selected field in all marked records?");
    CMoveFieldSettings m;
    m.source = 9;
    m.destination = 10;
    const std::pair<std::int16_t, std::string> moves[] = {
        {0, "OK to move the contents of field 9 to the beginning of field 10 in all marked records?"},
        {1, "OK to move the contents of field 9 to the end of field 10 in all marked records?"},
        {2, "OK to replace the contents of field 10 with the contents of field 9 in all marked  records?"},
    };
    for (const auto& [mode, text] : moves) {
        m.mode = mode;
        EXPECT_EQ(MoveFieldConfirmation(m), text);
    }
    CChangeWorkformSettings w;
    w.workform = 12345;  // no such workform
    // A number that the workform list does not know still gives a readable question, with
    // "<Default>" in place of a title.
    EXPECT_EQ(ChangeWorkformConfirmation(w), "OK to change each marked record's workform to \"<Default>\"?");
}

// ---- the commands over a database ------------------------------------------------------------

class GlobalOpsCommands : public RecordEditTest {
protected:
    // Being a member, it is built with the test object and destroyed with it, so its two resets
    // fall before SetUp and after TearDown.
    GlobalOpsStateReset m_reset;
    // n records with title "t<i>" and author "A<i>", all marked.
    std::vector<LONG> StoreMarked(DBDocument* doc, int n) {
        // The ids come back in the order of storing, so ids[i] belongs to title "t<i>". The tests
        // that stop part way rely on this to tell which records were reached.
        std::vector<LONG> ids;
        for (int i = 0; i < n; ++i) {
            const std::string title = "t" + std::to_string(i);
            const std::string author = "A" + std::to_string(i);
            ids.push_back(Store(doc, {{4, title.c_str()}, {1, author.c_str()}}));
            doc->GetDatabase().GetMarkedRecords().Add(ids.back());
        }
        return ids;
    }
    CString Stored(DBDocument* doc, LONG id, int field) {
        // A fresh record is loaded for each question, so the answer is what the database holds and
        // not what an open editor shows.
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(&doc->GetDatabase());
        doc->GetDatabase().LoadRecord(r, id);
        return r.GetField(field).GetText();
    }
    void EditTitlesAppending(const char* text) {
        // The prompt stands in for the user: it fills in the dialog's values and returns true for
        // OK. It runs after this function has returned and keeps just the pointer, so the text
        // must live until then; the callers pass literals.
        CGlobalEditDlg::SetPrompt([text](CGlobalEditDlg& dlg) {
            dlg.Values().fields.Add(4);
            dlg.Values().mode = CGlobalEditSettings::kAddToEnd;
            dlg.Values().text = text;
            return true;
        });
    }
};

TEST_F(GlobalOpsCommands, TheDocumentRoutesAndEnablesTheFiveCommands) {
    DBDocument* doc = Open("route.bdt");
    const UINT ids[] = {ID_DB_GLOBAL_EDIT, ID_DB_GLOBAL_REPLACE, ID_DB_GLOBAL_CHANGE_WORKFORM, ID_DB_GLOBAL_MOVE_FIELD,
                        ID_DB_RENUMBER};
    // Being routed and being enabled are separate things. The expectation checks that the document
    // handles the command at all, and the result is true only if the handler set the state itself
    // and set it to enabled.
    auto enabled = [&](UINT id) {
        CCmdUI cmdUI(id);
        EXPECT_TRUE(doc->OnUpdateCommand(&cmdUI)) << id;
        return cmdUI.m_bEnableChanged && cmdUI.m_bEnabled;
    };
    for (UINT id : ids) EXPECT_FALSE(enabled(id)) << id;  // an empty database
    Store(doc, {{4, "t"}});
    // Renumber works on the whole database, so one stored record is enough for it, while Global
    // Edit also wants a marked one.
    EXPECT_TRUE(enabled(ID_DB_RENUMBER));
    EXPECT_FALSE(enabled(ID_DB_GLOBAL_EDIT));
    doc->GetDatabase().GetMarkedRecords().Add(0);
    for (UINT id : ids) EXPECT_TRUE(enabled(id)) << id;
    // The command runs its dialog (none installed: cancelled, nothing asked).
    EXPECT_TRUE(doc->OnCommand(ID_DB_GLOBAL_EDIT));
    EXPECT_TRUE(ui.messages.Messages().empty());
}

TEST_F(GlobalOpsCommands, CountMessageForOneAndSevenAndTheListsTold) {
    // Each count gets a database of its own, so marks and records from the first round do not add
    // to the second.
    for (int n : {1, 7}) {
        SCOPED_TRACE(n);
        DBDocument* doc = Open("count" + std::to_string(n) + ".bdt");
        ASSERT_NE(doc, nullptr);
        FakeView* list = Watch(doc);
        StoreMarked(doc, n);
        EditTitlesAppending("x");
        // Messages of the earlier round are dropped so that the count of two below covers this run
        // alone.
        ui.messages.Clear();
        // One answer is enough: it goes to the question, and the count message that follows has no
        // choice to make.
        ui.messages.QueueAnswers({IDOK});
        EXPECT_EQ(RunGlobalEdit(*doc), n);
        const CStringArray texts = ui.messages.Texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], "OK to add \"x\" to the end of each selected field in all marked records?");
        EXPECT_EQ(texts[1], n == 1 ? "One record changed." : "7 records changed.");
        EXPECT_EQ(ui.progress.Last().caption, "Scanning Database...");
        // The number of notices is left open; what matters is that the list was told at least
        // once.
        EXPECT_GE(list->Count(kHintRecordsChanged), 1);
        EXPECT_EQ(GetGlobalEditSettings().changed, n);
    }
}

TEST_F(GlobalOpsCommands, CancelledDialogOrQuestionChangesNothing) {
    DBDocument* doc = Open("cancel.bdt");
    const LONG id = StoreMarked(doc, 1)[0];
    // The result -1 stands for a command that never started, as distinct from a count of changed
    // records.
    EXPECT_EQ(RunGlobalEdit(*doc), -1);  // no prompt: the dialog is cancelled
    EditTitlesAppending("x");
    ui.messages.QueueAnswers({IDCANCEL});
    // This time the dialog is accepted and the question refused, and the caller sees the same -1.
    EXPECT_EQ(RunGlobalEdit(*doc), -1);
    EXPECT_EQ(Stored(doc, id, 4), "t0");
    // The dialog's values were kept all the same.
    EXPECT_EQ(GetGlobalEditSettings().text, "x");
}

TEST_F(GlobalOpsCommands, CancelAtRecordKCommitsTheChangedRecords) {
    const CString name = "cancelk.bdt";
    DBDocument* doc = Open(name);
    const std::vector<LONG> ids = StoreMarked(doc, 5);
    EditTitlesAppending("x");
    ui.messages.QueueAnswers({IDOK});
    ui.progress.CancelAtStep(3);  // Cancel seen after the third record
    // Cancel stops the pass but takes nothing back: the third record was already saved, so it is
    // counted and the count message still appears.
    EXPECT_EQ(RunGlobalEdit(*doc), 3);
    EXPECT_EQ(ui.messages.Texts().back(), "3 records changed.");
    // Closing and opening again makes the checks below read what was committed to the file.
    Close(doc);
    doc = Open(name);
    ASSERT_NE(doc, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Stored(doc, ids[static_cast<std::size_t>(i)], 4), "t" + std::to_string(i) + (i < 3 ? " x" : ""));
}

// A disk that is full from the n-th question about free space on.
class FullDiskFaults : public CFaultFileSystem {
public:
    using CFaultFileSystem::CFaultFileSystem;
    // While fullFrom is 0 the count stands still, because the first condition ends the test early.
    // Once armed with 3, questions 1 and 2 go on to the wrapped file system, and the third and all
    // later ones are answered with zero bytes free.
    int FreeSpace(const CString& path, std::uint64_t& bytes) override {
        if (fullFrom > 0 && ++asked >= fullFrom) {
            bytes = 0;
            return 0;
        }
        return CFaultFileSystem::FreeSpace(path, bytes);
    }
    int fullFrom = 0;
    int asked = 0;
};

// The commands' tests over a file system in memory that injects faults;
// every document closes before it goes.
class GlobalOpsOnFaultyDisk : public GlobalOpsCommands {
protected:
    // The base fixture is set up first. The file system in memory starts without folders, so the
    // test folder's path is made in it before the scope switches file access over to the faulty
    // one.
    void SetUp() override {
        GlobalOpsCommands::SetUp();
        MakeFolderPath(mem, dir.Path());
        scope = std::make_unique<CFileSystemScope>(faults);
    }
    // The order matters: the documents have to close while the file system they were opened on is
    // still in place, so the scope is ended after them and the base fixture is taken down last.
    void TearDown() override {
        held.clear();
        app->CloseAllDocuments(FALSE);
        scope.reset();
        GlobalOpsCommands::TearDown();
    }
    CMemFileSystem mem;
    FullDiskFaults faults{mem};
    // Declared last and so destroyed first, before the two file systems it depends on. In the same
    // way faults goes before the mem it wraps.
    std::unique_ptr<CFileSystemScope> scope;
};

TEST_F(GlobalOpsOnFaultyDisk, ASaveFailingAtRecordKStopsAndKeepsTheEarlierRecords) {
    const CString name = "full.bdt";
    DBDocument* doc = Open(name);
    ASSERT_NE(doc, nullptr);
    const std::vector<LONG> ids = StoreMarked(doc, 6);
    EditTitlesAppending("x");
    ui.messages.Clear();
    ui.messages.QueueAnswers({IDOK});
    // Each save asks once before it stores: the third record's save finds
    // the disk full.
    faults.asked = 0;
    // Armed only now, after the six records are stored, so that storing them uses up none of the
    // questions.
    faults.fullFrom = 3;
    // The result counts the saves that succeeded. A failure part way gives that count and not the
    // -1 of a cancelled command.
    EXPECT_EQ(RunGlobalEdit(*doc), 2);
    // The disk has room again before the document is closed and reopened, so those steps do not
    // meet the fault too.
    faults.fullFrom = 0;
    const CStringArray texts = ui.messages.Texts();
    ASSERT_EQ(texts.size(), 3u);  // the question, the failed save, the count
    EXPECT_EQ(texts[2], "2 records changed.");
    EXPECT_EQ(ui.progress.Last().steps.size(), 2u);  // the pass stopped at the third record
    Close(doc);
    doc = Open(name);
    ASSERT_NE(doc, nullptr);
    ExpectSound(doc->GetDatabase());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Stored(doc, ids[static_cast<std::size_t>(i)], 4), "t" + std::to_string(i) + (i < 2 ? " x" : ""));
}

// A pass commits as it goes (every save here: the interval is shortened),
// so a kill at any sync leaves the records of the last commit whole: a
// prefix of the marked records changed, the rest as they were, and a sound
// database.
TEST_F(GlobalOpsOnFaultyDisk, AKillDuringAPassLeavesWholeRecordsOfTheLastCommit) {
    // The interval is shared by the whole program, so it is put back by a destructor, which also
    // runs when an ASSERT leaves the test early.
    struct FastCommits {
        FastCommits() { CPassCommitPacer::SetInterval(std::chrono::milliseconds(0)); }
        ~FastCommits() { CPassCommitPacer::SetInterval(std::chrono::milliseconds(1000)); }
    } fast;
    EditTitlesAppending("x");
    constexpr int kRecords = 6;
    // Collects the different numbers of changed records seen after the kills, to show at the end
    // that they did not all fall on one commit.
    std::set<int> prefixes;
    bool finished = false;
    // Each round kills the pass one sync later than the round before, until a pass ends without
    // reaching its kill. The limit of 200 keeps the loop from running on if that never happens;
    // the check after the loop would then fail.
    for (int n = 1; !finished && n < 200; ++n) {
        SCOPED_TRACE("kill at sync " + std::to_string(n));
        const std::string base = "kill" + std::to_string(n);
        DBDocument* doc = Open(base + ".bdt");
        ASSERT_NE(doc, nullptr);
        const std::vector<LONG> ids = StoreMarked(doc, kRecords);
        // The count of syncs starts afresh here, so n counts those of the pass and not those of
        // opening and storing.
        faults.Reset();
        faults.CrashAtSync(n);
        ui.messages.QueueAnswers({IDOK});
        RunGlobalEdit(*doc);
        finished = !faults.HasCrashed();
        // What a kill at that moment leaves on disk, under another name.
        const std::string copy = "copy" + std::to_string(n);
        // The bytes are taken straight from the memory below the fault layer while the killed
        // document is still open. The journal goes along with the database, so the copy opens with
        // all that the kill left. A file that does not exist is skipped.
        for (const char* ext : {".bdt", ".bdx", ".bdt-journal"})
            if (const std::vector<BYTE>* bytes = mem.TEST_GetBytes(File(base + ext)))
                mem.TEST_SetBytes(File(copy + ext), *bytes);
        // The kill is lifted before the copy is opened, otherwise it would hit that as well.
        faults.Reset();
        DBDocument* after = Open(copy + ".bdt");
        ASSERT_NE(after, nullptr);
        ExpectSound(after->GetDatabase());
        int changed = 0;
        for (int i = 0; i < kRecords; ++i) {
            const CString title = Stored(after, ids[static_cast<std::size_t>(i)], 4);
            const std::string old = "t" + std::to_string(i);
            if (title == old + " x") {
                // This holds only if all records before this one were changed too. With t0
                // changed, t1 not and t2 changed, the count is 1 when i is 2, and the check fails.
                EXPECT_EQ(changed++, i) << "record " << i << " changed after an unchanged one";
            } else {
                EXPECT_EQ(title, old);
            }
        }
        prefixes.insert(changed);
        if (finished) {
            // A pass that was not killed has to have changed all six.
            EXPECT_EQ(changed, kRecords);
        }
        Close(after);
        Close(doc);
    }
    EXPECT_TRUE(finished);
    // Kills part way through kept the records committed before them.
    EXPECT_GT(prefixes.size(), 3u);
}

// Titles need not be unique, so the dialog has to carry each item's number along with it. Finding
// the number again from the chosen title could pick the wrong one of two.
TEST_F(GlobalOpsCommands, ChangeWorkformKeepsEachItemsNumber) {
    CWorkformNames names = StandardFieldNames();
    GetWorkformList().UpdateFromDefinition(MakeDefinition("C", 3000, names));
    // The list already has an item with this title, numbered 0. From here on two items share it,
    // and only the number tells them apart.
    GetWorkformList().UpdateFromDefinition(MakeDefinition("Journal, Article", 3001, names));
    DBDocument* doc = Open("forms.bdt");
    const std::vector<LONG> ids = StoreMarked(doc, 2);
    struct Pick {
        const char* title;
        int nth;  // which of the items with that title
        int number;
    };
    for (const Pick& pick : {Pick{"C", 0, 3000}, Pick{"Journal, Article", 1, 3001}, Pick{"Journal, Article", 0, 0}}) {
        SCOPED_TRACE(std::string(pick.title) + " #" + std::to_string(pick.nth));
        // The pick is held by reference, so this prompt may run only within the current round; the
        // next round installs its own.
        CChangeWorkformDlg::SetPrompt([&pick](CChangeWorkformDlg& dlg) {
            int seen = 0;
            const auto& items = dlg.Items();
            // Sorted without regard to case; the first item is chosen at the start.
            EXPECT_EQ(dlg.GetSelection(), 0);
            EXPECT_EQ(items.front().title, "C");
            // The counter moves on only at a matching title, because the title is compared first.
            // For the pick with nth 1 the first "Journal, Article" raises it from 0 to 1 and the
            // second is selected.
            for (std::size_t i = 0; i < items.size(); ++i)
                if (items[i].title == pick.title && seen++ == pick.nth)
                    dlg.SetSelection(static_cast<int>(i));
            return dlg.OnOK();
        });
        ui.messages.Clear();
        ui.messages.QueueAnswers({IDOK});
        EXPECT_EQ(RunChangeWorkform(*doc), 2);
        EXPECT_EQ(ui.messages.Texts().front(),
                  "OK to change each marked record's workform to \"" + std::string(pick.title) + "\"?");
        for (LONG id : ids) {
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetDatabase(&doc->GetDatabase());
            doc->GetDatabase().LoadRecord(r, id);
            // The question above reads the same for both "Journal, Article" picks; the stored
            // number, 3001 or 0, is what shows that the right item was used.
            EXPECT_EQ(r.GetWorkformID(), pick.number);
        }
    }
}

// The pass must work on the editor's current text. Changing the stored copy instead would leave
// two versions, and whichever was saved last would wipe out the other.
TEST_F(GlobalOpsCommands, AMarkedRecordOpenWithUnsavedTextIsSavedWithTheChange) {
    DBDocument* doc = Open("open.bdt");
    const std::vector<LONG> ids = StoreMarked(doc, 2);
    FakeEditor* editor = Edit(doc, ids[0]);
    ASSERT_NE(editor, nullptr);
    editor->form.Type(10, "typed journal");
    // Taken before the command runs, so that a later rise shows the form was filled again because
    // of it.
    const int loadsBefore = editor->form.loads;
    CGlobalEditDlg::SetPrompt([](CGlobalEditDlg& dlg) {
        dlg.Values().fields.Add(4);
        dlg.Values().mode = CGlobalEditSettings::kAddToEnd;
        dlg.Values().text = "x";
        return true;
    });
    ui.messages.QueueAnswers({IDOK});
    EXPECT_EQ(RunGlobalEdit(*doc), 2);
    EXPECT_EQ(Stored(doc, ids[0], 4), "t0 x");
    // The typed text was never saved by the user; it reaches the database together with the change
    // to the title.
    EXPECT_EQ(Stored(doc, ids[0], 10), "typed journal");
    // The editor was shown the change and keeps the typed text.
    EXPECT_GT(editor->form.loads, loadsBefore);
    EXPECT_EQ(editor->form.controls[4].GetText(), "t0 x");
    EXPECT_EQ(editor->form.controls[10].GetText(), "typed journal");
    // With both changes saved, nothing may be left that the editor would take for unsaved work.
    EXPECT_FALSE(editor->view.GetRecord()->IsModified());
}

// Here the command changes the record's workform number while the typed text is in one of its
// fields, so the two changes touch different parts of the record and both have to arrive.
TEST_F(GlobalOpsCommands, ChangeWorkformOfAMarkedRecordOpenWithUnsavedTextSavesBoth) {
    CWorkformNames names = StandardFieldNames();
    GetWorkformList().UpdateFromDefinition(MakeDefinition("Book", 3000, names));
    DBDocument* doc = Open("openform.bdt");
    const std::vector<LONG> ids = StoreMarked(doc, 1);
    FakeEditor* editor = Edit(doc, ids[0]);
    ASSERT_NE(editor, nullptr);
    editor->form.Type(4, "typed title");
    CChangeWorkformDlg::SetPrompt([](CChangeWorkformDlg& dlg) {
        for (std::size_t i = 0; i < dlg.Items().size(); ++i)
            if (dlg.Items()[i].title == "Book") dlg.SetSelection(static_cast<int>(i));
        return dlg.OnOK();
    });
    ui.messages.QueueAnswers({IDOK});
    EXPECT_EQ(RunChangeWorkform(*doc), 1);
    DBRecord r;
    r.m_bAutoDelete = false;
    r.SetDatabase(&doc->GetDatabase());
    doc->GetDatabase().LoadRecord(r, ids[0]);
    EXPECT_EQ(r.GetWorkformID(), 3000);
    EXPECT_EQ(r.GetField(4).GetText(), "typed title");
    // The form must still show the typed title after the command and not go back to the "t0"
    // stored before.
    EXPECT_EQ(editor->form.controls[4].GetText(), "typed title");
    EXPECT_FALSE(editor->view.GetRecord()->IsModified());
}

// ---- Renumber ----------------------------------------------------------------------------------

class RenumberCommand : public GlobalOpsCommands {
protected:
    // Records with the given authors and record numbers; returns the ids.
    std::vector<LONG> StoreNumbered(DBDocument* doc, std::vector<std::pair<const char*, LONG>> records) {
        std::vector<LONG> ids;
        DBDatabase& db = doc->GetDatabase();
        for (const auto& [author, number] : records) {
            // Store is given fields but no number, so the record is loaded again below, given the
            // wanted number and written back.
            const LONG id = Store(doc, {{1, author}, {4, "title"}});
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetDatabase(&db);
            db.LoadRecord(r, id);
            // UpdateRecord is passed no id, so the record has to carry its own.
            r.SetRecordID(id);
            r.SetRecordNumber(number);
            db.UpdateRecord(r);
            db.Commit();
            ids.push_back(id);
        }
        return ids;
    }
    LONG NumberOf(DBDocument* doc, LONG id) {
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(&doc->GetDatabase());
        doc->GetDatabase().LoadRecord(r, id);
        return r.GetRecordNumber();
    }
    // The prompt answers the dialog with fixed texts and returns what OnOK makes of them, so
    // values the dialog refuses do not count as OK. The pointers are copied, not the characters;
    // the callers pass literals.
    void Answer(int sortId, const char* start, const char* increment) {
        CRenumberDlg::SetPrompt([=](CRenumberDlg& dlg) { return dlg.OnOK(sortId, start, increment); });
    }
};

TEST_F(RenumberCommand, ByRecordNumberKeepsTheOldOrder) {
    DBDocument* doc = Open("renumber.bdt");
    // Stored out of order on purpose. By old number the order is B, D, C, A, so they get 10, 20,
    // 30 and 40; listed by id, as below, that reads 40, 10, 30, 20.
    const std::vector<LONG> ids = StoreNumbered(doc, {{"A", 400}, {"B", 100}, {"C", 300}, {"D", 200}});
    FakeView* list = Watch(doc);
    Answer(0, "10", "10");
    ui.messages.QueueAnswers({IDOK});
    EXPECT_TRUE(RunRenumberDatabase(*doc));
    EXPECT_EQ(ui.messages.Texts().front(), "OK to renumber the database?");
    EXPECT_EQ(ui.messages.Texts().size(), 1u);  // no count
    EXPECT_EQ(ui.progress.Last().caption, "Renumbering Database...");
    const LONG expected[] = {40, 10, 30, 20};
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(NumberOf(doc, ids[i]), expected[i]);
    EXPECT_GE(list->Count(kHintRecordsChanged), 1);
    // The values are the database's now, and new records follow them.
    DBDatabase& db = doc->GetDatabase();
    EXPECT_EQ(db.GetStartingRecordNumber(), 10);
    EXPECT_EQ(db.GetRecordNumberIncrement(), 10);
    // The last number given was 40, and one increment more makes 50.
    EXPECT_EQ(db.GetNextRecordNumber(), 50);
    ExpectSound(db);
}

// Equal record numbers are allowed: with increment 0 the last number equals the start, so the
// bound on the last number cannot be passed.
TEST_F(RenumberCommand, IncrementZeroGivesEveryRecordTheStart) {
    DBDocument* doc = Open("zero.bdt");
    const std::vector<LONG> ids = StoreNumbered(doc, {{"A", 1}, {"B", 2}, {"C", 3}});
    Answer(1, "77", "0");
    ui.messages.QueueAnswers({IDOK});
    EXPECT_TRUE(RunRenumberDatabase(*doc));
    for (LONG id : ids) EXPECT_EQ(NumberOf(doc, id), 77);
    ExpectSound(doc->GetDatabase());
}

TEST_F(RenumberCommand, TheDialogRefusesALastNumberPast31BitsAndTheValuesAreStoredBeforeTheQuestion) {
    DBDocument* doc = Open("bound.bdt");
    const std::vector<LONG> ids = StoreNumbered(doc, {{"A", 1}, {"B", 2}});
    std::vector<bool> answers;
    // One opening of the dialog tries two starts, as a user would after a refusal. With two
    // records and increment 1 the first would end at 2147483648, one too many, and the second at
    // 2147483647, which fits.
    CRenumberDlg::SetPrompt([&answers](CRenumberDlg& dlg) {
        answers.push_back(dlg.OnOK(0, "2147483647", "1"));
        answers.push_back(dlg.OnOK(0, "2147483646", "1"));
        return answers.back();
    });
    // The first answer closes the message about the refused start, the second cancels the question
    // to renumber.
    ui.messages.QueueAnswers({IDOK, IDCANCEL});
    EXPECT_FALSE(RunRenumberDatabase(*doc));
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(ui.messages.Texts().front(), "Please enter an integer between 0 and 2147483646.");
    // Cancelled at the question: the values stay stored, no record changed.
    EXPECT_EQ(doc->GetDatabase().GetStartingRecordNumber(), 2147483646);
    EXPECT_EQ(NumberOf(doc, ids[0]), 1);
}

TEST_F(RenumberCommand, ACustomSortWithRecordNumberWalksACopyAndNumbersEachRecordOnce) {
    DBDocument* doc = Open("custom.bdt");
    // The two records of author A differ only in their numbers, 2 and 4, so the second sort key
    // decides between them.
    const std::vector<LONG> ids = StoreNumbered(doc, {{"B", 1}, {"A", 2}, {"C", 3}, {"A", 4}});
    DBSortSpec spec = doc->GetDatabase().GetSortIndex(7).GetSortSpec();
    // The keys the slot already has are dropped first, so that the two added ones are its only
    // keys.
    spec.keyCount = 0;
    spec.AddSortKey(kSortCodeAuthor, true);
    spec.AddSortKey(kSortCodeRecordNumber, true);
    doc->GetDatabase().GetSortIndex(7).SetSortSpec(spec);
    ASSERT_TRUE(doc->BuildSort(7));
    {
        // Renumbering changes a key that this sort is ordered by. In a walk over the live index,
        // A(2) would become A(1000) and move behind A(4), where the walk would meet it again. This
        // object is built just to look at its file and is gone before the real run.
        DBRenumberOperation op(doc, &doc->GetSortIndex(7), doc->GetDatabase().GetAllRecords(), 1000, 1000);
        EXPECT_NE(op.GetTempFilePath(), "");  // a record-number key: the walk reads a copy
    }
    Answer(7, "1000", "1000");
    ui.messages.QueueAnswers({IDOK});
    EXPECT_TRUE(RunRenumberDatabase(*doc));
    // Author, then the old number: A(2), A(4), B(1), C(3).
    EXPECT_EQ(NumberOf(doc, ids[1]), 1000);
    EXPECT_EQ(NumberOf(doc, ids[3]), 2000);
    EXPECT_EQ(NumberOf(doc, ids[0]), 3000);
    EXPECT_EQ(NumberOf(doc, ids[2]), 4000);
    // Four steps for four records: none was met twice.
    EXPECT_EQ(ui.progress.Last().steps.size(), 4u);
    ExpectSound(doc->GetDatabase());
    // Author alone: the slot itself is walked.
    DBRenumberOperation byAuthor(doc, &doc->GetSortIndex(1), doc->GetDatabase().GetAllRecords(), 1, 1);
    // New numbers do not alter the author key, so the entries stay where they are during the walk
    // and no copy is needed.
    EXPECT_EQ(byAuthor.GetTempFilePath(), "");
}

TEST_F(RenumberCommand, TheTemporaryCopyIsGoneAfterSuccessCancelAndAnException) {
    DBDocument* doc = Open("temp.bdt");
    StoreNumbered(doc, {{"A", 1}, {"B", 2}, {"C", 3}});
    // Throws at the second record, after one has been renumbered, so the exception leaves Run in
    // the middle of a pass with the copy in use.
    struct Throwing : DBRenumberOperation {
        using DBRenumberOperation::DBRenumberOperation;
        BOOL ProcessRecord(DBRecord* record) override {
            if (GetDoneCount() == 1)
                throw CFileException(CFileException::diskFull);
            return DBRenumberOperation::ProcessRecord(record);
        }
    };
    for (const char* how : {"success", "cancel", "exception"}) {
        SCOPED_TRACE(how);
        // Kept outside the inner block, since the file is looked for again after the operation is
        // destroyed.
        CString path;
        {
            std::unique_ptr<DBRenumberOperation> op;
            if (std::string(how) == "exception")
                op = std::make_unique<Throwing>(doc, &doc->GetSortIndex(0), doc->GetDatabase().GetAllRecords(), 1, 1);
            else
                op = std::make_unique<DBRenumberOperation>(doc, &doc->GetSortIndex(0),
                                                           doc->GetDatabase().GetAllRecords(), 1, 1);
            path = op->GetTempFilePath();
            ASSERT_NE(path, "");
            // The copy is there as soon as the operation is built, before Run is called.
            EXPECT_TRUE(std::filesystem::exists(std::string(path)));
            // Cancel is set for the "cancel" round after the first record; the other rounds pass 0
            // and run without it.
            ui.progress.CancelAtStep(std::string(how) == "cancel" ? 1 : 0);
            if (std::string(how) == "exception")
                EXPECT_THROW(op->Run(TRUE, kCaptionRenumbering), CFileException);
            else
                op->Run(TRUE, kCaptionRenumbering);
            // Cancel and the exception both stop after one record, and the count shows that this
            // one was done.
            EXPECT_EQ(op->GetRenumberedCount(), std::string(how) == "success" ? 3 : 1);
        }
        // By now the operation has been destroyed, so the copy must be gone however the pass
        // ended.
        EXPECT_FALSE(std::filesystem::exists(std::string(path)));
    }
    // The three rounds ran on one database, two of them cut short, and its structure must still be
    // sound.
    ExpectSound(doc->GetDatabase());
}

}  // namespace
}  // namespace rectest
