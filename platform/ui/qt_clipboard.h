#pragma once
// The clipboard on QClipboard behind IClipboard. Between Open and Close the
// formats are collected in one QMimeData, which Close hands to the system
// clipboard, so a reader never sees half of a copy. Format names map to MIME
// types: "Rich Text Format" is text/rtf, "CF_TEXT" is the plain text (its
// Windows-1252 bytes converted to UTF-8, a final NUL dropped), any other name
// N is application/x-qt-windows-mime;value="N", the type Qt gives named
// formats on every platform. Reading maps the names the same way.

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/core/ui_services.h"

class QMimeData;

class QtClipboard : public IClipboard {
public:
    QtClipboard();
    ~QtClipboard() override;

    bool Open(const void* owner) override;
    bool Empty() override;
    bool SetData(const CString& format, const std::vector<BYTE>& data) override;
    bool Close() override;
    CString LastErrorText() override { return m_lastError; }
    // The formats held are cached until the system clipboard changes.
    bool HasFormat(const CString& format) override;
    std::optional<std::vector<BYTE>> GetData(const CString& format) override;

    static QString MimeTypeOf(const CString& format);

private:
    void Watch();

    bool Fail(const char* text);

    bool m_open = false;
    bool m_changed = false;
    std::unique_ptr<QMimeData> m_pending;
    CString m_lastError;
    bool m_watching = false;
    bool m_cacheValid = false;
    QStringList m_cachedTypes;
    QMetaObject::Connection m_changed_connection;
};
