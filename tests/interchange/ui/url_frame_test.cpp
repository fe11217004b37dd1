// The web-page record window in the whole program (offscreen), against a
// server inside the test: Import Web Page's address prompt, the split
// window with the page above and the new record below, label clicks that
// drop the page's selection into a field, New Record from the browser
// cancelled, the stored pane height, and Cancel leaving nothing behind.

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "interchange/ui/url_frame.h"
#include "interchange/ui/web/qt_web_page_source.h"
#include "interchange/url_record.h"
#include "platform/ui/qt_message_box.h"
#include "platform/ui/styled_text_control.h"
#include "records/ui/record_edit_window.h"
#include "storage/ui/styled_text_exchange.h"
#include "storage/value/style_run.h"
#include "tests/interchange/web/test_web_server.h"
#include "tests/records/ui/record_window_fixture.h"

namespace {

// Drives the import command from clipboard to stored record, with pages served by a TestWebServer
// inside the process. A test calls Start, puts an address on the clipboard, installs an answer for
// the prompt with AnswerPrompt, sends the command and lets Settle run the events before it looks
// at the window. The answer must be installed first, because the prompt runs within the command.
// The fixture collects what the prompt offered and which messages appeared, and points the runtime
// folder into the test's directory so that the page files can be counted.
constexpr const char* kPage =
    "<html><head><title>Reading Old Maps</title></head>"
    "<body><h1>Reading Old Maps</h1><p>By Smith, Anne and <b>Jones, Bob</b>.</body></html>";

class URLFrameTest : public rectest::RecordWindowTest {
protected:
    void SetUp() override {
        rectest::RecordWindowTest::SetUp();
        // Copied into a string, because the setenv below may invalidate the pointer that getenv
        // returned.
        m_oldRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        std::filesystem::create_directories(dir.File("run"));
        // A runtime folder is expected to be accessible to its owner only.
        std::filesystem::permissions(dir.File("run"), std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", dir.File("run").c_str(), 1);
        server.Set("/page", TestAnswer{200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, kPage});
        server.Set("/notes.txt", TestAnswer{200, "OK", {{"Content-Type", "text/plain"}}, "one\ntwo <b>\n"});
    }
    // The prompt answer captures this fixture, so it is removed before the fixture goes away.
    void TearDown() override {
        SetWebPageAddressExec({});
        rectest::RecordWindowTest::TearDown();
        ::setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
    }

    // The web-page windows are installed before the database opens, so the import command finds
    // them. The assertion at the end leaves only this function, not the calling test.
    void Start() {
        StartProgram();
        InstallWebPageWindows(*app);
        path = dir.File("web.bdt");
        rectest::MakeDatabase(path, 3);
        database = OpenWindow(path);
        ASSERT_NE(database, nullptr);
    }

    // Answers the address prompt: notes what it offered, then OK or Cancel.
    void AnswerPrompt(bool ok, const QString& replaceWith = {}) {
        // Runs in place of the dialog's modal loop, and its return value is taken as the dialog's
        // result. It stays installed until the next AnswerPrompt or TearDown, so it may answer
        // several prompts.
        SetWebPageAddressExec([this, ok, replaceWith](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("WebPageAddress"));
            offered.push_back(edit->text());
            auto* label = dialog.findChild<QLabel*>();
            EXPECT_TRUE(label != nullptr && label->buddy() == edit) << "the label's mnemonic needs the edit as buddy";
            if (!replaceWith.isEmpty()) edit->setText(replaceWith);
            auto* buttons = dialog.findChild<QDialogButtonBox*>();
            // Read after any replacement, so it reflects the final text, while offered holds the
            // text the prompt came up with.
            okEnabled.push_back(buttons->button(QDialogButtonBox::Ok)->isEnabled());
            return ok ? QDialog::Accepted : QDialog::Rejected;
        });
    }

    DBDocument& Db() { return *database->GetDBDocument(); }

    // Returns the first such window in the MDI area, or null. Tests use the null to prove that no
    // window was made or that it has closed.
    CURLFrame* URLFrame() {
        for (QMdiSubWindow* sub : Frame().MdiArea().subWindowList())
            if (auto* frame = dynamic_cast<CURLFrame*>(sub)) return frame;
        return nullptr;
    }

    // Counts entries whose names begin with "bx"; rfind with position 0 is a prefix test. A
    // missing folder counts as no files, since it need not exist before the first page.
    int PageFiles() {
        const std::filesystem::path folder = dir.File("run/bibrex");
        if (!std::filesystem::exists(folder)) return 0;
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            n += entry.path().filename().string().rfind("bx", 0) == 0 ? 1 : 0;
        return n;
    }

    // A field without an edit control gives "<no edit>", so a failed comparison shows that it was
    // missing rather than empty.
    static QString FieldText(CURLFrame& frame, int field) {
        CStyledTextControl* edit = frame.Form().GetEdit(field);
        return edit != nullptr ? QString::fromLatin1(edit->GetText().c_str()) : QString("<no edit>");
    }

    // Clicks the middle of the label's rectangle, taken in the canvas's coordinates. The field
    // must have a row in the form.
    static void ClickLabel(CURLFrame& frame, int field) {
        const layout::Row* row = frame.Form().GetRow(field);
        ASSERT_NE(row, nullptr) << field;
        const QPoint at((row->label.left + row->label.right) / 2, (row->label.top + row->label.bottom) / 2);
        QTest::mouseClick(frame.Form().Canvas(), Qt::LeftButton, {}, at);
    }

    // Selects the first occurrence, using its offset in the text as the control position. In the
    // page text "Old Maps" begins at 10, after two returns and "Reading ", so the selection runs
    // from 10 to 18.
    static void SelectInPage(CURLFrame& frame, const char* text) {
        const CString all = frame.TextView().GetText();
        const std::size_t at = all.find(text);
        ASSERT_NE(at, CString::npos) << all;
        frame.TextView().SetSel(static_cast<long>(at), static_cast<long>(at + std::strlen(text)));
    }

    TestWebServer server;
    CString path;
    DBQuickSearchFrame* database = nullptr;
    // One entry per prompt, so its size also tells how often the prompt was shown. The test that
    // loops over cases clears it each time.
    std::vector<QString> offered;
    std::vector<bool> okEnabled;

private:
    std::string m_oldRuntime;
};

TEST_F(URLFrameTest, ImportWebPageMakesASplitWindowWithTheTitleAndAddress) {
    Start();
    const QString url = server.Url("/page");
    QApplication::clipboard()->setText(url);
    AnswerPrompt(true);
    Db().OnCommand(cmd::ID_DB_IMPORT_WEB_PAGE);
    Settle();
    // Comparing the whole vector also proves that the prompt appeared exactly once.
    EXPECT_EQ(offered, std::vector<QString>{url});
    EXPECT_EQ(okEnabled, std::vector<bool>{true});
    CURLFrame* frame = URLFrame();
    ASSERT_NE(frame, nullptr);
    auto* record = dynamic_cast<CURLRecord*>(frame->URLView().GetDocument());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(frame->Splitter().count(), 2);
    EXPECT_EQ(frame->Splitter().widget(0), &frame->TextView());
    EXPECT_EQ(frame->Splitter().widget(1), &frame->Form());
    // Both panes hang on the same record, which is why a label click in the form can use the
    // selection in the page.
    EXPECT_EQ(frame->TextView().GetDocument(), record);
    EXPECT_TRUE(frame->TextView().isReadOnly());
    // The words appear once, from the heading: the title element feeds the record's title field
    // but not the page text. Tags are gone and line ends are single returns.
    EXPECT_EQ(frame->TextView().GetText(), "\r\rReading Old Maps\r\rBy Smith, Anne and Jones, Bob.\r");
    // Asked of the record instead of fixed, since the test should not depend on which field the
    // workform uses for its title.
    const int titleField = CURLTextView::TitleFieldOf(*record);
    EXPECT_EQ(FieldText(*frame, titleField), "Reading Old Maps");
    EXPECT_EQ(FieldText(*frame, 38), url);
    // Filling in the title and address already counts as a change, so the record can be saved
    // without any typing.
    EXPECT_TRUE(record->IsModified());
    EXPECT_EQ(record->GetTitle(), Db().GetTitle() + ":New Record");
    EXPECT_FALSE(frame->URLView().IsNewRecordMode());
    EXPECT_EQ(PageFiles(), 1);
    rectest::SaveShot(*frame, "web_page_record.png");

    // A label click appends the page's selection; a non-empty author field
    // gets "//" first, a non-empty field 45 "/ ", an empty one nothing.
    struct Click {
        int field;
        const char* before;
        const char* selected;
        const char* after;
    };
    // The last row takes its space from the selection itself: "Reading" plus " Old" gives "Reading
    // Old" with no separator added.
    const Click clicks[] = {
        {1, "Doe, Jane", "Smith, Anne", "Doe, Jane//Smith, Anne"},
        {1, "", "Jones, Bob", "Jones, Bob"},
        {45, "maps", "Old Maps", "maps/ Old Maps"},
        {titleField, "Reading", " Old", "Reading Old"},
    };
    for (const Click& c : clicks) {
        CStyledTextControl* edit = frame->Form().GetEdit(c.field);
        if (edit == nullptr) {
            // A field the workform does not show: give it text so it shows.
            CStyledString value;
            value.SetText("x");
            record->SetField(c.field, value);
            // The form is laid out again to show the field, so the edit has to be fetched anew.
            // The "x" is overwritten below.
            frame->Form().LoadForm(*record);
            edit = frame->Form().GetEdit(c.field);
        }
        ASSERT_NE(edit, nullptr) << c.field;
        // Each row sets its own starting text, so the rows do not depend on what earlier clicks
        // left behind.
        edit->SelectAll();
        edit->ReplaceSel(c.before);
        SelectInPage(*frame, c.selected);
        ClickLabel(*frame, c.field);
        EXPECT_EQ(FieldText(*frame, c.field), c.after) << c.field;
    }
    // Bold stays bold: the selection keeps its styles.
    SelectInPage(*frame, "Jones");
    // Emptied first, so that the first style run read below belongs to the clicked text.
    frame->Form().GetEdit(1)->SelectAll();
    frame->Form().GetEdit(1)->ReplaceSel("");
    ClickLabel(*frame, 1);
    CStyledString one;
    GetControlStyledText(*frame->Form().GetEdit(1), one);
    EXPECT_EQ(one.GetText(), "Jones");
    ASSERT_FALSE(one.GetRuns().IsEmpty());
    // A bit test, as a run may carry other style flags besides bold.
    EXPECT_NE(one.GetRuns()[0].flags & kStyleBold, 0);

    // Ctrl+F9, then Cancel: the same record, the same page.
    const CString pageText = frame->TextView().GetText();
    AnswerPrompt(false);
    // The key has to reach the frame, and the label clicks before it may have moved the focus.
    frame->setFocus();
    QTest::keyClick(frame, Qt::Key_F9, Qt::ControlModifier);
    Settle();
    // The list was not cleared, so 2 means the import's prompt plus one for this key press.
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_EQ(URLFrame(), frame);
    EXPECT_EQ(frame->URLView().GetDocument(), record);
    EXPECT_EQ(frame->TextView().GetText(), pageText);
    EXPECT_TRUE(record->IsModified());

    // Ctrl+F9, then OK: the record is saved without a question and the
    // same window shows a new record of the new page.
    const long stored = Db().GetDatabase().GetAllRecords().GetCount();
    QApplication::clipboard()->setText(server.Url("/notes.txt"));
    AnswerPrompt(true);
    // Cleared so that an empty list proves no question was asked.
    messages.clear();
    QTest::keyClick(frame, Qt::Key_F9, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Db().GetDatabase().GetAllRecords().GetCount(), stored + 1);
    ASSERT_EQ(URLFrame(), frame);
    auto* next = dynamic_cast<CURLRecord*>(frame->URLView().GetDocument());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(frame->TextView().GetDocument(), next);
    EXPECT_EQ(next->GetURL(), server.Url("/notes.txt").toStdString());
    EXPECT_EQ(frame->TextView().GetText(), "one\rtwo <b>\r\r");
    EXPECT_EQ(FieldText(*frame, 38), server.Url("/notes.txt"));
    // Only the new record is still listed as open; the saved one has left the template.
    EXPECT_EQ(Db().GetRecordTemplate().GetRecords(), std::vector<DBRecord*>{next});
    // Still one file: the first page's file does not stay behind when the second page is loaded.
    EXPECT_EQ(PageFiles(), 1);

    // Closing keeps the page pane's height.
    frame->Splitter().setSizes({150, frame->Splitter().height() - 150});
    // Read back from the pane because the splitter may adjust the sizes it was asked for.
    const int height = frame->TextView().height();
    // The question to save the new record: No.
    messages.clear();
    // Answers the save question with No, so the window can close without storing the record.
    app->Services().MessageBox().TEST_exec = [this](QMessageBox& box) -> QAbstractButton* {
        messages.push_back(box.text());
        return box.button(QMessageBox::No);
    };
    frame->close();
    Settle();
    EXPECT_EQ(messages, std::vector<QString>{"Do you want to save the changes to database record?"});
    // A missing entry gives -1, which no pane height can equal.
    EXPECT_EQ(ui::Profile().GetInt("Edit Record Options", "URL Pane Height").value_or(-1), height);
    EXPECT_EQ(URLFrame(), nullptr);
    EXPECT_EQ(PageFiles(), 0);
}

TEST_F(URLFrameTest, APlainTextPageShowsItsLines) {
    Start();
    QApplication::clipboard()->setText(server.Url("/notes.txt"));
    AnswerPrompt(true);
    Db().OnCommand(cmd::ID_DB_IMPORT_WEB_PAGE);
    Settle();
    CURLFrame* frame = URLFrame();
    ASSERT_NE(frame, nullptr);
    // Markup stays literal in plain text. The server's two newlines become returns, and one more
    // return ends the text.
    EXPECT_EQ(frame->TextView().GetText(), "one\rtwo <b>\r\r");
    auto* record = dynamic_cast<CURLRecord*>(frame->URLView().GetDocument());
    ASSERT_NE(record, nullptr);
    // Plain text carries no title, so the field stays empty.
    EXPECT_EQ(FieldText(*frame, CURLTextView::TitleFieldOf(*record)), "");
    frame->close();
    Settle();
}

TEST_F(URLFrameTest, ThePromptOffersOnlyAWebAddressAndCancelLeavesNothing) {
    Start();
    struct Case {
        QString clipboard;
        QString offered;
    };
    const Case cases[] = {
        {server.Url("/page"), server.Url("/page")},
        {"www.example.org/a", "http://www.example.org/a"},
        {"mailto:a@example.org", ""},
        {"/etc/passwd", ""},
        {"not an address", ""},
    };
    for (const Case& c : cases) {
        offered.clear();
        okEnabled.clear();
        QApplication::clipboard()->setText(c.clipboard);
        AnswerPrompt(false);
        Db().OnCommand(cmd::ID_DB_IMPORT_WEB_PAGE);
        Settle();
        EXPECT_EQ(offered, std::vector<QString>{c.offered}) << c.clipboard.toStdString();
        EXPECT_EQ(okEnabled, std::vector<bool>{!c.offered.isEmpty()}) << c.clipboard.toStdString();
    }
    // OK with a file address typed in is refused like Cancel.
    AnswerPrompt(true, "file:///etc/passwd");
    Db().OnCommand(cmd::ID_DB_IMPORT_WEB_PAGE);
    Settle();
    EXPECT_EQ(URLFrame(), nullptr);
    EXPECT_TRUE(Db().GetRecordTemplate().GetRecords().empty());
    EXPECT_EQ(PageFiles(), 0);
    // Holds for the whole test, including the case that offered the server's own page: nothing is
    // fetched before the prompt is accepted.
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(URLFrameTest, AnImageIsRefusedAndLeavesNoRecord) {
    Start();
    // The server answers 200, so the refusal is about the kind of document and not about a failed
    // request.
    server.Set("/logo.png", TestAnswer{200, "OK", {{"Content-Type", "image/png"}}, "\x89PNG"});
    QApplication::clipboard()->setText(server.Url("/logo.png"));
    AnswerPrompt(true);
    Db().OnCommand(cmd::ID_DB_IMPORT_WEB_PAGE);
    Settle();
    EXPECT_EQ(URLFrame(), nullptr);
    // Exactly one message: the refusal is reported once, and with no record left there is no
    // question about saving.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages.front().startsWith("The URL <" + server.Url("/logo.png") + "> is not a valid html document."))
        << messages.front().toStdString();
    EXPECT_TRUE(Db().GetRecordTemplate().GetRecords().empty());
    EXPECT_EQ(PageFiles(), 0);
}

}  // namespace
