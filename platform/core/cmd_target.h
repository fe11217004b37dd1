#pragma once
// CCmdTarget: an object that handles numbered commands through a static
// command map (command id -> handler, and an update handler that says
// whether the command is enabled or checked).
//
// Each class that handles commands declares a map and lists its entries:
//
//   class DBRecord : public CDocument {
//       DECLARE_MESSAGE_MAP()
//       void OnFileSave();
//       void OnUpdateFileSave(CCmdUI* pCmdUI);
//   };
//   BEGIN_MESSAGE_MAP(DBRecord, CDocument)
//       ON_COMMAND(57603, &DBRecord::OnFileSave)
//       ON_UPDATE_COMMAND_UI(57603, &DBRecord::OnUpdateFileSave)
//   END_MESSAGE_MAP()
//
// A class's map is searched first, then its base class's map, so a derived
// class wins over its base for the same command. The window layer routes a
// command through several targets (view, document, frame, application) and
// stops at the first that has an entry for it.

#include <cstddef>

#include "platform/core/object.h"
#include "platform/core/types.h"

class CCmdTarget;

// What an update handler fills in for one command.
class CCmdUI {
public:
    explicit CCmdUI(UINT id = 0) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE) {
        m_bEnabled = bOn != 0;
        m_bEnableChanged = true;
    }
    virtual void SetCheck(int nCheck = 1) { m_nCheck = nCheck; }
    virtual void SetText(const CString& text) { m_strText = text; }

    UINT m_nID;
    bool m_bEnabled = true;
    bool m_bEnableChanged = false;
    int m_nCheck = 0;
    CString m_strText;
};

using AFX_PMSG = void (CCmdTarget::*)();
using AFX_PUPDATE = void (CCmdTarget::*)(CCmdUI*);

struct AFX_MSGMAP_ENTRY {
    UINT nID;
    UINT nLastID;          // the entry covers nID .. nLastID
    AFX_PMSG pfnCommand;   // nullptr for an update entry
    AFX_PUPDATE pfnUpdate; // nullptr for a command entry
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* pBaseMap;  // nullptr for CCmdTarget's own map
    const AFX_MSGMAP_ENTRY* lpEntries;
    std::size_t nEntries;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Runs the command handler for id: TRUE when this target has one.
    virtual BOOL OnCommand(UINT id);
    // Runs the update handler for the command in pCmdUI: TRUE when this
    // target has one. A target that handles the command but has no update
    // handler leaves the command enabled and returns TRUE.
    virtual BOOL OnUpdateCommand(CCmdUI* pCmdUI);
    // TRUE when this target has a command handler for id.
    BOOL HasCommand(UINT id) const;

    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();

private:
    const AFX_MSGMAP_ENTRY* FindEntry(UINT id, bool update) const;
};

#define DECLARE_MESSAGE_MAP()                            \
protected:                                               \
    static const AFX_MSGMAP* GetThisMessageMap();        \
    const AFX_MSGMAP* GetMessageMap() const override;    \
                                                         \
public:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                   \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                            \
        using ThisClass = theClass;                                              \
        using TheBaseClass = baseClass;                                          \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define ON_COMMAND(id, memberFxn) \
    {UINT(id), UINT(id), static_cast<AFX_PMSG>(static_cast<void (ThisClass::*)()>(memberFxn)), nullptr},

#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {UINT(id), UINT(idLast), static_cast<AFX_PMSG>(static_cast<void (ThisClass::*)()>(memberFxn)), nullptr},

#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                          \
    {UINT(id), UINT(id), nullptr,                                                                     \
     static_cast<AFX_PUPDATE>(static_cast<void (ThisClass::*)(CCmdUI*)>(memberFxn))},

#define END_MESSAGE_MAP()                                                                 \
    {0, 0, nullptr, nullptr}                                                               \
    }                                                                                      \
    ;                                                                                      \
    static const AFX_MSGMAP messageMap = {TheBaseClass::GetThisMessageMap(), entries,      \
                                          sizeof(entries) / sizeof(entries[0]) - 1};       \
    return &messageMap;                                                                    \
    }
