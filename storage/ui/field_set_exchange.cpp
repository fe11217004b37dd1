/*
 * Moves field numbers between Qt list or combo boxes and the caller's values, shifting by one
 * because rows start at 0 and fields at 1.
 */
#include "storage/ui/field_set_exchange.h"

#include <QComboBox>
#include <QListWidget>

#include <algorithm>
#include <vector>

namespace {
constexpr int kLastField = 45;
constexpr int kMaxSelectedItems = 48;
}  // namespace

void DDX_FieldSet(bool bSaveAndValidate, QListWidget& list, CFieldSet& set) {
    if (!bSaveAndValidate) {
        for (int n = kLastField; n >= 1; --n) {
            if (!set.Contains(n)) continue;
            // item() gives null for a row past the end, so a shorter list just skips those fields.
            if (QListWidgetItem* item = list.item(n - 1)) item->setSelected(true);
        }
        return;
    }
    set.Empty();
    std::vector<int> rows;
    for (QListWidgetItem* item : list.selectedItems()) rows.push_back(list.row(item));
    // Qt promises no order for selectedItems, so sorting makes the cut below keep the lowest rows.
    std::sort(rows.begin(), rows.end());
    if (rows.size() > static_cast<std::size_t>(kMaxSelectedItems)) rows.resize(kMaxSelectedItems);
    for (int row : rows) set.Add(row + 1);
}

void DDX_FieldCombo(bool bSaveAndValidate, QComboBox& combo, std::uint8_t& field) {
    if (!bSaveAndValidate) {
        // Field 0 becomes index -1, which clears the combo's selection.
        combo.setCurrentIndex(static_cast<int>(field) - 1);
        return;
    }
    const int index = combo.currentIndex();
    field = index < 0 ? 0 : static_cast<std::uint8_t>(index + 1);
}
