/*
 * Docks toolbars around a QMainWindow, keeps their layout in the profile, and hosts a document's
 * view in an MDI window that has such docking of its own. Docking has to be enabled for a side
 * before a bar can be put there, and toolbars have to exist before their stored places are
 * restored. The document window shares one view pointer between its command route, title, close
 * handling and destructor; closing clears it, so the view is taken from its document once.
 * Commands try the window's own route before the main router.
 */
#include "framework/ui/mdi_child_frame.h"

#include "platform/core/report.h"

#include <QByteArray>
#include <QCloseEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "framework/ui/program_icon.h"
#include "framework/ui/qt_text.h"
#include "platform/core/document.h"
#include "platform/core/ui_services.h"
#include "resources/commands.h"

// ---- CDockSite ----------------------------------------------------------------------------

const CDockSite::DockBar CDockSite::kDockBars[4] = {
    {cmd::AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP | 0x0800, Qt::TopToolBarArea},
    {cmd::AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM | 0x0200, Qt::BottomToolBarArea},
    {cmd::AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT | 0x0400, Qt::LeftToolBarArea},
    {cmd::AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT | 0x0100, Qt::RightToolBarArea},
};

// Can be called repeatedly: a side already made is skipped, so sides add up without duplicates.
// Masking with CBRS_ALIGN_ANY keeps the border bits out of the test: for 0x2000, the top entry
// 0x2800 gives 0x2000 and matches, while the left entry 0x1400 gives 0.
void CDockSite::EnableDocking(DWORD dwDockStyle) {
    for (const DockBar& dock : kDockBars) {
        if ((dock.style & dwDockStyle & CBRS_ALIGN_ANY) == 0 || HasDockBar(dock.id)) continue;
        m_dockBars.push_back(dock.id);
    }
    // Toolbars that are already children get the enlarged set of sides; one added later gets it in
    // DockControlBarEx.
    const Qt::ToolBarAreas allowed = AllowedAreas();
    for (QToolBar* bar : m_window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        bar->setAllowedAreas(allowed);
}

bool CDockSite::HasDockBar(UINT id) const {
    for (UINT each : m_dockBars)
        if (each == id) return true;
    return false;
}

Qt::ToolBarAreas CDockSite::AllowedAreas() const {
    Qt::ToolBarAreas areas;
    for (const DockBar& dock : kDockBars)
        if (HasDockBar(dock.id)) areas |= dock.area;
    return areas;
}

void CDockSite::DockControlBarEx(QToolBar& bar, UINT nDockBarId, int /*nCol*/, int nRow) {
    const DockBar* target = nullptr;
    for (const DockBar& dock : kDockBars)
        if (dock.id == nDockBarId && HasDockBar(dock.id)) target = &dock;
    if (target == nullptr) {
        // The bar's own allowed areas steer this fallback, so they must be read before they are
        // overwritten below with all the sides of the window.
        const Qt::ToolBarAreas barAreas = bar.allowedAreas();
        for (const DockBar& dock : kDockBars) {
            if (HasDockBar(dock.id) && (barAreas & dock.area)) {
                target = &dock;
                break;
            }
        }
    }
    if (target == nullptr) return;  // docking not enabled on any side the bar allows
    bar.setAllowedAreas(AllowedAreas());
    // A break is added only when another docked bar already uses the side, so the first bar there
    // leaves no empty row above it. Any positive nRow has the same effect: 1 and 5 both start one
    // new row at the end.
    if (nRow > 0) {
        bool areaUsed = false;
        for (QToolBar* other : m_window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            if (other != &bar && m_window.toolBarArea(other) == target->area && !other->isFloating())
                areaUsed = true;
        if (areaUsed) m_window.addToolBarBreak(target->area);
    }
    m_window.addToolBar(target->area, &bar);
}

void CDockSite::ShowControlBar(QToolBar& bar, BOOL bShow, BOOL bDelay) {
    if (!bDelay) {
        bar.setVisible(bShow != 0);
        return;
    }
    // The bar may be deleted before the timer fires, so the call holds a QPointer instead of the
    // reference. With the window as context object, the call is dropped if the window goes first.
    QPointer<QToolBar> guarded(&bar);
    QTimer::singleShot(0, &m_window, [guarded, bShow]() {
        if (guarded) guarded->setVisible(bShow != 0);
    });
}

BOOL CDockSite::LoadBarState(std::string_view section) {
    const CString sec(section);
    // Toolbars the stored state names and the window lacks: made by the
    // manager, or dropped when there is none (restoreState skips them).
    if (m_pManager != nullptr) {
        // restoreState finds toolbars by object name among those present, so missing user-defined
        // bars are made before it runs. They stay even when no state is stored and FALSE is
        // returned.
        for (const ToolBarRecord& record : m_pManager->ReadAcceptedRecords(section)) {
            if (m_pManager->FindToolBar(record.barId) == nullptr && record.userDefined)
                m_pManager->CreateToolBar(record);
        }
    }
    const auto state = ui::Profile().GetBinary(sec, "Bar State");
    if (!state || state->empty()) return FALSE;
    const QByteArray bytes(reinterpret_cast<const char*>(state->data()), static_cast<qsizetype>(state->size()));
    // restoreState checks the stored bytes itself and refuses a damaged
    // state, leaving the bars where they are.
    return m_window.restoreState(bytes) ? TRUE : FALSE;
}

void CDockSite::SaveBarState(std::string_view section) const {
    const QByteArray bytes = m_window.saveState();
    std::vector<BYTE> data(bytes.begin(), bytes.end());
    ui::Profile().WriteBinary(CString(section), "Bar State", data);
    if (m_pManager != nullptr) m_pManager->SaveState(section);
}

// ---- SECMDIChildWndX ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(SECMDIChildWndX, CCmdTarget)

SECMDIChildWndX::SECMDIChildWndX(QWidget* parent)
    : QMdiSubWindow(parent),
      m_inner(new QMainWindow(nullptr, Qt::Widget)),
      m_viewArea(new QWidget),
      m_dock(*m_inner) {
    m_inner->setObjectName(QStringLiteral("ChildFrameInner"));
    m_viewArea->setObjectName(QStringLiteral("ViewArea"));
    auto* layout = new QVBoxLayout(m_viewArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_inner->setCentralWidget(m_viewArea);
    setWidget(m_inner);
    // An accepted close deletes the frame later from the event loop, so closeEvent can still use
    // its members after calling the base class.
    setAttribute(Qt::WA_DeleteOnClose);
    // The program's icon in the window's title bar, not the toolkit's.
    setWindowIcon(ProgramIcon());
}

SECMDIChildWndX::~SECMDIChildWndX() {
    // A frame destroyed without closing (its parent went first) still
    // leaves its document.
    if (m_pView != nullptr) {
        // Not reached after a normal close, which has already removed the view and cleared the
        // pointer.
        if (CDocument* doc = m_pView->GetDocument()) doc->RemoveView(m_pView);
    }
}

// The view and command target are replaced even when widget is null or unchanged; only the widget
// handling is skipped then.
void SECMDIChildWndX::SetView(QWidget* widget, CView* view, CCmdTarget* viewTarget) {
    m_pView = view;
    m_pViewTarget = viewTarget;
    if (widget != nullptr && widget != m_viewWidget) {
        QWidget* old = m_viewWidget;
        QLayout* layout = m_viewArea->layout();
        widget->setParent(m_viewArea);
        if (old != nullptr && widget->isAncestorOf(old)) {
            // The old view lives on inside the new one (a splitter made
            // around it): it left the layout when it moved.
            widget->setGeometry(old->geometry());
            layout->addWidget(widget);
        } else if (old != nullptr) {
            // The new view starts where the old one is, so the layout has
            // nothing to move.
            widget->setGeometry(old->geometry());
            // replaceWidget hands back the old layout item, which the caller owns; the old widget
            // is separate and is deleted on its own.
            delete layout->replaceWidget(old, widget);
            delete old;
        } else {
            layout->addWidget(widget);
        }
        // setParent hides a widget, so it has to be shown again here.
        widget->show();
        m_viewWidget = widget;
    }
    UpdateTitle();
}

CDocument* SECMDIChildWndX::GetActiveDocument() const { return m_pView != nullptr ? m_pView->GetDocument() : nullptr; }

BOOL SECMDIChildWndX::LoadBarState(std::string_view section) {
    const BOOL loaded = m_dock.LoadBarState(section);
    // Runs after the dock site has made the stored bars, and also when no places were restored;
    // the result reports the places only.
    if (CToolBarManager* manager = m_dock.GetToolBarManager()) manager->LoadState(section);
    return loaded;
}

void SECMDIChildWndX::SaveBarState(std::string_view section) const { m_dock.SaveBarState(section); }

QRect SECMDIChildWndX::GetViewArea() const {
    // A hidden view area, or one inside a hidden window, gives an empty rectangle.
    if (!m_viewArea->isVisible()) return {};
    return QRect(m_viewArea->mapTo(this, QPoint(0, 0)), m_viewArea->size());
}

void SECMDIChildWndX::AppendCommandRoute(std::vector<CCmdTarget*>& route) {
    route.push_back(m_pViewTarget);
    route.push_back(GetActiveDocument());
    route.push_back(this);
}

void SECMDIChildWndX::UpdateTitle() {
    if (CDocument* doc = GetActiveDocument()) setWindowTitle(ToQString(doc->GetTitle()));
}

BOOL SECMDIChildWndX::RouteCommandThenMain(UINT id, CCommandRouter& mainRouter) {
    std::vector<CCmdTarget*> route;
    AppendCommandRoute(route);
    bool handled = false;
    CallGuarded([&]() {
        for (CCmdTarget* target : route)
            if (target->OnCommand(id)) {
                handled = true;
                break;
            }
    });
    if (!handled) return mainRouter.OnCommand(id) ? TRUE : FALSE;
    // The command ran outside the main router, so the refresh of command states is asked for here.
    mainRouter.UpdateAll();
    return TRUE;
}

void SECMDIChildWndX::CloseWithoutPrompt() {
    // Set before close(), because close() runs closeEvent before it returns.
    m_bClosingWithoutPrompt = true;
    close();
}

void SECMDIChildWndX::closeEvent(QCloseEvent* event) {
    CDocument* doc = GetActiveDocument();
    // With two windows on a document, closing the first skips this branch and asks nothing; the
    // second finds one view left and prompts.
    if (doc != nullptr && !m_bClosingWithoutPrompt && doc->GetViews().size() == 1) {
        // The last window of the document: it closes with the document.
        if (!doc->SaveModified()) {
            // Refused before anything is detached, so the window keeps working with its document.
            event->ignore();
            return;
        }
        CView* view = m_pView;
        // The view leaves the document before OnCloseDocument runs. The local doc is still needed
        // there, since GetActiveDocument gives null once m_pView is cleared.
        doc->RemoveView(view);
        m_pView = nullptr;
        QMdiSubWindow::closeEvent(event);
        doc->OnCloseDocument();
        return;
    }
    // Other views remain, or the close came through CloseWithoutPrompt: only this view is
    // detached, and OnCloseDocument is not called from here.
    if (doc != nullptr) doc->RemoveView(m_pView);
    m_pView = nullptr;
    QMdiSubWindow::closeEvent(event);
}
