#pragma once
// List and combo boxes filled from the string table.

#include "platform/core/types.h"

class QComboBox;
class QListWidget;

// Adds each line-feed-separated part of string id as an item (nothing when
// the table has no such string).
void FillListBoxFromString(QListWidget& list, UINT id);
void FillComboBoxFromString(QComboBox& combo, UINT id);
// Adds the strings first to last, each whole, as items; nothing when last is
// below first. Missing strings are skipped.
void FillListBoxFromStringRange(QListWidget& list, UINT first, UINT last);
