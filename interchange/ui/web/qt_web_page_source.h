#pragma once
// CQtWebPageSource: the web-page source over QNetworkAccessManager (Qt Core
// and Network only, so tools without windows can use it).
//
// What it accepts of a download:
//   - http and https addresses only, for the first request and every
//     redirect; at most kMaxRedirects redirects, never from https to http;
//   - a 2xx answer only (any other status fails, naming it);
//   - at most kMaxPageBytes of body: a larger Content-Length is refused
//     before the body is read, a longer body is stopped at the cap;
//   - progress at least every stallTimeoutMs (30 s): a server that sends
//     nothing for that long fails;
//   - a certificate that verifies: TLS errors are never ignored, the
//     message names each of them. Tests add their own CA with
//     trustedCertificates (the system's CAs stay trusted).
// Nothing of the page is followed: the source fetches the address only.

#include <QElapsedTimer>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <memory>

#include "interchange/web_page_source.h"

class QNetworkAccessManager;
class QNetworkReply;

class CQtWebPageSource : public CWebPageSource {
public:
    static constexpr int kMaxRedirects = 5;
    static constexpr std::int64_t kMaxPageBytes = 16 * 1024 * 1024;
    static constexpr int kDefaultStallTimeoutMs = 30000;

    struct Options {
        int stallTimeoutMs = kDefaultStallTimeoutMs;
        std::int64_t maxPageBytes = kMaxPageBytes;
        // Certificate authorities trusted besides the system's.
        QList<QSslCertificate> trustedCertificates;
    };

    CQtWebPageSource();
    explicit CQtWebPageSource(Options options);
    ~CQtWebPageSource() override;

    bool Open(const CString& url, IProgress* progress) override;
    CString GetContentType() const override { return m_contentType; }
    CString GetCharset() const override { return m_charset; }
    bool ReadPage(CString& text, IProgress* progress) override;
    CString GetErrorText() const override { return m_error; }

    // The address the page finally came from (after redirects).
    QUrl GetFinalUrl() const { return m_url; }

private:
    enum class Wait { kReady, kFailed, kCancelled, kStalled };

    // Runs the event loop until ready() holds, the reply finishes, the
    // user cancels or nothing arrives for the stall timeout.
    template <typename Ready>
    Wait WaitFor(Ready ready, IProgress* progress);
    bool Fail(const QString& text);
    bool FailWait(Wait wait);
    bool FailReply();
    // Appends what the reply has; false once the body passes the cap.
    bool TakeBody();
    void DropReply();
    static bool IsWebScheme(const QUrl& url);

    Options m_options;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    QNetworkReply* m_reply = nullptr;
    QUrl m_url;
    QString m_sslErrors;
    QByteArray m_body;
    CString m_contentType;
    CString m_charset;
    CString m_error;
    QElapsedTimer m_clock;
    std::int64_t m_lastActivityMs = 0;
};

// Installs CQtWebPageSource (default options) as the web-page source
// factory.
void InstallQtWebPageSource();
