// Term and journal list documents over real files: adding with the replace
// question, lookups, import of text files (line ends, long and short lines,
// DOS characters, cancelling), export, round trips, reopening, and the
// documents through the program's templates.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>

#include "framework/file_locations_recent.h"
#include "framework/open_files.h"
#include "interchange/list_doc.h"
#include "storage/value/text_utils.h"
#include "platform/core/charset.h"
#include "platform/core/doc_manager.h"
#include "platform/core/string_resource.h"
#include "tests/support/fake_grid_kit.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

// Exercises the term and journal list documents on files in a temporary directory, with message
// boxes, file prompts and progress scripted through ScriptedUi. Entries go in through AddEntry or
// a text import and are checked by walking the rows in key order, by exporting, or by reading the
// bytes on disk. Answers are queued before the call that asks for them, and changes are committed
// or the document closed before its file is read or opened again. The last tests reach the same
// documents through the application's templates, which ListTemplateTest registers and takes down.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binary mode keeps the CR and LF bytes exactly as the test spells them, which the line end tests
// depend on. The stream closes on return, so the file is complete before an import reads it.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class ListDocTest : public ::testing::Test {
protected:
    // A list document of the kind on path, made when missing.
    template <class Doc>
    std::unique_ptr<Doc> Open(const std::string& name, UINT flags = kOpenCreateIfMissing) {
        auto doc = std::make_unique<Doc>();
        // The unique_ptr owns the document; if closing also deleted it, it would be freed twice.
        doc->m_bAutoDelete = false;
        // A refused open gives the caller a null pointer, which some tests expect.
        if (!doc->OpenFile(dir.File(name), flags)) return nullptr;
        return doc;
    }
    // Takes the pointer by value, so the document is closed first and destroyed on return. A null
    // pointer is let through.
    static void Close(std::unique_ptr<CGenericListDoc> doc) {
        if (doc) doc->OnCloseDocument();
    }
    // Imports text (written to a file) with the DOS answer given.
    BOOL Import(CGenericListDoc& doc, const std::string& text, int dosAnswer = IDNO) {
        const std::string path = dir.File("import.txt");
        WriteAll(path, text);
        // The DOS question comes before anything else an import asks, so one answer is enough as
        // long as no key repeats.
        ui.messages.QueueAnswers({dosAnswer});
        return doc.ImportTextFile(path);
    }
    std::string Export(CGenericListDoc& doc) {
        const std::string path = dir.File("export.txt");
        EXPECT_TRUE(doc.ExportList(path));
        return ReadAll(path);
    }
    // Reads rows from 0 until GetEntryAt refuses one, so an empty list gives an empty vector. Only
    // the plain characters are kept; style runs are not compared here.
    static std::vector<std::array<CString, 3>> Entries(CGenericListDoc& doc) {
        std::vector<std::array<CString, 3>> out;
        CListEntry e;
        for (int row = 0; doc.GetFile().GetEntryAt(e, row); ++row)
            out.push_back({e.m_texts[0].GetText(), e.m_texts[1].GetText(), e.m_texts[2].GetText()});
        return out;
    }

    bxtest::TempDir dir;
    bxtest::ScriptedUi ui;
};

using Texts = std::vector<std::array<CString, 3>>;

// ---- adding, replacing, looking up ----------------------------------------------------------

TEST_F(ListDocTest, ASecondEntryOfAKeyAsksToReplaceNoKeepsCancelStopsYesReplaces) {
    auto doc = Open<CJournalListDoc>("j.bjl");
    ASSERT_TRUE(doc);
    CListFile& file = doc->GetFile();
    CListEntry lancet("The Lancet", "Lancet", "first");
    ASSERT_TRUE(file.AddEntry(lancet));
    EXPECT_TRUE(ui.messages.Messages().empty());

    struct Case {
        int answer;
        BOOL result;
        const char* storedNote;
    };
    // Yes has to come last, since it changes the stored entry: the first two answers must still
    // find the note "first", and all three questions must still name "The Lancet".
    const Case cases[] = {{IDNO, TRUE, "first"}, {IDCANCEL, FALSE, "first"}, {IDYES, TRUE, "second"}};
    for (const Case& c : cases) {
        // Drops the previous round's question so that Single sees just this one.
        ui.messages.Clear();
        ui.messages.QueueAnswers({c.answer});
        // Same key as "The Lancet": the leading article, the case and the closing point do not
        // count.
        CListEntry again("Lancet.", "Lanc", "second");
        EXPECT_EQ(file.AddEntry(again), c.result) << c.answer;
        const auto& shown = ui.messages.Single();
        EXPECT_EQ(shown.text, "Replace existing \"The Lancet\" with \"Lancet.\"?");
        // The low four bits of a message box style hold the button set; the mask drops icon and
        // default button flags.
        EXPECT_EQ(shown.style & 0x0F, UINT{MB_YESNOCANCEL});
        // Yes replaces the entry in place, so the count stays at 1 for every answer.
        EXPECT_EQ(file.GetEntryCount(), 1);
        CListEntry stored;
        ASSERT_TRUE(file.FindEntry("lancet", stored));
        EXPECT_EQ(stored.m_texts[2].GetText(), c.storedNote) << c.answer;
    }
    Close(std::move(doc));
}

TEST_F(ListDocTest, LookupGivesTheAbbreviationWithItsRunsOrTheTextItself) {
    auto doc = Open<CJournalListDoc>("j.bjl");
    ASSERT_TRUE(doc);
    CStyledString abbreviation("J. Biol.");
    // One character in another style makes the comparisons below cover the runs and not just the
    // letters.
    abbreviation.AppendStyledChar('x', 2);
    CListEntry biology(CStyledString("Journal of Biology"), abbreviation, CStyledString());
    CListEntry empty(CStyledString("Empty Times"), CStyledString(), CStyledString("note"));
    ASSERT_TRUE(doc->GetFile().AddEntry(biology));
    ASSERT_TRUE(doc->GetFile().AddEntry(empty));

    CStyledString result;
    doc->LookupEntry(CStyledString("the journal of biology."), result);
    EXPECT_EQ(result, abbreviation);

    CStyledString unlisted("Unlisted");
    unlisted.AppendStyledChar('!', 1);
    // A text that is not in the list comes back whole, with its own styles.
    doc->LookupEntry(unlisted, result);
    EXPECT_EQ(result, unlisted);

    // A listed entry with an empty abbreviation gives an empty result, unlike an unlisted text,
    // which gives itself.
    doc->LookupEntry(CStyledString("EMPTY times"), result);
    EXPECT_TRUE(result.IsEmpty());

    // The same object as text and result.
    CStyledString both("Journal of Biology");
    // The text must be used for the search before the result is written, or the key would be lost.
    doc->LookupEntry(both, both);
    EXPECT_EQ(both, abbreviation);

    // An empty text 1 is stored under the empty key.
    CListEntry nameless(CStyledString("..."), CStyledString("dots"), CStyledString());
    // Points do not count in a key, so three of them leave nothing and a lookup of the empty text
    // finds this entry.
    ASSERT_TRUE(doc->GetFile().AddEntry(nameless));
    doc->LookupEntry(CStyledString(""), result);
    EXPECT_EQ(result.GetText(), "dots");
    Close(std::move(doc));
}

TEST_F(ListDocTest, EntriesStayInKeyOrderAfterReopeningAndDeleteByKey) {
    {
        auto doc = Open<CTermListDoc>("t.bjl");
        ASSERT_TRUE(doc);
        // Added out of order on purpose; the rows read after reopening must be sorted.
        for (const char* term : {"Mitosis", "apoptosis", "The Zygote", "Meiosis"}) {
            CListEntry e(term, "n");
            ASSERT_TRUE(doc->GetFile().AddEntry(e));
        }
        // Deletion goes by key, so another case and another note still hit "Meiosis". The second
        // call finds nothing left and returns FALSE.
        CListEntry meiosis("MEIOSIS", "");
        EXPECT_TRUE(doc->GetFile().DeleteEntry(meiosis));
        EXPECT_FALSE(doc->GetFile().DeleteEntry(meiosis));
        doc->GetFile().Commit();
        Close(std::move(doc));
    }
    // Without the create flag the open succeeds only if the first block really left a file.
    auto doc = Open<CTermListDoc>("t.bjl", 0);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetFile().GetKind(), 0x8006);
    EXPECT_EQ(Entries(*doc), (Texts{{"apoptosis", "n", ""}, {"Mitosis", "n", ""}, {"The Zygote", "n", ""}}));
    CListEntry e;
    // Three entries are left, in rows 0 to 2. Refusing the row past the end is also what stops the
    // loop in Entries.
    EXPECT_FALSE(doc->GetFile().GetEntryAt(e, 3));
    EXPECT_FALSE(doc->GetFile().GetEntryAt(e, -1));

    // The grid reads the three texts of the entry under a cursor.
    BTreeCursor cursor(doc->GetListTree());
    ASSERT_TRUE(cursor.First());
    std::array<CString, 3> texts;
    ASSERT_TRUE(doc->ReadListEntry(cursor, texts));
    EXPECT_EQ(texts[0], "apoptosis");
    Close(std::move(doc));

    // A journal list document does not open a term list.
    ui.messages.Clear();
    // The file holds kind 0x8006 and a journal list wants 0x8007, so the open fails with one
    // message.
    EXPECT_EQ(Open<CJournalListDoc>("t.bjl", 0), nullptr);
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
}

TEST_F(ListDocTest, TheFileHeaderIsThePagedHeaderFollowedByTheTreeHeader) {
    // Both kinds use the same file name; kOpenCreateNew starts the file over for the second one.
    for (WORD kind : {WORD{0x8006}, WORD{0x8007}}) {
        std::unique_ptr<CGenericListDoc> doc;
        if (kind == 0x8006)
            doc = Open<CTermListDoc>("h.bjl", kOpenCreateNew);
        else
            doc = Open<CJournalListDoc>("h.bjl", kOpenCreateNew);
        ASSERT_TRUE(doc);
        for (const char* title : {"Alpha", "Beta", "Gamma"}) {
            CListEntry e(title, "x");
            ASSERT_TRUE(doc->GetFile().AddEntry(e));
        }
        // The header on disk is compared with the one in memory, so it has to be written out
        // first.
        doc->GetFile().Commit();
        const std::string bytes = ReadAll(dir.File("h.bjl"));
        // Also guards the fixed offsets read below.
        ASSERT_GT(bytes.size(), 1024u);
        // Reads a 16-bit value with the low byte first: bytes 06 80 give 0x8006. The casts to
        // unsigned char keep bytes from 0x80 up from being sign-extended.
        const auto u16 = [&](std::size_t at) {
            return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                         (static_cast<unsigned char>(bytes[at + 1]) << 8));
        };
        EXPECT_EQ(u16(8), 0u);  // tags 0, 0: a paged file
        EXPECT_EQ(u16(10), 0u);
        EXPECT_EQ(u16(12), kind);
        EXPECT_EQ(u16(14), 769u);
        // Empty title and comments (one length byte each), free-page count
        // and first free page, then the tree header: root, first leaf, last
        // leaf, entries, objects, height.
        const BTreeHeader& tree = doc->GetFile().GetTree().GetHeader();
        BTreeHeader stored;
        // The version ends at byte 16, the two length bytes at 18, and the free-page fields take
        // the next 8, which gives 26. The offset holds only while title and comments are empty.
        stored.Load(reinterpret_cast<const BYTE*>(bytes.data()) + 26);
        EXPECT_EQ(stored, tree);
        EXPECT_EQ(stored.m_objectCount, 3);
        EXPECT_EQ(stored.m_entryCount, 3);
        Close(std::move(doc));
    }
}

TEST_F(ListDocTest, KindsHeadingsAndWidthKeys) {
    // Neither document has opened a file: kind, version, headings and width key come from the
    // class alone.
    CTermListDoc term;
    CJournalListDoc journal;
    EXPECT_EQ(term.GetFileKind(), 0x8006);
    EXPECT_EQ(journal.GetFileKind(), 0x8007);
    EXPECT_EQ(term.GetFileVersion(), 769);
    EXPECT_EQ(journal.GetFileVersion(), 769);
    // Headings are separated by line feeds. A term list names two columns, though its entries can
    // still hold a third text.
    EXPECT_EQ(term.GetColumnHeadings(), "Term\nNote");
    EXPECT_EQ(journal.GetColumnHeadings(), "Journal Title\nJournal Abbreviation\nNote");
    EXPECT_EQ(term.GetColumnWidthsKey(), "Column Widths.3");
    EXPECT_EQ(journal.GetColumnWidthsKey(), "Column Widths.2");
}

// ---- import ------------------------------------------------------------------------------

TEST_F(ListDocTest, ImportTakesEveryLineEndAndSkipsShortLines) {
    auto doc = Open<CJournalListDoc>("j.bjl");
    ASSERT_TRUE(doc);
    ASSERT_TRUE(Import(*doc,
                       "Alpha\tA\r\n"
                       "Beta\tB\n"
                       "Gamma\tG\r"
                       "x\n"      // one character: skipped
                       "\r\n"     // empty: skipped
                       "y\r"
                       "Delta {D}\r\n"
                       "Epsilon\tE\tnote"));  // the last line has no end
    // No two lines share a key, so the DOS question is the only message.
    const auto& asked = ui.messages.Single();
    EXPECT_EQ(asked.text, LoadStringResource(5177));
    EXPECT_EQ(asked.style & 0x0F, UINT{MB_YESNOCANCEL});
    // Rows come in key order, not file order. In "Delta {D}" the braces mark the second text, and
    // the space before them stays in the first.
    EXPECT_EQ(Entries(*doc), (Texts{{"Alpha", "A", ""},
                                    {"Beta", "B", ""},
                                    {"Delta ", "D", ""},
                                    {"Epsilon", "E", "note"},
                                    {"Gamma", "G", ""}}));
    const auto& progress = ui.progress.Last();
    EXPECT_EQ(progress.caption, "Importing Term List...");
    EXPECT_TRUE(progress.ended);
    Close(std::move(doc));
}

TEST_F(ListDocTest, ALineOver1022CharactersKeepsItsFirst1022AndDropsTheRest) {
    auto doc = Open<CTermListDoc>("t.bjl");
    ASSERT_TRUE(doc);
    const std::string term = "Long";
    // 1022 - 4 - 1 = 1017 characters, so the term, the tab and the note fill the limit exactly.
    const std::string note(1022 - term.size() - 1, 'n');
    // "TAIL", the tab and "more" all lie past the limit. They must vanish without becoming a third
    // text or an entry of their own, and the next line must be read from its true start.
    ASSERT_TRUE(Import(*doc, term + "\t" + note + "TAIL\tmore\r\nNext\tone\r\n"));
    EXPECT_EQ(Entries(*doc), (Texts{{"Long", note.c_str(), ""}, {"Next", "one", ""}}));

    // A line of exactly 1022 characters is whole.
    auto exact = Open<CTermListDoc>("t2.bjl");
    ASSERT_TRUE(exact);
    ASSERT_TRUE(Import(*exact, term + "\t" + note + "\n"));
    EXPECT_EQ(Entries(*exact), (Texts{{"Long", note.c_str(), ""}}));
    Close(std::move(exact));
    Close(std::move(doc));
}

TEST_F(ListDocTest, DosCharactersAreTranslatedOnlyWhenTheUserSaysYes) {
    std::string high;
    // All 128 characters above ASCII, so the whole upper half of the translation is covered.
    for (int c = 0x80; c <= 0xFF; ++c) high += static_cast<char>(c);
    // In the DOS character set 0x81 is a small u with umlaut and 0x94 a small o with umlaut. 0x14
    // is a control code that the translation also changes.
    const std::string line = "T\x81rk " + high + "\x14\tN\x94te\r\n";

    auto yes = Open<CTermListDoc>("yes.bjl");
    ASSERT_TRUE(yes);
    ASSERT_TRUE(Import(*yes, line, IDYES));
    CString translated;
    // The expected text uses the program's own table, so this shows that each character goes
    // through it; the umlauts and 0x14 are spelled out below as fixed values.
    for (char c : high) translated += static_cast<char>(DosToAnsiChar(static_cast<unsigned char>(c)));
    // 0x14 turns into a CR inside the first text. It does not end the line, because the second
    // text after the tab still belongs to the same entry.
    EXPECT_EQ(Entries(*yes), (Texts{{"T\xFCrk " + translated + "\r", "N\xF6te", ""}}));
    Close(std::move(yes));

    auto no = Open<CTermListDoc>("no.bjl");
    ASSERT_TRUE(no);
    ASSERT_TRUE(Import(*no, line, IDNO));
    EXPECT_EQ(Entries(*no), (Texts{{"T\x81rk " + high + "\x14", "N\x94te", ""}}));
    Close(std::move(no));

    // Cancel imports nothing and opens no progress window.
    auto cancel = Open<CTermListDoc>("cancel.bjl");
    ASSERT_TRUE(cancel);
    // Progress logs pile up over the test, so the count before the call is what shows that no
    // window was added.
    const std::size_t dialogs = ui.progress.Logs().size();
    EXPECT_FALSE(Import(*cancel, line, IDCANCEL));
    EXPECT_TRUE(Entries(*cancel).empty());
    EXPECT_EQ(ui.progress.Logs().size(), dialogs);
    Close(std::move(cancel));
}

TEST_F(ListDocTest, CancelInTheReplaceQuestionOrTheProgressStopsAndKeepsWhatWasAdded) {
    auto doc = Open<CTermListDoc>("t.bjl");
    ASSERT_TRUE(doc);
    // The first answer is for the DOS question, the second for the repeated "One" in the third
    // line. Cancelling there keeps "One" with its note "a" and leaves "Three" unread.
    ui.messages.QueueAnswers({IDNO, IDCANCEL});
    WriteAll(dir.File("dup.txt"), "One\ta\nTwo\tb\nOne\tc\nThree\td\n");
    EXPECT_FALSE(doc->ImportTextFile(dir.File("dup.txt")));
    EXPECT_EQ(Entries(*doc), (Texts{{"One", "a", ""}, {"Two", "b", ""}}));

    auto stopped = Open<CTermListDoc>("s.bjl");
    ASSERT_TRUE(stopped);
    // Cancelling at the third step stops before the third line is stored, so two entries remain.
    ui.progress.CancelAtStep(3);
    EXPECT_FALSE(Import(*stopped, "One\ta\nTwo\tb\nThree\tc\nFour\td\n"));
    EXPECT_EQ(Entries(*stopped), (Texts{{"One", "a", ""}, {"Two", "b", ""}}));
    Close(std::move(stopped));

    // What was added is committed: it is there after reopening.
    Close(std::move(doc));
    auto reopened = Open<CTermListDoc>("t.bjl", 0);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(Entries(*reopened).size(), 2u);
    Close(std::move(reopened));
}

TEST_F(ListDocTest, AFileThatDoesNotOpenIsReportedAndTheListStays) {
    auto doc = Open<CTermListDoc>("t.bjl");
    ASSERT_TRUE(doc);
    ASSERT_TRUE(Import(*doc, "Kept\tnote\n"));
    // Forgets the question of the successful import, so the count below covers the failing one
    // alone.
    ui.messages.Clear();
    ui.messages.QueueAnswers({IDNO});
    EXPECT_FALSE(doc->ImportTextFile(dir.File("missing.txt")));
    ASSERT_EQ(ui.messages.Messages().size(), 2u);  // the question, then the failure
    // The failure message has to name the file.
    EXPECT_NE(ui.messages.Messages()[1].text.find("missing.txt"), CString::npos);
    EXPECT_EQ(Entries(*doc), (Texts{{"Kept", "note", ""}}));
    Close(std::move(doc));
}

// ---- export and round trips --------------------------------------------------------------

TEST_F(ListDocTest, FiveThousandLinesImportThenExportTheSameLinesSorted) {
    auto doc = Open<CJournalListDoc>("big.bjl");
    ASSERT_TRUE(doc);
    // A fixed seed gives the same titles on every run, so a failure can be repeated.
    std::mt19937 rng(27);
    std::vector<std::string> lines;
    std::set<std::string> keys;
    while (lines.size() < 5000) {
        std::string title = "Journal " + std::to_string(rng() % 1000000);
        for (int w = rng() % 3; w > 0; --w) title += " Part " + std::to_string(rng() % 100);
        // Titles are kept unique by key and not by spelling, since a repeated key would bring up
        // the replace question and leave fewer than 5000 entries.
        if (!keys.insert(BuildListKey(title)).second) continue;
        lines.push_back(title + "\tJ " + std::to_string(lines.size()) + "\tnote " + std::to_string(rng() % 7));
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    ASSERT_TRUE(Import(*doc, text));
    EXPECT_EQ(doc->GetFile().GetEntryCount(), 5000);

    // Sorts as the list does, by collating the keys built from the text before the first tab.
    // Comparing the raw lines could give another order.
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return charset::Collate(BuildListKey(a.substr(0, a.find('\t'))), BuildListKey(b.substr(0, b.find('\t')))) < 0;
    });
    std::string expected;
    // The import used bare LF; the export writes CR LF whatever the source had.
    for (const std::string& l : lines) expected += l + "\r\n";
    EXPECT_EQ(Export(*doc), expected);
    EXPECT_EQ(doc->GetExportedCount(), 5000);
    const auto& progress = ui.progress.Last();
    EXPECT_EQ(progress.caption, "Exporting List...");
    // The last progress step equals the number of entries written.
    EXPECT_EQ(progress.steps.back(), 5000);
    Close(std::move(doc));
}

TEST_F(ListDocTest, ATermListThroughTwoRoundTripsIsUnchanged) {
    auto first = Open<CTermListDoc>("first.bjl");
    ASSERT_TRUE(first);
    // Covers a note, an empty note, a third text and the brace form in one import.
    ASSERT_TRUE(Import(*first, "Apoptosis\tcell death\nMitosis\t\nMeiosis\tdivision\tin two\nZygote {cell}\n"));
    const Texts original = Entries(*first);
    const std::string exported = Export(*first);
    // Three texts are written for each entry, even when empty, so "Mitosis" ends in two tabs. The
    // braces come back as a tab: "Zygote {cell}" becomes "Zygote ", tab, "cell".
    EXPECT_EQ(exported, "Apoptosis\tcell death\t\r\nMeiosis\tdivision\tin two\t\r\nMitosis\t\t\r\nZygote \tcell\t\r\n");

    auto second = Open<CTermListDoc>("second.bjl");
    ASSERT_TRUE(second);
    // Each round goes into a new list, so its entries can come only from the exported text. The
    // closing tabs must not add anything.
    ASSERT_TRUE(Import(*second, exported));
    EXPECT_EQ(Entries(*second), original);
    const std::string again = Export(*second);
    EXPECT_EQ(again, exported);

    auto third = Open<CTermListDoc>("third.bjl");
    ASSERT_TRUE(third);
    ASSERT_TRUE(Import(*third, again));
    EXPECT_EQ(Entries(*third), original);
    EXPECT_EQ(Export(*third), exported);
    Close(std::move(third));
    Close(std::move(second));
    Close(std::move(first));
}

TEST_F(ListDocTest, AnExportThatCannotOpenItsFileIsReported) {
    auto doc = Open<CTermListDoc>("t.bjl");
    ASSERT_TRUE(doc);
    ui.messages.Clear();
    // The folder does not exist, so the output file cannot be created.
    EXPECT_FALSE(doc->ExportList(dir.File("no-such-folder/out.txt")));
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
    Close(std::move(doc));
}

// ---- commands --------------------------------------------------------------------------------

TEST_F(ListDocTest, ImportIsEnabledOnlyForAWritableListAndTheCommandsAskForFiles) {
    {
        auto doc = Open<CTermListDoc>("t.bjl");
        ASSERT_TRUE(doc);
        CCmdUI state(ID_LIST_IMPORT_TEXT_FILE);
        ASSERT_TRUE(doc->OnUpdateCommand(&state));
        EXPECT_TRUE(state.m_bEnabled);

        WriteAll(dir.File("in.txt"), "Term\tnote\n");
        ui.prompts.QueuePath(dir.File("in.txt"));
        // The command takes the path from the prompt and then asks the DOS question, so both
        // answers must be waiting.
        ui.messages.QueueAnswers({IDNO});
        ASSERT_TRUE(doc->OnCommand(ID_LIST_IMPORT_TEXT_FILE));
        ASSERT_EQ(ui.prompts.Requests().size(), 1u);
        EXPECT_EQ(Entries(*doc), (Texts{{"Term", "note", ""}}));

        ui.prompts.QueuePath(dir.File("out.txt"));
        ASSERT_TRUE(doc->OnCommand(ID_LIST_EXPORT));
        // Requests pile up: one from the import, one from the export.
        ASSERT_EQ(ui.prompts.Requests().size(), 2u);
        EXPECT_EQ(ReadAll(dir.File("out.txt")), "Term\tnote\t\r\n");
        Close(std::move(doc));
    }
    // The writable document was closed at the end of the block above, so the same file can be
    // opened again, now read-only.
    auto readOnly = Open<CTermListDoc>("t.bjl", kOpenReadOnly);
    ASSERT_TRUE(readOnly);
    CCmdUI state(ID_LIST_IMPORT_TEXT_FILE);
    ASSERT_TRUE(readOnly->OnUpdateCommand(&state));
    EXPECT_FALSE(state.m_bEnabled);
    Close(std::move(readOnly));
}

// ---- the program's templates -------------------------------------------------------------

class ListTemplateTest : public ListDocTest {
protected:
    // The document manager has to exist before templates can be registered with it. The runtime
    // classes tell the templates which document to create for each list kind.
    void SetUp() override {
        app = std::make_unique<CBibrexApp>();
        app->InitDocManager();
        CAppTemplateClasses classes;
        classes.termList = RUNTIME_CLASS(CTermListDoc);
        classes.journalList = RUNTIME_CLASS(CJournalListDoc);
        app->RegisterDocTemplates(classes);
    }
    // Releases references still held on open documents, for instance after a failed test, and then
    // closes them all. The application goes before the directory and the scripted UI, which are
    // destroyed with the fixture.
    void TearDown() override {
        if (app && app->GetDocManager()) {
            for (CDocument* doc : app->GetDocManager()->GetDocuments()) {
                if (auto* fileDoc = dynamic_cast<CFileBasedDocument*>(doc))
                    while (fileDoc->GetRefCount() > 0) fileDoc->Release();
            }
            app->CloseAllDocuments(FALSE);
        }
        app.reset();
    }
    int OpenDocuments() const { return static_cast<int>(app->GetDocManager()->GetDocuments().size()); }

    std::unique_ptr<CBibrexApp> app;
};

TEST_F(ListTemplateTest, ListsOpenByKindWithoutAWindowAndAreRefusedWithOne) {
    // Both files have the same extension, so it cannot tell the kinds apart.
    for (const char* name : {"terms.bjl", "journals.bjl"}) {
        const bool journal = std::string(name) == "journals.bjl";
        std::unique_ptr<CGenericListDoc> made;
        if (journal)
            made = Open<CJournalListDoc>(name);
        else
            made = Open<CTermListDoc>(name);
        ASSERT_TRUE(made);
        CListEntry e("Entry", "abbr");
        ASSERT_TRUE(made->GetFile().AddEntry(e));
        made->GetFile().Commit();
        Close(std::move(made));
        // Compared at the end of the round to show that neither the read-only open nor the refused
        // one changed the file.
        const std::string before = ReadAll(dir.File(name));

        CDocument* doc = app->OpenListFile(dir.File(name), kOpenNoWindow | kOpenReadOnly);
        ASSERT_NE(doc, nullptr) << name;
        EXPECT_EQ(dynamic_cast<CJournalListDoc*>(doc) != nullptr, journal);
        // OpenListFile returns a plain CDocument, so the lookup interface is reached by a cross
        // cast.
        auto* list = dynamic_cast<IListDocument*>(doc);
        ASSERT_NE(list, nullptr);
        CStyledString result;
        list->LookupEntry(CStyledString("entry"), result);
        EXPECT_EQ(result.GetText(), "abbr");
        // Closing must also take the document off the manager's list.
        doc->OnCloseDocument();
        EXPECT_EQ(OpenDocuments(), 0);

        ui.messages.Clear();
        // Without kOpenNoWindow the open is refused with one message, and no half-opened document
        // may stay behind.
        EXPECT_EQ(app->OpenListFile(dir.File(name), 0), nullptr) << name;
        EXPECT_EQ(ui.messages.Messages().size(), 1u);
        EXPECT_EQ(OpenDocuments(), 0);
        EXPECT_EQ(ReadAll(dir.File(name)), before);
    }
}

TEST_F(ListTemplateTest, TheInsertTermListShowsAJournalListFileAndGivesItsAbbreviation) {
    auto made = Open<CJournalListDoc>("journals.bjl");
    ASSERT_TRUE(made);
    for (const char* line : {"Journal of Biology\tJ. Biol.\tmonthly", "Nature\tNat.\tweekly"}) {
        CListEntry e;
        // Builds the entry from a tab-separated line as an import would, without going through a
        // text file.
        ParseJournalImportLine(line, e);
        ASSERT_TRUE(made->GetFile().AddEntry(e));
    }
    made->GetFile().Commit();
    Close(std::move(made));

    // Declared outside the block so that it outlives the list box bound to it.
    FakeGridKit kit{600, 20};
    {
        CInsertTermListBox list;
        kit.Bind(list);
        // The box is bound to the grid kit and initialised before it is given a file.
        list.Init(&kit, nullptr);
        ASSERT_TRUE(list.ShowListFile(dir.File("journals.bjl")));
        EXPECT_TRUE(list.IsJournalList());
        EXPECT_EQ(kit.GetRowCount(), 2);
        GridNotify n;
        // Rows count from 0 in key order: "Journal of Biology" is row 0 and "Nature" row 1.
        n.row = 1;
        n.column = 0;
        ASSERT_TRUE(list.OnGetCellText(n));
        EXPECT_EQ(n.text, "Nature");
        kit.SetCurrentRow(0);
        CStyledString chosen;
        // For a journal list the choice gives the abbreviation, not the title shown in the first
        // column.
        ASSERT_TRUE(list.GetSelectedListEntry(chosen));
        EXPECT_EQ(chosen.GetText(), "J. Biol.");
    }
    // The box opened the file as a document of its own; once the box is destroyed at the end of
    // the block, that document must be gone too.
    EXPECT_EQ(OpenDocuments(), 0);
}

TEST_F(ListTemplateTest, AJournalListPathSetForTheRecentListsEntersRecentJournalLists) {
    // The recent list is shared by the whole program, so it is emptied before the checks and again
    // after them.
    GetRecentJournalLists().RemoveAll();
    CJournalListDoc journal;
    // FALSE keeps the path out of the recent lists. Neither file exists; setting the path is all
    // that counts.
    journal.SetPathName(dir.File("quiet.bjl"), FALSE);
    EXPECT_TRUE(GetRecentJournalLists().GetEntries().empty());
    journal.SetPathName(dir.File("journals.bjl"), TRUE);
    EXPECT_EQ(GetRecentJournalLists().GetEntries(), CStringArray{dir.File("journals.bjl")});
    CTermListDoc terms;
    // A term list asks for the recent lists too, but its path must not turn up among the journal
    // lists.
    terms.SetPathName(dir.File("terms.bjl"), TRUE);
    EXPECT_EQ(GetRecentJournalLists().GetEntries(), CStringArray{dir.File("journals.bjl")});
    GetRecentJournalLists().RemoveAll();
}

}  // namespace
