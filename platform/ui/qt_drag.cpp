#include "platform/ui/qt_drag.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include "platform/ui/qt_clipboard.h"

std::optional<std::vector<BYTE>> MimeDataBytes(const QMimeData* data, const CString& format) {
    const QString type = QtClipboard::MimeTypeOf(format);
    if (data == nullptr || !data->hasFormat(type))
        return std::nullopt;
    const QByteArray bytes = data->data(type);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

int RunDrag(QWidget* source, const std::map<CString, std::vector<BYTE>>& formats, bool allowMove) {
    auto* drag = new QDrag(source);
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : formats)
        data->setData(QtClipboard::MimeTypeOf(format),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    drag->setMimeData(data);
    const Qt::DropActions allowed = allowMove ? (Qt::CopyAction | Qt::MoveAction) : Qt::DropActions(Qt::CopyAction);
    const Qt::DropAction done = drag->exec(allowed, Qt::CopyAction);
    switch (done) {
    case Qt::CopyAction: return 1;
    case Qt::MoveAction: return 2;
    default: return 0;
    }
}
