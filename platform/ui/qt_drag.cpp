/*
 * Answers format queries from a drag's QMimeData and, in the other direction, packs named formats
 * into a new one, runs the drag and turns Qt's resulting action into a number.
 */
#include "platform/ui/qt_drag.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include "platform/ui/qt_clipboard.h"

bool QtMimeDataObject::HasFormat(const CString& format) const {
    return m_data != nullptr && m_data->hasFormat(QtClipboard::MimeTypeOf(format));
}

std::optional<std::vector<BYTE>> QtMimeDataObject::GetData(const CString& format) const {
    const QString type = QtClipboard::MimeTypeOf(format);
    // A missing format gives nullopt, while one that is present but empty gives an empty vector.
    if (m_data == nullptr || !m_data->hasFormat(type))
        return std::nullopt;
    const QByteArray bytes = m_data->data(type);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

int RunDrag(QWidget* source, const CMemDataObject& data, bool allowMove) {
    auto* drag = new QDrag(source);
    auto* mime = new QMimeData;
    for (const auto& [format, bytes] : data.GetFormats())
        mime->setData(QtClipboard::MimeTypeOf(format),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    drag->setMimeData(mime);
    const Qt::DropActions allowed = allowMove ? (Qt::CopyAction | Qt::MoveAction) : Qt::DropActions(Qt::CopyAction);
    // Blocks until the drop or cancel. Copy is the default action even when a move is allowed.
    const Qt::DropAction done = drag->exec(allowed, Qt::CopyAction);
    switch (done) {
    case Qt::CopyAction: return 1;
    case Qt::MoveAction: return 2;
    default: return 0;
    }
}
