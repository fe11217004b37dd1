#pragma once
// Drag and drop of named formats over Qt: the formats map to MIME types as
// the clipboard's do (QtClipboard::MimeTypeOf).
//
// RunDrag runs the drag loop (QDrag::exec) from source with the formats
// given; the allowed actions are copy and move, or copy alone. It returns
// the drop effect: 0 when nothing was dropped, 1 a copy, 2 a move. "Move"
// only tells the target's answer: the source deletes nothing.

#include <map>
#include <optional>
#include <vector>

#include "platform/core/types.h"

class QMimeData;
class QWidget;

std::optional<std::vector<BYTE>> MimeDataBytes(const QMimeData* data, const CString& format);

int RunDrag(QWidget* source, const std::map<CString, std::vector<BYTE>>& formats, bool allowMove);
