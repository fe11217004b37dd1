#pragma once
// What the two custom sort pages edit, apart from their windows: the six
// keys of a sort definition as combo choices and direction radios
// (CCustomSortKeys, the "Custom Sort Order" page) and its four options as
// radio indexes (CCustomSortOptions, the "Custom Sort Options" page). The
// database's Configure Sorts sheet and the options' default-settings sheet
// both fill them from a definition and read a definition back from them.
//
// The key combos. The first ("Sort by") offers "Author", "Author-Title",
// "Title", "Date", "Record Number", "Workform" (string 5218), each further
// one ("Then by") the same with "None" first (string 5219); every combo then
// lists the fields 1..45 as "(%02d) %s" with the default workform's names.
// A code's place in the full list (the one with "None") is:
//
//   code      128   255     250           254    253   0       252       n (1..45)
//   position  0     1       2             3      4     5       6         n + 6
//            None  Author  Author-Title  Title  Date  Rec.No  Workform  field n
//
// and its item is the position less 1 in the first combo (so field 12 is
// item 17 there) and the position itself in the others (field 12 is item
// 18). "None" (128) selects nothing in the first combo, and nothing
// selected there reads as 128; in the others nothing selected reads as
// "None" too. A code outside the table selects nothing.

#include <array>

#include "platform/core/types.h"
#include "storage/db/sort_index_def.h"

namespace customsort {

inline constexpr int kKeyCount = DBSortSpec::kMaxKeys;
inline constexpr int kCodeNone = 128;
// Offsets of DDX_SortKeyCombo: the first combo and the others.
inline constexpr int kFirstCombo = 0;
inline constexpr int kLaterCombo = 1;
inline constexpr UINT kFirstComboItems = 5218;
inline constexpr UINT kLaterComboItems = 5219;

// The combo item of a code (-1: nothing selected), and the code of an item
// (-1 for no selection).
int ItemOfCode(int code, int offset);
int CodeOfItem(int item, int offset);
// Every item of a combo, in order.
CStringArray ComboItems(int offset);

}  // namespace customsort

// The six keys: a code each (-1 until loaded) and a direction (0 ascending,
// 1 descending; -1 until loaded).
class CCustomSortKeys {
public:
    std::array<int, customsort::kKeyCount> m_nCode;
    std::array<int, customsort::kKeyCount> m_nDirection;

    CCustomSortKeys() {
        m_nCode.fill(-1);
        m_nDirection.fill(-1);
    }

    // Key i of the definition, or "None" ascending past its key count.
    void SetSortKeys(const DBSortSpec& spec);
    void SetSortKeys(const DBSortIndex& index) { SetSortKeys(index.GetSortSpec()); }
    // The definition's keys replaced by every code other than "None", in
    // order (a "None" between two keys is skipped, the later keys move up);
    // ascending unless the direction is 1. Its options stay.
    void GetSortKeys(DBSortSpec& spec) const;
    void GetSortKeys(DBSortIndex& index) const;
};

// The four options as radio indexes (-1 until loaded), in the order the
// page exchanges them.
class CCustomSortOptions {
public:
    enum : int { kAuthors = 0, kNames, kDates, kEmptyFields, kCount };
    // kAuthors: 0 all authors, 1 first author only; kNames: 0 full name, 1
    // last name only; kDates: 0 exact date, 1 year only; kEmptyFields: 0
    // before all other fields, 1 after.
    std::array<int, kCount> m_nRadio;

    CCustomSortOptions() { m_nRadio.fill(-1); }

    void SetSortOptions(const DBSortSpec& spec);
    void SetSortOptions(const DBSortIndex& index) { SetSortOptions(index.GetSortSpec()); }
    // Writes the four options; the keys stay.
    void GetSortOptions(DBSortSpec& spec) const;
    void GetSortOptions(DBSortIndex& index) const;
};
