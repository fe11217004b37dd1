/*
 * Replaces a run of consecutively numbered menu items in place, leaving the items around it
 * untouched.
 */
#include "records/menu_items.h"

#include "platform/core/string_resource.h"

int RebuildMenuItems(IMenuItems& menu, UINT firstId, const CStringArray& names, UINT emptyTextId) {
    int pos = menu.GetItemCount();
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        if (menu.GetItemId(i) == firstId) {
            pos = i;
            break;
        }
    }
    // The position stays fixed because each deletion brings the next item to it. With ids 100,
    // 101, 200 and firstId 100, two items go and 200 stops the loop.
    for (UINT expected = firstId; pos < menu.GetItemCount() && menu.GetItemId(pos) == expected; ++expected)
        menu.DeleteItem(pos);
    if (names.empty()) {
        menu.InsertItem(pos, firstId, LoadStringResource(emptyTextId));
        return 0;
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        menu.InsertItem(pos + static_cast<int>(i), firstId + static_cast<UINT>(i), names[i]);
    return static_cast<int>(names.size());
}
