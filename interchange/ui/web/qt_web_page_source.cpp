/*
 * Fetches one http or https page through QNetworkAccessManager behind plain blocking calls. Open
 * sends the request, follows redirects by hand and stops at the answer's headers; ReadPage then
 * collects the body and decodes it. Both block in WaitFor, which runs a local event loop so that
 * Qt can deliver the reply's data meanwhile. m_reply joins the two calls: it stays set from a
 * successful Open until the page is read or something fails, so ReadPage needs an Open that
 * returned true.
 */
#include "interchange/ui/web/qt_web_page_source.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <utility>

#include "interchange/page_charset.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"

namespace {

// How often a wait wakes up to look at Cancel and the stall clock.
constexpr int kTickMs = 50;

CString ToProgramText(const QString& text) { return FromUtf8(text.toUtf8().toStdString()); }

// toDisplayString leaves out a password in the address, which keeps it out of the messages built
// from this text.
QString Shown(const QUrl& url) { return url.toDisplayString(); }

QString FromProgramText(const CString& text) { return QString::fromStdString(ToUtf8(text)); }

}  // namespace

CQtWebPageSource::CQtWebPageSource() : CQtWebPageSource(Options{}) {}

CQtWebPageSource::CQtWebPageSource(Options options)
    : m_options(std::move(options)), m_manager(std::make_unique<QNetworkAccessManager>()) {
    // Started once and never reset; only differences between two readings are used, for the stall
    // limit.
    m_clock.start();
}

CQtWebPageSource::~CQtWebPageSource() { DropReply(); }

// The host is required too: text typed without a scheme parses as a relative address that has
// neither, and is refused.
bool CQtWebPageSource::IsWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

// Polls state instead of relying on one signal: each wake-up, from the reply or the 50 ms tick,
// tests ready(), the reply's end, Cancel and the stall limit, in that order. With the default
// 30000 ms a silent server is noticed about one tick late.
template <typename Ready>
CQtWebPageSource::Wait CQtWebPageSource::WaitFor(Ready ready, IProgress* progress) {
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto activity = [this, &loop] {
        m_lastActivityMs = m_clock.elapsed();
        loop.quit();
    };
    // The loop is the context object of these connections, so they end with it; the reply outlives
    // this wait and would otherwise call into a destroyed loop.
    QObject::connect(m_reply, &QNetworkReply::metaDataChanged, &loop, activity);
    QObject::connect(m_reply, &QNetworkReply::readyRead, &loop, activity);
    QObject::connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    tick.start();
    long ticks = 0;
    for (;;) {
        if (ready()) return Wait::kReady;
        if (m_reply->isFinished()) return ready() ? Wait::kReady : Wait::kFailed;
        if (progress && !progress->Step(++ticks)) return Wait::kCancelled;
        if (m_clock.elapsed() - m_lastActivityMs >= m_options.stallTimeoutMs) return Wait::kStalled;
        loop.exec();
    }
}

bool CQtWebPageSource::Fail(const QString& text) {
    m_error = ToProgramText(text);
    DropReply();
    return false;
}

// Turns a wait that did not end in kReady into the failure result. Cancel leaves m_error empty,
// which tells the caller to show nothing.
bool CQtWebPageSource::FailWait(Wait wait) {
    switch (wait) {
    case Wait::kCancelled:
        m_error.clear();
        DropReply();
        return false;
    case Wait::kStalled:
        return Fail(QString("The server of <%1> sent nothing for %2 seconds.")
                        .arg(Shown(m_url))
                        .arg(m_options.stallTimeoutMs / 1000.0));
    case Wait::kFailed:
    case Wait::kReady:
        break;
    }
    return FailReply();
}

// Collected TLS errors take precedence over the reply's general error text because they name the
// cause. m_reply must still be set here; its text is read before Fail drops it.
bool CQtWebPageSource::FailReply() {
    if (!m_sslErrors.isEmpty())
        return Fail(QString("The secure connection to <%1> failed: %2").arg(Shown(m_url), m_sslErrors));
    return Fail(QString("The page <%1> could not be downloaded: %2").arg(Shown(m_url), m_reply->errorString()));
}

// The pointer is cleared and the signals are cut before abort(), because abort() emits finished
// and no handler may run for a reply being dropped. Without a reply this does nothing, so repeated
// calls are fine.
void CQtWebPageSource::DropReply() {
    if (!m_reply) return;
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    reply->disconnect();
    reply->abort();
    delete reply;
}

bool CQtWebPageSource::Open(const CString& url, IProgress* progress) {
    DropReply();
    m_error.clear();
    m_contentType.clear();
    m_charset.clear();
    m_body.clear();
    m_url = QUrl(FromProgramText(url));
    if (!IsWebScheme(m_url))
        return Fail(QString("The address <%1> is not an http or https address.").arg(FromProgramText(url)));
    // Each pass sends one request. With kMaxRedirects at 5, passes 0 to 4 may each follow a
    // redirect; a redirect answered on pass 5, the sixth request, fails.
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(m_url);
        // Qt must not follow redirects itself, or the count and scheme checks below would be
        // bypassed.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!m_options.trustedCertificates.isEmpty()) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.addCaCertificates(m_options.trustedCertificates);
            request.setSslConfiguration(ssl);
        }
        // Reset for each request, so a message names only this hop's errors and every hop starts
        // with the full stall time.
        m_sslErrors.clear();
        m_lastActivityMs = m_clock.elapsed();
        m_reply = m_manager->get(request);
        // The body waits in the reply while the caller decides; a small
        // buffer keeps a page that is refused from piling up in memory.
        m_reply->setReadBufferSize(256 * 1024);
        QObject::connect(m_reply, &QNetworkReply::sslErrors, [this](const QList<QSslError>& errors) {
            // Never ignored: each is named in the failure's message.
            for (const QSslError& error : errors) {
                if (!m_sslErrors.isEmpty()) m_sslErrors += "; ";
                m_sslErrors += error.errorString();
            }
        });
        // A valid status code means the headers have arrived; the body is left for ReadPage.
        const Wait wait = WaitFor(
            [this] { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); }, progress);
        if (wait != Wait::kReady) return FailWait(wait);

        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant location = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        // A 3xx answer without a target falls through to the status check and fails there.
        if (status >= 300 && status < 400 && location.isValid()) {
            // The target may be relative: /b answered for /dir/a leads to /b on the same host.
            const QUrl target = m_url.resolved(location.toUrl());
            if (redirects == kMaxRedirects)
                return Fail(QString("The page <%1> was redirected more than %2 times.")
                                .arg(Shown(QUrl(FromProgramText(url))))
                                .arg(kMaxRedirects));
            if (!IsWebScheme(target))
                return Fail(QString("The page <%1> was redirected to <%2>, which is not an http or https address.")
                                .arg(Shown(m_url), Shown(target)));
            // Compared with the hop just answered, not the first address, so going from http to
            // https and back to http is refused too.
            if (m_url.scheme().toLower() == "https" && target.scheme().toLower() == "http")
                return Fail(QString("The secure page <%1> was redirected to the insecure address <%2>.")
                                .arg(Shown(m_url), Shown(target)));
            DropReply();
            m_url = target;
            continue;
        }
        if (status < 200 || status > 299) {
            const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            return Fail(QString("The server answered %1 %2 for <%3>.").arg(status).arg(reason, Shown(m_url)));
        }
        // A missing length passes here; TakeBody counts the bytes that really arrive.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_options.maxPageBytes)
            return Fail(QString("The page <%1> is %2 bytes long, more than the %3 bytes a web-page record takes.")
                            .arg(Shown(m_url))
                            .arg(length.toLongLong())
                            .arg(m_options.maxPageBytes));
        const std::string contentType = m_reply->rawHeader("Content-Type").toStdString();
        m_contentType = MediaTypeOf(contentType);
        m_charset = CharsetOf(contentType);
        return true;
    }
}

// Tests before appending, so m_body never grows past the cap. With a cap of 1000 and 900 bytes
// held, 100 waiting bytes are taken and 101 are refused. Emptying the reply also frees its limited
// read buffer for more data.
bool CQtWebPageSource::TakeBody() {
    const qint64 room = m_options.maxPageBytes - m_body.size();
    if (m_reply->bytesAvailable() > room) return false;
    m_body += m_reply->readAll();
    return true;
}

bool CQtWebPageSource::ReadPage(CString& text, IProgress* progress) {
    text.clear();
    if (!m_reply) {
        if (m_error.empty()) m_error = "No page is open.";
        return false;
    }
    bool tooLong = false;
    // The predicate itself does the reading on each wake-up; it holds once the cap is passed or
    // the reply has ended with nothing left in it.
    const Wait wait = WaitFor(
        [this, &tooLong] {
            tooLong = !TakeBody();
            return tooLong || (m_reply->isFinished() && m_reply->bytesAvailable() == 0);
        },
        progress);
    if (wait != Wait::kReady) return FailWait(wait);
    if (tooLong)
        return Fail(QString("The page <%1> is longer than the %2 bytes a web-page record takes.")
                        .arg(Shown(m_url))
                        .arg(m_options.maxPageBytes));
    // A connection broken in mid-body also ends the reply and counts as ready above, so this check
    // keeps a partial page from being decoded.
    if (m_reply->error() != QNetworkReply::NoError) return FailReply();
    text = DecodePageText(std::string_view(m_body.constData(), static_cast<std::size_t>(m_body.size())), m_charset);
    m_body.clear();
    DropReply();
    return true;
}

void InstallQtWebPageSource() {
    // Each call makes a new source with its own network manager, so downloads share no state.
    SetWebPageSourceFactory([] { return std::make_unique<CQtWebPageSource>(); });
}
