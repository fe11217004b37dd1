/*
 * Loads texts from the string table, converts them with ToQString and appends them to a list or
 * combo box; items already there are kept.
 */
#include "framework/ui/string_lists_ui.h"

#include <QComboBox>
#include <QListWidget>

#include "base/string_utils.h"
#include "framework/ui/qt_text.h"
#include "resources/string_table.h"

void FillListBoxFromString(QListWidget& list, UINT id) {
    CStringArray items;
    LoadStringArray(items, id);
    for (const CString& item : items)
        list.addItem(ToQString(item));
}

void FillComboBoxFromString(QComboBox& combo, UINT id) {
    CStringArray items;
    LoadStringArray(items, id);
    for (const CString& item : items)
        combo.addItem(ToQString(item));
}

void FillListBoxFromStringRange(QListWidget& list, UINT first, UINT last) {
    for (UINT id = first; id <= last && last >= first; ++id) {
        // A missing id adds no row, so a row's position need not equal id - first.
        if (const auto text = resources::FindString(id))
            list.addItem(ToQString(CString(*text)));
        if (id == last)
            break;  // last may be the largest UINT
    }
}
