#pragma once
// Drag and drop of named formats over Qt: the formats map to MIME types as
// the clipboard's do (QtClipboard::MimeTypeOf).
//
// QtMimeDataObject shows the core what a drag offers (platform/core/
// data_object.h) without copying it.
//
// RunDrag runs the drag loop (QDrag::exec) from source with the formats of
// data; the allowed actions are copy and move, or copy alone. It returns
// the drop effect: 0 when nothing was dropped, 1 a copy, 2 a move. "Move"
// only tells the target's answer: the source deletes nothing.

#include "platform/core/data_object.h"

class QMimeData;
class QWidget;

class QtMimeDataObject : public IDataObject {
public:
    // data (may be null: nothing offered) must outlive this object.
    explicit QtMimeDataObject(const QMimeData* data) : m_data(data) {}
    bool HasFormat(const CString& format) const override;
    std::optional<std::vector<BYTE>> GetData(const CString& format) const override;

private:
    const QMimeData* m_data;
};

int RunDrag(QWidget* source, const CMemDataObject& data, bool allowMove);
