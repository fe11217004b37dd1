#pragma once
// RebuildMenuItems: replaces a run of menu items with consecutive command
// ids (first, first + 1, ...) by one item per name, or by one item with the
// empty text when there are no names. The group menus of the record lists
// and of the database window use it; the window layer adapts its menus to
// IMenuItems.

#include "platform/core/types.h"

class IMenuItems {
public:
    virtual ~IMenuItems() = default;
    virtual int GetItemCount() const = 0;
    // The command id of the item at pos (0 for separators and submenus).
    virtual UINT GetItemId(int pos) const = 0;
    virtual void DeleteItem(int pos) = 0;
    // Inserts a command item before pos (pos == count appends).
    virtual void InsertItem(int pos, UINT id, const CString& text) = 0;
};

// Finds the first item with firstId (none: the end of the menu), deletes the
// items there while their ids run firstId, firstId + 1, ..., then inserts
// one item per name with ids firstId + i, or, with no names, one item
// firstId with the text of string emptyTextId. Returns the number of
// names inserted (the caller disables the single item when it is 0).
int RebuildMenuItems(IMenuItems& menu, UINT firstId, const CStringArray& names, UINT emptyTextId);
