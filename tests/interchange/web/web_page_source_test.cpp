// The network page source and the record's download over it, against a
// server inside the test: charsets, media types, statuses, redirects, the
// size cap, the stall timeout, certificates and Cancel.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <tuple>

#include "interchange/ui/web/qt_web_page_source.h"
#include "interchange/web_page_source.h"
#include "platform/core/ui_services.h"
#include "tests/interchange/web/test_web_server.h"

// OpenSSL keeps per-thread error state and a few session objects that Qt's
// TLS threads may still hold when the process exits; the leak checker sees
// them now and then. They are the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcrypto.so\n"; }

namespace {

// The application object exists before any fixture's server does: a
// server made without it never hears of its connections.
class WithApplication {
protected:
    // QCoreApplication keeps references to argc and argv for its whole life, so they are static.
    // The first fixture makes the object, and later ones find it through instance().
    WithApplication() {
        static int argc = 1;
        static char name[] = "web_source_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
};

// A successful answer with the given Content-Type value, which may carry a charset parameter.
TestAnswer Page(const QByteArray& type, const QByteArray& body) { return {200, "OK", {{"Content-Type", type}}, body}; }

// The target goes into Location unchanged, so it may be a path on the same server or a full
// address with another scheme.
TestAnswer Redirect(const QByteArray& to) { return {302, "Found", {{"Location", to}}, {}}; }

// The outcome of one Fetch, copied out so that it can be checked after the source is gone.
struct Download {
    bool ok = false;
    CString text;
    CString error;
    CString type;
};

// Runs a whole download through a fresh source, so no state passes from one fetch to the next.
// Without a progress object nothing can cancel it.
Download Fetch(const QString& url, CQtWebPageSource::Options options = {}, IProgress* progress = nullptr) {
    CQtWebPageSource source(std::move(options));
    Download d;
    d.ok = DownloadWebPage(source, url.toStdString(), progress, d.text, d.error);
    d.type = source.GetContentType();
    return d;
}

// WithApplication is a base class, and bases are built before members, so the application exists
// when the server member is made.
class WebPageSourceTest : public ::testing::Test, protected WithApplication {
protected:
    TestWebServer server;
};

TEST_F(WebPageSourceTest, PagesAreDecodedByTheirCharsetIntoProgramText) {
    struct Case {
        QByteArray type;
        QByteArray body;
        CString text;
    };
    // The expected text is in Windows-1252: the UTF-8 bytes C3 A9 become the single byte E9, and
    // the curly apostrophe E2 80 99 becomes 92. In the last row the explicit length of 4 keeps the
    // NUL inside the body. The result "ab?" shows the NUL dropped and the byte E9, which is not
    // ASCII, replaced by a question mark.
    const Case cases[] = {
        {"text/html; charset=UTF-8", "caf\xC3\xA9 \xE2\x80\x99", "caf\xE9 \x92"},
        {"text/html; charset=\"iso-8859-1\"", "caf\xE9", "caf\xE9"},
        {"text/html", "caf\xC3\xA9", "caf\xE9"},  // none named: valid UTF-8
        {"text/html", "caf\xE9 \x92", "caf\xE9 \x92"},  // none named, not UTF-8: as it is
        {"text/plain; charset=us-ascii", QByteArray("a\0b\xE9", 4), "ab?"},
    };
    for (const Case& c : cases) {
        server.Set("/p", Page(c.type, c.body));
        const Download d = Fetch(server.Url("/p"));
        EXPECT_TRUE(d.ok) << c.type.constData() << ": " << d.error;
        EXPECT_EQ(d.text, c.text) << c.type.constData();
    }
}

TEST_F(WebPageSourceTest, MediaTypeIsLowerCaseWithoutParameters) {
    server.Set("/p", Page("Text/HTML; charset=UTF-8", "<p>x"));
    CQtWebPageSource source;
    // The page is opened but not read: the media type and charset are known from the headers as
    // soon as Open returns.
    ASSERT_TRUE(source.Open(server.Url("/p").toStdString(), nullptr));
    EXPECT_EQ(source.GetContentType(), "text/html");
    EXPECT_EQ(source.GetCharset(), "utf-8");
}

TEST_F(WebPageSourceTest, AnImageIsRefusedWithTheContentTypeMessage) {
    server.Set("/logo.png", Page("image/png", "\x89PNG"));
    const Download d = Fetch(server.Url("/logo.png"));
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, "The URL <" + server.Url("/logo.png").toStdString() +
                           "> is not a valid html document.\n\nContent type: image/png.");
}

TEST_F(WebPageSourceTest, StatusesOtherThanSuccessFailNamingTheStatus) {
    server.Set("/gone", {404, "Not Found", {{"Content-Type", "text/html"}}, "<h1>missing</h1>"});
    server.Set("/broken", {500, "Internal Server Error", {{"Content-Type", "text/html"}}, "oops"});
    // 204 is a success status without a body, so an empty page must pass and not be taken for a
    // failure.
    server.Set("/empty", {204, "No Content", {{"Content-Type", "text/html"}}, {}});
    const Download gone = Fetch(server.Url("/gone"));
    EXPECT_FALSE(gone.ok);
    EXPECT_NE(gone.error.find("404 Not Found"), CString::npos) << gone.error;
    const Download broken = Fetch(server.Url("/broken"));
    EXPECT_FALSE(broken.ok);
    EXPECT_NE(broken.error.find("500 Internal Server Error"), CString::npos) << broken.error;
    EXPECT_TRUE(Fetch(server.Url("/empty")).ok);
}

TEST_F(WebPageSourceTest, FiveRedirectsAreFollowedAndASixthFails) {
    server.Set("/r0", Page("text/html", "<title>end</title>"));
    // Each path points to the one below it, so the number in the path is the number of redirects
    // before the page: /r5 needs five and /r6 needs six.
    for (int n = 1; n <= 6; ++n)
        server.Set("/r" + QByteArray::number(n), Redirect("/r" + QByteArray::number(n - 1)));
    const Download five = Fetch(server.Url("/r5"));
    EXPECT_TRUE(five.ok) << five.error;
    EXPECT_EQ(five.text, "<title>end</title>");
    const Download six = Fetch(server.Url("/r6"));
    EXPECT_FALSE(six.ok);
    EXPECT_NE(six.error.find("redirected more than 5 times"), CString::npos) << six.error;
}

// The first address is a good http one, so the scheme has to be checked again for each redirect
// target.
TEST_F(WebPageSourceTest, RedirectsOutOfTheWebAreRefused) {
    server.Set("/file", Redirect("file:///etc/passwd"));
    server.Set("/ftp", Redirect("ftp://127.0.0.1/x"));
    for (const char* path : {"/file", "/ftp"}) {
        const Download d = Fetch(server.Url(path));
        EXPECT_FALSE(d.ok) << path;
        EXPECT_NE(d.error.find("not an http or https address"), CString::npos) << d.error;
    }
}

TEST_F(WebPageSourceTest, OnlyHttpAndHttpsAddressesAreOpenedAndNothingConnects) {
    // Besides foreign schemes the list has an http address with no host and a bare file name with
    // no scheme. All of them get the same message, with the address quoted as it was given.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "javascript:alert(1)", "http://", "page.html"}) {
        const Download d = Fetch(url);
        EXPECT_FALSE(d.ok) << url;
        EXPECT_EQ(d.error, CString("The address <") + url + "> is not an http or https address.");
    }
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(WebPageSourceTest, PagesOverTheCapFail) {
    // 17 * 1024 * 1024 is 17825792 bytes, 1 MiB over the cap of 16777216.
    const QByteArray big(17 * 1024 * 1024, 'x');
    // The server keeps this Content-Length although the body is one byte, so the refusal can rest
    // on the header alone.
    server.Set("/declared", {200, "OK", {{"Content-Type", "text/html"}, {"Content-Length", QByteArray::number(big.size())}}, "x"});
    server.Set("/chunked", {200, "OK", {{"Content-Type", "text/html"}}, big, true});
    const Download declared = Fetch(server.Url("/declared"));
    EXPECT_FALSE(declared.ok);
    EXPECT_NE(declared.error.find("is 17825792 bytes long"), CString::npos) << declared.error;
    // No length to refuse up front: the body is stopped at the cap.
    const Download chunked = Fetch(server.Url("/chunked"));
    EXPECT_FALSE(chunked.ok);
    EXPECT_NE(chunked.error.find("longer than the 16777216 bytes"), CString::npos) << chunked.error;
    // Exactly at the cap passes.
    server.Set("/cap", {200, "OK", {{"Content-Type", "text/plain"}}, QByteArray(16 * 1024 * 1024, 'y'), true});
    const Download cap = Fetch(server.Url("/cap"));
    EXPECT_TRUE(cap.ok) << cap.error;
    // The body is ASCII, so one byte stays one character and the text must have the full 16777216.
    EXPECT_EQ(cap.text.size(), 16u * 1024 * 1024);
}

TEST_F(WebPageSourceTest, ASilentServerTimesOut) {
    server.Set("/stall", {.silent = true});
    CQtWebPageSource::Options options;
    // A short limit keeps the test quick. The message gives it in seconds, so 300 ms reads as 0.3.
    options.stallTimeoutMs = 300;
    const Download d = Fetch(server.Url("/stall"), options);
    EXPECT_FALSE(d.ok);
    EXPECT_NE(d.error.find("sent nothing for 0.3 seconds"), CString::npos) << d.error;
}

// A progress object that cancels by itself: Step returns false to ask for a stop. With 3 steps the
// counter goes to 2, 1 and 0, so the third call is the one that cancels.
class CancelAfter : public IProgress {
public:
    explicit CancelAfter(long steps) : m_steps(steps) {}
    void Begin(const CString&, long) override {}
    void SetText(const CString&) override {}
    void SetTotal(long) override {}
    bool Step(long) override { return --m_steps > 0; }
    void End() override {}

private:
    long m_steps;
};

TEST_F(WebPageSourceTest, CancelStopsTheDownloadSilently) {
    // The server sends nothing, so Step has to be called while the source is still waiting and not
    // just when data arrives.
    server.Set("/stall", {.silent = true});
    CancelAfter cancel(3);
    const Download d = Fetch(server.Url("/stall"), {}, &cancel);
    EXPECT_FALSE(d.ok);
    // An empty error is how a cancelled download differs from a failed one. Running into the stall
    // timeout instead would leave a message here.
    EXPECT_EQ(d.error, "");
}

class SecureWebPageSourceTest : public ::testing::Test, protected WithApplication {
protected:
    TestWebServer server{true};
};

TEST_F(SecureWebPageSourceTest, AnUntrustedCertificateFailsNamingTheError) {
    server.Set("/p", Page("text/html", "secret"));
    // Default options add no trusted certificate, so the test authority that signed the server's
    // certificate is unknown.
    const Download d = Fetch(server.Url("/p"));
    EXPECT_FALSE(d.ok);
    EXPECT_NE(d.error.find("The secure connection to <" + server.Url("/p").toStdString() + "> failed: "),
              CString::npos)
        << d.error;
    EXPECT_NE(d.error.find("certificate"), CString::npos) << d.error;
    // The page body must not come through once the handshake has been refused.
    EXPECT_EQ(d.text, "");
}

TEST_F(SecureWebPageSourceTest, TheTestAuthorityMakesTheCertificateGood) {
    server.Set("/p", Page("text/html", "secret"));
    CQtWebPageSource::Options options;
    options.trustedCertificates = {TestCaCertificate()};
    // An unreadable fixture would give a null certificate and later look like a failed handshake,
    // so it is caught here.
    ASSERT_FALSE(options.trustedCertificates.front().isNull());
    const Download d = Fetch(server.Url("/p"), options);
    EXPECT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.text, "secret");
}

TEST_F(SecureWebPageSourceTest, HttpsIsNeverRedirectedToHttp) {
    // A second server without TLS is the redirect's target, and its connection count shows whether
    // the source ever went there.
    TestWebServer plain;
    plain.Set("/p", Page("text/html", "open"));
    server.Set("/down", Redirect(plain.Url("/p").toUtf8()));
    CQtWebPageSource::Options options;
    // The first connection has to succeed, otherwise the fetch would fail on the certificate
    // before it saw the redirect.
    options.trustedCertificates = {TestCaCertificate()};
    const Download d = Fetch(server.Url("/down"), options);
    EXPECT_FALSE(d.ok);
    EXPECT_NE(d.error.find("redirected to the insecure address"), CString::npos) << d.error;
    EXPECT_EQ(plain.Connections(), 0);
}

// bxfetch: the download without a record, its lines and its exit codes.
TEST_F(WebPageSourceTest, BxfetchPrintsThePageFactsOrTheError) {
    QTemporaryDir dir;
    const QString out = dir.filePath("page.txt");
    // Runs the tool to its end and returns its exit code, standard output and standard error in
    // that order.
    const auto run = [&](const QString& url) {
        QProcess tool;
        tool.start(BXFETCH_PATH, {url, out});
        // The server answers from this thread's event loop while the tool runs.
        while (!tool.waitForFinished(10)) QCoreApplication::processEvents();
        return std::tuple(tool.exitCode(), tool.readAllStandardOutput(), tool.readAllStandardError());
    };
    server.Set("/p", Page("Text/HTML; charset=ISO-8859-1", "caf\xE9"));
    const auto [code, printed, errors] = run(server.Url("/p"));
    EXPECT_EQ(code, 0) << errors.constData();
    // The type and charset are printed in lower case whatever the header's spelling. The 4 bytes
    // are "caf" and the single byte E9.
    EXPECT_EQ(printed, "content-type: text/html\ncharset: iso-8859-1\nbytes: 4\n");
    QFile page(out);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), "caf\xE9");
    page.close();
    // Removed so that the last check can tell whether the failing run wrote a file of its own.
    QFile::remove(out);

    server.Set("/gone", {404, "Not Found", {}, "x"});
    const auto [failed, nothing, message] = run(server.Url("/gone"));
    EXPECT_EQ(failed, 1);
    // On failure standard output stays empty and the message goes to standard error, so a script
    // can keep the two apart.
    EXPECT_EQ(nothing, "");
    EXPECT_TRUE(message.startsWith("error: The server answered 404 Not Found")) << message.constData();
    EXPECT_FALSE(QFile::exists(out));
}

}  // namespace

TEST(ContentTypeValue, MediaTypeAndCharset) {
    struct Case {
        const char* value;
        const char* type;
        const char* charset;
    };
    // The third row has spaces around the type, the parameter name and the equals sign, a
    // parameter before the charset, and a quoted value. The type still comes out as text/plain and
    // the charset as iso-8859-1, without quotes and in lower case. A charset parameter with no
    // equals sign counts as none, and an empty header gives two empty strings.
    const Case cases[] = {
        {"text/html", "text/html", ""},
        {"Text/HTML; charset=UTF-8", "text/html", "utf-8"},
        {" text/plain ;format=flowed; Charset = \"ISO-8859-1\" ", "text/plain", "iso-8859-1"},
        {"text/html;charset", "text/html", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MediaTypeOf(c.value), c.type) << c.value;
        EXPECT_EQ(CharsetOf(c.value), c.charset) << c.value;
    }
}
