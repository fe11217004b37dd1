/*
 * Shows a term or journal list in a grid and carries out its commands. The grid window owns the
 * view and offers it each command id before the router gets it. Adding and editing run a dialog on
 * an entry, store the result through the list functions and refresh this grid; the document then
 * tells the other views to reload. Deleting does the same after a confirmation. The two view
 * classes at the end differ in the dialog they open.
 */
#include "interchange/ui/list_view.h"

#include <QContextMenuEvent>
#include <QMenu>

#include "base/profile_font.h"
#include "base/string_utils.h"
#include "framework/ui/context_menu.h"
#include "interchange/list_doc.h"
#include "interchange/list_view_rules.h"
#include "interchange/ui/list_dialogs.h"
#include "platform/core/report.h"
#include "platform/core/ui_services.h"
#include "platform/ui/command_routing.h"
#include "records/ui/record_list_menus.h"
#include "resources/commands.h"
#include "resources/menus.h"

namespace {
constexpr UINT kDeletePrompt = 5312;
}  // namespace

// ---- the grid window --------------------------------------------------------------------

CListGridWindow::CListGridWindow(std::unique_ptr<CListView> view, CCommandRouter* router, QWidget* parent)
    : CGridListWindow(parent, true, false), m_view(std::move(view)), m_pRouter(router) {
    setObjectName(QStringLiteral("ListGrid"));
    m_view->SetWindow(this);
    SetList(&m_view->Grid());
    SetCommandSink([this](UINT id) {
        CallGuarded([&]() {
            // The router sees a command only when the view's message map does not handle it.
            if (!m_view->OnCommand(id) && m_pRouter != nullptr) m_pRouter->OnCommand(id);
        });
        // A command can change the highlight or the rows, so the enabled states are worked out
        // again after each one.
        if (m_pRouter != nullptr) m_pRouter->UpdateAll();
    });
}

CListGridWindow::~CListGridWindow() {
    // The widths are read from the header, which goes with this window: the
    // grid stores them and lets the window go before the view does.
    CallGuarded([&]() { m_view->Grid().SaveColumnWidths(); });
    // The key is cleared only after the widths are saved, since it tells the grid where they
    // belong.
    m_view->Grid().SetWidthsKey({});
    SetList(nullptr);
    m_view->SetWindow(nullptr);
    // The view's destructor takes it off its document, here after the grid and the window have
    // been unlinked.
    m_view.reset();
}

void CListGridWindow::ShowContextMenu(const QPoint& global) {
    if (m_pRouter == nullptr || !m_view->HasContextMenu()) return;
    QMenu menu(this);
    BuildPopupMenu(menu, resources::FindMenu(cmd::IDR_TERM_LIST_CONTEXT), *m_pRouter);
    ::ShowContextMenu(*this, global.x(), global.y(), menu);
}

void CListGridWindow::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    // A menu opened by key has no mouse position; (-1, -1) is the Windows convention for that
    // case.
    ShowContextMenu(keyboard ? QPoint(-1, -1) : event->globalPos());
}

// ---- the view ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CListView, CCmdTarget)
    ON_COMMAND(cmd::ID_LIST_ADD, &CListView::OnAdd)
    ON_UPDATE_COMMAND_UI(cmd::ID_LIST_ADD, &CListView::OnUpdateAdd)
    ON_COMMAND(cmd::ID_LIST_EDIT, &CListView::OnEdit)
    ON_UPDATE_COMMAND_UI(cmd::ID_LIST_EDIT, &CListView::OnUpdateEdit)
    ON_COMMAND(cmd::ID_LIST_DELETE, &CListView::OnDelete)
    ON_UPDATE_COMMAND_UI(cmd::ID_LIST_DELETE, &CListView::OnUpdateDelete)
    ON_COMMAND(cmd::ID_EDIT_CLEAR, &CListView::OnDelete)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_CLEAR, &CListView::OnUpdateDelete)
    ON_COMMAND(cmd::ID_EDIT_SELECT_ALL, &CListView::OnSelectAll)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_SELECT_ALL, &CListView::OnUpdateSelectAll)
    ON_COMMAND(cmd::ID_LIST_FONT, &CListView::OnFont)
    ON_UPDATE_COMMAND_UI(cmd::ID_LIST_FONT, &CListView::OnUpdateFont)
END_MESSAGE_MAP()

CListView::CListView(CGenericListDoc& doc) : m_doc(doc) {}

CListView::~CListView() {
    // There is no document to leave if the view was never added to one.
    if (CDocument* doc = GetDocument()) doc->RemoveView(this);
}

// Loads headings, file, font and column widths from the document and the profile. CListFrame calls
// it again when a close is refused, so it must stay repeatable: SetFile then hands back the file
// that closeEvent took away.
void CListView::OnInitialUpdate() {
    m_grid.SetHeadings(m_doc.GetColumnHeadings());
    m_grid.SetFile(&m_doc.GetFile());
    m_grid.SetFont(ReadProfileFont(kListOptionsSection));
    const CString key = m_doc.GetColumnWidthsKey();
    m_grid.SetWidthShares(LoadListColumnWidths(key, m_grid.GetListColumnCount()));
    m_grid.SetWidthsKey(key);
    m_grid.ApplyColumnWidths();
}

void CListView::OnUpdate(CView* pSender, long /*lHint*/, CObject* /*pHint*/) {
    // The sender showed its own entry; every other view reloads and lets
    // its highlight go.
    if (pSender == this) return;
    m_grid.RowsChanged();
}

void CListView::CloseFrame() {
    if (m_closeFrame) m_closeFrame();
}

bool CListView::IsWritable() const {
    CListFile& file = m_doc.GetFile();
    // An open file may still be read-only; adding, editing and deleting need both conditions.
    return file.IsOpen() && file.IsWritable();
}

// Looks the row up by text after the file has changed, because a row index from before may no
// longer fit. This view moves to the entry, and OnUpdate makes the other views reload.
void CListView::ShowEntry(const CString& text) {
    m_grid.RowsChanged(ListRowOfText(m_doc.GetFile(), text));
    m_doc.UpdateAllViews(this);
}

void CListView::OnAdd() {
    // Repeats the test of the update handler, because the grid's command sink can deliver an id
    // without asking whether it is enabled. OnEdit and OnDelete do likewise.
    if (!IsWritable()) return;
    CListEntry entry;
    if (!NewEntry(entry)) return;
    // No to the replace question keeps the stored entry: its row is shown.
    if (!AddListEntry(m_doc.GetFile(), entry)) {
        // Without a kit there is no current row, and -1 is passed instead.
        m_grid.RowsChanged(m_grid.GetKit() != nullptr ? m_grid.GetKit()->GetCurrentRow() : -1);
        m_doc.UpdateAllViews(this);
        return;
    }
    ShowEntry(entry.m_texts[0].GetText());
}

void CListView::OnEdit() {
    if (!IsWritable() || m_grid.GetHighlightCount() != 1) return;
    const std::vector<long> rows = m_grid.GetHighlightedRows();
    CListEntry old;
    if (!m_doc.GetFile().GetEntryAt(old, static_cast<int>(rows.front()))) return;
    // The dialog writes into its entry, so it gets a copy; the old one is still needed to compare
    // keys and to tell EditListEntry what is being replaced.
    CListEntry edited = old;
    if (!EditEntry(edited)) return;
    // Changing only the note leaves the first text, and so the key, as it was; the entry then
    // keeps its row. A changed key can move it, and the row has to be searched for.
    const bool sameKey = BuildListKey(edited.m_texts[0].GetText()) == BuildListKey(old.m_texts[0].GetText());
    switch (EditListEntry(m_doc.GetFile(), old, edited)) {
        case ListEditResult::Stored:
            if (sameKey) {
                // Rewritten in place: its row is the one it had (finding a
                // row by its key walks the entries before it).
                m_grid.RowsChanged(rows.front());
                m_doc.UpdateAllViews(this);
            } else {
                ShowEntry(edited.m_texts[0].GetText());
            }
            break;
        // Goes back to the entry under its old text, since the new one was not stored.
        case ListEditResult::Failed: ShowEntry(old.m_texts[0].GetText()); break;
        case ListEditResult::Unchanged: break;
    }
}

void CListView::OnDelete() {
    const long n = m_grid.GetHighlightCount();
    if (!IsWritable() || n <= 0) return;
    if (AfxMessageBox(LoadCountedString(kDeletePrompt, n), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    // Keys first: deleting moves the rows up under the row indexes.
    CString first;
    // Deleting by index would go wrong: with rows 2 and 3 highlighted, removing row 2 moves old
    // row 4 to index 3, and the next step would remove that one. The call also fills in first, the
    // text ShowEntry uses afterwards to find a row.
    const std::vector<CString> keys = ListKeysOfRows(m_doc.GetFile(), m_grid.GetHighlightedRows(), &first);
    DeleteListKeys(m_doc.GetFile(), keys);
    ShowEntry(first);
}

void CListView::OnSelectAll() { m_grid.SelectAll(); }

void CListView::OnFont() {
    CListFontDlg dlg(m_grid.GetFont(), m_window);
    if (RunListDialog(dlg) != QDialog::Accepted) return;
    // The font is applied to this grid and stored in the section that OnInitialUpdate reads, so
    // other open list windows keep theirs until they load again.
    m_grid.SetFont(dlg.GetFont());
    WriteProfileFont(kListOptionsSection, dlg.GetFont());
}

void CListView::OnUpdateAdd(CCmdUI* pCmdUI) { pCmdUI->Enable(IsWritable() ? TRUE : FALSE); }

void CListView::OnUpdateEdit(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsWritable() && m_grid.GetHighlightCount() == 1 ? TRUE : FALSE);
}

void CListView::OnUpdateDelete(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsWritable() && m_grid.GetHighlightCount() > 0 ? TRUE : FALSE);
}

void CListView::OnUpdateSelectAll(CCmdUI* pCmdUI) {
    // Needs rows but not a writable file, since selecting changes nothing in it.
    pCmdUI->Enable(m_grid.GetKit() != nullptr && m_grid.GetKit()->GetRowCount() > 0 ? TRUE : FALSE);
}

void CListView::OnUpdateFont(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

// ---- the two kinds ----------------------------------------------------------------------

BOOL CTermListView::NewEntry(CListEntry& entry) { return EditEntry(entry); }

// Serves new entries as well, which simply start out empty. The dialog restores the entry after a
// refused OK, so a FALSE result means it is unchanged.
BOOL CTermListView::EditEntry(CListEntry& entry) {
    CEditTermDlg dlg(entry, GetWindow());
    return RunListDialog(dlg) == QDialog::Accepted ? TRUE : FALSE;
}

BOOL CJournalListView::NewEntry(CListEntry& entry) { return EditEntry(entry); }

// Works as in CTermListView, but with three fields, the abbreviation standing between title and
// note.
BOOL CJournalListView::EditEntry(CListEntry& entry) {
    CEditJournalDlg dlg(entry, GetWindow());
    return RunListDialog(dlg) == QDialog::Accepted ? TRUE : FALSE;
}
