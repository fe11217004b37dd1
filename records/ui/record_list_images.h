#pragma once
// Pictures of the record list windows, painted here: the program ships no
// bitmap files, so the mark column's two images and the toolbar buttons of
// the record list commands are drawn with QPainter.
//
//   mark images   14 x 14: unmarked, an empty box; marked, the box with a
//                 tick (the mark column at the left of every record list);
//   button images 16 x 16 for the commands of the list frames' toolbars
//                 that the main window's toolbars do not carry (Clear Marked
//                 Set, Mark All, Toggle Marks, Configure Record List, Find and
//                 the four moves).

#include <QIcon>
#include <QPixmap>

#include "platform/core/types.h"

inline constexpr int kRecordMarkImageSize = 14;

// The mark column's image of an unmarked (false) or marked (true) record.
QPixmap RecordMarkImage(bool marked);

// The toolbar image of a record list command; an empty icon for a command
// without one here.
QIcon RecordListButtonImage(UINT id);
