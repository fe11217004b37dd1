/*
 * Collects clipboard writes between Open and Close and answers format queries from a cached list.
 * Open starts a pending QMimeData, Empty and SetData change it and set m_changed, and Close
 * publishes it only if that flag is set. HasFormat and GetData read the system clipboard and do
 * not look at the pending data. A write call that fails leaves its reason in m_lastError.
 */
#include "platform/ui/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/core/utf8.h"

QtClipboard::QtClipboard() = default;

QtClipboard::~QtClipboard() {
    // The lambda holds this and the connection has no receiver object whose end would cut it, so
    // it must be cut here.
    if (m_watching) QObject::disconnect(m_changed_connection);
}

// Connects once. With no clipboard it leaves m_watching false, so the next HasFormat tries again.
void QtClipboard::Watch() {
    if (m_watching) return;
    QClipboard* board = QGuiApplication::clipboard();
    if (board == nullptr) return;
    m_changed_connection = QObject::connect(board, &QClipboard::dataChanged, [this] { m_cacheValid = false; });
    m_watching = true;
}

bool QtClipboard::HasFormat(const CString& format) {
    Watch();
    QClipboard* board = QGuiApplication::clipboard();
    if (board == nullptr) return false;
    if (!m_cacheValid || !m_watching) {
        const QMimeData* data = board->mimeData();
        m_cachedTypes = data != nullptr ? data->formats() : QStringList();
        // Without the change signal nothing would mark the list stale, so it counts as valid only
        // while watching.
        m_cacheValid = m_watching;
    }
    if (format == "CF_TEXT") return m_cachedTypes.contains(QStringLiteral("text/plain"));
    return m_cachedTypes.contains(MimeTypeOf(format));
}

std::optional<std::vector<BYTE>> QtClipboard::GetData(const CString& format) {
    QClipboard* board = QGuiApplication::clipboard();
    const QMimeData* data = board != nullptr ? board->mimeData() : nullptr;
    if (data == nullptr) return std::nullopt;
    const QString type = MimeTypeOf(format);
    if (!data->hasFormat(type)) return std::nullopt;
    const QByteArray bytes = data->data(type);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

QString QtClipboard::MimeTypeOf(const CString& format) {
    if (format == "Rich Text Format") return QStringLiteral("text/rtf");
    if (format == "CF_TEXT") return QStringLiteral("text/plain");
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QString::fromStdString(ToUtf8(format)));
}

bool QtClipboard::Fail(const char* text) {
    m_lastError = text;
    return false;
}

bool QtClipboard::Open(const void*) {
    if (m_open) return Fail("The clipboard is already open.");
    if (!QGuiApplication::clipboard()) return Fail("The clipboard is not available.");
    m_open = true;
    m_changed = false;
    m_pending = std::make_unique<QMimeData>();
    return true;
}

bool QtClipboard::Empty() {
    if (!m_open) return Fail("The clipboard is not open.");
    m_pending = std::make_unique<QMimeData>();
    m_changed = true;
    return true;
}

bool QtClipboard::SetData(const CString& format, const std::vector<BYTE>& data) {
    if (!m_open) return Fail("The clipboard is not open.");
    if (format == "CF_TEXT") {
        std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
        // One final NUL goes: the four bytes of "abc" and its NUL become "abc", while a second NUL
        // before the last would stay.
        if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
        m_pending->setText(QString::fromStdString(ToUtf8(text)));
    } else {
        m_pending->setData(MimeTypeOf(format),
                           QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
    }
    m_changed = true;
    return true;
}

bool QtClipboard::Close() {
    if (!m_open) return Fail("The clipboard is not open.");
    m_open = false;
    // setMimeData takes ownership, hence release. When nothing changed, the system clipboard keeps
    // its content and reset drops the unused data.
    if (m_changed) QGuiApplication::clipboard()->setMimeData(m_pending.release());
    m_pending.reset();
    return true;
}
