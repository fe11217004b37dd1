/*
 * Builds the program's main window around an MDI area and sends each command to whichever target
 * can handle it. GetCommandRoute lists the targets, the active document window's first, and both
 * the router and the indicator update in UpdateCommandUI use that list. LoadFrame must run after
 * construction to make the menus, toolbars and status bar and to restore the saved layout.
 * Activating another document window swaps the visible document menus and refreshes the command
 * states. Closing saves the layout first, then lets the application ask about modified documents,
 * and only then closes the remaining windows.
 */
#include "framework/ui/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>
#include <QWhatsThis>

#include "base/option_settings.h"
#include "base/string_utils.h"
#include "framework/ui/font_combos.h"
#include "framework/ui/program_icon.h"
#include "framework/ui/qt_text.h"
#include "framework/ui/window_placement_ui.h"
#include "platform/core/app_core.h"
#include "platform/core/doc_template.h"
#include "platform/core/document.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/ui/window_title.h"
#include "resources/commands.h"

// The four toolbar commands share one range entry, whose handler takes no id; it reads
// m_nCurrentCommand, which OnCommand sets before dispatching. A toolbar command added to the range
// also needs a case in BarOfCommand and an update entry of its own below.
IMPLEMENT_DYNAMIC(CMainFrame, CCmdTarget)

BEGIN_MESSAGE_MAP(CMainFrame, CCmdTarget)
    ON_COMMAND_RANGE(cmd::ID_VIEW_TOOLBAR_STANDARD, cmd::ID_VIEW_TOOLBAR_COPY_SPECIAL, &CMainFrame::OnToggleToolBar)
    ON_UPDATE_COMMAND_UI(cmd::ID_VIEW_TOOLBAR_STANDARD, &CMainFrame::OnUpdateToolBarMenu)
    ON_UPDATE_COMMAND_UI(cmd::ID_VIEW_TOOLBAR_TEXT, &CMainFrame::OnUpdateToolBarMenu)
    ON_UPDATE_COMMAND_UI(cmd::ID_VIEW_TOOLBAR_BIBLIOGRAPHY, &CMainFrame::OnUpdateToolBarMenu)
    ON_UPDATE_COMMAND_UI(cmd::ID_VIEW_TOOLBAR_COPY_SPECIAL, &CMainFrame::OnUpdateToolBarMenu)
    ON_COMMAND(cmd::ID_VIEW_STATUS_BAR, &CMainFrame::OnViewStatusBar)
    ON_UPDATE_COMMAND_UI(cmd::ID_VIEW_STATUS_BAR, &CMainFrame::OnUpdateViewStatusBar)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_FONT, &CMainFrame::OnUpdateFontName)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_FONT_SIZE, &CMainFrame::OnUpdateFontSize)
    ON_UPDATE_COMMAND_UI(cmd::ID_INDICATOR_OVR, &CMainFrame::OnUpdateOverwrite)
    ON_UPDATE_COMMAND_UI(cmd::ID_INDICATOR_CAPS, &CMainFrame::OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(cmd::ID_INDICATOR_NUM, &CMainFrame::OnUpdateKeyIndicator)
    ON_COMMAND(cmd::ID_WINDOW_CASCADE, &CMainFrame::OnWindowCascade)
    ON_COMMAND(cmd::ID_WINDOW_TILE_HORZ, &CMainFrame::OnWindowTile)
    ON_COMMAND(cmd::ID_WINDOW_ARRANGE, &CMainFrame::OnWindowArrange)
    ON_COMMAND(cmd::ID_WINDOW_NEW, &CMainFrame::OnWindowNew)
    ON_UPDATE_COMMAND_UI(cmd::ID_WINDOW_CASCADE, &CMainFrame::OnUpdateWindowCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_WINDOW_TILE_HORZ, &CMainFrame::OnUpdateWindowCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_WINDOW_ARRANGE, &CMainFrame::OnUpdateWindowCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_WINDOW_NEW, &CMainFrame::OnUpdateWindowNew)
    ON_COMMAND(cmd::ID_NEXT_PANE, &CMainFrame::OnNextPane)
    ON_COMMAND(cmd::ID_PREV_PANE, &CMainFrame::OnPrevPane)
    ON_COMMAND(cmd::ID_APP_EXIT, &CMainFrame::OnAppExit)
    ON_COMMAND(cmd::ID_CONTEXT_HELP, &CMainFrame::OnContextHelp)
END_MESSAGE_MAP()

CMainFrame::CMainFrame(CWinApp* app, QWidget* parent)
    : QMainWindow(parent),
      m_pApp(app),
      m_router(this),
      m_mdiArea(new QMdiArea(this)),
      m_dock(*this),
      m_toolBars(*this, m_router, resources::MainFrameButtonMap()) {
    // The window is found by this name (as the other copy of the program
    // finds the first) and its bar state names it.
    setObjectName(QStringLiteral("Bibrex4"));
    // The toolkit shows the program's name after every title; the main
    // window's own title would say it twice.
    setWindowTitle(ProgramWindowTitle(ToQString(LoadStringResource(cmd::IDR_MAINFRAME))));
    setWindowIcon(ProgramIcon());
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setBackground(QColor(128, 128, 128));
    setCentralWidget(m_mdiArea);
    setAcceptDrops(true);
    // The router gets a function, not a fixed list, so the route can follow whichever document
    // window is active when it is asked for.
    m_router.SetRoute([this](std::vector<CCmdTarget*>& route) { GetCommandRoute(route); });
    m_dock.SetToolBarManager(&m_toolBars);
    // Qt also emits this signal with a null window when no document window is active any more;
    // ShowDocumentMenus works from GetActiveChild, so the argument is not needed.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        ShowDocumentMenus();
        UpdateCommandUI();
    });
    // The filter sits on the application, not on this window, so that eventFilter also sees keys
    // pressed in other windows, such as dialogs.
    qApp->installEventFilter(this);
}

// qApp is null if the application object was destroyed before the frame, and then there is no
// filter left to remove.
CMainFrame::~CMainFrame() {
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

// The order matters: the control callback must be set before the toolbars are defined, and the
// bars and the status bar exist before their stored state is loaded. A toolbar that fails to load
// ends the method with FALSE, leaving the status bar and the stored state untouched.
BOOL CMainFrame::LoadFrame() {
    // The callback fills the placeholder entries of the menu: recent files for that kind, the list
    // of open windows for any other.
    m_router.BuildMenuBar(*menuBar(), resources::FindMenu(cmd::IDR_MAINFRAME),
                          [this](QMenu& menu, const resources::MenuItem& placeholder) {
                              if (placeholder.kind == resources::MenuItemKind::RecentFiles)
                                  FillRecentFiles(menu);
                              else
                                  FillWindowList(menu);
                          });
    m_router.InstallAccelerators(resources::FindAccelerators(cmd::IDR_MAINFRAME), *this);

    // The font boxes are filled whenever a toolbar makes their windows (a
    // stored button list rebuilds a bar after it was defined).
    m_toolBars.SetControlCreated([](UINT id, QWidget& control) {
        // The callback receives any control a toolbar creates; those that are not combo boxes, or
        // carry another id, are left as they are.
        auto* combo = qobject_cast<QComboBox*>(&control);
        if (combo == nullptr) return;
        if (id == cmd::ID_TEXT_FONT) {
            FillScreenFontCombo(*combo);
            // Sorting comes after filling because it reorders the rows already in the model; a row
            // added later would not be placed in order.
            if (combo->property("bx_combo_sorted").toBool()) combo->model()->sort(0);
        } else if (id == cmd::ID_TEXT_FONT_SIZE) {
            FillFontSizeCombo(*combo);
        }
    });
    for (const resources::ToolBarDef& def : resources::MainFrameToolBars()) {
        CFrameToolBar* bar = m_toolBars.DefineDefaultToolBar(def);
        if (bar == nullptr || !bar->IsLoaded()) return FALSE;
    }
    m_dock.EnableDocking(CBRS_ALIGN_ANY);
    CreateStatusBar();
    m_dock.LoadBarState(profile::kApplication);
    m_toolBars.LoadState(profile::kApplication);
    UpdateCommandUI();
    return TRUE;
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    const QString ready = QStringLiteral("Ready");
    bar->showMessage(ready);
    // An empty text means that a temporary message has ended, so the standing text is put back.
    // That showMessage emits the signal again, but with "Ready", which is not empty, so the
    // exchange stops after one round.
    connect(bar, &QStatusBar::messageChanged, bar, [bar, ready](const QString& text) {
        if (text.isEmpty()) bar->showMessage(ready);
    });
    for (UINT id : {UINT(cmd::ID_INDICATOR_OVR), UINT(cmd::ID_INDICATOR_CAPS), UINT(cmd::ID_INDICATOR_NUM)}) {
        auto* label = new QLabel(ToQString(LoadStringResource(id)), bar);
        label->setObjectName(QStringLiteral("Indicator%1").arg(id));
        label->setAlignment(Qt::AlignCenter);
        // A width of four capital Ms keeps a short indicator text from making a very narrow panel.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("MMMM")));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Indicators start grey; the UpdateCommandUI call at the end of LoadFrame gives them their
        // first real state.
        label->setEnabled(false);
        bar->addPermanentWidget(label);
        m_indicators[id] = label;
    }
}

// Returns null for an id that has no indicator, including every id before CreateStatusBar has run.
QLabel* CMainFrame::Indicator(UINT id) const {
    auto it = m_indicators.find(id);
    return it == m_indicators.end() ? nullptr : it->second.data();
}

SECMDIChildWndX* CMainFrame::GetActiveChild() const {
    QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    // Qt reports no active subwindow while another top-level window, such as a dialog, is active.
    // The current subwindow still names the document window in use then, so commands keep their
    // target.
    if (active == nullptr) active = m_mdiArea->currentSubWindow();
    // The cast gives null both when there is no window and when the subwindow is of another class,
    // so callers need only one check.
    return dynamic_cast<SECMDIChildWndX*>(active);
}

// The child joins the area first, so that it is already one of the area's windows when its
// position is worked out.
void CMainFrame::AddChildFrame(SECMDIChildWndX* child) {
    m_mdiArea->addSubWindow(child);
    PositionNewChildWindow(*m_mdiArea, *child);
}

// The order is the priority: the document window's targets come before the frame, and the frame
// before the application. A view can thus take over a command that the frame also handles, for
// example the font name box.
void CMainFrame::GetCommandRoute(std::vector<CCmdTarget*>& route) {
    if (SECMDIChildWndX* child = GetActiveChild()) child->AppendCommandRoute(route);
    route.push_back(this);
    route.push_back(m_pApp);
}

namespace {

// A CCmdUI on a status-bar indicator: enabled shows its text, disabled greys it.
class CIndicatorCmdUI : public CCmdUI {
public:
    CIndicatorCmdUI(QLabel& label, UINT id) : CCmdUI(id), m_label(label) {}
    // The base class records the state, then the label follows it. The label is touched only when
    // its state differs, as updates run often and mostly change nothing.
    void Enable(BOOL bOn) override {
        CCmdUI::Enable(bOn);
        if (m_label.isEnabled() != (bOn != 0)) m_label.setEnabled(bOn != 0);
    }

private:
    QLabel& m_label;
};

}  // namespace

// The indicators are offered to the route here, separately from the router's own update. For each
// one the first target whose OnUpdateCommand returns true decides, and the later ones are not
// asked.
void CMainFrame::UpdateCommandUI() {
    m_router.UpdateAll();
    const std::vector<CCmdTarget*> route = m_router.Route();
    for (auto& [id, label] : m_indicators) {
        if (!label) continue;
        CIndicatorCmdUI state(*label, id);
        for (CCmdTarget* target : route)
            if (target->OnUpdateCommand(&state)) break;
    }
}

void CMainFrame::BringToFront() {
    if (isMinimized()) showNormal();
    if (!isVisible()) show();
    raise();
    activateWindow();
    // An open modal dialog holds the input, so it is raised after the frame; otherwise the frame
    // could cover the one window that still responds.
    if (QWidget* popup = QApplication::activeModalWidget()) {
        popup->raise();
        popup->activateWindow();
    }
}

// The id must be stored before the base class dispatches, because OnToggleToolBar reads it during
// that call.
BOOL CMainFrame::OnCommand(UINT id) {
    m_nCurrentCommand = id;
    return CCmdTarget::OnCommand(id);
}

// Maps a View menu command to the id of the toolbar it shows or hides; 0 stands for a command
// without a toolbar.
UINT CMainFrame::BarOfCommand(UINT id) {
    switch (id) {
    case cmd::ID_VIEW_TOOLBAR_STANDARD: return cmd::AFX_IDW_TOOLBAR;
    case cmd::ID_VIEW_TOOLBAR_TEXT: return cmd::ID_BAR_TEXT;
    case cmd::ID_VIEW_TOOLBAR_BIBLIOGRAPHY: return cmd::ID_BAR_BIBLIOGRAPHY;
    case cmd::ID_VIEW_TOOLBAR_COPY_SPECIAL: return cmd::ID_BAR_COPY_SPECIAL;
    default: return 0;
    }
}

void CMainFrame::OnToggleToolBar() {
    CFrameToolBar* bar = FindToolBar(BarOfCommand(m_nCurrentCommand));
    if (bar == nullptr) return;
    m_dock.ShowControlBar(*bar, bar->isVisible() ? FALSE : TRUE, FALSE);
}

// Takes the id from pCmdUI, not from m_nCurrentCommand: an update is no command, and the stored id
// would still be that of the last command run.
void CMainFrame::OnUpdateToolBarMenu(CCmdUI* pCmdUI) {
    CFrameToolBar* bar = FindToolBar(BarOfCommand(pCmdUI->m_nID));
    pCmdUI->SetCheck(bar != nullptr && bar->isVisible() ? 1 : 0);
}

void CMainFrame::OnViewStatusBar() { statusBar()->setVisible(!statusBar()->isVisible()); }

void CMainFrame::OnUpdateViewStatusBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(statusBar()->isVisible() ? 1 : 0); }

// Reached only if no target earlier in the route answers for the font box. It then shows the font
// name from the settings, greyed; OnUpdateFontSize does the same for the size.
void CMainFrame::OnUpdateFontName(CCmdUI* pCmdUI) {
    pCmdUI->SetText(g_EditFontName.Get());
    pCmdUI->Enable(FALSE);
}

void CMainFrame::OnUpdateFontSize(CCmdUI* pCmdUI) {
    pCmdUI->SetText(IntToString(g_EditFontSize.Get()));
    pCmdUI->Enable(FALSE);
}

// Enabled means lit here: CIndicatorCmdUI turns the state into normal or grey text.
void CMainFrame::OnUpdateOverwrite(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bOverwrite ? TRUE : FALSE); }

// The lock keys' states are not readable through the window system layer
// here, so their indicators stay grey.
void CMainFrame::OnUpdateKeyIndicator(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CMainFrame::OnWindowCascade() { m_mdiArea->cascadeSubWindows(); }

void CMainFrame::OnWindowTile() { m_mdiArea->tileSubWindows(); }

void CMainFrame::OnWindowArrange() {
    // Minimised document windows line up along the bottom of the area.
    int x = 0;
    // Each minimised window starts where the previous one ended. With widths of 160 and 200 the
    // first three stand at x = 0, 160 and 360; in a viewport 600 high, a window 30 high gets y =
    // 570.
    for (QMdiSubWindow* w : m_mdiArea->subWindowList()) {
        if (!w->isMinimized()) continue;
        w->move(x, m_mdiArea->viewport()->height() - w->height());
        x += w->width();
    }
}

// Opens a further window on the active document through that document's own template. Each link of
// the chain from window to document to template may be missing, and then nothing happens;
// OnUpdateWindowNew tests the same chain to grey the command.
void CMainFrame::OnWindowNew() {
    SECMDIChildWndX* child = GetActiveChild();
    CDocument* doc = child != nullptr ? child->GetActiveDocument() : nullptr;
    CDocTemplate* tmpl = doc != nullptr ? doc->GetDocTemplate() : nullptr;
    if (tmpl == nullptr) return;
    if (!tmpl->CreateNewFrame(doc)) {
        AfxMessageBox(61700);  // the framework's "failed to create" message
        return;
    }
    tmpl->InitialUpdateFrame(doc, true);
}

void CMainFrame::OnUpdateWindowCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_mdiArea->subWindowList().isEmpty() ? FALSE : TRUE);
}

void CMainFrame::OnUpdateWindowNew(CCmdUI* pCmdUI) {
    SECMDIChildWndX* child = GetActiveChild();
    pCmdUI->Enable(child != nullptr && child->GetActiveDocument() != nullptr &&
                           child->GetActiveDocument()->GetDocTemplate() != nullptr
                       ? TRUE
                       : FALSE);
}

void CMainFrame::OnNextPane() { m_mdiArea->activateNextSubWindow(); }

void CMainFrame::OnPrevPane() { m_mdiArea->activatePreviousSubWindow(); }

// Goes through closeEvent like the window's close button, so leaving by the menu also saves the
// layout and can be refused.
void CMainFrame::OnAppExit() { close(); }

void CMainFrame::OnContextHelp() { QWhatsThis::enterWhatsThisMode(); }

void CMainFrame::FillRecentFiles(QMenu& menu) {
    // The entries sit where the marker is, replacing the last ones.
    for (QAction* action : m_dynamicActions)
        if (action->parent() == &menu) {
            menu.removeAction(action);
            // Deletion is deferred to the event loop, so the pointers are still valid when
            // erase_if below reads their parents.
            action->deleteLater();
        }
    // m_dynamicActions is shared with FillWindowList; the parent test drops only the entries of
    // this menu and keeps those of the other.
    std::erase_if(m_dynamicActions, [&menu](QAction* a) { return a->parent() == &menu; });
    QAction* marker = CCommandRouter::MenuMarker(menu, resources::MenuItemKind::RecentFiles);
    CRecentFileList* list = m_pApp != nullptr ? m_pApp->GetRecentFileList() : nullptr;
    if (marker == nullptr || list == nullptr) return;
    QAction* before = nullptr;
    const QList<QAction*> all = menu.actions();
    const qsizetype at = all.indexOf(marker);
    // Inserting before the marker's successor keeps the entries in list order right after the
    // marker. If the marker is last, before stays null and insertAction appends.
    if (at + 1 < all.size()) before = all[at + 1];
    const int count = static_cast<int>(list->GetEntries().size());
    // At most 16 entries are shown. The numbers start at 1 while the list index starts at 0, so
    // entry 0 reads "&1 name".
    for (int i = 0; i < count && i < 16; ++i) {
        const CString path = (*list)[i];
        const QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(ToQString(list->GetDisplayName(i)));
        auto* action = new QAction(text, &menu);
        action->setStatusTip(QStringLiteral("Opens this document"));
        // The path is captured by value, not the index: the list may have changed by the time the
        // entry is chosen, and the index could then mean another file.
        connect(action, &QAction::triggered, this, [this, path]() {
            if (m_pApp == nullptr) return;
            if (m_pApp->OpenDocumentFile(path) == nullptr) {
                // An entry that no longer opens leaves the list.
                CRecentFileList* mru = m_pApp->GetRecentFileList();
                // The list is fetched and searched again by path, since the position from filling
                // time may no longer hold. The loop ends at the first match, so the shift caused
                // by Remove does not matter.
                for (int k = 0; mru != nullptr && k < static_cast<int>(mru->GetEntries().size()); ++k)
                    if ((*mru)[k] == path) {
                        mru->Remove(k);
                        break;
                    }
            }
        });
        menu.insertAction(before, action);
        m_dynamicActions.push_back(action);
    }
    // Separates the entries from what follows. On the next fill this separator is itself the
    // marker's successor, so the new entries go before it and no second one is added.
    if (count > 0 && before != nullptr && !before->isSeparator()) menu.insertSeparator(before);
}

void CMainFrame::ShowDocumentMenus() {
    SECMDIChildWndX* child = GetActiveChild();
    const UINT id = child != nullptr ? child->GetMenuResource() : 0;
    // Menus of each resource id are built once, on the first activation of a window that uses
    // them, and then kept. Id 0 means no document window or no menu of its own, and builds
    // nothing.
    if (id != 0 && m_documentMenus.find(id) == m_documentMenus.end()) {
        QAction* marker = CCommandRouter::MenuMarker(*menuBar(), resources::MenuItemKind::DocumentMenus);
        m_documentMenus[id] = m_router.BuildMenuBar(*menuBar(), resources::FindMenu(id), {}, marker);
    }
    // Shows the menus of the active id and hides all others. With id 0 no key matches, so every
    // document menu is hidden.
    for (const auto& [menuId, menus] : m_documentMenus)
        for (QMenu* menu : menus) menu->menuAction()->setVisible(menuId == id);
}

QMenu* CMainFrame::FindMenuBarMenu(const QString& title) const {
    // Hidden menus are skipped because those of inactive document kinds stay in the menu bar and
    // may bear the same title. The title must equal the action's text exactly, including any
    // ampersand.
    for (QAction* action : menuBar()->actions())
        if (action->menu() != nullptr && action->isVisible() && action->text() == title) return action->menu();
    return nullptr;
}

void CMainFrame::FillWindowList(QMenu& menu) {
    for (QAction* action : m_dynamicActions)
        if (action->parent() == &menu) {
            menu.removeAction(action);
            action->deleteLater();
        }
    std::erase_if(m_dynamicActions, [&menu](QAction* a) { return a->parent() == &menu; });
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    if (windows.isEmpty()) return;
    QAction* separator = menu.addSeparator();
    // The clean-up above finds a menu's entries by their parent, so the separator must have the
    // menu as its parent like the other actions.
    separator->setParent(&menu);
    m_dynamicActions.push_back(separator);
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        // Stops at the tenth window, so that each entry has a single digit, 1 to 9, as its access
        // key.
        if (++n > 9) break;
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(n).arg(w->windowTitle()), &menu);
        action->setCheckable(true);
        action->setChecked(w == m_mdiArea->activeSubWindow());
        // The window may be closed while its entry still exists; the guarded pointer then becomes
        // null and choosing the entry does nothing.
        QPointer<QMdiSubWindow> guarded(w);
        connect(action, &QAction::triggered, this, [this, guarded]() {
            if (guarded) m_mdiArea->setActiveSubWindow(guarded);
        });
        menu.addAction(action);
        m_dynamicActions.push_back(action);
    }
}

void CMainFrame::SaveFrameState() {
    m_dock.SaveBarState(profile::kApplication);
    // A frame whose native window was not created has no real placement, so the stored one is left
    // as it is.
    if (testAttribute(Qt::WA_WState_Created)) {
        WindowPlacement wp = GetWindowPlacement(*this);
        // The flag records that the window was maximised, next to the placement it returns to.
        wp.flags = isMaximized() ? WPF_RESTORETOMAXIMIZED : 0;
        WriteWindowPlacement(profile::kApplicationOptions, wp);
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!isEnabled()) {
        // A long operation runs: ask to quit; its progress window stops
        // the operation and passes the request on when it has ended.
        event->ignore();
        ++TEST_refusedCloses;
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
        return;
    }
    // The layout is saved before the documents are asked about, so it is stored even if the user
    // then cancels the close.
    SaveFrameState();
    if (m_pApp != nullptr) {
        // A refusal leaves all documents open: nothing is closed until SaveAllModified has
        // succeeded.
        if (!m_pApp->SaveAllModified()) {
            event->ignore();
            ++TEST_refusedCloses;
            return;
        }
        m_pApp->CloseAllDocuments(FALSE);
    }
    // Document windows that no document closed go without asking.
    for (QMdiSubWindow* w : m_mdiArea->subWindowList()) {
        // subWindowList returns its own list, so windows leaving the area during the loop do not
        // disturb it. Windows of another class get an ordinary close.
        if (auto* child = dynamic_cast<SECMDIChildWndX*>(w))
            child->CloseWithoutPrompt();
        else
            w->close();
    }
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Without this acceptance Qt delivers no drop, so dragged data without URLs does not reach
    // dropEvent.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    if (m_pApp == nullptr) return;
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    activateWindow();
    for (const QUrl& url : urls) {
        // URLs that name no local file are skipped one by one; the other files of the same drop
        // still open.
        if (!url.isLocalFile()) continue;
        // The path is converted to the local 8-bit encoding, and its length is passed in bytes,
        // which can exceed the number of characters.
        const QByteArray path = url.toLocalFile().toLocal8Bit();
        m_pApp->OpenDocumentFile(CString(path.constData(), static_cast<std::size_t>(path.size())));
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Insert alone flips the overwrite toggle, whichever window has the
        // focus (once per key press: the event reaches several objects).
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat() &&
            watched == QApplication::focusWidget()) {
            ToggleOverwrite();
            // Refreshes at once, so the overwrite indicator follows the key without waiting for
            // another update.
            UpdateCommandUI();
        }
    }
    // The key is not consumed, so the focused widget still receives Insert after the toggle.
    return QMainWindow::eventFilter(watched, event);
}
