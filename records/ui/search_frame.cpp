/*
 * Builds the search window and the duplicates window of a database, and the dialogs that supply
 * text for a search expression. Keys and buttons of the form become command ids for its
 * DBSearchView, which calls back into the form to read or change the expression or to open a
 * dialog. The search frame stacks the form above a record list and points the command route at the
 * part that has the focus. Its view joins the document in CreateWindows and leaves it in
 * ReleaseViews or, failing that, in the form's destructor.
 */
#include "records/ui/search_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextBlock>
#include <QVBoxLayout>

#include "framework/ui/context_menu.h"
#include "framework/ui/qt_text.h"
#include "platform/core/report.h"
#include "platform/ui/command_routing.h"
#include "records/db_document.h"
#include "records/dupe_view.h"
#include "records/record_list_view.h"
#include "records/ui/insert_symbol_dlg.h"
#include "records/ui/insert_term_dialog.h"
#include "records/ui/record_list_menus.h"
#include "records/ui/record_list_window.h"
#include "resources/commands.h"
#include "storage/db/duplicate_index.h"

namespace {

using resources::ButtonMapEntry;

constexpr unsigned kChildVisible = 0x50000000;
constexpr unsigned kChildVisibleTabStop = 0x50010000;
constexpr unsigned kMenuButtonExtent = 22;

// The operator button is the one entry of the menu kind, and so the one with a menu and an extent
// in its last fields. The end entry is part of the span that GetButtonMap returns.
constexpr ButtonMapEntry kSearchButtonMap[] = {
    {resources::kButtonMapText, searchcmd::kInsertField, 0, 5314, kChildVisible, 0, 0, 0},
    {resources::kButtonMapMenu, searchcmd::kInsertOperator, 0, searchcmd::kInsertOperator, kChildVisibleTabStop, 0,
     kMenuButtonExtent, kOperatorsMenu},
    {resources::kButtonMapText, searchcmd::kInsertTerm, 0, 5318, kChildVisible, 0, 0, 0},
    {resources::kButtonMapText, searchcmd::kInsertExpression, 0, 5319, kChildVisible, 0, 0, 0},
    {resources::kButtonMapEnd, 0, 0, 0, 0, 0, 0, 0},
};

// The four insert commands have their entries in kSearchButtonMap; the preview pane command has
// none there.
constexpr unsigned kSearchButtons[] = {
    searchcmd::kInsertField, searchcmd::kInsertOperator, searchcmd::kInsertTerm, searchcmd::kInsertExpression, 0,
    cmd::ID_VIEW_PREVIEW_PANE,
};

constexpr ButtonMapEntry kDupeButtonMap[] = {
    {resources::kButtonMapText, kCmdMarkByDate, 0, 5224, kChildVisible, 0, 0, 0},
    {resources::kButtonMapText, kCmdMarkBySize, 0, 5225, kChildVisible, 0, 0, 0},
    {resources::kButtonMapText, kCmdConfigureDuplicates, 0, 5226, kChildVisible, 0, 0, 0},
    {resources::kButtonMapEnd, 0, 0, 0, 0, 0, 0, 0},
};

// The three text buttons are described in kDupeButtonMap, under the same ids.
constexpr unsigned kDupeButtons[] = {kCmdMarkByDate, kCmdMarkBySize, kCmdConfigureDuplicates, 0,
                                     cmd::ID_VIEW_PREVIEW_PANE};

// Accepts a null w, which focusChanged delivers when the focus leaves the program.
bool Within(const QWidget* outer, const QWidget* w) { return w != nullptr && (w == outer || outer->isAncestorOf(w)); }

}  // namespace

// ---- CSearchExpressionEdit -------------------------------------------------------------

CSearchExpressionEdit::CSearchExpressionEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("Control2228"));
    // Tab moves on to the next control instead of entering a tab character in the expression.
    setTabChangesFocus(true);
    // Runs after each change, so typed, pasted and programmatically set text meet the same limit.
    connect(this, &QPlainTextEdit::textChanged, this, [this]() { Clip(); });
}

void CSearchExpressionEdit::Clip() {
    // At most 1,024 characters, as the dialog's edit holds.
    const QString text = toPlainText();
    if (FromQString(text).size() <= static_cast<std::size_t>(kMaxSearchExpression)) return;
    // Selects from the limit to the end and removes that part: of 1,030 single-byte characters the
    // last 6 go. The removal emits textChanged and enters Clip again, which then returns at the
    // size test.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, kMaxSearchExpression);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void CSearchExpressionEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only Ctrl is tested, so Shift+Enter counts as Enter. The key is consumed even without a
    // handler and does not break the line.
    if (enter && (event->modifiers() & Qt::ControlModifier) == 0) {
        if (m_enter) m_enter();
        event->accept();
        return;
    }
    // Ctrl+Enter is the way to type a line break, since plain Enter is taken.
    if (enter) {
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    // The insert commands' keys, as the context menu shows them.
    const UINT command = event->modifiers() == Qt::NoModifier
                             ? (event->key() == Qt::Key_F5   ? searchcmd::kInsertField
                                : event->key() == Qt::Key_F7 ? searchcmd::kInsertSymbol
                                : event->key() == Qt::Key_F8 ? searchcmd::kInsertTerm
                                                             : 0U)
                             : 0U;
    // Without a command handler, as in the dialog that edits a saved expression, these keys go on
    // to the base class. So does a function key pressed with a modifier, for which command is 0.
    if (command != 0 && m_command) {
        m_command(command);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Pasted and dropped content both arrive here. Only its plain text is used; content without text
// is ignored.
void CSearchExpressionEdit::insertFromMimeData(const QMimeData* source) {
    if (source != nullptr && source->hasText()) insertPlainText(source->text());
}

void CSearchExpressionEdit::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted before the handler is tested, so Qt's standard edit menu does not appear even when
    // no handler is set. The point -1, -1 stands for the menu key.
    event->accept();
    if (m_menu) m_menu(event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos());
}

// ---- CSearchForm -----------------------------------------------------------------------

CSearchForm::CSearchForm(CCommandRouter& router, QWidget* parent)
    : QWidget(parent), m_router(router), m_view(std::make_unique<DBSearchView>()) {
    setObjectName(QStringLiteral("Dialog3115"));
    // The splitter may shrink the form to nothing.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    setMinimumHeight(0);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(7, 7, 7, 7);
    auto* label = new QLabel(QStringLiteral("&Search for:"), this);
    label->setObjectName(QStringLiteral("Control2289"));
    m_edit = new CSearchExpressionEdit(this);
    label->setBuddy(m_edit);
    m_search = new QPushButton(QStringLiteral("Search"), this);
    m_search->setObjectName(QStringLiteral("Control33152"));
    m_search->setDefault(true);
    m_newSearch = new QPushButton(QStringLiteral("Ne&w Search"), this);
    m_newSearch->setObjectName(QStringLiteral("Control33151"));
    auto* lookLabel = new QLabel(QStringLiteral("Loo&k in:"), this);
    lookLabel->setObjectName(QStringLiteral("Control2290"));
    m_lookIn = new QComboBox(this);
    m_lookIn->setObjectName(QStringLiteral("Control2229"));
    m_lookIn->setMinimumWidth(180);
    lookLabel->setBuddy(m_lookIn);
    // The edit keeps its distances from the right and bottom edges; the
    // buttons follow the right edge, Look in the bottom one.
    grid->addWidget(label, 0, 0, 1, 2);
    // The edit spans rows 1 and 2, beside both buttons. Row 2 takes the spare height, so the edit
    // grows while the buttons stay at the top.
    grid->addWidget(m_edit, 1, 0, 2, 2);
    grid->addWidget(m_search, 1, 2);
    grid->addWidget(m_newSearch, 2, 2, Qt::AlignTop);
    grid->addWidget(lookLabel, 3, 0);
    grid->addWidget(m_lookIn, 3, 1, Qt::AlignLeft);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    // The view works through this form, so it is given the form before any handler can send it a
    // command.
    m_view->SetForm(this);
    m_edit->SetEnterHandler([this]() { RunCommand(searchcmd::kSearch); });
    m_edit->SetCommandHandler([this](UINT id) { RunCommand(id); });
    m_edit->SetContextMenuHandler([this](QPoint at) {
        // Built afresh at each opening from the router's actions. A choice therefore takes the
        // main window's command route, unlike the keys and buttons, which go straight to
        // RunCommand.
        QMenu menu(this);
        BuildPopupMenu(menu, resources::FindMenu(kSearchContextMenu), m_router);
        ShowContextMenu(*m_edit, at.x(), at.y(), menu);
    });
    connect(m_search, &QPushButton::clicked, this, [this]() { RunCommand(searchcmd::kSearch); });
    connect(m_newSearch, &QPushButton::clicked, this, [this]() { RunCommand(searchcmd::kNewSearch); });
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this]() { UpdateButtons(); });
    UpdateButtons();
}

CSearchForm::~CSearchForm() {
    // Covers a form destroyed without ReleaseViews: the document must not keep a pointer to a view
    // that is deleted along with the form.
    if (CDocument* doc = m_view->GetDocument()) doc->RemoveView(m_view.get());
}

// The common way for Enter, the function keys and both buttons. The buttons are refreshed
// afterwards, whatever the command did to the text.
void CSearchForm::RunCommand(UINT id) {
    CallGuarded([&]() { m_view->OnCommand(id); });
    UpdateButtons();
}

// Any character enables Search, a blank or a line break included.
void CSearchForm::UpdateButtons() { m_search->setEnabled(!m_edit->toPlainText().isEmpty()); }

CString CSearchForm::GetExpression() { return FromQString(m_edit->toPlainText()); }

void CSearchForm::SetExpression(const CString& text) {
    // Replacing the selected text keeps the undo history, which setPlainText would clear, so the
    // former expression can be brought back with Undo.
    m_edit->selectAll();
    m_edit->insertPlainText(ToQString(text));
}

void CSearchForm::GetSelection(int& start, int& end) {
    // Positions in the program's bytes of the text before each end.
    const QTextCursor cursor = m_edit->textCursor();
    // Cursor positions count Qt's characters, so the text before each end is converted and
    // measured. If the first character takes two bytes and the others one, a selection from 2 to 5
    // gives start 3 and end 6. Without a selection both ends are the cursor's position.
    const QString text = m_edit->toPlainText();
    start = static_cast<int>(FromQString(text.left(cursor.selectionStart())).size());
    end = static_cast<int>(FromQString(text.left(cursor.selectionEnd())).size());
}

// With no selection the text goes in at the cursor.
void CSearchForm::ReplaceSelection(const CString& text) { m_edit->insertPlainText(ToQString(text)); }

void CSearchForm::FocusExpression() { m_edit->setFocus(Qt::OtherFocusReason); }

// Gives -1 while nothing is chosen, as in an empty box.
int CSearchForm::GetLookIn() { return m_lookIn->currentIndex(); }

void CSearchForm::FillLookIn(const CStringArray& items, int selected) {
    m_lookIn->clear();
    for (const CString& item : items) m_lookIn->addItem(ToQString(item));
    m_lookIn->setCurrentIndex(selected);
}

void CSearchForm::Beep() { QApplication::beep(); }

void CSearchForm::ActivateList() {
    if (m_activateList) m_activateList();
}

bool CSearchForm::ChooseSavedExpression(const CString& current, CString& chosen) {
    CSearchExpressionsDlg dlg(current, this);
    // On Cancel chosen keeps the value the caller gave it; ChooseSearchField treats line in the
    // same way.
    if (dlg.exec() != QDialog::Accepted) return false;
    chosen = dlg.GetResult();
    return true;
}

bool CSearchForm::ChooseSearchField(DBDocument&, CString& line) {
    CSearchFieldsDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted) return false;
    line = dlg.GetLine();
    return true;
}

void CSearchForm::RunInsertTerm(DBDocument& doc, CString& source, const std::function<void(const CString&)>& insert) {
    // insert is called from within exec, while the dialog is still open, so holding it by
    // reference is enough.
    CSearchInsertTermDlg dlg(doc, source, [&insert](const CStyledString& term) { insert(term.GetText()); }, this);
    dlg.exec();
    // source goes in and comes out: the dialog's last source is handed back whether or not a term
    // was inserted.
    source = dlg.GetSource();
}

// Returns false even after symbols were chosen, because the callback has already put them in the
// text. The symbol parameter stays unset, so the caller has nothing to insert.
bool CSearchForm::ChooseSymbol(unsigned char& /*symbol*/) {
    // The dialog stays open for several symbols: each replaces the selection
    // as it is chosen.
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    CInsertSymbolDlg dlg(
        FromQString(fixed),
        [this](const CString& character, const CString&, void*) {
            if (!character.empty()) ReplaceSelection(character);
        },
        nullptr, this);
    dlg.exec();
    // Closing the dialog should leave the user typing in the expression again.
    FocusExpression();
    return false;
}

bool CSearchForm::CanEdit(UINT id) {
    // Cut, Copy and Clear share this test; the other commands look at the clipboard, the text or
    // the undo history.
    const bool selection = m_edit->textCursor().hasSelection();
    switch (id) {
    case cmd::ID_EDIT_CUT:
    case cmd::ID_EDIT_COPY:
    case cmd::ID_EDIT_CLEAR: return selection;
    case cmd::ID_EDIT_PASTE: {
        const QMimeData* clip = QApplication::clipboard()->mimeData();
        // The clipboard may hold no data object at all, so the pointer is tested first. The text
        // test matches insertFromMimeData, which takes nothing else.
        return clip != nullptr && clip->hasText();
    }
    case cmd::ID_EDIT_SELECT_ALL: return !m_edit->toPlainText().isEmpty();
    case cmd::ID_EDIT_UNDO: return m_edit->document()->isUndoAvailable();
    default: return false;
    }
}

void CSearchForm::Edit(UINT id) {
    switch (id) {
    case cmd::ID_EDIT_CUT: m_edit->cut(); break;
    case cmd::ID_EDIT_COPY: m_edit->copy(); break;
    case cmd::ID_EDIT_PASTE: m_edit->paste(); break;
    // Removes the selection without touching the clipboard. textCursor returns a copy, but the
    // removal acts on the shared document.
    case cmd::ID_EDIT_CLEAR: m_edit->textCursor().removeSelectedText(); break;
    case cmd::ID_EDIT_UNDO: m_edit->undo(); break;
    case cmd::ID_EDIT_SELECT_ALL:
        m_edit->selectAll();
        // Selecting all puts the cursor at the end of the text, and the edit scrolls there.
        m_edit->ensureCursorVisible();
        break;
    default: break;
    }
}

// ---- DBSearchFrame ---------------------------------------------------------------------

DBSearchFrame::DBSearchFrame(CCommandRouter& router, DBDocument& doc, QWidget* parent)
    : DBRecordListFrame(router, doc, parent) {
    setObjectName(QStringLiteral("SearchFrame"));
}

// Child widgets can lose the focus while the base classes are being destroyed; the handler must be
// gone by then, as it uses members of this class.
DBSearchFrame::~DBSearchFrame() { QObject::disconnect(m_focus); }

std::span<const unsigned> DBSearchFrame::GetToolBarButtons() const { return kSearchButtons; }

std::span<const resources::ButtonMapEntry> DBSearchFrame::GetButtonMap() const { return kSearchButtonMap; }

// Returns the splitter the first time, as the widget to be placed, and nullptr once the splitter
// is in place and merely takes the new list window. The form must exist before the first call.
QWidget* DBSearchFrame::PlaceListWindow(DBRecordListWindow& window) {
    if (m_splitter) {
        // A later list takes the old one's row.
        m_splitter->insertWidget(1, &window);
        return nullptr;
    }
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("Pane%1").arg(kFirstPaneId));
    splitter->setChildrenCollapsible(true);
    splitter->addWidget(m_form);
    splitter->addWidget(&window);
    // With factors 0 and 1 a taller frame gives its extra height to the list, and the form keeps
    // its own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    m_splitter = splitter;
    return splitter;
}

// The order matters: the form comes before the list, because PlaceListWindow puts it in the
// splitter, and the splitter exists only once ReplaceListView has made a list window. A FALSE
// result leaves a partly built frame for the caller to delete.
BOOL DBSearchFrame::CreateWindows() {
    if (!Create()) return FALSE;
    DBDocument* doc = GetDBDocument();
    m_form = new CSearchForm(Router());
    DBSearchView& view = m_form->View();
    doc->AddView(&view);
    AddRoutedView(&view);
    view.SetFrameHandlers([this]() { Activate(); }, [this]() { CloseFromDocument(); });
    DBRecordListView* list = ReplaceListView(nullptr);
    if (list == nullptr) return FALSE;
    view.SetListView(list);
    // The list gets what the form leaves, but at least the form's height. Were kFormHeight 100, a
    // frame 480 high would give 100 and 380, and one 150 high 100 and 100, which the splitter then
    // scales to the room it has.
    m_splitter->setSizes({kFormHeight, std::max(height() - kFormHeight, kFormHeight)});
    m_form->SetActivateList([this]() {
        // The list window is looked up at each call, since a later list may have replaced the one
        // made here.
        if (DBRecordListWindow* window = GetListWindow()) {
            SetActiveTarget(&window->View());
            window->GetView()->setFocus(Qt::OtherFocusReason);
        }
    });
    // Comes after the document, the list and the handlers are set, so the view's first update
    // finds them all in place.
    view.OnInitialUpdate();
    // The part that has the focus is the first target of the route.
    m_focus = QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A focus that moves to neither part, such as a toolbar or another program, leaves the
        // last target as it was, so a command still reaches the part the user worked in.
        if (m_form && Within(m_form, now))
            SetActiveTarget(&m_form->View());
        else if (DBRecordListWindow* window = GetListWindow(); window != nullptr && Within(window, now))
            SetActiveTarget(&window->View());
    });
    // Set directly, as the focus handler may not have run yet: a widget that is not shown gets its
    // focus later.
    SetActiveTarget(&view);
    m_form->FocusExpression();
    return TRUE;
}

void DBSearchFrame::Activate() {
    if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(this);
    // Activating a minimized window does not by itself open it, so it is restored before the
    // expression gets the focus.
    if (isMinimized()) showNormal();
    if (m_form) m_form->FocusExpression();
}

void DBSearchFrame::ReleaseViews() {
    // Goes first, so that a focus change during the release cannot make a departing view the
    // target again.
    QObject::disconnect(m_focus);
    if (CSearchForm* form = m_form) {
        RemoveRoutedView(&form->View());
        // The search view lets go of the list before the base class releases the list's view.
        form->View().SetListView(nullptr);
        if (CDocument* doc = form->View().GetDocument()) doc->RemoveView(&form->View());
    }
    DBRecordListFrame::ReleaseViews();
}

// The form's view is known to this class alone, so it is tested here and the list's view is left
// to the base class.
bool DBSearchFrame::OwnsView(const CView* view) const {
    return (m_form && view == &m_form->View()) || DBRecordListFrame::OwnsView(view);
}

DBSearchFrame* MakeSearchFrame(CCommandRouter& router, DBDocument& doc) {
    auto* frame = new DBSearchFrame(router, doc);
    if (!frame->CreateWindows()) {
        // Deleting the frame also undoes a partial setup: the form's destructor takes its view off
        // the document.
        delete frame;
        return nullptr;
    }
    return frame;
}

// ---- DBDupeFrame -----------------------------------------------------------------------

DBDupeFrame::DBDupeFrame(CCommandRouter& router, DBDocument& doc, QWidget* parent)
    : DBRecordListFrame(router, doc, parent) {
    setObjectName(QStringLiteral("DuplicatesFrame"));
}

std::span<const unsigned> DBDupeFrame::GetToolBarButtons() const { return kDupeButtons; }

std::span<const resources::ButtonMapEntry> DBDupeFrame::GetButtonMap() const { return kDupeButtonMap; }

DBRecordListWindow* DBDupeFrame::MakeListWindow() {
    auto view = std::make_unique<DBDupeView>();
    // The handler holds this frame, so the view must not be activated after the frame has gone.
    view->SetActivateHandler([this]() {
        if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(this);
        if (isMinimized()) showNormal();
    });
    // The window takes over the view and deletes it in its own destructor.
    return new DBRecordListWindow(std::move(view));
}

BOOL DBDupeFrame::CreateWindows() {
    if (!Create()) return FALSE;
    // The list is all this frame adds, so creation succeeds exactly when a list view was made.
    return ReplaceListView(nullptr) != nullptr ? TRUE : FALSE;
}

DBDupeFrame* MakeDupeFrame(CCommandRouter& router, DBDocument& doc) {
    auto* frame = new DBDupeFrame(router, doc);
    if (!frame->CreateWindows()) {
        delete frame;
        return nullptr;
    }
    return frame;
}

// ---- dialogs ---------------------------------------------------------------------------

CEditSearchExpressionDlg::CEditSearchExpressionDlg(const CString& name, const CString& contents, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Dialog3118"));
    setWindowTitle(QStringLiteral("Edit Search Expression"));
    auto* layout = new QVBoxLayout(this);
    auto* nameLabel = new QLabel(QStringLiteral("Expression &Name:"), this);
    m_name = new QLineEdit(ToQString(name), this);
    m_name->setObjectName(QStringLiteral("Control2089"));
    m_name->setMaxLength(kMaxExpressionName);
    nameLabel->setBuddy(m_name);
    auto* contentsLabel = new QLabel(QStringLiteral("Expression &Contents:"), this);
    m_contents = new CSearchExpressionEdit(this);
    m_contents->setObjectName(QStringLiteral("Control2088"));
    // The edit's own change handler is already connected, so contents beyond the limit are cut
    // here as well.
    m_contents->setPlainText(ToQString(contents));
    contentsLabel->setBuddy(m_contents);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Help)->setEnabled(false);
    layout->addWidget(nameLabel);
    layout->addWidget(m_name);
    layout->addWidget(contentsLabel);
    layout->addWidget(m_contents, 1);
    layout->addWidget(buttons);
    // The edit consumes Enter, so the dialog's OK button does not see the key. The test keeps
    // Enter from accepting a name for which OK is disabled.
    static_cast<CSearchExpressionEdit*>(m_contents)->SetEnterHandler([this]() {
        if (m_ok->isEnabled()) accept();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OK depends on the name alone; empty contents do not disable it. The call at the end sets the
    // first state, because the name was filled in before the signal was connected.
    auto update = [this]() { m_ok->setEnabled(CanAcceptExpressionName(GetName())); };
    connect(m_name, &QLineEdit::textChanged, this, update);
    update();
}

CString CEditSearchExpressionDlg::GetName() const { return FromQString(m_name->text()); }

CString CEditSearchExpressionDlg::GetContents() const { return FromQString(m_contents->toPlainText()); }

CSearchExpressionsDlg::CSearchExpressionsDlg(const CString& currentExpression, QWidget* parent)
    : QDialog(parent), m_model(currentExpression) {
    setObjectName(QStringLiteral("Dialog3119"));
    setWindowTitle(QStringLiteral("Search Expressions"));
    auto* layout = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Expression &Name:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Control2099"));
    label->setBuddy(m_list);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setEnabled(false);
    auto* add = new QPushButton(QStringLiteral("&Add"), this);
    add->setObjectName(QStringLiteral("Control33145"));
    m_edit = new QPushButton(QStringLiteral("&Edit"), this);
    m_edit->setObjectName(QStringLiteral("Control33147"));
    m_delete = new QPushButton(QStringLiteral("&Delete"), this);
    m_delete->setObjectName(QStringLiteral("Control33146"));
    layout->addWidget(label, 0, 0);
    // The list spans rows 1 to 7 and the six buttons take rows 1 to 6. The empty row 7 stretches,
    // which keeps the buttons together at the top.
    layout->addWidget(m_list, 1, 0, 7, 1);
    int row = 1;
    for (QPushButton* b : {ok, cancel, help, add, m_edit, m_delete}) layout->addWidget(b, row++, 1);
    layout->setRowStretch(7, 1);
    connect(ok, &QPushButton::clicked, this, &CSearchExpressionsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, [this]() { OnAdd(); });
    connect(m_edit, &QPushButton::clicked, this, [this]() { OnEdit(); });
    connect(m_delete, &QPushButton::clicked, this, [this]() { OnDelete(); });
    // The model holds the selection, and the enabling of Edit and Delete is derived from it.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int r) {
        m_model.Select(r);
        UpdateButtons();
    });
    Refill();
}

void CSearchExpressionsDlg::Refill() {
    // Read before the list is cleared and then shown again. Without the blocker, clearing and
    // filling would emit currentRowChanged and overwrite the model's selection. For the same
    // reason the buttons are updated by hand at the end.
    const int selection = m_model.GetSelection();
    QSignalBlocker block(m_list);
    m_list->clear();
    for (const CString& name : m_model.GetListedNames()) m_list->addItem(ToQString(name));
    m_list->setCurrentRow(selection);
    UpdateButtons();
}

void CSearchExpressionsDlg::UpdateButtons() {
    m_edit->setEnabled(m_model.CanEditOrDelete());
    m_delete->setEnabled(m_model.CanEditOrDelete());
}

bool CSearchExpressionsDlg::RunEdit(CString& name, CString& contents) {
    // A prompt that has been set takes the dialog's place and decides the result. In the dialog's
    // case Cancel leaves name and contents unchanged.
    if (m_prompt) return m_prompt(name, contents);
    CEditSearchExpressionDlg dlg(name, contents, this);
    if (dlg.exec() != QDialog::Accepted) return false;
    name = dlg.GetName();
    contents = dlg.GetContents();
    return true;
}

void CSearchExpressionsDlg::OnAdd() {
    CString name;
    // A new entry starts without a name and with the expression the search window passed in, so
    // the current search can be saved by typing a name.
    CString contents = m_model.GetCurrentExpression();
    if (!RunEdit(name, contents)) return;
    m_model.Add(name, contents);
    Refill();
}

void CSearchExpressionsDlg::OnEdit() {
    if (!m_model.CanEditOrDelete()) return;
    CString name = m_model.GetSelectedName();
    CString contents = m_model.GetExpressionOf(name);
    if (!RunEdit(name, contents)) return;
    // name may have been changed in the dialog and the old one is not passed, so the model goes by
    // its own selection.
    m_model.Edit(name, contents);
    Refill();
}

void CSearchExpressionsDlg::OnDelete() {
    m_model.DeleteSelected();
    Refill();
}

void CSearchExpressionsDlg::accept() {
    // The result is fetched before the dialog closes, because ChooseSavedExpression reads it as
    // soon as exec returns.
    CallGuarded([this]() { m_result = m_model.Accept(); });
    QDialog::accept();
}

CSearchFieldsDlg::CSearchFieldsDlg(QWidget* parent) : QDialog(parent), m_lines(GetSearchFieldLines()) {
    setObjectName(QStringLiteral("Dialog3114"));
    setWindowTitle(QStringLiteral("Search Fields"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Select a field to insert:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Control2137"));
    label->setBuddy(m_list);
    // One tab stop at 64 dialog units: the line's two parts in columns.
    const int tab = fontMetrics().averageCharWidth() * 64 / 4;
    // Four horizontal dialog units make one average character width, so the tab stands at 16 of
    // them: at 6 pixels each, 96 pixels.
    for (const CString& line : m_lines) {
        const std::size_t t = line.find('\t');
        // A line without a tab has npos here, and substr then gives the whole line.
        QString text = ToQString(line.substr(0, t));
        if (t != CString::npos) {
            // Fills the gap with blanks: with the tab at 96 pixels, a name 60 wide and a blank 3
            // wide, (96 - 60) / 3 gives 12. A name that reaches past the tab still gets one blank.
            const int pad = std::max(1, (tab - fontMetrics().horizontalAdvance(text)) / fontMetrics().horizontalAdvance(' '));
            text += QString(pad, ' ') + ToQString(line.substr(t + 1));
        }
        m_list->addItem(text);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Help)->setEnabled(false);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(360, 420);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int) { m_ok->setEnabled(IsSearchFieldLineChoosable(GetLine())); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this]() {
        // A double click on a line that cannot be inserted does nothing, just as OK is disabled
        // for it.
        if (m_ok->isEnabled()) accept();
    });
    // Done after the signals are connected, so selecting the first line also sets the first state
    // of OK.
    m_list->setCurrentRow(0);
}

// The list was filled in the order of m_lines, so a row is also an index there. The original line
// with its tab is returned, not the padded text on screen; no current row gives an empty string.
CString CSearchFieldsDlg::GetLine() const {
    const int row = m_list->currentRow();
    return row >= 0 && row < static_cast<int>(m_lines.size()) ? m_lines[static_cast<std::size_t>(row)] : CString();
}
