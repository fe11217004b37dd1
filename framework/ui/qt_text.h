#pragma once
// Program text (Windows-1252) to and from Qt strings, through the one UTF-8
// conversion of platform/core/utf8.h.

#include <QString>

#include "platform/core/types.h"
#include "platform/core/utf8.h"

inline QString ToQString(const CString& text) { return QString::fromUtf8(ToUtf8(text)); }

inline CString FromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

// True when text survives the trip to Windows-1252 and back (no character
// that the program's text cannot hold).
inline bool IsRepresentable(const QString& text) { return ToQString(FromQString(text)) == text; }
