/*
 * Shows and edits a workform: its title on a bar at the top and, in a scrolling form below, one
 * row for each field the document uses, pairing the standard field name with the workform's own.
 * The document holds the data; DoDataExchange carries it to the edits and back, making and
 * destroying rows as the set of used fields changes, and RecalcLayout then places them. Typing
 * only marks the document modified; the text reaches it when an exchange saves. The frame must
 * build its bar before its view, and it fills the form at the first show. Commands pass from the
 * focused edit's handlers to the document, the frame and then the main window.
 */
#include "records/ui/workform_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <cstdio>

#include "base/window_placement.h"
#include "framework/exchange.h"
#include "framework/file_document.h"
#include "framework/ui/application_window.h"
#include "framework/ui/main_frame.h"
#include "framework/ui/options_pages.h"
#include "framework/ui/qt_text.h"
#include "framework/ui/window_placement_ui.h"
#include "framework/workform_doc.h"
#include "platform/core/report.h"
#include "platform/ui/command_routing.h"
#include "records/ui/record_list_menus.h"
#include "resources/commands.h"
#include "storage/db/workform.h"

// ---- Edit commands ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLineEditCommands, CCmdTarget)
    ON_COMMAND(cmd::ID_EDIT_UNDO, &CLineEditCommands::OnUndo)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_UNDO, &CLineEditCommands::OnUpdateUndo)
    ON_COMMAND(cmd::ID_EDIT_CUT, &CLineEditCommands::OnCut)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_CUT, &CLineEditCommands::OnUpdateSelection)
    ON_COMMAND(cmd::ID_EDIT_COPY, &CLineEditCommands::OnCopy)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_COPY, &CLineEditCommands::OnUpdateSelection)
    ON_COMMAND(cmd::ID_EDIT_PASTE, &CLineEditCommands::OnPaste)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_PASTE, &CLineEditCommands::OnUpdatePaste)
    ON_COMMAND(cmd::ID_EDIT_CLEAR, &CLineEditCommands::OnClear)
    ON_COMMAND(cmd::ID_EDIT_SELECT_ALL, &CLineEditCommands::OnSelectAll)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_SELECT_ALL, &CLineEditCommands::OnUpdateSelectAll)
END_MESSAGE_MAP()

QLineEdit* CLineEditCommands::FocusedEdit() const {
    // The target is looked up afresh for each command and never stored, since DestroyRow can
    // delete an edit between two commands.
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (edit == nullptr) return nullptr;
    // Inside the owner's document window (the form and its dialog bar).
    QWidget* frame = m_owner.parentWidget();
    while (frame != nullptr && qobject_cast<QMdiSubWindow*>(frame) == nullptr) frame = frame->parentWidget();
    // The title edit sits on the frame's bar, outside the view, so the search is widened to the
    // whole document window. Without such a window around it, the view alone is the scope.
    QWidget* scope = frame != nullptr ? frame : &m_owner;
    // A line edit with the focus elsewhere, such as in another document window, is not this
    // target's to change.
    return scope->isAncestorOf(edit) ? edit : nullptr;
}

void CLineEditCommands::OnUndo() {
    if (QLineEdit* e = FocusedEdit()) e->undo();
}
void CLineEditCommands::OnCut() {
    if (QLineEdit* e = FocusedEdit()) e->cut();
}
void CLineEditCommands::OnCopy() {
    if (QLineEdit* e = FocusedEdit()) e->copy();
}
void CLineEditCommands::OnPaste() {
    if (QLineEdit* e = FocusedEdit()) e->paste();
}
void CLineEditCommands::OnClear() {
    // Clear removes the selection only (with none it does nothing).
    QLineEdit* e = FocusedEdit();
    // Without a selection del() would remove the character after the caret, hence the test.
    if (e != nullptr && e->hasSelectedText()) e->del();
}
void CLineEditCommands::OnSelectAll() {
    if (QLineEdit* e = FocusedEdit()) {
        e->selectAll();
        e->end(true);  // the caret at the end of the selection, in view
        // Selecting from 0 over the full length leaves the caret behind the last character.
        e->setSelection(0, static_cast<int>(e->text().size()));
    }
}
void CLineEditCommands::OnUpdateUndo(CCmdUI* pCmdUI) {
    QLineEdit* e = FocusedEdit();
    pCmdUI->Enable(e != nullptr && e->isUndoAvailable() ? TRUE : FALSE);
}
void CLineEditCommands::OnUpdateSelection(CCmdUI* pCmdUI) {
    QLineEdit* e = FocusedEdit();
    pCmdUI->Enable(e != nullptr && e->hasSelectedText() ? TRUE : FALSE);
}
void CLineEditCommands::OnUpdatePaste(CCmdUI* pCmdUI) {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // The clipboard may offer no data object at all, so the pointer is tested before its text.
    pCmdUI->Enable(FocusedEdit() != nullptr && data != nullptr && data->hasText() ? TRUE : FALSE);
}
void CLineEditCommands::OnUpdateSelectAll(CCmdUI* pCmdUI) {
    QLineEdit* e = FocusedEdit();
    pCmdUI->Enable(e != nullptr && !e->text().isEmpty() ? TRUE : FALSE);
}

// ---- The view ------------------------------------------------------------------------------

namespace {

// The view and the frame's bar share this font, so the headings match the rows below them. The
// style hint picks a sans serif substitute where the named face is not installed.
QFont WorkformViewFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

CWorkformView::CWorkformView(CWorkformFrame& frame, QWidget* parent)
    : CExtendedScrollView(parent), m_frame(frame), m_font(WorkformViewFont()), m_commands(*this) {
    setObjectName(QStringLiteral("WorkformView"));
    setFont(m_font);
    Content().setFont(m_font);
    // The background is the dialog face colour, as the rows' own.
    setBackgroundRole(QPalette::Window);
    Content().setBackgroundRole(QPalette::Window);
    Content().setAutoFillBackground(true);
    // A provisional size; RecalcLayout sets the real one from the rows.
    SetScrollSizes(QSize(100, 100), 0, 0);
    // The title edit belongs to the frame's bar but is registered here under the id that
    // DoDataExchange passes to DDX_Text.
    AddControl(cmd::ID_WORKFORM_TITLE, frame.TitleEdit());
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        BuildPopupMenu(menu, resources::FindMenu(cmd::IDR_WORKFORM_CONTEXT), m_frame.Router());
        menu.exec(mapToGlobal(at));
    });
}

CWorkformView::~CWorkformView() {
    // The document must drop the view before it is gone, or its next UpdateAllViews would call a
    // dead object.
    if (CDocument* doc = GetDocument()) doc->RemoveView(this);
}

// Gives nullptr both without a document and for a document of another kind, so callers test the
// result.
CWorkformDoc* CWorkformView::GetWorkformDoc() const { return dynamic_cast<CWorkformDoc*>(GetDocument()); }

void CWorkformView::CloseFrame() { m_frame.CloseWithoutPrompt(); }

void CWorkformView::OnInitialUpdate() {
    CExtendedScrollView::OnInitialUpdate();
    // Cleared after the base call, so that nothing done while the form is first filled leaves a
    // newly opened document marked as changed.
    if (CWorkformDoc* doc = GetWorkformDoc()) doc->SetModifiedFlag(FALSE);
}

void CWorkformView::OnUpdate(CView* pSender, long lHint, CObject* pHint) {
    // Only the title is refreshed for this hint. Returning before the base update leaves names
    // still being typed in the rows alone.
    if (lHint == kHintFilePropertiesChanged) {
        if (CWorkformDoc* doc = GetWorkformDoc()) {
            const QSignalBlocker block(m_frame.TitleEdit());
            m_frame.TitleEdit().setText(ToQString(doc->GetTitleText()));
        }
        return;
    }
    CExtendedScrollView::OnUpdate(pSender, lHint, pHint);
}

// Fields are numbered from 1 and the array from 0: field 1 is element 0. A number out of range
// gives nullptr, as does a field without a row.
QLineEdit* CWorkformView::NameEdit(int n) const {
    return n >= 1 && n <= kWorkformFieldCount ? m_edits[static_cast<std::size_t>(n - 1)].data() : nullptr;
}

QLabel* CWorkformView::NameLabel(int n) const {
    return n >= 1 && n <= kWorkformFieldCount ? m_labels[static_cast<std::size_t>(n - 1)].data() : nullptr;
}

int CWorkformView::RowCount() const {
    int count = 0;
    for (const auto& edit : m_edits) count += edit ? 1 : 0;
    return count;
}

void CWorkformView::MarkModified() {
    if (CWorkformDoc* doc = GetWorkformDoc()) doc->SetModifiedFlag(TRUE);
}

// Expects n from 1 to kWorkformFieldCount and no row there yet, as a second one would overwrite
// the pointers to the first. The row has no position until RecalcLayout runs.
void CWorkformView::MakeRow(int n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    char number[16];
    // The number is padded to two digits: field 7 gives "(07) ", field 12 gives "(12) ".
    std::snprintf(number, sizeof number, "(%.2d) ", n);
    auto* label = new QLabel(ToQString(CString(number) + CString(kStandardFieldNames[i]) + ": "), &Content());
    label->setFont(m_font);
    // Keeps a name that happens to look like markup from being shown as rich text.
    label->setTextFormat(Qt::PlainText);
    auto* edit = new QLineEdit(&Content());
    edit->setFont(m_font);
    edit->setObjectName(QStringLiteral("Name%1").arg(n));
    edit->setFrame(true);
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter select the whole name when the edit gets the focus.
    edit->installEventFilter(this);
    // textEdited comes from the user's changes only, so the setText calls in DoDataExchange do not
    // mark the document.
    connect(edit, &QLineEdit::textEdited, this, [this] { MarkModified(); });
    connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& at) {
        QMenu menu(this);
        BuildPopupMenu(menu, resources::FindMenu(cmd::IDR_WORKFORM_CONTEXT), m_frame.Router());
        menu.exec(edit->mapToGlobal(at));
    });
    // Children added to a parent that is already visible stay hidden until shown.
    label->show();
    edit->show();
    m_labels[i] = label;
    m_edits[i] = edit;
}

void CWorkformView::DestroyRow(int n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    // The remembered focus child must not outlive the edit. Once it is cleared, RecalcLayout
    // chooses the first remaining row.
    if (GetFocusChild() != nullptr && GetFocusChild() == m_edits[i].data()) SetFocusChild(nullptr);
    delete m_labels[i].data();
    delete m_edits[i].data();
    m_labels[i] = nullptr;
    m_edits[i] = nullptr;
}

// Runs in both directions: when saving, the title and the edited names go to the document;
// otherwise the document's values replace what the edits hold, including names typed but not yet
// saved.
void CWorkformView::DoDataExchange(CDataExchange& dx) {
    CWorkformDoc* doc = GetWorkformDoc();
    if (doc == nullptr) return;
    // 1. The title on the dialog bar.
    CString title = doc->GetTitleText();
    DDX_Text(dx, cmd::ID_WORKFORM_TITLE, title);
    DDV_MaxChars(dx, title, kMaxTitle);
    if (dx.m_bSaveAndValidate) {
        // An unchanged title is not written back.
        if (title != doc->GetTitleText()) doc->SetTitleText(title);
        // 2. The names the user changed.
        bool changed = false;
        for (int n = 1; n <= kWorkformFieldCount; ++n) {
            QLineEdit* edit = NameEdit(n);
            // The edit's own modified flag tells which names the user touched; the others are not
            // written to the document.
            if (edit == nullptr || !edit->isModified()) continue;
            doc->SetFieldName(n, FromQString(edit->text()));
            edit->setModified(false);
            changed = true;
        }
        // One notice covers all the changed names. This view is passed as the sender because its
        // edits already show them.
        if (changed) doc->UpdateAllViews(this, 0, nullptr);
        return;
    }
    // 3. The rows of the used fields.
    bool rowsChanged = false;
    const CFieldSet& used = doc->GetUsedFields();
    for (int n = 1; n <= kWorkformFieldCount; ++n) {
        // Existing rows are reused and only the differences are built or removed. Going from
        // fields 1 and 3 to fields 1 and 2 keeps row 1, makes row 2 and destroys row 3.
        if (used.Contains(n)) {
            if (NameEdit(n) == nullptr) {
                MakeRow(n);
                rowsChanged = true;
            }
            QLineEdit* edit = NameEdit(n);
            const QSignalBlocker block(edit);
            edit->setText(ToQString(doc->GetFieldName(n)));
            edit->setModified(false);
        } else if (NameEdit(n) != nullptr) {
            DestroyRow(n);
            rowsChanged = true;
        }
    }
    // New text alone moves nothing, so the layout is redone only when a row came or went.
    if (rowsChanged) RecalcLayout();
}

// Stacks the existing rows in field order without gaps for unused fields. With a font height T of
// 13 the step is 21, so rows start at 8, 29 and 50. The tab order is set again as well, because a
// row made later would otherwise come last in it.
void CWorkformView::RecalcLayout() {
    const int clientWidth = viewport()->width();
    const int T = QFontMetrics(m_font).height();
    const int step = (T + 4) + 4;
    int y = 8;
    QWidget* previous = nullptr;
    for (int n = 1; n <= kWorkformFieldCount; ++n) {
        QLineEdit* edit = NameEdit(n);
        QLabel* label = NameLabel(n);
        if (edit == nullptr || label == nullptr) continue;
        label->setGeometry(8, y, 150, T);
        // The rectangle is the text area, widened by 2 pixels on each side for the edit's frame.
        // At a client width of 400 and y = 8 with T = 13, the edit spans 156 to 393 across and 6
        // to 22 down. The std::max keeps a very narrow window from giving a negative width: 4
        // pixels remain.
        const QRect editRect = QRect(QPoint(158, y), QPoint(std::max(158, clientWidth - 8) - 1, y + T - 1)).adjusted(-2, -2, 2, 2);
        edit->setGeometry(editRect);
        // Tab follows the field order.
        if (previous != nullptr) QWidget::setTabOrder(previous, edit);
        previous = edit;
        // Gives the focus to the first row when none is remembered, as at first or after
        // DestroyRow removed the remembered one.
        if (GetFocusChild() == nullptr) SetFocusChild(edit);
        y += step;
    }
    // Three rows with a step of 21 give 67, just below the last edit's frame, which ends at 64.
    int total = 4;
    total += RowCount() * step;
    // The width is 0 because the edits are fitted to the viewport. The page is 12 pixels less than
    // the visible height, and at least 1 even when the viewport is smaller than that.
    SetScrollSizes(QSize(0, total), std::max(1, viewport()->height() - 12), 12);
    m_lastLayoutWidth = clientWidth;
}

void CWorkformView::resizeEvent(QResizeEvent* event) {
    CExtendedScrollView::resizeEvent(event);
    // A minimized or empty window has no useful width to fit the edits to, so the rows keep their
    // places.
    if (viewport()->width() > 0 && viewport()->height() > 0 && !window()->isMinimized()) RecalcLayout();
}

bool CWorkformView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            // After the click that gave the focus has placed the caret.
            QPointer<QLineEdit> guarded(edit);
            // The edit is the timer's context, so the call is dropped if the row is destroyed
            // first.
            QTimer::singleShot(0, edit, [this, guarded] {
                // The focus may have moved on by the time the timer fires; selecting then would
                // scroll back to an edit the user has left.
                if (!guarded || !guarded->hasFocus()) return;
                guarded->selectAll();
                ensureWidgetVisible(guarded, 0, kTabScrollMargin);
            });
        }
    }
    return CExtendedScrollView::eventFilter(watched, event);
}

// ---- The frame -----------------------------------------------------------------------------

CWorkformFrame::CWorkformFrame(CCommandRouter& router, CWorkformDoc& doc, QWidget* parent)
    : SECMDIChildWndX(parent), m_router(router) {
    setObjectName(QStringLiteral("WorkformFrame"));
    // Must come before the view, whose constructor takes the title edit made here.
    CreateDialogBar();
    m_pView = new CWorkformView(*this);
    // Ties the view to its document, which it needs for every exchange. The form stays empty until
    // showEvent.
    doc.AddView(m_pView);
    SetView(m_pView, m_pView, &m_pView->Commands());
    resize(560, 480);
}

CWorkformFrame::~CWorkformFrame() = default;

void CWorkformFrame::CreateDialogBar() {
    auto* holder = new QToolBar(QStringLiteral("Workform"), &Inner());
    holder->setObjectName(QStringLiteral("Bar%1").arg(cmd::ID_WORKFORM_DIALOG_BAR));
    holder->setMovable(false);
    holder->setFloatable(false);
    m_bar = new QWidget(holder);
    m_bar->setObjectName(QStringLiteral("Dialog3084"));
    m_bar->setFont(WorkformViewFont());
    auto* grid = new QGridLayout(m_bar);
    grid->setContentsMargins(8, 6, 8, 4);
    auto* titleLabel = new QLabel(QStringLiteral("Workform Title:"), m_bar);
    m_title = new QLineEdit(m_bar);
    m_title->setObjectName(QString::number(cmd::ID_WORKFORM_TITLE));
    // The same limit that DoDataExchange checks when it saves the title.
    LimitTyping(*m_title, CWorkformView::kMaxTitle);
    titleLabel->setBuddy(m_title);
    m_setFields = new QPushButton(QStringLiteral("Set Fields..."), m_bar);
    m_setFields->setObjectName(QString::number(ID_WORKFORM_SET_FIELDS));
    auto* rule = new QFrame(m_bar);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    grid->addWidget(titleLabel, 0, 0);
    grid->addWidget(m_title, 0, 1);
    grid->addWidget(m_setFields, 0, 2);
    grid->addWidget(rule, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Default Field Name:"), m_bar), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Workform Specific Field Name:"), m_bar), 2, 1, 1, 2);
    // The title's column takes all the spare width.
    grid->setColumnStretch(1, 1);
    // The second heading stands over the name edits (158 pixels into the form).
    grid->setColumnMinimumWidth(0, 144);
    holder->addWidget(m_bar);
    Inner().addToolBar(Qt::TopToolBarArea, holder);
    connect(m_title, &QLineEdit::textEdited, this, [this] {
        if (CDocument* doc = GetActiveDocument()) doc->SetModifiedFlag(TRUE);
    });
    // The button sends its command along the same route as RouteCommand's other callers, so the
    // handler need not be in the frame.
    connect(m_setFields, &QPushButton::clicked, this, [this] { RouteCommand(ID_WORKFORM_SET_FIELDS); });
}

// The order decides who answers first: the edit commands, then the document, then this frame. The
// main window comes after them, through RouteCommandThenMain.
void CWorkformFrame::AppendCommandRoute(std::vector<CCmdTarget*>& route) {
    route.push_back(&m_pView->Commands());
    if (CDocument* doc = m_pView->GetDocument()) route.push_back(doc);
    route.push_back(this);
}

BOOL CWorkformFrame::RouteCommand(UINT id) { return RouteCommandThenMain(id, m_router); }

void CWorkformFrame::showEvent(QShowEvent* event) {
    SECMDIChildWndX::showEvent(event);
    if (!m_bInitialised) {
        // Show events recur, for instance after hiding, and the initial update must run once. The
        // flag is set before the call so that a show event during the update cannot start it
        // again.
        m_bInitialised = true;
        CallGuarded([&]() { m_pView->OnInitialUpdate(); });
        // The rows exist only after the initial update. A workform with no used fields has no
        // focus child, and the focus stays where it was.
        if (QLineEdit* first = qobject_cast<QLineEdit*>(m_pView->GetFocusChild())) first->setFocus();
    }
}

void CWorkformFrame::closeEvent(QCloseEvent* event) {
    // The state and the window count are read before the base handler, since closing can change
    // both.
    const bool maximized = isMaximized();
    QMdiArea* area = mdiArea();
    const bool only = area != nullptr && CountChildWindows(*area) == 1;
    SECMDIChildWndX::closeEvent(event);
    // Only the last document window to close sets the default, and only if the close was accepted.
    // With two open, closing the first records nothing and closing the second records whether it
    // was maximized.
    if (event->isAccepted() && only) CallGuarded([&]() { SetDefaultToMaximized(maximized); });
}

CWorkformFrame* MakeWorkformFrame(CCommandRouter& router, CDocument& doc) {
    // Casting the address gives nullptr for a document of another kind, and the caller then gets
    // no frame.
    auto* workform = dynamic_cast<CWorkformDoc*>(&doc);
    return workform != nullptr ? new CWorkformFrame(router, *workform) : nullptr;
}

void InstallWorkformWindows(CBibrexWinApp& app) {
    // The callback keeps a reference to app, which must outlive the registration. The main window
    // is looked up at each call, so it need not exist yet when this runs.
    app.Frames().RegisterFrameKind(cmd::IDR_WORKFORM, [&app](CDocTemplate&, CDocument& doc) -> SECMDIChildWndX* {
        CMainFrame* main = app.GetMainFrame();
        if (main == nullptr) return nullptr;
        return MakeWorkformFrame(main->Router(), doc);
    });
}
