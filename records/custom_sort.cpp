/*
 * Converts between a sort definition and the control states of two dialog pages. Keys go through
 * one shared numbering, the place in the full list of choices: a code becomes a position and then
 * a combo item, and an item goes back the same way. Setters load a definition into the members and
 * getters write it back. Keys and options each leave the other's part of the definition alone, so
 * the two can be applied in either order.
 */
#include "records/custom_sort.h"

#include "base/string_utils.h"
#include "storage/db/workform.h"

namespace customsort {
namespace {

// The codes of positions 0..6 of the full list; fields follow.
constexpr std::array<int, 7> kFixedCodes = {kCodeNone,         kSortCodeAuthor,       kSortCodeAuthorTitle, kSortCodeTitle,
                                            kSortCodeDate, kSortCodeRecordNumber, kSortCodeWorkform};
constexpr int kFieldBase = 6;  // field n is at position n + 6
constexpr int kLastField = 45;

// Fixed codes are tried first, then the fields. The record number's code 0 lies outside 1..45, so
// no code has two positions, and the unloaded value -1 matches neither range.
int PositionOfCode(int code) {
    for (int p = 0; p < static_cast<int>(kFixedCodes.size()); ++p)
        if (kFixedCodes[static_cast<std::size_t>(p)] == code)
            return p;
    if (code >= 1 && code <= kLastField)
        return code + kFieldBase;
    return -1;
}

int CodeOfPosition(int position) {
    if (position >= 0 && position < static_cast<int>(kFixedCodes.size()))
        return kFixedCodes[static_cast<std::size_t>(position)];
    if (position > kFieldBase && position <= kLastField + kFieldBase)
        return position - kFieldBase;
    return -1;
}

// A code a key can hold (not "None").
bool IsKeyCode(int code) { return code != kCodeNone && PositionOfCode(code) >= 0; }

}  // namespace

int ItemOfCode(int code, int offset) {
    const int position = PositionOfCode(code);
    if (position < 0)
        return -1;
    const int item = position - (1 - offset);
    return item >= 0 ? item : -1;
}

int CodeOfItem(int item, int offset) {
    // Nothing selected reads as "None" in every combo.
    if (item < 0)
        return kCodeNone;
    // Undoes the shift of ItemOfCode: item 0 is position 0 + 1, Author, in the first combo, but
    // position 0 + 0, "None", in a later one.
    const int code = CodeOfPosition(item + (1 - offset));
    return code >= 0 ? code : kCodeNone;
}

CStringArray ComboItems(int offset) {
    CStringArray items;
    // The strings must list their items in the order of kFixedCodes, with the field lines
    // following from 1 up, because items and codes are matched by place alone.
    LoadStringArray(items, offset == kFirstCombo ? kFirstComboItems : kLaterComboItems);
    const CStringArray fields = GetWorkformList().GetDefault().GetFieldListLines();
    items.insert(items.end(), fields.begin(), fields.end());
    return items;
}

}  // namespace customsort

// ---- keys ------------------------------------------------------------------------------------

void CCustomSortKeys::SetSortKeys(const DBSortSpec& spec) {
    for (int i = 0; i < customsort::kKeyCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (i < spec.keyCount) {
            m_nCode[k] = spec.keys[k].code;
            // The sense flips here: nonzero means ascending in the definition, while radio 0 does.
            m_nDirection[k] = spec.keys[k].ascending != 0 ? 0 : 1;
        } else {
            m_nCode[k] = customsort::kCodeNone;
            m_nDirection[k] = 0;
        }
    }
}

void CCustomSortKeys::GetSortKeys(DBSortSpec& spec) const {
    // The old keys go first because the loop adds the new ones from the start: codes 255, 128, 254
    // leave two keys, 255 and 254, each with its own direction.
    spec.keyCount = 0;
    spec.keys.fill(DBSortKeySpec{});
    for (int i = 0; i < customsort::kKeyCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // "None", and a code never loaded, add no key.
        if (!customsort::IsKeyCode(m_nCode[k]))
            continue;
        spec.AddSortKey(m_nCode[k], m_nDirection[k] != 1);
    }
}

void CCustomSortKeys::GetSortKeys(DBSortIndex& index) const {
    // Starts from the index's present definition so that its options survive the write back.
    DBSortSpec spec = index.GetSortSpec();
    GetSortKeys(spec);
    index.SetSortSpec(spec);
}

// ---- options ---------------------------------------------------------------------------------

void CCustomSortOptions::SetSortOptions(const DBSortSpec& spec) {
    m_nRadio[kAuthors] = spec.firstAuthorOnly ? 1 : 0;
    m_nRadio[kNames] = spec.surnameOnly ? 1 : 0;
    m_nRadio[kDates] = spec.yearOnly ? 1 : 0;
    m_nRadio[kEmptyFields] = spec.emptyValuesFirst ? 0 : 1;
}

void CCustomSortOptions::GetSortOptions(DBSortSpec& spec) const {
    // An unloaded -1 gives FALSE for all four options, which for empty fields equals radio 1.
    spec.emptyValuesFirst = m_nRadio[kEmptyFields] == 0 ? TRUE : FALSE;
    spec.firstAuthorOnly = m_nRadio[kAuthors] == 1 ? TRUE : FALSE;
    spec.surnameOnly = m_nRadio[kNames] == 1 ? TRUE : FALSE;
    spec.yearOnly = m_nRadio[kDates] == 1 ? TRUE : FALSE;
}

void CCustomSortOptions::GetSortOptions(DBSortIndex& index) const {
    DBSortSpec spec = index.GetSortSpec();
    GetSortOptions(spec);
    index.SetSortSpec(spec);
}
