/*
 * Checks the exchange between field numbers and the list and combo boxes that show them, where
 * field n is item n - 1. A first argument of false loads the value into the widget, and true saves
 * the widget into the value. Field 0 has no item: the list ignores it, and the combo uses it for
 * no selection.
 */
#include "storage/ui/field_set_exchange.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

namespace {

void FillFields(QListWidget& list) {
    // The default mode allows one selected item, so a second setSelected would drop the first.
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    for (int n = 1; n <= 45; ++n) list.addItem(QStringLiteral("Field %1").arg(n));
}

TEST(FieldSetExchange, ListBoxLoadSelectsFieldsAndKeepsOtherSelections) {
    QListWidget list;
    FillFields(list);
    list.item(2)->setSelected(true);  // field 3, selected before the load
    CFieldSet set = AuthorFieldSet;
    set.Add(0);  // the record number has no item
    DDX_FieldSet(false, list, set);
    for (int i = 0; i < 45; ++i) {
        // Loading only adds selections, so item 2 stays selected whether or not the set holds
        // field 3.
        const bool expected = i == 2 || set.Contains(i + 1);
        EXPECT_EQ(list.item(i)->isSelected(), expected) << i;
    }
}

TEST(FieldSetExchange, ListBoxSaveGivesFieldIndexPlusOne) {
    QListWidget list;
    FillFields(list);
    list.item(0)->setSelected(true);
    list.item(44)->setSelected(true);
    // Starts full, so the count of 2 shows that saving replaces the set instead of adding to it.
    CFieldSet set(CFieldSet::kAllFields);
    DDX_FieldSet(true, list, set);
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_TRUE(set.Contains(1));
    EXPECT_TRUE(set.Contains(45));
    EXPECT_FALSE(set.Contains(0));
}

TEST(FieldSetExchange, ComboLoadAndSave) {
    QComboBox combo;
    for (int n = 1; n <= 45; ++n) combo.addItem(QStringLiteral("Field %1").arg(n));
    std::uint8_t field = 10;
    DDX_FieldCombo(false, combo, field);
    EXPECT_EQ(combo.currentIndex(), 9);
    field = 0;
    DDX_FieldCombo(true, combo, field);
    EXPECT_EQ(field, 10);

    combo.setCurrentIndex(-1);
    field = 7;
    DDX_FieldCombo(true, combo, field);
    EXPECT_EQ(field, 0);

    field = 0;
    DDX_FieldCombo(false, combo, field);
    EXPECT_EQ(combo.currentIndex(), -1);
}

}  // namespace
