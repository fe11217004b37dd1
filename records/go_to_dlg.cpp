/*
 * Keeps the state of a dialog that picks a sort order and a text to search for, translating
 * between combo positions and sort slots. The caller sets the text and slot, OnInitDialog turns
 * the slot into a selected item, SelectItem keeps the label in step, and OnOK turns the item back
 * into a slot.
 */
#include "records/go_to_dlg.h"

#include "platform/core/string_resource.h"
#include "records/db_document.h"
#include "storage/db/sort_index_def.h"

namespace {

const char* const kItems[CGoToDlg::kFixedItems] = {
    "Author/Title/Date", "Author/Date/Title",        "Author-Title/Title/Date", "Title/Date",
    "Date/Author/Title", "Call Number/Author/Title", "Record Number",           "Custom",
};

// "%s" of a string-table text replaced by value (the first one only).
CString FormatPercentS(CString pattern, const CString& value) {
    // "&Go to %s:" with "Title" becomes "&Go to Title:"; a pattern without "%s" comes back
    // unchanged.
    const std::size_t at = pattern.find("%s");
    if (at != CString::npos)
        pattern.replace(at, 2, value);
    return pattern;
}

}  // namespace

CGoToDlg::CGoToDlg(DBDocument* pDoc) : m_pDoc(pDoc) {}

void CGoToDlg::OnInitDialog() {
    // Set before SlotToItem, which looks at it: slot 9 becomes the extra slot and item 8.
    m_nExtraSlot = m_nSortSlot > 7 ? m_nSortSlot : -1;
    SelectItem(SlotToItem(m_nSortSlot));
}

CStringArray CGoToDlg::GetItems() const {
    CStringArray items(kItems, kItems + kFixedItems);
    if (m_nExtraSlot >= 0) {
        // The name stays empty without a document or such a slot, but the item is still added to
        // match SelectItem's count.
        CString name;
        if (m_pDoc != nullptr && m_nExtraSlot < m_pDoc->GetDatabase().GetSortSlotCount())
            name = GetSortSpecName(m_pDoc->GetDatabase().GetSortIndex(m_nExtraSlot).GetSortSpec());
        items.push_back(name);
    }
    return items;
}

int CGoToDlg::ItemToSlot(int item) const {
    if (item == kFixedItems && m_nExtraSlot >= 0)
        return m_nExtraSlot;
    return ComboPositionToSortOrder(item);
}

int CGoToDlg::SlotToItem(int slot) const {
    if (slot > 7)
        return slot == m_nExtraSlot ? kFixedItems : -1;
    return SortOrderToComboPosition(slot);
}

void CGoToDlg::SelectItem(int item) {
    const int count = kFixedItems + (m_nExtraSlot >= 0 ? 1 : 0);
    m_nSelectedItem = item >= 0 && item < count ? item : -1;
    if (m_nSelectedItem < 0 || m_pDoc == nullptr)
        return;
    const int slot = ItemToSlot(m_nSelectedItem);
    DBDatabase& db = m_pDoc->GetDatabase();
    if (slot < 0 || slot >= db.GetSortSlotCount())
        return;
    const DBSortSpec& spec = db.GetSortIndex(slot).GetSortSpec();
    // keys[0] is read only when there is a key.
    if (spec.keyCount <= 0)
        return;
    m_strLabel = FormatPercentS(LoadStringResource(kLabelFormatId), GetSortFieldName(spec.keys[0].code));
}

void CGoToDlg::OnOK(const CString& text) {
    m_strText = text.size() > kMaxText ? text.substr(0, kMaxText) : text;
    m_nSortSlot = ItemToSlot(m_nSelectedItem);
}
