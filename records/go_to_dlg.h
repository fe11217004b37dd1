#pragma once
// CGoToDlg: what the "Go to Record" dialog (3071) knows apart from its
// window: the text to go to (at most 255 characters), the sort slot to
// search in, the combo box of sort orders with its item <-> slot mapping,
// and the label above the text, "&Go to %s:" with the name of the chosen
// slot's first key. The window (records/ui/go_to_dialog.h) shows it.
//
// Combo items, in order: "Author/Title/Date", "Author/Date/Title",
// "Author-Title/Title/Date", "Title/Date", "Date/Author/Title", "Call
// Number/Author/Title", "Record Number", "Custom"; a ninth item with the
// sort's own name when the caller's slot is above 7. Items 0..7 stand for
// slots 1, 2, 3, 4, 5, 6, 0, 7; the ninth for the caller's slot; no
// selection for slot 1.

#include "platform/core/types.h"

class DBDocument;

class CGoToDlg {
public:
    static constexpr UINT kDialogId = 3071;
    static constexpr UINT kComboId = 2340;
    static constexpr UINT kLabelId = 2341;
    static constexpr UINT kTextId = 2342;
    static constexpr UINT kLabelFormatId = 5153;  // "&Go to %s:"
    static constexpr std::size_t kMaxText = 255;
    static constexpr int kFixedItems = 8;

    explicit CGoToDlg(DBDocument* pDoc);

    // Set by the caller before the dialog opens, read after OK.
    CString m_strText;
    int m_nSortSlot = 1;

    // Opening: the extra slot (the caller's, when above 7) and the item
    // to select.
    void OnInitDialog();
    int GetExtraSlot() const { return m_nExtraSlot; }
    // The combo's items (8, or 9 with the extra slot).
    CStringArray GetItems() const;
    int GetSelectedItem() const { return m_nSelectedItem; }
    // A combo choice confirmed (-1: none): the label follows it.
    void SelectItem(int item);
    int ItemToSlot(int item) const;
    int SlotToItem(int slot) const;
    // The label for the selected item; it stays as it was with no selection
    // (and for a slot without keys).
    const CString& GetLabel() const { return m_strLabel; }
    // OK: the text (cut to 255 characters) and the chosen slot.
    void OnOK(const CString& text);

private:
    DBDocument* m_pDoc;
    int m_nExtraSlot = -1;
    int m_nSelectedItem = -1;
    CString m_strLabel = "&Go to Author:";
};
