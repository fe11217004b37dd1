/*
 * Builds the child window around a term or journal list and takes it down again. Create works in a
 * fixed order: toolbar, view and grid window, link to the document, first load of the rows, then
 * the shortcut keys. The document's dynamic type decides between the journal and the term view.
 * Closing stores the window settings and detaches the grid from the file before the base class
 * decides whether the window goes. MakeListFrame discards a frame whose Create fails.
 */
#include "interchange/ui/list_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QPainter>
#include <QStyle>
#include <QTableView>

#include "base/window_placement.h"
#include "framework/ui/window_placement_ui.h"
#include "interchange/list_doc.h"
#include "interchange/ui/list_view.h"
#include "platform/core/report.h"
#include "platform/ui/command_routing.h"
#include "resources/accelerators.h"
#include "resources/commands.h"

namespace {

constexpr unsigned kButtons[] = {
    cmd::ID_LIST_ADD, cmd::ID_LIST_EDIT, cmd::ID_LIST_DELETE, 0, cmd::ID_LIST_IMPORT_TEXT_FILE, cmd::ID_LIST_EXPORT,
    0, cmd::ID_LIST_FONT,
};

// A letter in the toolbar's button size (the font button).
QIcon LetterImage(const QString& letter) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font(QStringLiteral("Serif"));
    // A pixel size keeps the letter within the 16-pixel picture at any screen resolution.
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

// Pictures of the buttons the main window's toolbars lack.
QIcon ListButtonImage(UINT id) {
    QStyle* style = QApplication::style();
    switch (id) {
        case cmd::ID_LIST_ADD: return style->standardIcon(QStyle::SP_FileDialogNewFolder);
        case cmd::ID_LIST_EDIT: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
        case cmd::ID_LIST_DELETE: return style->standardIcon(QStyle::SP_TrashIcon);
        case cmd::ID_LIST_IMPORT_TEXT_FILE: return style->standardIcon(QStyle::SP_DialogOpenButton);
        case cmd::ID_LIST_EXPORT: return style->standardIcon(QStyle::SP_DialogSaveButton);
        case cmd::ID_LIST_FONT: return LetterImage(QStringLiteral("A"));
        default: return {};
    }
}

// Journal lists save their bar state under this name too.
constexpr const char* kSection = "Term List";

}  // namespace

CListFrame::CListFrame(CCommandRouter& router, CGenericListDoc& doc, QWidget* parent)
    : SECMDIChildWndX(parent), m_router(router), m_doc(doc) {
    setObjectName(QStringLiteral("ListFrame"));
}

CListFrame::~CListFrame() = default;

std::span<const unsigned> CListFrame::ToolBarButtons() { return kButtons; }

BOOL CListFrame::Create() {
    m_pToolBars = std::make_unique<CToolBarManager>(Inner(), m_router, std::span<const resources::ButtonMapEntry>{});
    // The base class gets a plain pointer; m_pToolBars keeps the ownership.
    SetToolBarManager(m_pToolBars.get());
    for (unsigned id : kButtons) {
        if (id == 0) continue;
        QAction* action = m_router.Action(id);
        // The action belongs to the router, not to this frame, so an icon it already has is kept.
        if (action->icon().isNull()) action->setIcon(ListButtonImage(id));
    }
    const resources::ToolBarDef def{kToolBarId, "List", kButtons, resources::DockSide::Top, 0, true};
    CFrameToolBar* bar = m_pToolBars->DefineDefaultToolBar(def);
    // Leaves before a view exists: m_pWindow is still null, and the document has no view to give
    // back.
    if (bar == nullptr || !bar->IsLoaded()) return FALSE;
    EnableDocking(CBRS_ALIGN_ANY);

    // Picks both the view class and the accelerator table below.
    const bool journal = dynamic_cast<CJournalListDoc*>(&m_doc) != nullptr;
    std::unique_ptr<CListView> view;
    if (journal)
        view = std::make_unique<CJournalListView>(m_doc);
    else
        view = std::make_unique<CTermListView>(m_doc);
    // Taken before the move, which empties the view pointer. The object stays where it is, owned
    // by the grid window from then on, so the reference remains good.
    CListView& listView = *view;
    m_pWindow = new CListGridWindow(std::move(view), &m_router);
    listView.SetCloseFrameHandler([this]() { CloseWithoutPrompt(); });
    m_doc.AddView(&listView);
    SetView(m_pWindow, &listView, &listView);
    listView.OnInitialUpdate();
    m_router.InstallAccelerators(resources::FindAccelerators(journal ? cmd::IDR_JOURNAL_LIST : cmd::IDR_TERM_LIST),
                                 *this);
    resize(640, 420);
    UpdateTitle();
    return TRUE;
}

// Gives nullptr until Create has made the grid window, which closeEvent allows for.
CListView* CListFrame::GetListView() const { return m_pWindow != nullptr ? &m_pWindow->View() : nullptr; }

CFrameToolBar* CListFrame::GetToolBar() const { return m_pToolBars ? m_pToolBars->FindToolBar(kToolBarId) : nullptr; }

void CListFrame::closeEvent(QCloseEvent* event) {
    CallGuarded([&]() {
        if (QMdiArea* area = mdiArea()) {
            // These settings are stored ahead of the base class's answer, so they are kept even if
            // the close is then refused.
            if (CountChildWindows(*area) == 1) SetDefaultToMaximized(isMaximized());
        }
        SaveBarState(kSection);
    });
    // The document may close with this window: the grid lets its file go
    // first (a paint before the window is deleted must not read it), and
    // takes it back when the window stays open.
    CListView* view = GetListView();
    if (view != nullptr) view->Grid().SetFile(nullptr);
    SECMDIChildWndX::closeEvent(event);
    // Reloads only after a refused close: OnInitialUpdate reads the document, which may be gone
    // once the event is accepted.
    if (view != nullptr && !event->isAccepted()) view->OnInitialUpdate();
}

CListFrame* MakeListFrame(CCommandRouter& router, CGenericListDoc& doc) {
    auto* frame = new CListFrame(router, doc);
    if (!frame->Create()) {
        // The frame was made without a parent, so nothing else would delete it.
        delete frame;
        return nullptr;
    }
    return frame;
}
