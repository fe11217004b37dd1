#pragma once
// The texts and items of a dialog's controls as the exchange routines see
// them (Windows-1252), for every kind of Qt control the forms use: line
// edits, plain and styled text edits, combo boxes, labels, buttons and list
// widgets. A widget of another kind (or none) reads as empty and ignores
// what is written.

#include "platform/core/types.h"

class QWidget;

CString GetWidgetText(QWidget* widget);
// An editable combo box shows the text; a drop-down list selects the item
// with exactly that text, or nothing.
void SetWidgetText(QWidget* widget, const CString& text);
// The items of a list widget or a combo box, in order, and replacing them.
CStringArray GetWidgetItems(QWidget* widget);
void SetWidgetItems(QWidget* widget, const CStringArray& items);
