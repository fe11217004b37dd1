#pragma once
// Dialog exchange of field choices with Qt list and combo boxes.
//
// A field list box holds one item per record field: item i stands for field
// i + 1 (fields 1 to 45). A field combo box is laid out the same way.

#include <cstdint>

#include "storage/value/field_set.h"

class QComboBox;
class QListWidget;

// Loading selects item n - 1 for every field n (45 down to 1) in the set and
// leaves the other items as they are. Saving empties the set and adds field
// index + 1 for each selected item (at most 48 items are taken); the
// record-number code 0 is never set.
void DDX_FieldSet(bool bSaveAndValidate, QListWidget& list, CFieldSet& set);

// Loading selects item field - 1 (field 0: no selection). Saving stores the
// selected index + 1, or 0 when nothing is selected.
void DDX_FieldCombo(bool bSaveAndValidate, QComboBox& combo, std::uint8_t& field);
