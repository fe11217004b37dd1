/*
 * Builds toolbars from lists of command ids and keeps their layout in the profile. CToolBarManager
 * creates each bar and gives it the button map; the bar then turns each id into a separator, a
 * shared router action or a real control. A control sends its command to the router and mirrors
 * the enabled state and text of the action with the same id. The bars are saved as one string
 * under "Toolbars". The default bars must be defined before LoadState, because their buttons help
 * decide which stored records are accepted.
 */
#include "framework/ui/frame_toolbar.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <charconv>

#include "framework/ui/qt_text.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/ui/command_routing.h"
#include "resources/menus.h"

namespace {

constexpr unsigned kWsBorder = 0x00800000;
// The low two bits are one number, not separate flags: style 0x103 gives type 3 and, apart from
// it, the sort bit 0x100.
constexpr unsigned kCbsTypeMask = 0x3;
constexpr unsigned kCbsSimple = 1;
constexpr unsigned kCbsDropDownList = 3;
constexpr unsigned kCbsSort = 0x100;
// Dynamic property of an action. Follow copies the action's text into a control only while it is
// true, so an ordinary caption does not end up in an edit field.
constexpr const char* kTextSetProperty = "bx_text_set";

// The small font of toolbar controls ("MS Sans Serif", 8 points).
QFont ControlFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

// The items of one submenu of a menu table: from its Popup to its EndPopup.
std::span<const resources::MenuItem> SubMenuItems(UINT menuId, int index, std::string_view* title) {
    // Only popups at depth 0 count towards index. With popup A holding popup B, followed by popup
    // C, index 1 is C, since B is met at depth 1. An index that is not found gives an empty span
    // and leaves title untouched.
    const std::span<const resources::MenuItem> items = resources::FindMenu(menuId);
    int depth = 0;
    int seen = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == resources::MenuItemKind::Popup) {
            if (depth == 0 && ++seen == index) {
                std::size_t end = i + 1;
                // d starts at 1 for the popup just found and reaches 0 at its own EndPopup, so
                // nested pairs are passed over. The returned span leaves out both outer markers.
                for (int d = 1; end < items.size(); ++end) {
                    if (items[end].kind == resources::MenuItemKind::Popup) ++d;
                    if (items[end].kind == resources::MenuItemKind::EndPopup && --d == 0) break;
                }
                if (title) *title = items[i].text;
                return items.subspan(i + 1, end - i - 1);
            }
            ++depth;
        } else if (items[i].kind == resources::MenuItemKind::EndPopup) {
            --depth;
        }
    }
    return {};
}

}  // namespace

// ---- SECMenuButtonX -------------------------------------------------------------------

CString SubMenuCaption(UINT menuId, int index) {
    // The title is tested as well as the items, because a popup without items still has a caption.
    std::string_view title;
    if (SubMenuItems(menuId, index, &title).empty() && title.empty()) return {};
    return CString(title);
}

// Direction 0 points the arrow down and opens the menu below the button; any other value uses the
// right side. The menu is not built here but at the first click, by DropMenu().
SECMenuButtonX::SECMenuButtonX(UINT menuId, int subMenuIndex, int direction, CCommandRouter& router, QWidget* parent)
    : QToolButton(parent), m_nMenuId(menuId), m_nSubMenu(subMenuIndex), m_nDirection(direction), m_router(router) {
    setArrowType(direction == 0 ? Qt::DownArrow : Qt::RightArrow);
    const CString caption = SubMenuCaption(menuId, subMenuIndex);
    if (!caption.empty()) {
        setText(ToQString(caption));
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } else {
        setToolButtonStyle(Qt::ToolButtonIconOnly);  // the arrow alone
    }
    connect(this, &QToolButton::clicked, this, [this]() {
        if (QMenu* menu = DropMenu()) {
            // exec() blocks until the menu closes, so the button stays drawn as pressed for as
            // long as the menu is open.
            setDown(true);
            menu->exec(MenuPosition());
            setDown(false);
        }
    });
}

// Builds the menu once and returns the same one afterwards. Returns nullptr, and stores nothing,
// when the submenu has no items.
QMenu* SECMenuButtonX::DropMenu() {
    if (m_menu != nullptr) return m_menu;
    std::string_view title;
    const auto items = SubMenuItems(m_nMenuId, m_nSubMenu, &title);
    if (items.empty()) return nullptr;
    m_menu = new QMenu(this);
    // The click that closes the menu on this button must not open it again.
    m_menu->setAttribute(Qt::WA_NoMouseReplay);
    // The top of the stack is the menu that receives the next item: Popup pushes a submenu and
    // EndPopup returns to its parent.
    std::vector<QMenu*> stack{m_menu};
    for (const resources::MenuItem& item : items) {
        QMenu* current = stack.back();
        switch (item.kind) {
        case resources::MenuItemKind::Popup: {
            QMenu* sub = current->addMenu(ToQString(CString(item.text)));
            // Refreshes the commands just before the submenu is shown, so their state is that of
            // the moment of opening and not of the time the menu was built.
            connect(sub, &QMenu::aboutToShow, this, [this, sub]() { m_router.UpdateActions(sub->actions()); });
            stack.push_back(sub);
            break;
        }
        case resources::MenuItemKind::EndPopup:
            // The root menu is never popped, so stack.back() stays valid even after a surplus
            // EndPopup.
            if (stack.size() > 1) stack.pop_back();
            break;
        case resources::MenuItemKind::Separator:
            current->addSeparator();
            break;
        case resources::MenuItemKind::Command: {
            // The action belongs to the router and is shared, so the text set here shows wherever
            // else the action displays its text.
            QAction* action = m_router.Action(item.id);
            action->setText(ToQString(CString(item.text)));
            current->addAction(action);
            break;
        }
        default:
            break;
        }
    }
    connect(m_menu, &QMenu::aboutToShow, this, [this]() { m_router.UpdateActions(m_menu->actions()); });
    return m_menu;
}

QPoint SECMenuButtonX::MenuPosition() const {
    // QRect's bottom and right are the last pixels inside the rectangle, hence the added 1: a
    // button 24 pixels high has bottom 23, and the menu starts at 24.
    return mapToGlobal(m_nDirection == 0 ? rect().bottomLeft() + QPoint(0, 1) : rect().topRight() + QPoint(1, 0));
}

// ---- CFrameToolBar --------------------------------------------------------------------

CFrameToolBar::CFrameToolBar(UINT barId, const QString& title, CCommandRouter& router, QWidget* parent)
    : QToolBar(title, parent), m_nBarId(barId), m_router(router) {
    setObjectName(ObjectNameFor(barId));
    setIconSize(QSize(16, 16));
    setFloatable(true);
    setMovable(true);
}

// Derived from the id alone, so a bar has the same name in every run; QMainWindow identifies
// toolbars by object name when it saves and restores their positions.
QString CFrameToolBar::ObjectNameFor(UINT barId) { return QStringLiteral("Bar%1").arg(barId); }

// An empty list still clears the bar, but the result is FALSE.
BOOL CFrameToolBar::LoadToolBar(std::span<const unsigned> ids) {
    SetButtons(ids);
    m_bLoaded = !ids.empty();
    return m_bLoaded ? TRUE : FALSE;
}

// Replaces the whole content of the bar. The button map and the control callback must be set
// beforehand, since CreateButton uses both. deleteLater() puts off the deletion to the event loop,
// so a control can be replaced even while one of its own signals is being handled.
void CFrameToolBar::SetButtons(std::span<const unsigned> ids) {
    // Controls are the bar's children; removing the actions of image
    // buttons leaves the shared command actions alone.
    for (auto& [id, control] : m_controls)
        if (control) control->deleteLater();
    m_controls.clear();
    clear();
    m_buttons.clear();
    for (unsigned id : ids) {
        if (id == 0)
            addSeparator();
        else
            CreateButton(id);
        // Recorded even when CreateButton added nothing, so the list keeps the ids, order and
        // separators (0) it was given.
        m_buttons.push_back(id);
    }
}

// Treats a standard entry with style 0 like no entry, because it adds nothing to a plain image
// button. A standard entry with another style is returned.
const resources::ButtonMapEntry* CFrameToolBar::EntryOf(UINT id) const {
    const resources::ButtonMapEntry* entry = resources::FindButtonMapEntry(m_map, id);
    if (entry != nullptr && entry->buttonClass == resources::kButtonMapStandard && entry->style == 0) return nullptr;
    return entry;
}

// An id without a map entry, or with a standard one, becomes the router's action itself; any other
// class gets a widget of its own. When MakeControl returns nullptr, nothing is added to the bar.
void CFrameToolBar::CreateButton(UINT id) {
    const resources::ButtonMapEntry* entry = resources::FindButtonMapEntry(m_map, id);
    QAction* action = m_router.Action(id);
    if (entry == nullptr || entry->buttonClass == resources::kButtonMapStandard) {
        // The action is shared, so an icon it already has is kept.
        if (action->icon().isNull()) action->setIcon(ButtonImage(id));
        if (entry != nullptr && entry->style == resources::kButtonStyleTwoState) action->setCheckable(true);
        addAction(action);
        return;
    }
    if (QWidget* control = MakeControl(*entry)) {
        m_controls[id] = control;
        // Filled by the owner before it follows its action, so the text an
        // update handler sets finds its item.
        if (m_controlCreated) m_controlCreated(id, *control);
        addWidget(control);
        Follow(control, id);
    }
}

// The meaning of e.data depends on the class: a string id for a push button, a list height for a
// combo, a packed menu id and submenu index for a menu button. Returns nullptr for an unknown
// class or a menu without items.
QWidget* CFrameToolBar::MakeControl(const resources::ButtonMapEntry& e) {
    const UINT id = e.command;
    const int width = static_cast<int>(resources::ButtonWidth(e.size));
    const int height = static_cast<int>(resources::ButtonHeight(e.size));
    QWidget* control = nullptr;
    switch (e.buttonClass) {
    case resources::kButtonMapText: {
        auto* button = new QToolButton(this);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setText(ToQString(LoadStringResource(e.controlId)));
        connect(button, &QToolButton::clicked, this, [this, id]() { m_router.OnCommand(id); });
        control = button;
        break;
    }
    case resources::kButtonMapPush: {
        auto* button = new QPushButton(ToQString(LoadStringResource(e.data)), this);
        connect(button, &QPushButton::clicked, this, [this, id]() { m_router.OnCommand(id); });
        // The font is set before the text is measured. The wider of the two widths wins: with 50
        // from the map and a text of 61 pixels, the minimum is 61 + 4 = 65.
        button->setFont(ControlFont());
        const int textWidth = QFontMetrics(button->font()).horizontalAdvance(button->text()) + 4;
        button->setMinimumWidth(std::max(width, textWidth));
        if (height > 0) button->setFixedHeight(height);
        control = button;
        break;
    }
    case resources::kButtonMapEdit: {
        auto* edit = new QLineEdit(this);
        // A bordered field is drawn with a sunken edge; one without a border flat.
        edit->setFrame((e.windowStyle & kWsBorder) != 0);
        edit->setFont(ControlFont());
        if (width > 0) edit->setFixedWidth(width);
        // The command is sent when Enter is pressed, not at each change of the text.
        connect(edit, &QLineEdit::returnPressed, this, [this, id]() { m_router.OnCommand(id); });
        control = edit;
        break;
    }
    case resources::kButtonMapCombo: {
        auto* combo = new QComboBox(this);
        unsigned type = e.windowStyle & kCbsTypeMask;
        // A style that names no type is treated as a drop-down list, which cannot be edited.
        if (type == 0) type = kCbsDropDownList;
        combo->setEditable(type != kCbsDropDownList);
        combo->setProperty("bx_combo_type", type);
        combo->setProperty("bx_combo_sorted", (e.windowStyle & kCbsSort) != 0);
        if (type == kCbsSimple) combo->setMaxVisibleItems(1);
        combo->setFont(ControlFont());
        if (width > 0) combo->setFixedWidth(width);
        if (e.data > 0) {
            // Turns the height in e.data into a number of rows, replacing the single row of a
            // simple combo. With a font height of 13 a row is 15, so 100 gives 6 rows; a height
            // below one row still gives 1.
            const int row = std::max(1, QFontMetrics(combo->font()).height() + 2);
            combo->setMaxVisibleItems(std::max(1, static_cast<int>(e.data) / row));
        }
        combo->setInsertPolicy(QComboBox::NoInsert);
        // activated is emitted only when the user picks an item, so the index that Follow sets
        // does not send the command again.
        connect(combo, &QComboBox::activated, this, [this, id]() { m_router.OnCommand(id); });
        control = combo;
        break;
    }
    case resources::kButtonMapMenu: {
        // The low 16 bits are the menu id and the high 16 bits the submenu index: 0x00020081 is
        // submenu 2 of menu 129. Both are checked before the button is created.
        const UINT menuId = e.data & 0xFFFF;
        const int index = static_cast<int>(e.data >> 16);
        if (resources::FindMenu(menuId).empty() || SubMenuItems(menuId, index, nullptr).empty()) return nullptr;
        auto* button = new SECMenuButtonX(menuId, index, 0, m_router, this);
        button->setFont(ControlFont());
        control = button;
        break;
    }
    default:
        return nullptr;
    }
    control->setObjectName(QStringLiteral("Control%1").arg(id));
    // The tool tip is copied once, here; Follow does not update it later.
    if (QAction* action = m_router.FindAction(id)) control->setToolTip(action->toolTip());
    return control;
}

// Works one way, from action to control. Values are compared before they are set, because setting
// the same text again would move the cursor of a field in use.
void CFrameToolBar::Follow(QWidget* control, UINT id) {
    QAction* action = m_router.Action(id);
    auto apply = [control, action]() {
        if (control->isEnabled() != action->isEnabled()) control->setEnabled(action->isEnabled());
        if (!action->property(kTextSetProperty).toBool()) return;
        const QString text = action->text();
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            if (combo->isEditable()) {
                if (combo->currentText() != text) combo->setEditText(text);
            } else {
                // A list can show only its own items, so a text it does not contain leaves the
                // selection as it is.
                const int index = combo->findText(text);
                if (index >= 0 && index != combo->currentIndex()) combo->setCurrentIndex(index);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            if (edit->text() != text) edit->setText(text);
        }
    };
    // With control as the context object, the connection ends when the control is destroyed. The
    // direct call after it takes over the action's present state without waiting for a change.
    connect(action, &QAction::changed, control, apply);
    apply();
}

QWidget* CFrameToolBar::ControlOf(UINT id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second.data();
}

// ---- CToolBarManager ------------------------------------------------------------------

CToolBarManager::CToolBarManager(QMainWindow& window, CCommandRouter& router,
                                 std::span<const resources::ButtonMapEntry> map)
    : m_window(window), m_router(router), m_map(map) {}

namespace {

Qt::ToolBarArea AreaOf(resources::DockSide side) {
    switch (side) {
    case resources::DockSide::Top: return Qt::TopToolBarArea;
    case resources::DockSide::Bottom: return Qt::BottomToolBarArea;
    case resources::DockSide::Left: return Qt::LeftToolBarArea;
    case resources::DockSide::Right: return Qt::RightToolBarArea;
    }
    return Qt::TopToolBarArea;
}

}  // namespace

CFrameToolBar* CToolBarManager::MakeBar(UINT barId, const QString& title, std::span<const unsigned> buttons) {
    auto* bar = new CFrameToolBar(barId, title, m_router, &m_window);
    // The map and the callback have to be in place before LoadToolBar, which creates the buttons
    // and controls at once.
    bar->SetButtonMap(m_map);
    bar->SetControlCreated(m_controlCreated);
    bar->LoadToolBar(buttons);
    return bar;
}

CFrameToolBar* CToolBarManager::DefineDefaultToolBar(const resources::ToolBarDef& def) {
    CFrameToolBar* bar = MakeBar(def.barId, ToQString(CString(def.title)), def.buttons);
    // These ids later count as known when AcceptsRecord checks a stored bar.
    m_defaultButtons.insert(def.buttons.begin(), def.buttons.end());
    const Qt::ToolBarArea area = AreaOf(def.dock);
    // The new bar is not in m_bars yet, so only earlier bars count. The first bar of an area gets
    // no break; a later one with nextTo == 0 starts a new row, and one with another nextTo joins
    // the current row. The break has to be added before the bar.
    bool areaUsed = false;
    for (const auto& other : m_bars)
        if (other && m_window.toolBarArea(other) == area) areaUsed = true;
    if (def.nextTo == 0 && areaUsed) m_window.addToolBarBreak(area);
    m_window.addToolBar(area, bar);
    bar->setVisible(def.visibleAtFirst);
    m_bars.push_back(bar);
    m_userDefined[def.barId] = false;
    return bar;
}

// An id that is already in use returns the existing bar unchanged, and id 0 makes no new bar. New
// bars go to the top area, without a row break.
CFrameToolBar* CToolBarManager::CreateToolBar(const ToolBarRecord& record) {
    if (record.barId == 0 || FindToolBar(record.barId) != nullptr) return FindToolBar(record.barId);
    const std::vector<unsigned> ids(record.buttons.begin(), record.buttons.end());
    CFrameToolBar* bar = MakeBar(record.barId, ToQString(record.title), ids);
    m_window.addToolBar(Qt::TopToolBarArea, bar);
    m_bars.push_back(bar);
    m_userDefined[record.barId] = record.userDefined;
    return bar;
}

CFrameToolBar* CToolBarManager::FindToolBar(UINT barId) const {
    for (const auto& bar : m_bars)
        if (bar && bar->GetBarId() == barId) return bar;
    return nullptr;
}

std::vector<CFrameToolBar*> CToolBarManager::ToolBars() const {
    std::vector<CFrameToolBar*> bars;
    for (const auto& bar : m_bars)
        if (bar) bars.push_back(bar);
    return bars;
}

// Writes "id|title|buttons|flag" records joined by ';'. A user-defined bar 7 named "Main" with
// buttons 10, separator, 12 becomes "7|Main|10,0,12|1". The format has no escapes, so '|' and ';'
// are dropped from titles: "A|B" is stored as "AB".
CString CToolBarManager::FormatRecords(const std::vector<ToolBarRecord>& records) {
    CString text;
    for (const ToolBarRecord& r : records) {
        if (!text.empty()) text += ';';
        text += std::to_string(r.barId);
        text += '|';
        for (char c : r.title)
            if (c != '|' && c != ';') text += c;
        text += '|';
        for (std::size_t i = 0; i < r.buttons.size(); ++i) {
            if (i > 0) text += ',';
            text += std::to_string(r.buttons[i]);
        }
        text += r.userDefined ? "|1" : "|0";
    }
    return text;
}

namespace {

// The whole text must be one unsigned number: an empty text, "12x", "-1", a leading space and a
// number too large for the type are all refused.
bool ParseUnsigned(std::string_view text, UINT& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Keeps empty parts: "a||b" gives "a", "" and "b", and an empty text gives one empty part. The
// parts are views into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace

std::vector<ToolBarRecord> CToolBarManager::ParseRecords(std::string_view text) {
    std::vector<ToolBarRecord> records;
    if (text.empty()) return records;
    for (std::string_view part : Split(text, ';')) {
        const std::vector<std::string_view> fields = Split(part, '|');
        // A record that is not exactly four well-formed fields is skipped:
        // the profile may have been edited by hand.
        if (fields.size() != 4) continue;
        ToolBarRecord r;
        if (!ParseUnsigned(fields[0], r.barId) || r.barId == 0) continue;
        r.title = CString(fields[1]);
        bool ok = true;
        // An empty field means a bar without buttons. It must not reach Split, whose single empty
        // part ParseUnsigned would refuse.
        if (!fields[2].empty()) {
            for (std::string_view b : Split(fields[2], ',')) {
                UINT id = 0;
                // One bad number, or a 257th button, rejects the whole record; the list is not cut
                // short.
                if (!ParseUnsigned(b, id) || r.buttons.size() >= 256) {
                    ok = false;
                    break;
                }
                r.buttons.push_back(id);
            }
        }
        if (!ok || (fields[3] != "0" && fields[3] != "1")) continue;
        r.userDefined = fields[3] == "1";
        records.push_back(std::move(r));
    }
    return records;
}

std::vector<ToolBarRecord> CToolBarManager::ReadRecords(std::string_view section) {
    const auto text = ui::Profile().GetString(CString(section), "Toolbars");
    return text ? ParseRecords(*text) : std::vector<ToolBarRecord>{};
}

// Each id must come from a default bar or the button map and may occur once, as a bar holds just
// one control per id. Separators may repeat: {10, 0, 12, 0} can pass, {10, 12, 10} cannot.
bool CToolBarManager::AcceptsRecord(const ToolBarRecord& record) const {
    std::set<UINT> seen;
    for (UINT id : record.buttons) {
        if (id == 0) continue;  // a separator
        const bool known = m_defaultButtons.count(id) != 0 || resources::FindButtonMapEntry(m_map, id) != nullptr;
        if (!known || !seen.insert(id).second) return false;
    }
    return true;
}

std::vector<ToolBarRecord> CToolBarManager::ReadAcceptedRecords(std::string_view section) const {
    std::vector<ToolBarRecord> records = ReadRecords(section);
    std::erase_if(records, [this](const ToolBarRecord& r) { return !AcceptsRecord(r); });
    return records;
}

// Writes the default bars as well as the user's own, and the flag tells LoadState which is which.
// Bars that have been destroyed are skipped, so they are missing from the new string.
void CToolBarManager::SaveState(std::string_view section) const {
    std::vector<ToolBarRecord> records;
    for (const auto& bar : m_bars) {
        if (!bar) continue;
        ToolBarRecord r;
        r.barId = bar->GetBarId();
        r.title = FromQString(bar->windowTitle());
        r.buttons = bar->GetButtons();
        auto it = m_userDefined.find(r.barId);
        r.userDefined = it != m_userDefined.end() && it->second;
        records.push_back(std::move(r));
    }
    ui::Profile().WriteString(CString(section), "Toolbars", FormatRecords(records));
}

// For an existing bar only the button list is taken from the record. A record without a bar
// creates one if it is user-defined and is ignored otherwise, so a default bar that is no longer
// defined does not come back.
void CToolBarManager::LoadState(std::string_view section) {
    for (const ToolBarRecord& r : ReadAcceptedRecords(section)) {
        if (CFrameToolBar* bar = FindToolBar(r.barId)) {
            // An unchanged list is left alone, because SetButtons would destroy and recreate all
            // the controls of the bar.
            if (r.buttons != bar->GetButtons()) {
                std::vector<unsigned> ids(r.buttons.begin(), r.buttons.end());
                bar->SetButtons(ids);
            }
        } else if (r.userDefined) {
            CreateToolBar(r);
        }
    }
}
