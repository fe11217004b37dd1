// The record preview pane's logic on a real styled-text view: the styled
// writer's runs, the 350 ms delay while the list moves, the empty pane on
// every failure, the wait cursor, no title, and reformatting when the style
// changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <stdexcept>

#include "bibliography/bibliography_settings.h"
#include "bibliography/database_bibliography_document.h"
#include "formatting/style_text.h"
#include "platform/core/file.h"
#include "records/record_preview.h"
#include "records/ui/paige_view.h"
#include "records/ui/paige_writer.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "tests/formatting/style_test_app.h"

namespace {

// The layout title "References" is there so that a test can prove it stays out of the pane. With
// this template a title "T" comes out as the number, the suffix ". " and then "T.". The pane
// numbers from 0 in spite of start=1.
const char* const kStyleText =
    "bibrex-style 1\n"
    "header title=\"Pane\" comments=\"\"\n"
    "layout title=\"References\" order=0 numbering=1 start=1 prefix=\"\" suffix=\". \" alignment=1\n"
    "section default\n"
    "template \"<Title>.\"\n";

// Never fires by itself: a test calls OnTimer() by hand, so no test waits out a real delay.
// Start() on a running timer counts again, which lets starts reveal restarts.
class FakeTimer : public IPreviewTimer {
public:
    void Start(int ms) override {
        running = true;
        lastMs = ms;
        ++starts;
    }
    void Stop() override { running = false; }
    bool IsRunning() const override { return running; }
    bool running = false;
    int lastMs = 0;
    int starts = 0;
};

// Writes into a real view while counting. The tests read writers as the number of formattings, and
// waits as a balance that is back at 0 once each BeginWaitCursor() has met its EndWaitCursor().
class ViewTarget : public IRecordPreviewTarget {
public:
    explicit ViewTarget(CPaigeView& view) : m_view(view) {}
    void ClearPreview() override { m_view.DeleteRange(0, m_view.GetTextLength()); }
    std::unique_ptr<COutputWriter> MakePreviewWriter() override {
        ++writers;
        return std::make_unique<CPaigeWriter>(m_view);
    }
    void BeginWaitCursor() override { ++waits; }
    void EndWaitCursor() override { --waits; }
    int writers = 0;
    int waits = 0;

private:
    CPaigeView& m_view;
};

class RecordPreviewTest : public fmttest::StyleTest {
public:
    // Public, like the fields further down, because the failure table reaches them through a
    // RecordPreviewTest&, and C++ refuses a derived test class protected access through a
    // reference to its base.
    CString Path(const CString& name) const { return File(name); }

protected:
    void SetUp() override {
        StyleTest::SetUp();
        COutputStyleDoc* style = NewStyle();
        CString error;
        ASSERT_TRUE(ReadStyleText(kStyleText, *style, error)) << error;
        stylePath = File("pane.bos");
        SaveAndClose(style, stylePath);
        db = std::make_unique<DBDatabase>();
        db->SetPathName(File("pane.bdt"));
        db->Create();
        ASSERT_TRUE(db->Open(CFile::modeReadWrite | CFile::shareExclusive));
        document = std::make_unique<CDatabaseBibliographyDocument>(*db);
        stored.m_strStylePath = stylePath;
        // The callback reads the flags and stored anew at each call, so a test changes the outcome
        // (an exception, no settings, or a copy of stored) by setting a field, without calling
        // SetDocument() again.
        preview.SetDocument(document.get(), [this](CBibliographySettings& s) {
            if (throwing) throw std::runtime_error("settings");
            if (!haveSettings) return FALSE;
            s = stored;
            return TRUE;
        });
        // Assigning current is how a test moves the list; the preview learns of it at its next
        // OnIdle().
        preview.Follow([this]() { return current; });
        view.resize(400, 200);
    }
    void TearDown() override {
        // The document was built on *db, so it goes before the database is closed and freed. db is
        // still null here if SetUp() stopped at reading the style.
        document.reset();
        if (db && db->IsOpen()) db->Close();
        db.reset();
        StyleTest::TearDown();
    }
    // Stores a record with field 4 alone, the one the style prints as <Title>, and returns its
    // number for use as current.
    LONG Add(const CStyledString& title) {
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(db.get());
        r.SetField(4, title);
        const LONG id = db->GetFreeRecordNumber();
        db->AddRecord(r, id);
        db->Commit();
        return id;
    }
    // The list moves to id, an idle pass follows and the timer fires.
    void ShowSettled(LONG id) {
        current = id;
        // The idle pass only starts the delay; the formatting happens in OnTimer(), so the text is
        // there when this returns. Both get true, for a visible pane.
        preview.OnIdle(true);
        preview.OnTimer(true);
    }
    CString Text() const { return view.GetText(); }

public:
    CString stylePath;
    std::unique_ptr<DBDatabase> db;
    std::unique_ptr<CDatabaseBibliographyDocument> document;
    CBibliographySettings stored;
    bool haveSettings = true;
    bool throwing = false;
    LONG current = -1;
    CPaigeView view;
    FakeTimer timer;
    // Declaration order matters: target binds to view, and preview to timer and target, so those
    // must be constructed first and destroyed last.
    ViewTarget target{view};
    DBRecordPreview preview{timer, target};
};

TEST_F(RecordPreviewTest, TheEntryArrivesWithItsStylesAndNoTitle) {
    CStyledString title;
    title.AppendRun("Plain ", 6, CStyleRun(0, 0, "", 6));
    title.AppendRun("Italic", 6, CStyleRun(kFontItalic, 0, "", 6));
    ShowSettled(Add(title));
    // The entry as the style numbers it (from 0 in the pane), one paragraph.
    EXPECT_EQ(Text(), "\t0. \tPlain Italic.\r");
    EXPECT_EQ(Text().find("References"), CString::npos);
    bool sawItalic = false;
    // The entry's text puts "Italic" at offsets 11 to 17, the end excluded. If the style leaked
    // onto the template's full stop, the piece would be "Italic." and fail in the else branch.
    for (const StyledTextRunInfo& run : view.WalkStyleRuns()) {
        const CString piece = view.GetText(run.offset, run.next);
        if (piece == "Italic") {
            sawItalic = true;
            EXPECT_EQ(run.styleWord, kEngineItalic);
        } else {
            EXPECT_EQ(run.styleWord & kEngineItalic, 0u) << piece;
        }
    }
    // Without this the loop would also pass if the italic style had been lost altogether.
    EXPECT_TRUE(sawItalic);
    EXPECT_EQ(target.waits, 0);
    EXPECT_EQ(preview.GetStylePath(), stylePath);
}

TEST_F(RecordPreviewTest, HoldingDownFormatsNothingUntilTheDelayAfterTheLastMove) {
    LONG ids[5];
    for (LONG& id : ids) id = Add(CStyledString("T"));
    for (LONG id : ids) {
        current = id;
        preview.OnIdle(true);
        preview.OnIdle(true);  // a second idle pass on the same record restarts nothing
    }
    EXPECT_EQ(target.writers, 0);
    // Ten idle passes but five moves, hence five starts.
    EXPECT_EQ(timer.starts, 5);
    EXPECT_EQ(timer.lastMs, 350);
    EXPECT_TRUE(timer.IsRunning());
    // The shown record is already the last one moved to, although nothing has been formatted yet.
    EXPECT_EQ(preview.GetShownRecord(), ids[4]);
    preview.OnTimer(true);
    EXPECT_EQ(target.writers, 1);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_NE(Text().find("T."), CString::npos);

    // A hidden pane neither watches nor formats.
    current = ids[0];
    preview.OnIdle(false);
    EXPECT_FALSE(timer.IsRunning());
    // The missed move is remembered as staleness, and even a timer tick makes no writer while the
    // pane is hidden.
    EXPECT_TRUE(preview.IsStale());
    preview.OnTimer(false);
    EXPECT_EQ(target.writers, 1);
}

TEST_F(RecordPreviewTest, EveryFailureEmptiesThePane) {
    const LONG id = Add(CStyledString("Kept"));
    const struct {
        const char* name;
        std::function<void(RecordPreviewTest&)> breakIt;
    } cases[] = {
        {"the list is empty", [](RecordPreviewTest& t) { t.current = -1; }},
        {"no preview settings", [](RecordPreviewTest& t) { t.haveSettings = false; }},
        {"the style is gone", [](RecordPreviewTest& t) { t.stored.m_strStylePath = t.Path("gone.bos"); }},
        {"the record is gone", [](RecordPreviewTest& t) { t.current = 9999; }},
        {"reading the settings throws", [](RecordPreviewTest& t) { t.throwing = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous case broke; current is put back by ShowSettled().
        haveSettings = true;
        throwing = false;
        stored.m_strStylePath = stylePath;
        ShowSettled(id);
        // The pane must hold text first, or finding it empty below would prove nothing.
        ASSERT_NE(Text().find("Kept."), CString::npos);
        c.breakIt(*this);
        // Cases that keep the record give an idle pass no move to notice, so they format directly;
        // those that change current take the path through the timer.
        if (current == id) preview.Format();
        else ShowSettled(current);
        EXPECT_EQ(Text(), "");
        EXPECT_EQ(target.waits, 0);
    }
    ui.messages.Clear();
}

TEST_F(RecordPreviewTest, OnlyItsOwnStyleOrItsHintsReformat) {
    const LONG id = Add(CStyledString("Old"));
    ShowSettled(id);
    const int before = target.writers;
    preview.OnStyleChanged(File("other.bos"));
    EXPECT_EQ(target.writers, before);
    // A path that differs only in case still names the same style. The cast to unsigned char is
    // needed because toupper() is undefined for negative values.
    CString upper = stylePath;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    preview.OnStyleChanged(upper);
    EXPECT_EQ(target.writers, before + 1);
    // One formatting for the style and one for each of these three hints make before + 4; 0x8001
    // adds none.
    for (long hint : {0x8000L, 0x8008L, 0x800AL}) preview.OnUpdateHint(hint);
    EXPECT_EQ(target.writers, before + 4);
    preview.OnUpdateHint(0x8001);
    EXPECT_EQ(target.writers, before + 4);
}

TEST(PaigeWriter, WritesRunsAndParagraphsAsTheDriverSetsThem) {
    CPaigeView view;
    // Old text, to show that BeginDocument() empties the view.
    view.InsertText("stale", 0);
    CPaigeWriter writer(view);
    writer.BeginDocument();
    EXPECT_EQ(view.GetTextLength(), 0);
    writer.font = CFontSpec("Arial", 0, 12);
    writer.para.alignment = 1;
    writer.Write("Title\r", 6);
    // font and para are state that holds for later writes, so the title's centring has to be
    // switched off before the body.
    writer.para.alignment = 0;
    writer.para.leftIndent = 1440;
    const struct {
        int style;
        const char* text;
        unsigned word;
    } runs[] = {
        {0, "plain", 0},
        {kFontBold | kFontUnderline, "bu", kEngineBold | kEngineUnderline},
        {kFontSuperscript, "sup", kEngineSuperscript},
        {kFontSubscript, "sub", kEngineSubscript},
    };
    for (const auto& r : runs) {
        writer.font = CFontSpec("Courier New", r.style, 10);
        writer.WriteString(r.text);
    }
    writer.EndDocument();
    EXPECT_EQ(view.GetText(), "Title\rplainbusupsub");
    const std::vector<StyledTextRunInfo> got = view.WalkStyleRuns();
    // One run for the title and four for the body, whose neighbours share face and size and are
    // kept apart by style alone. Run 0 is the title, hence the i + 1 below.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].face, "Arial");
    EXPECT_EQ(got[0].pointSize, 12);
    for (std::size_t i = 0; i < std::size(runs); ++i) {
        SCOPED_TRACE(runs[i].text);
        EXPECT_EQ(view.GetText(got[i + 1].offset, got[i + 1].next), runs[i].text);
        EXPECT_EQ(got[i + 1].styleWord, runs[i].word);
        EXPECT_EQ(got[i + 1].face, "Courier New");
        EXPECT_EQ(got[i + 1].pointSize, 10);
    }
    const QTextDocument& doc = *view.document();
    EXPECT_EQ(doc.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The body has no "\r", so its four runs form the last block. 1440 twips are one inch.
    EXPECT_EQ(doc.lastBlock().blockFormat().leftMargin(), CPaigeWriter::TwipsToPixels(1440));
    // Starting from -1 shows that GetSel() really reported 0, 0: the caret is at the top after
    // writing, not behind the last run.
    long start = -1, end = -1;
    view.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

}  // namespace
