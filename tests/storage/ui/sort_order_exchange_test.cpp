/*
 * Checks that sort ids and combo items convert both ways, although their orders differ. Id 0 is
 * the record number order and sits at position 6, ids 1 to 6 sit one place lower at 0 to 5, and id
 * 7 stays at 7.
 */
#include "storage/ui/sort_order_exchange.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

void FillOrders(QComboBox& combo) {
    // The items must stand in this order, because the exchange works by position.
    for (const char* name : {"Author/Title/Date", "Author/Date/Title", "Author-Title/Title/Date", "Title/Date",
                             "Date/Author/Title", "Call Number/Author/Title", "Record Number", "Custom"})
        combo.addItem(QString::fromLatin1(name));
}

TEST(SortOrderExchange, LoadAndSaveMapSortIdsToItems) {
    QComboBox combo;
    FillOrders(combo);
    const int positions[8] = {6, 0, 1, 2, 3, 4, 5, 7};
    for (int id = 0; id < 8; ++id) {
        int value = id;
        DDX_SortOrder(false, combo, value);
        EXPECT_EQ(combo.currentIndex(), positions[id]) << id;
        // A value outside the ids, so the save must really write.
        value = -5;
        DDX_SortOrder(true, combo, value);
        EXPECT_EQ(value, id);
    }
    int recordNumber = 0;
    DDX_SortOrder(false, combo, recordNumber);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Record Number"));
}

TEST(SortOrderExchange, NoSelectionSavesAuthorTitleDate) {
    QComboBox combo;
    FillOrders(combo);
    combo.setCurrentIndex(-1);
    int value = 0;
    DDX_SortOrder(true, combo, value);
    // Id 1 is the order at position 0, used as the default when nothing is selected.
    EXPECT_EQ(value, 1);
    int unknown = 42;
    DDX_SortOrder(false, combo, unknown);
    EXPECT_EQ(combo.currentIndex(), -1);
}

}  // namespace
