// Web-page records: the download into the record's temporary file, the
// record template's new web-page record, and Import Web Page, over a
// scripted page source.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "interchange/url_record.h"
#include "interchange/web_page_source.h"
#include "platform/core/report.h"
#include "records/db_document.h"
#include "resources/commands.h"
#include "tests/records/records_fixture.h"

namespace {

// The answers a ScriptedSource gives at each step of a download. The defaults describe a page that
// succeeds, so a test sets just the fields that make its case differ. The designated initializers
// in the tests need this to stay an aggregate, with the fields named in declaration order.
struct ScriptedPage {
    bool opens = true;
    CString type = "text/html";
    bool reads = true;
    CString text = "<title>T</title>page";
    CString error;  // the failure's message; empty: cancelled
};

// Plays the part of the network source without any I/O. The page is copied in, so a later change
// to the script does not reach a source already made, while the list of opened addresses is a
// reference and must outlive the source.
class ScriptedSource : public CWebPageSource {
public:
    ScriptedSource(const ScriptedPage& page, std::vector<CString>& opened) : m_page(page), m_opened(opened) {}
    bool Open(const CString& url, IProgress*) override {
        m_opened.push_back(url);
        return m_page.opens;
    }
    CString GetContentType() const override { return m_page.opens ? m_page.type : CString(); }
    CString GetCharset() const override { return {}; }
    bool ReadPage(CString& text, IProgress*) override {
        // On a failed read the caller's text is left as it was.
        if (m_page.reads) text = m_page.text;
        return m_page.reads;
    }
    CString GetErrorText() const override { return m_page.error; }

private:
    ScriptedPage m_page;
    std::vector<CString>& m_opened;
};

class URLRecordTest : public rectest::RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        // The record's page files go to a folder of this test.
        m_oldRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        // An XDG runtime directory has to belong to its user alone, hence the mode 0700 set right
        // after it is created.
        std::filesystem::create_directories(File("run"));
        ::chmod(File("run").c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", File("run").c_str(), 1);
        // The factory reads the fixture's page member when it is called, so a test may change page
        // at any time before the download starts. It captures this, which is why TearDown has to
        // put the previous factory back.
        m_previous = SetWebPageSourceFactory(
            [this] { return std::make_unique<ScriptedSource>(page, opened); });
        db = Open("web.bdt");
    }
    void TearDown() override {
        SetWebPageSourceFactory(m_previous);
        // A prompt set by a test may hold references to that test's locals, so it must not survive
        // the test.
        SetActiveURLPrompt({});
        RecordsTest::TearDown();
        ::setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
    }
    DBURLRecordTemplate& Template() { return static_cast<DBURLRecordTemplate&>(db->GetRecordTemplate()); }
    // Counts the entries in the record's page folder. A folder that does not exist yet counts as
    // 0, because directory_iterator would throw on a missing path.
    int PageFiles() {
        const std::filesystem::path folder = File("run/bibrex");
        if (!std::filesystem::exists(folder)) return 0;
        return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
    }

    ScriptedPage page;
    std::vector<CString> opened;
    DBDocument* db = nullptr;

private:
    WebPageSourceFactory m_previous;
    std::string m_oldRuntime;
};

// Reads the file in binary, byte for byte. A file that cannot be opened gives an empty string, so
// a comparison with expected text fails.
std::string ReadAll(const CString& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(URLRecordTest, ANewRecordHoldsThePageInAPrivateFileUntilItCloses) {
    DBRecord* record = Template().OpenNewURLRecord("http://example.org/a", nullptr);
    ASSERT_NE(record, nullptr);
    auto* web = dynamic_cast<CURLRecord*>(record);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->GetURL(), "http://example.org/a");
    EXPECT_EQ(web->GetContentType(), "text/html");
    EXPECT_TRUE(web->IsHTMLPage());
    EXPECT_EQ(ReadAll(web->GetTempPath()), "<title>T</title>page");
    struct stat info {};
    ASSERT_EQ(::stat(web->GetTempPath().c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(record->GetTitle(), db->GetTitle() + ":New Record");
    EXPECT_EQ(record->GetRecordID(), -1);
    EXPECT_EQ(frames.resources, std::vector<UINT>{cmd::IDR_URL_RECORD});
    EXPECT_EQ(frames.shown, 1);
    EXPECT_EQ(Template().GetRecords(), std::vector<DBRecord*>{record});
    EXPECT_TRUE(ui.messages.Messages().empty());

    // The path is copied before the close, so the checks after it need nothing from the record.
    const CString path = web->GetTempPath();
    record->OnCloseDocument();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(PageFiles(), 0);
}

TEST_F(URLRecordTest, AFailedDownloadLeavesNoRecordAndNoFile) {
    struct Case {
        const char* what;
        ScriptedPage page;
        std::vector<CString> messages;
    };
    // Each row breaks the download at one step: opening, the content type check or reading. A
    // failure that carries an error text shows exactly that text, and one with an empty text
    // counts as cancelled and shows nothing. The content type rows open normally, so their message
    // comes from the check and not from the source.
    const Case cases[] = {
        {"refused", {.opens = false, .error = "The server answered 404 Not Found for <u>."},
         {"The server answered 404 Not Found for <u>."}},
        {"cancelled while opening", {.opens = false}, {}},
        {"an image", {.type = "image/png"}, {"The URL <u> is not a valid html document.\n\nContent type: image/png."}},
        {"no type", {.type = ""}, {"The URL <u> is not a valid html document.\n\nContent type: ."}},
        {"cut short", {.reads = false, .error = "The page <u> is longer than the 16777216 bytes a web-page record takes."},
         {"The page <u> is longer than the 16777216 bytes a web-page record takes."}},
        {"cancelled while reading", {.reads = false}, {}},
    };
    for (const Case& c : cases) {
        page = c.page;
        ui.messages.Clear();
        EXPECT_EQ(Template().OpenNewURLRecord("u", nullptr), nullptr) << c.what;
        EXPECT_EQ(ui.messages.Texts(), c.messages) << c.what;
        EXPECT_TRUE(Template().GetRecords().empty()) << c.what;
        EXPECT_EQ(PageFiles(), 0) << c.what;
    }
    // Checked once after all the cases: a frame is asked for only when the download has succeeded.
    EXPECT_TRUE(frames.resources.empty());
}

// Plain text passes the content type check that turns away image/png, but the record must not
// report itself as HTML.
TEST_F(URLRecordTest, APlainTextPageIsKeptAsText) {
    page.type = "text/plain";
    auto* web = dynamic_cast<CURLRecord*>(Template().OpenNewURLRecord("http://example.org/a.txt", nullptr));
    ASSERT_NE(web, nullptr);
    EXPECT_FALSE(web->IsHTMLPage());
    web->OnCloseDocument();
}

TEST_F(URLRecordTest, AFrameThatCannotBeMadeLeavesNoRecordAndNoFile) {
    // The scripted page keeps its defaults, so the download succeeds and the failure comes from
    // the frame. The page file written by then has to be removed again.
    frames.fail = true;
    EXPECT_EQ(Template().OpenNewURLRecord("http://example.org/a", nullptr), nullptr);
    EXPECT_EQ(ui.messages.Texts(), CStringArray{FormatMessageId(AFX_IDP_FAILED_TO_CREATE_DOC)});
    EXPECT_TRUE(Template().GetRecords().empty());
    EXPECT_EQ(PageFiles(), 0);
}

TEST_F(URLRecordTest, ImportWebPageAsksForTheAddressFirst) {
    int asked = 0;
    // The comma expression counts the call and then returns false, which stands for a user who
    // dismisses the prompt.
    SetActiveURLPrompt([&asked](CString&) { return ++asked, false; });
    // The command reports itself handled even when the prompt is dismissed. The empty list of
    // opened addresses shows that no download was begun.
    EXPECT_TRUE(db->OnCommand(cmd::ID_DB_IMPORT_WEB_PAGE));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(Template().GetRecords().empty());
    EXPECT_TRUE(ui.messages.Messages().empty());

    // The prompt hands the address back through its reference parameter, and true accepts it. That
    // same string must then reach the source's Open.
    SetActiveURLPrompt([](CString& url) { return url = "https://example.org/p", true; });
    db->OnCommand(cmd::ID_DB_IMPORT_WEB_PAGE);
    EXPECT_EQ(opened, std::vector<CString>{"https://example.org/p"});
    ASSERT_EQ(Template().GetRecords().size(), 1u);
    Template().GetRecords().front()->OnCloseDocument();
}

}  // namespace
