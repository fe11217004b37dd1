// The bibliography job over a real database and a style opened through the
// application: the title, entry order and numbers, one record per Next, a
// record that cannot be opened, the number column's layout with fixed
// metrics, the page layout and formatter settings, the record choice, saving
// (every kind, Cancel, a write error) and Copy Formatted Records.

#include "bibliography/bibliography_job.h"

#include <gtest/gtest.h>

#include "bibliography/bibliography_print_view.h"

#include <fstream>
#include <set>
#include <sstream>

#include "bibliography/bibliography_save.h"
#include "bibliography/bibliography_settings.h"
#include "bibliography/database_bibliography_document.h"
#include "bibliography/record_choice.h"
#include "formatting/style_text.h"
#include "output/printer_geometry.h"
#include "output/rtf_writer.h"
#include "output/styled_string_writer.h"
#include "output/text_measurer.h"
#include "output/text_writer.h"
#include "output/writer_factory.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/record_operation.h"
#include "tests/bibliography/holey_document.h"
#include "tests/bibliography/save_test_files.h"
#include "tests/formatting/style_test_app.h"

namespace {

// The template prints the title and a period, so a record titled A appears as "A." in the expected
// texts. A change to this style changes nearly every expected report below.
const char* const kStyleText =
    "bibrex-style 1\n"
    "header title=\"Job\" comments=\"\"\n"
    "layout title=\"References\" order=0 numbering=1 start=1 prefix=\"\" suffix=\". \" alignment=1\n"
    "section default\n"
    "template \"<Title>.\"\n";

// The database document of the tests, with its holes, whose failing sort
// slot is not built (its progress cancelled).
class TestDocument : public bibtest::HoleyDocument {
public:
    using bibtest::HoleyDocument::HoleyDocument;
    // A FALSE result stands for a sort that was not finished; other slots go on to the real sort.
    BOOL BuildSort(int slot) override {
        return slot == failingSlot ? FALSE : CDatabaseBibliographyDocument::BuildSort(slot);
    }
    // The value -1 stands for no failing slot.
    int failingSlot = -1;
};

// A text writer that says whether its document was ended.
class EndingTextWriter : public CTextWriter {
public:
    // The flag is set after the base call, so it stays false if that call throws.
    void EndDocument() override {
        CTextWriter::EndDocument();
        ended = true;
    }
    bool ended = false;
};

class JobTest : public fmttest::StyleTest {
protected:
    // A failed ASSERT here returns at once and the test body is skipped, but TearDown still runs,
    // perhaps without a database.
    void SetUp() override {
        StyleTest::SetUp();
        COutputStyleDoc* style = NewStyle();
        CString error;
        ASSERT_TRUE(ReadStyleText(kStyleText, *style, error)) << error;
        stylePath = File("job.bos");
        // The job opens the style by its path, so the style has to be on disk before a test
        // starts.
        SaveAndClose(style, stylePath);
        db = std::make_unique<DBDatabase>();
        db->SetPathName(File("job.bdt"));
        db->Create();
        ASSERT_TRUE(db->Open(CFile::modeReadWrite | CFile::shareExclusive));
        // The document works on this database, which therefore has to be open first and has to
        // outlive it.
        document = std::make_unique<TestDocument>(*db);
        settings.m_strStylePath = stylePath;
        settings.m_refList.m_title = CStyledString("References");
    }
    void TearDown() override {
        // The document goes before the database it was built on. The null check below covers a
        // SetUp that stopped early.
        document.reset();
        if (db && db->IsOpen()) db->Close();
        db.reset();
        StyleTest::TearDown();
    }

    // Stores records titled by the letters of titles, record numbers 1, 2, ...
    void AddRecords(const std::string& titles) {
        for (char c : titles) AddTitled(CString(1, c));
        db->Commit();
    }
    // Adds one record without committing; AddRecords commits once after its whole loop.
    void AddTitled(const CString& title) {
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(db.get());
        // Field 4 is what <Title> in the style prints.
        r.SetField(4, CStyledString(title));
        const LONG id = db->GetFreeRecordNumber();
        db->AddRecord(r, id);
        // The set grows along with the database, so a test can pass it as "every record" without
        // asking the database.
        all.Add(id);
    }

    // The whole report as plain text, CR LF line ends made "|".
    std::string Report(const DBRecordSet& records, EndingTextWriter* seen = nullptr) {
        // The memory file is declared before the writer that is attached to it, so it is destroyed
        // after the writer.
        CMemFile file;
        EndingTextWriter writer;
        writer.AttachFile(&file);
        {
            // The job gets its own scope, so it is finished and destroyed before the bytes are
            // read.
            CBibliographyJob job(&writer);
            // The ASSERT macros return without a value and cannot be used in a function that
            // returns a string, so a failed open is only recorded here.
            EXPECT_TRUE(job.Open(*document, records, settings, &measurer));
            // The order is Open, Begin, Next until it returns false, then End. The loop body is
            // empty because Next itself writes the entry.
            job.Begin();
            while (job.Next()) {
            }
            job.End();
        }
        // Only the flag is handed back; the caller's writer is never attached to a file.
        if (seen != nullptr) seen->ended = writer.ended;
        std::string text(file.GetBytes().begin(), file.GetBytes().end());
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The bounds test protects the look at the following character, and a CR without an LF
            // is copied as it is. "A." with its line end becomes "A.|".
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                out += '|';
                ++i;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    CString stylePath;
    std::unique_ptr<DBDatabase> db;
    std::unique_ptr<TestDocument> document;
    CBibliographySettings settings;
    // Fixed character widths make the layout independent of the fonts installed.
    CFixedTextMeasurer measurer;
    DBRecordSet all;
};

TEST_F(JobTest, ReportsTitleEntriesAndOrder) {
    AddRecords("ABC");
    settings.m_refList.m_nSpaceAfter = 0;
    EndingTextWriter seen;
    // The title is followed by one blank paragraph. Each entry is a tab to the right-aligned
    // number, the number with its suffix ". ", a second tab, and the formatted record.
    EXPECT_EQ(Report(all, &seen), "References||\t1. \tA.|\t2. \tB.|\t3. \tC.|");
    EXPECT_TRUE(seen.ended);

    // Descending: the entries come last to first, the numbers still count up.
    settings.m_refList.m_bAscending = 0;
    EXPECT_EQ(Report(all), "References||\t1. \tC.|\t2. \tB.|\t3. \tA.|");

    // An empty title writes no title and no blank paragraphs.
    settings.m_refList.m_title = CStyledString();
    EXPECT_EQ(Report(all), "\t1. \tC.|\t2. \tB.|\t3. \tA.|");
}

TEST_F(JobTest, EmptySetWritesTitleAndEndsDocument) {
    AddRecords("AB");
    EndingTextWriter seen;
    // Report also expects Open to succeed, so a set without records is a valid job and not an
    // error.
    EXPECT_EQ(Report(DBRecordSet(), &seen), "References||");
    EXPECT_TRUE(seen.ended);
}

TEST_F(JobTest, FormatsOneRecordPerNext) {
    AddRecords("ABCD");
    settings.m_refList.m_title = CStyledString();
    settings.m_refList.m_nSpaceAfter = 0;
    // This writer collects its output in memory, so the text can be inspected between two calls of
    // Next.
    CStyledStringWriter writer;
    CBibliographyJob job(&writer);
    ASSERT_TRUE(job.Open(*document, all, settings, &measurer));
    ASSERT_TRUE(job.Begin());
    for (int k = 1; k <= 4; ++k) {
        ASSERT_TRUE(job.Next());
        const CString& text = writer.result.GetText();
        // With no title and no extra spacing each entry adds exactly one CR, so the CR count
        // equals the number of entries written.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), k) << text;
        EXPECT_EQ(job.GetDoneCount(), k);
    }
    // After the fourth record there is nothing left, and the call reports that instead of writing.
    EXPECT_FALSE(job.Next());
    job.End();
}

TEST_F(JobTest, RecordThatCannotBeOpenedIsPassedOverAndReportedOnce) {
    AddRecords("ABCD");
    settings.m_refList.m_nSpaceAfter = 0;
    // GetNext(-1) gives the first number in the set, and GetNext of that gives the second, which
    // is record B.
    document->holes = {all.GetNext(all.GetNext(-1))};  // the second record
    ui.messages.Clear();
    EndingTextWriter seen;
    // A record passed over uses up no number: C takes 2 and D takes 3.
    EXPECT_EQ(Report(all, &seen), "References||\t1. \tA.|\t2. \tC.|\t3. \tD.|");
    EXPECT_TRUE(seen.ended);
    ASSERT_EQ(ui.messages.Texts().size(), 1u);
    EXPECT_EQ(ui.messages.Texts()[0], FormatFailedRecordsText(1));
}

TEST_F(JobTest, StyleThatDoesNotOpenFailsTheOpen) {
    AddRecords("A");
    settings.m_strStylePath = File("missing.bos");
    CTextWriter writer;
    CBibliographyJob job(&writer);
    EXPECT_FALSE(job.Open(*document, all, settings, &measurer));
    // Next is false after a failed Open, so a loop over Next ends at once.
    EXPECT_FALSE(job.Next());
}

// ---- the number column ----------------------------------------------------------------

struct ColumnCase {
    // The first three rows of fields are the input, the last row the expected paragraph. A tab
    // type of 2 is a right-aligned stop and 0 a left-aligned one; tab1 and type1 count only if
    // there is a stop, tab2 only if there are two.
    const char* name;
    int numbering, alignment, start, entries;
    const char *prefix, *suffix;
    int first, hanging;
    int tabCount, tab1, type1, tab2, left, firstLine;
};

// Measured widths move up to stops 180 twips apart, for example 400 to 540. The number of digits
// comes from the last number printed, start + entries - 1. In "left, hanging 720" the stop at 540
// plus the hanging indent gives a left indent of 1260, and the first line is pulled back by the
// same amount. With no alignment or no numbering there are no stops, and the first line is 360 -
// 720 = -360 from the left indent.
TEST(LayoutNumberColumnTest, FixedMetricsCases) {
    // Size 10: every character, the tab too, advances 100 twips.
    const ColumnCase cases[] = {
        // Widest "0"; "0. " 300 -> 360; "0. \t" 400 -> 540.
        {"right, 9 entries", 1, 1, 1, 9, "", ". ", 0, 0, 2, 360, 2, 540, 540, -540},
        // "0." 200 -> 360 and "0.\t" 300 -> 360: the second stop 180 further.
        {"right, second stop pushed", 1, 1, 1, 9, "", ".", 0, 0, 2, 360, 2, 540, 540, -540},
        // 95 + 10 - 1 = 104: "000. \t" 600 -> 720.
        {"left, start 95", 1, 0, 95, 10, "", ". ", 0, 0, 1, 720, 0, 0, 720, -720},
        {"left, hanging 720", 1, 0, 1, 9, "", ". ", 0, 720, 1, 540, 0, 0, 1260, -1260},
        {"left, first line 720", 1, 0, 1, 9, "", ". ", 720, 0, 1, 1260, 0, 0, 0, 720},
        {"alignment none", 1, 2, 1, 9, "", ". ", 360, 720, 0, 0, 0, 0, 720, -360},
        {"numbering off", 0, 0, 1, 9, "", ". ", 360, 720, 0, 0, 0, 0, 720, -360},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBibliographySettings settings;
        settings.m_refList.m_bNumbering = c.numbering;
        settings.m_refList.m_nAlignment = c.alignment;
        settings.m_refList.m_nStart = c.start;
        settings.m_refList.m_prefix = CStyledString(c.prefix);
        settings.m_refList.m_suffix = CStyledString(c.suffix);
        settings.m_refList.m_nFirstIndent = c.first;
        settings.m_refList.m_nHangingIndent = c.hanging;
        CTextWriter writer;
        CFixedTextMeasurer measurer;
        // The layout goes into the writer's page setup, so no file has to be attached for this
        // test.
        LayoutNumberColumn(settings, writer, c.entries, measurer);
        const CParaFormat& para = writer.page.para;
        EXPECT_EQ(para.tabCount, c.tabCount);
        // Stops are compared only as far as the expected count reaches; entries beyond it have no
        // expected value.
        if (c.tabCount >= 1) {
            EXPECT_EQ(para.tabs[0].position, c.tab1);
            EXPECT_EQ(para.tabs[0].type, c.type1);
        }
        if (c.tabCount == 2) {
            EXPECT_EQ(para.tabs[1].position, c.tab2);
            // The second stop is where the record's text begins, so it is left-aligned even when
            // the number before it is right-aligned.
            EXPECT_EQ(para.tabs[1].type, 0);
        }
        EXPECT_EQ(para.leftIndent, c.left);
        EXPECT_EQ(para.firstIndent, c.firstLine);
        EXPECT_EQ(para.rightIndent, 0);
    }
}

TEST(ApplyPageLayoutTest, CopiesLayoutFontAndSpacing) {
    CBibliographySettings settings;
    // The four margins all differ, so a value copied to the wrong side would show.
    settings.m_pageLayout.m_nLeftMargin = 100;
    settings.m_pageLayout.m_nTopMargin = 200;
    settings.m_pageLayout.m_nRightMargin = 300;
    settings.m_pageLayout.m_nBottomMargin = 400;
    settings.m_pageLayout.m_nFirstPageNumber = 7;
    settings.m_pageLayout.m_bTitlePage = 0;
    settings.m_pageLayout.m_nNumberPosition = 0;
    settings.m_pageLayout.m_nNumberAlignment = 2;
    settings.m_strFontName = "Arial";
    settings.m_nFontSize = 14;
    settings.m_refList.m_nLineSpacing = 2;
    settings.m_refList.m_nSpaceAfter = 3;
    // Without an aligned number column the hanging indent arrives unchanged as the left indent,
    // 360 below.
    settings.m_refList.m_nAlignment = CRefListSettings::kAlignNone;
    settings.m_refList.m_nHangingIndent = 360;
    CTextWriter writer;
    // The style is set before the call, because the settings supply only a face and a size and
    // must not wipe it.
    writer.page.font.style = 2;
    CFixedTextMeasurer measurer;
    ApplyPageLayout(writer, settings, 5, measurer);
    const CPageSetup& page = writer.page;
    EXPECT_EQ(page.leftMargin, 100);
    EXPECT_EQ(page.topMargin, 200);
    EXPECT_EQ(page.rightMargin, 300);
    EXPECT_EQ(page.bottomMargin, 400);
    // No line above asks for page numbers, yet the page must have them after the call.
    EXPECT_TRUE(page.pageNumbers);
    EXPECT_EQ(page.firstPageNumber, 7);
    EXPECT_FALSE(page.titlePage);
    EXPECT_EQ(page.numberPosition, 0);
    EXPECT_EQ(page.numberAlignment, 2);
    EXPECT_STREQ(page.font.face, "Arial");
    EXPECT_EQ(page.font.size, 14);
    EXPECT_EQ(page.font.style, 2);  // style bits stay
    EXPECT_EQ(page.para.lineSpacing, 2);
    EXPECT_EQ(page.para.spaceAfter, 3);
    EXPECT_EQ(page.para.leftIndent, 360);
    // The writer's current paragraph must match the page's default one, so that the first text
    // written already has this layout.
    EXPECT_EQ(writer.para, page.para);
}

TEST(SetFormatterSettingsTest, PrintedFieldsAndNumbering) {
    CBibliographySettings settings;
    settings.m_fields.m_bShowNotes = 0;
    settings.m_fields.m_bShowRecordNumbers = 1;
    settings.m_refList.m_nAlignment = CRefListSettings::kAlignLeft;
    settings.m_refList.m_prefix = CStyledString("[");
    CRecordFormatter formatter;
    SetFormatterSettings(formatter, settings);
    // Field 42 carries the notes and field 0 the record number; each follows its own switch.
    EXPECT_FALSE(formatter.GetPrintedFields().Contains(42));
    EXPECT_TRUE(formatter.GetPrintedFields().Contains(0));
    EXPECT_EQ(formatter.GetNumbering().m_nAlignment, CRefListSettings::kAlignLeft);
    EXPECT_EQ(formatter.GetNumbering().m_prefix.GetText(), "[");
    // The suffix was not set above, so this is the default from the settings.
    EXPECT_EQ(formatter.GetNumbering().m_suffix.GetText(), ". ");
}

// ---- the record choice ----------------------------------------------------------------

TEST(RecordChoiceTest, HighlightedCountAndDisplayedRecords) {
    // The choice depends on the highlighted set and on the displayed-records setting. The listed
    // set has five records and the marked set only one, so the possible results cannot be
    // confused.
    bxtest::ScriptedUi ui;
    DBRecordSet listed, marked;
    for (int id = 1; id <= 5; ++id) listed.Add(id);
    marked.Add(4);
    auto highlighted = [](std::initializer_list<int> ids) {
        DBRecordSet set;
        for (int id : ids) set.Add(id);
        return set;
    };
    struct Case {
        std::initializer_list<int> highlighted;
        int displayed;
        const DBRecordSet* expected;
    };
    const DBRecordSet two = highlighted({2, 3});
    // A single highlighted record does not count as a choice: with {2} the setting decides, 0 for
    // the listed and 1 for the marked records. From two highlighted records on, the highlighted
    // set wins whatever the setting is.
    const Case cases[] = {
        {{}, 0, &listed}, {{2}, 0, &listed}, {{2, 3}, 0, &two},
        {{}, 1, &marked}, {{2}, 1, &marked}, {{2, 3}, 1, &two},
    };
    for (const Case& c : cases) {
        // The setting is kept outside the arguments, so it has to be set again before each call.
        SetDisplayedRecords(c.displayed);
        EXPECT_TRUE(ChooseBibliographyRecords(highlighted(c.highlighted), marked, listed) == *c.expected)
            << c.highlighted.size() << " highlighted, displayed " << c.displayed;
    }
}

// ---- saving and copying ---------------------------------------------------------------

using savetest::ReadFile;

TEST_F(JobTest, SavesEveryKind) {
    AddRecords("ABC");
    for (int kind = 0; kind < kWordProcessorFormatCount; ++kind) {
        SCOPED_TRACE(kind);
        const CString path = File("save" + std::to_string(kind));
        auto writer = CreateFileWriter(kind);
        writer->OpenFile(path.c_str());
        // The writer is moved into the call, so the test has no writer left to close before it
        // reads the file by name.
        EXPECT_EQ(SaveBibliography(*document, all, settings, std::move(writer), path, &measurer), SaveResult::kSaved);
        const std::string bytes = ReadFile(path);
        // C is the last record, so finding its text shows that the save reached the end.
        EXPECT_NE(bytes.find("C."), std::string::npos);
        // The kinds up to this one are checked as RTF, which must end with its closing brace. The
        // remaining kinds are checked only for the text of the last entry.
        if (kind <= kWordProcessorWordPerfect6) {
            EXPECT_EQ(bytes.back(), '}');
            EXPECT_NE(bytes.find("\\fldinst PAGE"), std::string::npos);  // saves carry page numbers
        }
    }
}

TEST_F(JobTest, CancelledSaveEndsTheDocumentOverTheEntriesSoFar) {
    std::string titles;
    for (int i = 0; i < 100; ++i) titles += 'x';
    AddRecords(titles);
    settings.m_refList.m_title = CStyledString();
    settings.m_refList.m_nSpaceAfter = 0;
    // Step 51 comes after the 50th entry, which gives the 50 expected below.
    ui.progress.CancelAtStep(51);  // step 1 follows Begin; step k + 1 the k-th entry
    ui.messages.Clear();
    const CString path = File("cancel.rtf");
    auto writer = CreateFileWriter(kWordProcessorMicrosoftWord);
    writer->OpenFile(path.c_str());
    EXPECT_EQ(SaveBibliography(*document, all, settings, std::move(writer), path, &measurer),
              SaveResult::kCancelled);
    const std::string bytes = ReadFile(path);
    std::size_t entries = 0;
    // All titles are alike, so counting "x." counts the entries; the search resumes one character
    // after each match.
    for (std::size_t at = bytes.find("x."); at != std::string::npos; at = bytes.find("x.", at + 1)) ++entries;
    EXPECT_EQ(entries, 50u);
    // The closing brace shows that a cancelled save leaves a complete RTF document in place of a
    // cut-off one.
    EXPECT_EQ(bytes.back(), '}');
    ASSERT_EQ(ui.messages.Texts().size(), 1u);
    EXPECT_EQ(ui.messages.Texts()[0], FormatPartialSaveText(50, 100));
    // The comparison above would accept any wording the helper returns, so this one checks that
    // both counts really appear.
    EXPECT_NE(ui.messages.Texts()[0].find("50 of 100"), CString::npos);
}

using savetest::FullFile;

TEST_F(JobTest, WriteErrorRemovesTheFileAndShowsTheError) {
    AddRecords("AB");
    const CString path = File("broken.txt");
    // The temporary stream closes at the end of this statement, so a closed file is waiting under
    // the path.
    std::ofstream(path) << "partial";
    FullFile full;
    auto writer = CreateFileWriter(kWordProcessorText);
    // The writer writes to the failing file object, while the path passed to the save names the
    // file on disk that has to go.
    writer->AttachFile(&full);
    ui.messages.Clear();
    EXPECT_EQ(SaveBibliography(*document, all, settings, std::move(writer), path, &measurer), SaveResult::kFailed);
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_EQ(ui.messages.Texts().size(), 1u);
}

TEST_F(JobTest, CopyFormattedRecordsPutsTheRtfWritersBytes) {
    AddRecords("AB");
    // The expected bytes come from running a job by hand over the same records and settings, so
    // the test does not depend on the details of the RTF text.
    CMemFile expected;
    {
        CRTFWriter writer(0);
        writer.AttachFile(&expected);
        CBibliographyJob job(&writer);
        ASSERT_TRUE(job.Open(*document, all, settings, &measurer));
        job.Begin();
        while (job.Next()) {
        }
        job.End();
    }
    ASSERT_TRUE(CopyFormattedRecords(*document, all, settings, &measurer));
    // Checked with ASSERT first, because at() throws if the format was never published.
    ASSERT_EQ(ui.clipboard.Published().count(kRichTextFormat), 1u);
    EXPECT_EQ(ui.clipboard.Published().at(kRichTextFormat), expected.GetBytes());
}

TEST_F(JobTest, CancelledCopyKeepsTheClipboard) {
    AddRecords("ABC");
    const std::vector<BYTE> old{'o', 'l', 'd'};
    ui.clipboard.Open(nullptr);
    ui.clipboard.Empty();
    // The old content goes in through the usual clipboard order: open, empty, set, close.
    ui.clipboard.SetData(kRichTextFormat, old);
    ui.clipboard.Close();
    ui.progress.CancelAtStep(2);
    EXPECT_FALSE(CopyFormattedRecords(*document, all, settings, &measurer));
    // A cancelled copy must leave the clipboard alone, so it may be emptied only once the whole
    // text is ready.
    EXPECT_EQ(ui.clipboard.Published().at(kRichTextFormat), old);
}

// ---- the print view ------------------------------------------------------------------

class PrintViewTest : public JobTest {
protected:
    // The base SetUp comes first because the view is built on its document and measurer.
    void SetUp() override {
        JobTest::SetUp();
        COutputStyleDoc* other = NewStyle();
        CString error;
        ASSERT_TRUE(ReadStyleText("bibrex-style 1\nlayout title=\"Works Cited\" order=2\nsection default\n"
                                  "template \"<Title>!\"\n",
                                  *other, error))
            << error;
        otherPath = File("other.bos");
        SaveAndClose(other, otherPath);
        view = std::make_unique<CBibliographyPrintView>(*document, measurer, VirtualDefaultPrinter());
        // Collects the style path of each stored settings object, so a test can tell whether and
        // how often the view stored them.
        view->storeSettings = [this](const CBibliographySettings& s) { stored.push_back(s.m_strStylePath); };
    }
    void TearDown() override {
        // The view refers to the document, which the base TearDown destroys, so the view has to go
        // first.
        view.reset();
        JobTest::TearDown();
    }
    CString otherPath;
    std::unique_ptr<CBibliographyPrintView> view;
    CStringArray stored;
};

TEST_F(PrintViewTest, PagesAreComposedOnlyAsFarAsAsked) {
    std::string titles(300, 'x');
    AddRecords(titles);
    // The job is prepared first, then printing begins, and only then is the page source asked for
    // pages.
    ASSERT_TRUE(view->PrepareJob(all, settings));
    view->BeginPrinting();
    IPageSource* pages = view->GetPageSource();
    ASSERT_TRUE(pages->MakePageFinal(1));
    const int first = view->GetJob()->GetDoneCount();
    EXPECT_GT(first, 0);
    // The upper bound is loose on purpose; it only has to prove that most of the 300 records are
    // still waiting.
    EXPECT_LT(first, 150);  // a page holds some dozens of these entries
    EXPECT_FALSE(pages->IsComplete());
    pages->MakePageFinal(1);  // back to page 1: nothing formatted again
    EXPECT_EQ(view->GetJob()->GetDoneCount(), first);
    // The page count can grow while pages are composed, so the loop goes on until the source is
    // complete and the last page has been asked for.
    for (int n = 1; !pages->IsComplete() || n <= pages->PageCount(); ++n) pages->MakePageFinal(n);
    EXPECT_EQ(view->GetJob()->GetDoneCount(), 300);
    view->EndPrinting();
}

TEST_F(PrintViewTest, StyleChangeKeepsTheOldSettingsWhenItFails) {
    AddRecords("AB");
    ASSERT_TRUE(view->PrepareJob(all, settings));
    // The pointer is kept to show that a failed change leaves the very same job in place, not an
    // equal new one.
    CBibliographyJob* job = view->GetJob();
    EXPECT_FALSE(view->SetStylePath(stylePath));  // the same style: nothing to do

    EXPECT_FALSE(view->SetStylePath(File("missing.bos")));
    EXPECT_EQ(view->GetStylePath(), stylePath);
    EXPECT_EQ(view->GetJob(), job);

    // The other style has order=2, so opening it works and only its sort fails, later than with
    // the missing file.
    document->failingSlot = 2;  // the other style's order cannot be sorted
    EXPECT_FALSE(view->SetStylePath(otherPath));
    EXPECT_EQ(view->GetStylePath(), stylePath);
    // Order 0 belongs to the first style; a 2 here would mean the new settings had been taken over
    // before the sort succeeded.
    EXPECT_EQ(view->GetSettings().m_refList.m_nOrder, 0);
    EXPECT_EQ(view->GetJob(), job);
    // Neither the unchanged style nor the two failures may reach the stored settings.
    EXPECT_TRUE(stored.empty());

    document->failingSlot = -1;
    view->BeginPrinting();
    EXPECT_TRUE(view->SetStylePath(otherPath));
    EXPECT_EQ(view->GetStylePath(), otherPath);
    // The title now comes from the new style's layout line and replaces "References" from the
    // fixture.
    EXPECT_EQ(view->GetSettings().m_refList.m_title.GetText(), "Works Cited");
    EXPECT_NE(view->GetJob(), job);
    // The change only marks the pages as out of date; they are composed again when the next page
    // is asked for, which clears the mark.
    EXPECT_TRUE(view->IsRepaginationDue());
    EXPECT_EQ(stored, CStringArray{otherPath});
    ASSERT_TRUE(view->GetPageSource()->MakePageFinal(1));
    EXPECT_FALSE(view->IsRepaginationDue());
}

}  // namespace
