/*
 * Translates between a sort id and a combo position through the two mapping functions, in either
 * direction.
 */
#include "storage/ui/sort_order_exchange.h"

#include <QComboBox>

#include "storage/db/sort_index_def.h"

void DDX_SortOrder(bool bSaveAndValidate, QComboBox& combo, int& sortId) {
    if (!bSaveAndValidate) {
        combo.setCurrentIndex(SortOrderToComboPosition(sortId));
        return;
    }
    sortId = ComboPositionToSortOrder(combo.currentIndex());
}
