/*
 * Finds the handler for a command by walking the chain of static maps from the object's own class
 * up to CCmdTarget, whose empty map ends the search. Running, updating and testing a command all
 * share this one lookup.
 */
#include "platform/core/cmd_target.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The placeholder row exists because an array cannot be empty; the count of 0 keeps it from
    // being visited.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP messageMap = {nullptr, entries, 0};
    return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT id, bool update) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr; map = map->pBaseMap) {
        for (std::size_t i = 0; i < map->nEntries; ++i) {
            const AFX_MSGMAP_ENTRY& e = map->lpEntries[i];
            if (id < e.nID || id > e.nLastID)
                continue;
            // An entry of the other kind is passed over, so a command and its update handler may
            // sit in different maps.
            if (update ? e.pfnUpdate != nullptr : e.pfnCommand != nullptr)
                return &e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCommand(UINT id) {
    const AFX_MSGMAP_ENTRY* e = FindEntry(id, false);
    if (e == nullptr)
        return FALSE;
    (this->*(e->pfnCommand))();
    return TRUE;
}

BOOL CCmdTarget::OnUpdateCommand(CCmdUI* pCmdUI) {
    const AFX_MSGMAP_ENTRY* e = FindEntry(pCmdUI->m_nID, true);
    if (e != nullptr) {
        (this->*(e->pfnUpdate))(pCmdUI);
        return TRUE;
    }
    return HasCommand(pCmdUI->m_nID);
}

BOOL CCmdTarget::HasCommand(UINT id) const { return FindEntry(id, false) != nullptr ? TRUE : FALSE; }
