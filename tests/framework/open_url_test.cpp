/*
 * Checks how typed text becomes a URL and what happens when it is opened. The table cases call
 * CheckUrlText alone and compare the kind and the built URL. The OpenURLInBrowser tests use a
 * fixture that replaces the opener with a recording lambda and the message box with a scripted
 * one, so no browser starts. The kind decides the path: web and mail go straight to the opener, a
 * local file first asks Yes or No, and refused text yields only a message.
 */
#include "framework/open_url.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/scripted_ui.h"

namespace {

struct UrlCase {
    const char* text;
    UrlKind kind;
    const char* url;  // expected URL; "" when refused
};

class CheckUrlTextTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(CheckUrlTextTest, ClassifiesAndBuildsTheUrl) {
    const UrlCase& c = GetParam();
    const UrlCheck check = CheckUrlText(c.text);
    EXPECT_EQ(check.kind, c.kind) << c.text;
    EXPECT_EQ(check.url, c.url) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, CheckUrlTextTest,
    ::testing::Values(
        UrlCase{"http://example.org/a?b=c", UrlKind::Web, "http://example.org/a?b=c"},
        UrlCase{"HTTPS://Example.org", UrlKind::Web, "HTTPS://Example.org"},
        UrlCase{"  https://example.org/x  \r\n", UrlKind::Web, "https://example.org/x"},
        UrlCase{"www.example.org/paper.pdf", UrlKind::Web, "http://www.example.org/paper.pdf"},
        // Windows-1252 letters reach the opener as UTF-8.
        UrlCase{"http://example.org/caf\xE9", UrlKind::Web, "http://example.org/caf\xC3\xA9"},
        UrlCase{"mailto:someone@example.org", UrlKind::Mail, "mailto:someone@example.org"},
        UrlCase{"file:///home/u/paper.pdf", UrlKind::LocalFile, "file:///home/u/paper.pdf"},
        UrlCase{"file://localhost/home/u/a.pdf", UrlKind::LocalFile, "file:///home/u/a.pdf"},
        UrlCase{"file:/tmp/a.pdf", UrlKind::LocalFile, "file:///tmp/a.pdf"},
        UrlCase{"/home/u/My Papers/a#1.pdf", UrlKind::LocalFile, "file:///home/u/My%20Papers/a%231.pdf"},
        // Refused: schemes that run or fetch things, remote files, bare
        // names, damaged addresses.
        UrlCase{"", UrlKind::Refused, ""},
        UrlCase{"   ", UrlKind::Refused, ""},
        UrlCase{"javascript:alert(1)", UrlKind::Refused, ""},
        UrlCase{"ftp://example.org/file", UrlKind::Refused, ""},
        UrlCase{"smb://server/share", UrlKind::Refused, ""},
        UrlCase{"file://server/share/a.pdf", UrlKind::Refused, ""},
        UrlCase{"file:relative.pdf", UrlKind::Refused, ""},
        UrlCase{"C:\\Papers\\a.pdf", UrlKind::Refused, ""},
        UrlCase{"paper.pdf", UrlKind::Refused, ""},
        UrlCase{"http:", UrlKind::Refused, ""},
        UrlCase{"http:///path-only", UrlKind::Refused, ""},
        UrlCase{"http:example.org", UrlKind::Refused, ""},
        UrlCase{"mailto:", UrlKind::Refused, ""},
        UrlCase{"http://example.org/\x01" "a", UrlKind::Refused, ""},
        UrlCase{"http://example.org/a\nhttp://other", UrlKind::Refused, ""},
        UrlCase{"-e http://example.org", UrlKind::Refused, ""}));

TEST(CheckUrlText, TildePathUsesHome) {
    const char* old = std::getenv("HOME");
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string saved = old != nullptr ? old : "";
    setenv("HOME", "/home/some one", 1);
    const UrlCheck check = CheckUrlText("~/papers/a.pdf");
    EXPECT_EQ(check.kind, UrlKind::LocalFile);
    EXPECT_EQ(check.url, "file:///home/some%20one/papers/a.pdf");
    // With a relative HOME the tilde cannot yield an absolute path, so the text is refused.
    setenv("HOME", "relative", 1);
    EXPECT_EQ(CheckUrlText("~/a.pdf").kind, UrlKind::Refused);
    // HOME belongs to the whole process, so later tests would see the change. An unset variable is
    // unset again rather than left as an empty string.
    if (old != nullptr)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda captures this and reads openerSucceeds at call time, so a test can make the
        // opener fail after SetUp has run. TearDown must put the previous opener back before the
        // fixture, and with it opened, is destroyed.
        previous = SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return openerSucceeds;
        });
    }
    void TearDown() override { SetUrlOpener(previous); }

    bxtest::ScriptedMessageBox messages;
    // Built from messages, so it must be declared after it; it is then also destroyed first.
    bxtest::ScopedMessageBox install{messages};
    std::vector<std::string> opened;
    bool openerSucceeds = true;
    UrlOpener previous;
};

TEST_F(OpenUrlTest, WebAndMailOpenWithoutAsking) {
    EXPECT_TRUE(OpenURLInBrowser("https://example.org/"));
    EXPECT_TRUE(OpenURLInBrowser("mailto:a@example.org"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/", "mailto:a@example.org"}));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(OpenUrlTest, RefusedTextIsNamedInTheMessageAndNeverOpened) {
    EXPECT_FALSE(OpenURLInBrowser(" javascript:alert(1) "));
    EXPECT_TRUE(opened.empty());
    const auto& m = messages.Single();
    // The quotes sit directly against the text, so this also checks that the surrounding blanks
    // were trimmed.
    EXPECT_NE(m.text.find("\"javascript:alert(1)\" is not an address"), CString::npos) << m.text;
    EXPECT_EQ(m.style & MB_TYPEMASK, MB_OK);
}

TEST_F(OpenUrlTest, LocalFileOpensOnlyAfterYes) {
    // The answers are used in order: No for the first call, Yes for the second.
    messages.QueueAnswers({IDNO, IDYES});
    EXPECT_FALSE(OpenURLInBrowser("/tmp/a.pdf"));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(OpenURLInBrowser("/tmp/a.pdf"));
    EXPECT_EQ(opened, (std::vector<std::string>{"file:///tmp/a.pdf"}));
    ASSERT_EQ(messages.Messages().size(), 2u);
    for (const auto& m : messages.Messages()) {
        EXPECT_EQ(m.style & MB_TYPEMASK, MB_YESNO);
        EXPECT_NE(m.text.find("\"/tmp/a.pdf\""), CString::npos);
    }
}

TEST_F(OpenUrlTest, LocalFileIsNotOpenedWhenNobodyAnswers) {
    // Nothing queued: the box answers as the silent default does (No).
    EXPECT_FALSE(OpenURLInBrowser("file:///etc/passwd"));
    EXPECT_TRUE(opened.empty());
}

TEST_F(OpenUrlTest, OpenerFailureIsReported) {
    openerSucceeds = false;
    EXPECT_FALSE(OpenURLInBrowser("http://example.org"));
    EXPECT_NE(messages.Single().text.find("could not be opened"), CString::npos);
}

TEST_F(OpenUrlTest, WithoutAnOpenerNothingOpens) {
    // The returned opener is dropped here; previous still holds the one from before SetUp, so
    // TearDown restores correctly.
    SetUrlOpener({});
    EXPECT_FALSE(OpenURLInBrowser("http://example.org"));
    EXPECT_EQ(messages.Messages().size(), 1u);
}

}  // namespace
