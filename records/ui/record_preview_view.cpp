/*
 * Keeps a read-only text pane in step with the current record of a followed list. Idle passes, the
 * timer, document hints and style changes are handed to m_preview, which works back on this view
 * through the timer and target interfaces implemented privately here. Release cuts these links,
 * and the null document pointer it leaves makes later idle, update and configure calls return at
 * once. The page factory and the sheet runner are shared by all preview views and are installed
 * from outside.
 */
#include "records/ui/record_preview_view.h"

#include <QAbstractEventDispatcher>
#include <QContextMenuEvent>
#include <QMenu>

#include "bibliography/bibliography_settings.h"
#include "bibliography/database_bibliography_document.h"
#include "framework/style_change_notifier.h"
#include "platform/core/app_core.h"
#include "platform/core/report.h"
#include "platform/ui/property_sheet.h"
#include "records/db_document.h"
#include "records/db_hints.h"
#include "records/record_list_view.h"
#include "records/ui/paige_writer.h"

namespace {

constexpr UINT kConfigurePreviewCaption = 5324;  // "Configure Preview Pane"

// A function-local static is made at its first use, so a factory can be installed even while other
// static objects are being initialised.
PreviewPageFactory& PageFactory() {
    static PreviewPageFactory factory;
    return factory;
}

PreviewSheetExec& SheetExec() {
    static PreviewSheetExec exec;
    return exec;
}

}  // namespace

PreviewPageFactory SetPreviewPageFactory(PreviewPageFactory factory) {
    // The former factory is handed back so that a caller can put it in place again later.
    PreviewPageFactory previous = std::move(PageFactory());
    PageFactory() = std::move(factory);
    return previous;
}

std::unique_ptr<IPreviewPage> MakePreviewPage(const CBibliographySettings& settings) {
    return PageFactory() ? PageFactory()(settings) : nullptr;
}

void SetPreviewSheetExec(PreviewSheetExec exec) { SheetExec() = std::move(exec); }

DBRecordPreviewView::DBRecordPreviewView(DBDocument& doc, QWidget* parent)
    : CPaigeView(parent), m_pDoc(&doc), m_preview(*this, *this),
      m_bibDocument(std::make_unique<CDatabaseBibliographyDocument>(doc.GetDatabase())) {
    setObjectName(QStringLiteral("View%1").arg(kPreviewViewId));
    SetReadOnly(true);
    m_timer.setSingleShot(true);
    // Visibility is asked when the timer fires, not when it was started.
    QObject::connect(&m_timer, &QTimer::timeout, this, [this]() { m_preview.OnTimer(isVisible()); });
    m_preview.SetDocument(m_bibDocument.get(), [this](CBibliographySettings& settings) {
        return m_pDoc != nullptr ? m_pDoc->GetPreviewSettingsQuietly(settings) : FALSE;
    });
    // m_pFollowed is read at each call, so Follow has nothing to do but change the pointer. -1
    // stands for no followed list.
    m_preview.Follow([this]() -> LONG { return m_pFollowed != nullptr ? m_pFollowed->GetGrid().GetCurrentRecord() : -1; });
    doc.AddView(this);
    m_styleListener = style_change::AddListener([this](const CString& path) { m_preview.OnStyleChanged(path); });
    // aboutToBlock is emitted when the event loop has run out of work and is about to wait, which
    // serves as the idle pass.
    m_idle = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                              [this]() { OnIdle(); });
}

DBRecordPreviewView::~DBRecordPreviewView() { Release(); }

// Runs when the frame closes and again from the destructor. The zeroed listener and the null
// document make the second run harmless.
void DBRecordPreviewView::Release() {
    QObject::disconnect(m_idle);
    if (m_styleListener != 0) style_change::RemoveListener(m_styleListener);
    m_styleListener = 0;
    m_timer.stop();
    m_pFollowed = nullptr;
    if (m_pDoc != nullptr) m_pDoc->RemoveView(this);
    m_pDoc = nullptr;
    // m_bibDocument is declared after m_preview and is therefore destroyed before it, so the
    // preview has to let go of the pointer here.
    m_preview.SetDocument(nullptr, {});
}

// The list is not owned: whoever destroys it must first pass another list or nullptr, because the
// next idle pass may read its grid.
void DBRecordPreviewView::Follow(DBRecordListView* list) { m_pFollowed = list; }

void DBRecordPreviewView::OnIdle() {
    if (m_pDoc == nullptr) return;
    CallGuarded([this]() { m_preview.OnIdle(isVisible()); });
}

void DBRecordPreviewView::OnUpdate(CView* /*pSender*/, long lHint, CObject* /*pHint*/) {
    if (m_pDoc == nullptr) return;
    m_preview.OnUpdateHint(lHint);
}

void DBRecordPreviewView::ClearPreview() { DeleteRange(0, GetTextLength()); }

std::unique_ptr<COutputWriter> DBRecordPreviewView::MakePreviewWriter() {
    return std::make_unique<CPaigeWriter>(*this);
}

void DBRecordPreviewView::BeginWaitCursor() { ui::WaitCursor().Begin(); }
void DBRecordPreviewView::EndWaitCursor() { ui::WaitCursor().End(); }

void DBRecordPreviewView::paintEvent(QPaintEvent* event) {
    // A stale entry is never painted: the list has moved on.
    if (m_pDoc != nullptr && isVisible() && m_preview.IsStale() && GetTextLength() > 0) ClearPreview();
    CPaigeView::paintEvent(event);
}

void DBRecordPreviewView::OnConfigurePreviewPane() {
    if (m_pDoc == nullptr || !PageFactory()) return;
    CallGuarded([this]() {
        CBibliographySettings settings;
        if (!m_pDoc->GetPreviewSettings(settings)) return;
        // Declared before the sheet, so that the sheet, which refers to the page, is destroyed
        // first.
        std::unique_ptr<IPreviewPage> page = MakePreviewPage(settings);
        if (!page) return;
        CPropertySheet sheet(kConfigurePreviewCaption, window());
        sheet.ShowApplyButton(false);
        sheet.AddPage(&page->Page());
        if (sheet.DoModalOr(SheetExec()) != IDOK) return;
        page->GetSettings(settings);
        m_pDoc->SetPreviewSettings(settings);
        // Formatting comes after storing, because m_preview gets its settings back from the
        // document through the callback set in the constructor.
        m_preview.Format();
        // Passing this as the sender leaves out this pane, which has just been formatted.
        m_pDoc->UpdateAllViews(this, kHintPreviewSettingsChanged);
    });
}

QMenu* DBRecordPreviewView::MakeContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Menu%1").arg(kPreviewContextMenuId));
    QAction* copy = menu->addAction(QStringLiteral("&Copy"), this, [this]() { OnEditCopy(); });
    long start = 0, end = 0;
    GetSel(start, end);
    // Equal ends mean an empty selection, with nothing to copy.
    copy->setEnabled(start != end);
    QAction* all = menu->addAction(QStringLiteral("Select A&ll\tCtrl+A"), this, [this]() { OnEditSelectAll(); });
    all->setEnabled(GetTextLength() > 0);
    QAction* configure =
        menu->addAction(QStringLiteral("C&onfigure Preview Pane..."), this, [this]() { OnConfigurePreviewPane(); });
    configure->setData(static_cast<uint>(kConfigurePreviewPaneId));
    configure->setEnabled(static_cast<bool>(PageFactory()));
    return menu;
}

void DBRecordPreviewView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = MakeContextMenu();
    // popup returns at once, so the menu must delete itself on closing; otherwise a menu would be
    // left behind as a child of the view for each opening.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

DBRecordPreviewBar::DBRecordPreviewBar(DBDocument& doc, QWidget* parent)
    : QDockWidget(QStringLiteral("Record Preview"), parent) {
    // The id becomes part of the name, here "Bar42009".
    setObjectName(QStringLiteral("Bar%1").arg(kPreviewBarId));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    m_view = new DBRecordPreviewView(doc, this);
    setWidget(m_view);
}
