#pragma once
// Dialog exchange of a sort order (sort id 0..7) with the sort-order combo
// box, whose items are in the order Author/Title/Date, Author/Date/Title,
// Author-Title/Title/Date, Title/Date, Date/Author/Title, Call Number/Author/
// Title, Record Number, Custom (storage/db/sort_index_def.h gives the mapping).

class QComboBox;

// Loading selects the item of the sort id (sort id 0, the record number,
// is the seventh item; an unknown id selects nothing). Saving stores the
// sort id of the selected item, and 1 (Author/Title/Date) when nothing is
// selected.
void DDX_SortOrder(bool bSaveAndValidate, QComboBox& combo, int& sortId);
