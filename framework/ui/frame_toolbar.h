#pragma once
// Toolbars of frames: CFrameToolBar, a QToolBar whose buttons are command
// actions (platform/ui/command_routing.h) or, where the frame's button map
// says so (resources/toolbars.h), real controls: push buttons, edit fields,
// combo boxes, menu buttons and buttons with a text caption.
//
// An embedded control follows its command's action: it is enabled while the
// action is, and an update handler's SetText puts the text into an edit
// field or a combo box (the main window's font boxes show the editor font
// that way). Choosing in a combo box, pressing Return in an edit field or
// clicking a push button sends the command.
//
// Every control a bar makes is announced to the bar's owner (the
// control-created callback) before it is shown, whenever it is made: when
// the bar is defined and again whenever a stored button list rebuilds it,
// so the owner fills it each time (the font boxes, a mode combo).
//
// CToolBarManager keeps the toolbars of one window: the default ones the
// window defines and any the user made, with the buttons each holds; it
// saves them under the window's section and makes a stored toolbar that is
// missing (docking.h and the frames' LoadBarState use it). A stored record
// is taken only when each of its buttons is one the window knows (a button
// of its default bars or of its button map) and no button is in it twice;
// any other record (the profile may have been edited by hand) is ignored,
// and its bar keeps the buttons it has.

#include <QIcon>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/types.h"
#include "resources/toolbars.h"

class CCommandRouter;
class QMainWindow;
class QMenu;

// The image of a command's button (painted; an empty icon for a command
// without one).
QIcon ButtonImage(UINT id);

// A button that drops a menu (from a menu table, the submenu at an index)
// below itself (direction 0) or to its right (1). Clicking it while its
// menu is open closes the menu without opening it again.
class SECMenuButtonX : public QToolButton {
public:
    SECMenuButtonX(UINT menuId, int subMenuIndex, int direction, CCommandRouter& router, QWidget* parent = nullptr);

    UINT GetMenuId() const { return m_nMenuId; }
    int GetSubMenuIndex() const { return m_nSubMenu; }
    int GetDirection() const { return m_nDirection; }
    // The menu it drops, built on first use; nullptr when the menu table or
    // the submenu does not exist.
    QMenu* DropMenu();
    // Where the menu opens, in global coordinates.
    QPoint MenuPosition() const;

private:
    UINT m_nMenuId;
    int m_nSubMenu;
    int m_nDirection;
    CCommandRouter& m_router;
    QMenu* m_menu = nullptr;
};

// The caption of submenu index of menu table id ("" when either is missing).
CString SubMenuCaption(UINT menuId, int index);

class CFrameToolBar : public QToolBar {
public:
    // Told about each control the bar makes (command id, its window).
    using ControlCreated = std::function<void(UINT id, QWidget& control)>;

    CFrameToolBar(UINT barId, const QString& title, CCommandRouter& router, QWidget* parent = nullptr);

    UINT GetBarId() const { return m_nBarId; }
    // The object name the bar state knows the bar by ("Bar59392").
    static QString ObjectNameFor(UINT barId);

    // The button map (kept, not copied: maps are static data); set it
    // before the buttons.
    void SetButtonMap(std::span<const resources::ButtonMapEntry> map) { m_map = map; }
    std::span<const resources::ButtonMapEntry> GetButtonMap() const { return m_map; }
    // The owner's callback for the controls made from now on.
    void SetControlCreated(ControlCreated callback) { m_controlCreated = std::move(callback); }

    // Sets the buttons from the ids of a toolbar definition; FALSE (and an
    // empty bar) when it has none.
    BOOL LoadToolBar(std::span<const unsigned> ids);
    // Empties the bar, then adds a separator for each 0 and a button from
    // CreateButton for every other id.
    void SetButtons(std::span<const unsigned> ids);
    const std::vector<UINT>& GetButtons() const { return m_buttons; }
    bool IsLoaded() const { return m_bLoaded; }

    // Adds the button of command id: the last map entry for id decides its
    // class; without one, an image button.
    void CreateButton(UINT id);
    // The control of a control button (nullptr for an image button).
    QWidget* ControlOf(UINT id) const;
    // The entry that made the button of id (nullptr: a plain image button).
    const resources::ButtonMapEntry* EntryOf(UINT id) const;

private:
    QWidget* MakeControl(const resources::ButtonMapEntry& entry);
    void Follow(QWidget* control, UINT id);

    UINT m_nBarId;
    CCommandRouter& m_router;
    std::span<const resources::ButtonMapEntry> m_map;
    std::vector<UINT> m_buttons;
    std::map<UINT, QPointer<QWidget>> m_controls;
    ControlCreated m_controlCreated;
    bool m_bLoaded = false;
};

// One toolbar as the manager keeps it.
struct ToolBarRecord {
    UINT barId = 0;
    CString title;
    std::vector<UINT> buttons;
    bool userDefined = false;
};

class CToolBarManager {
public:
    // Toolbars are made in window with router's actions and map.
    CToolBarManager(QMainWindow& window, CCommandRouter& router,
                    std::span<const resources::ButtonMapEntry> map = {});

    // Makes, docks and shows or hides one default toolbar (definitions in
    // the order given make the layout: a bar without nextTo starts a row).
    CFrameToolBar* DefineDefaultToolBar(const resources::ToolBarDef& def);
    // A toolbar from a stored record (a user-defined one); docked at the top.
    CFrameToolBar* CreateToolBar(const ToolBarRecord& record);
    CFrameToolBar* FindToolBar(UINT barId) const;
    std::vector<CFrameToolBar*> ToolBars() const;
    // The callback every bar the manager makes from now on gets (see
    // CFrameToolBar::SetControlCreated); set it before defining the bars.
    void SetControlCreated(CFrameToolBar::ControlCreated callback) { m_controlCreated = std::move(callback); }

    // A stored record this window can take (see the top of this file).
    bool AcceptsRecord(const ToolBarRecord& record) const;

    // The manager's own state under section, value "Toolbars": one record
    // per toolbar, "id|title|b1,b2,...|u" (u 1 for a user-defined bar),
    // separated by ";" (titles have "|" and ";" removed).
    void SaveState(std::string_view section) const;
    // Applies stored button lists to existing bars and makes the stored
    // user-defined bars that are missing.
    void LoadState(std::string_view section);
    // The stored records this window takes (for the frames' bar state).
    std::vector<ToolBarRecord> ReadAcceptedRecords(std::string_view section) const;
    static CString FormatRecords(const std::vector<ToolBarRecord>& records);
    static std::vector<ToolBarRecord> ParseRecords(std::string_view text);

    QMainWindow& Window() const { return m_window; }

private:
    QMainWindow& m_window;
    CCommandRouter& m_router;
    std::span<const resources::ButtonMapEntry> m_map;
    CFrameToolBar* MakeBar(UINT barId, const QString& title, std::span<const unsigned> buttons);
    // Every stored record, as written.
    static std::vector<ToolBarRecord> ReadRecords(std::string_view section);

    std::vector<QPointer<CFrameToolBar>> m_bars;
    std::map<UINT, bool> m_userDefined;
    // The buttons of the default bars defined so far.
    std::set<UINT> m_defaultButtons;
    CFrameToolBar::ControlCreated m_controlCreated;
};
