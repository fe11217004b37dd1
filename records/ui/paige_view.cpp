/*
 * Implements a view that is itself a styled text control, together with the modeless Find or
 * Replace dialog. ShowFindReplaceDialog creates or reuses the dialog, whose buttons send requests
 * to OnFindReplace of the view that owns it. That method copies the dialog's choices into the
 * shared FindReplaceState and then calls FindNext, ReplaceCurrent or ReplaceAll. The shared state
 * holds at most one dialog for all views, so each path that deletes a dialog must also clear the
 * pointer there.
 */
#include "records/ui/paige_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/progress.h"
#include "framework/ui/qt_text.h"
#include "platform/core/app_core.h"
#include "platform/core/file.h"
#include "records/styled_text_find.h"
#include "platform/ui/styled_text_shortcut.h"
#include "storage/ui/styled_text_exchange.h"

namespace {

constexpr UINT kReplacingCaption = 5337;  // "Replacing..."

}  // namespace

// The state is created on the first call and lives until the process ends, so the last search
// settings outlast the dialog and the view.
FindReplaceState& GetFindReplaceState() {
    static FindReplaceState state;
    return state;
}

// --- The dialog -------------------------------------------------------------

CFindReplaceDialog::CFindReplaceDialog(Mode mode, CPaigeView& owner) : QDialog(&owner), m_mode(mode), m_owner(&owner) {
    setWindowTitle(mode == kFind ? QStringLiteral("Find") : QStringLiteral("Replace"));
    setModal(false);
    // Closing deletes the dialog, so it must be created with new and reached afterwards only
    // through the guarded pointer in the shared state.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout;
    m_find = new QLineEdit;
    auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"));
    findLabel->setBuddy(m_find);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_find, 0, 1);
    // Each mode builds only its own controls: the replacement edit and its buttons for Replace,
    // the direction group for Find. Code that uses them later has to test for null.
    if (mode == kReplace) {
        m_replace = new QLineEdit;
        auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"));
        replaceLabel->setBuddy(m_replace);
        grid->addWidget(replaceLabel, 1, 0);
        grid->addWidget(m_replace, 1, 1);
    }
    m_matchCase = new QCheckBox(QStringLiteral("Match &case"));
    grid->addWidget(m_matchCase, 2, 0, 1, 2);
    if (mode == kFind) {
        auto* direction = new QGroupBox(QStringLiteral("Direction"));
        auto* row = new QHBoxLayout(direction);
        m_up = new QRadioButton(QStringLiteral("&Up"));
        m_down = new QRadioButton(QStringLiteral("&Down"));
        m_down->setChecked(true);
        row->addWidget(m_up);
        row->addWidget(m_down);
        grid->addWidget(direction, 3, 0, 1, 2);
    }
    auto* buttons = new QVBoxLayout;
    m_findNext = new QPushButton(QStringLiteral("&Find Next"));
    m_findNext->setDefault(true);
    buttons->addWidget(m_findNext);
    if (mode == kReplace) {
        m_replaceOne = new QPushButton(QStringLiteral("&Replace"));
        m_replaceAll = new QPushButton(QStringLiteral("Replace &All"));
        buttons->addWidget(m_replaceOne);
        buttons->addWidget(m_replaceAll);
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    const auto send = [this](CPaigeView::FindRequest request) {
        // Requests are dropped when there is nothing to search for or when the owning view no
        // longer exists.
        if (m_find->text().isEmpty() || m_owner.isNull()) return;
        m_owner->OnFindReplace(request);
    };
    connect(m_findNext, &QPushButton::clicked, this, [send] { send(CPaigeView::FindRequest::kFindNext); });
    if (m_replaceOne != nullptr) {
        connect(m_replaceOne, &QPushButton::clicked, this, [send] { send(CPaigeView::FindRequest::kReplace); });
        connect(m_replaceAll, &QPushButton::clicked, this, [send] { send(CPaigeView::FindRequest::kReplaceAll); });
    }
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(m_find, &QLineEdit::textChanged, this, &CFindReplaceDialog::UpdateButtons);
    // However the dialog comes to be deleted, the shared state is left without one.
    connect(this, &QObject::destroyed, [] { GetFindReplaceState().dialog.clear(); });
    // A new dialog starts with an empty search edit, so this first call disables the search
    // buttons.
    UpdateButtons();
}

void CFindReplaceDialog::UpdateButtons() {
    const bool any = !m_find->text().isEmpty();
    m_findNext->setEnabled(any);
    if (m_replaceOne != nullptr) m_replaceOne->setEnabled(any);
    if (m_replaceAll != nullptr) m_replaceAll->setEnabled(any);
}

CString CFindReplaceDialog::GetFindString() const {
    return FromQString(m_find->text());
}

CString CFindReplaceDialog::GetReplaceString() const {
    // A Find dialog has no replacement edit and gives an empty string.
    return m_replace != nullptr ? FromQString(m_replace->text()) : CString();
}

bool CFindReplaceDialog::MatchCase() const {
    return m_matchCase->isChecked();
}

bool CFindReplaceDialog::SearchDown() const {
    // A Replace dialog has no direction buttons and so counts as searching down.
    return m_up == nullptr || !m_up->isChecked();
}

// --- The view ---------------------------------------------------------------

CPaigeView::CPaigeView(QWidget* parent) : CStyledTextControl(parent), CPaigeCommands(static_cast<CStyledTextControl&>(*this)) {
    InstallStyledTextClipboard();
    InstallStyledTextShortcuts();
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

CPaigeView::~CPaigeView() {
    FindReplaceState& state = GetFindReplaceState();
    // Only a dialog opened from this view is deleted; one that belongs to another view stays open.
    // Doing it here removes the dialog while the view's own members still exist.
    if (state.dialog != nullptr && state.dialog->parent() == this) {
        delete state.dialog.data();
        state.dialog.clear();
    }
}

void CPaigeView::OnInitialUpdate() {
    // The first fill goes through the virtual OnUpdate without sender or hint, so a derived view
    // needs only that one method to load its text.
    OnUpdate(nullptr, 0, nullptr);
}

void CPaigeView::OnUpdate(CView*, long, CObject*) {}

void CPaigeView::CloseFrame() {
    window()->close();
}

void CPaigeView::WriteToFile(CFile& file) const {
    // The bytes of GetText are written as they are, with no length before them and no terminator
    // after them.
    const CString text = GetText();
    file.Write(text.data(), static_cast<UINT>(text.size()));
}

void CPaigeView::Beep() {
    QApplication::beep();
}

// A dialog already open in the wanted mode is brought to the front with its contents kept. One in
// the other mode is replaced, because the two modes have different controls.
void CPaigeView::ShowFindReplaceDialog(int mode) {
    FindReplaceState& state = GetFindReplaceState();
    if (state.dialog != nullptr) {
        if (state.mode == mode) {
            state.dialog->show();
            state.dialog->raise();
            state.dialog->activateWindow();
            return;
        }
        // The old dialog must be gone before the new one is stored: its destroyed handler clears
        // the shared pointer and would otherwise wipe out the new entry.
        delete state.dialog.data();
        state.dialog.clear();
    }
    auto* dialog = new CFindReplaceDialog(mode == CFindReplaceDialog::kFind ? CFindReplaceDialog::kFind
                                                                            : CFindReplaceDialog::kReplace,
                                          *this);
    state.dialog = dialog;
    state.mode = mode;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void CPaigeView::OnFindReplace(FindRequest request) {
    FindReplaceState& state = GetFindReplaceState();
    CFindReplaceDialog* dialog = state.dialog.data();
    // Without a dialog there are no choices to read, so this case ends like a closing request and
    // leaves the saved settings unchanged.
    if (request == FindRequest::kClosing || dialog == nullptr) {
        state.dialog.clear();
        return;
    }
    state.findText = dialog->GetFindString();
    state.replaceText = dialog->GetReplaceString();
    state.matchCase = dialog->MatchCase();
    state.searchDown = dialog->SearchDown();
    // The state keeps the texts as typed; the search and the replacement use the converted forms.
    const CString what = UnescapeFindText(state.findText);
    const CString with = UnescapeFindText(state.replaceText);
    switch (request) {
    case FindRequest::kFindNext:
        FindNext(what, state.searchDown, state.matchCase);
        break;
    case FindRequest::kReplace:
        // Replace works on the current selection, usually the match left by the previous search,
        // and then moves on to the next match.
        ReplaceCurrent(with);
        FindNext(what, state.searchDown, state.matchCase);
        break;
    case FindRequest::kReplaceAll:
        ReplaceAll(what, with, state.matchCase);
        break;
    case FindRequest::kClosing:
        break;
    }
}

bool CPaigeView::FindNext(const CString& what, bool down, bool matchCase) {
    long start = 0;
    long end = 0;
    GetSel(start, end);
    // Searching down starts at the end of the selection, so the match just found is not found
    // again; searching up starts at its beginning. With "abab" and the first "ab" selected (0 to
    // 2), a search down starts at 2 and selects 2 to 4.
    const long at = FindStyledText(GetText(), what, down ? end : start, down, matchCase);
    // A failed search beeps and leaves the selection where it was.
    if (at < 0) {
        Beep();
        return false;
    }
    SetSel(at, at + static_cast<long>(what.size()), true);
    ScrollSelectionIntoView();
    ShowHighlight(true);
    return true;
}

void CPaigeView::ReplaceCurrent(const CString& with) {
    ReplaceSel(with, true);
}

// Replaces from the start of the text, wherever the selection is. A local copy of the text is
// searched and changed along with the control, so a position found in the copy must also be right
// in the control; both replacements have to stay in step.
void CPaigeView::ReplaceAll(const CString& what, const CString& with, bool matchCase) {
    CWaitCursor wait;
    long oldStart = 0;
    long oldEnd = 0;
    GetSel(oldStart, oldEnd);
    CString text = GetText();
    {
        // The range is the length of the text before any replacement. The enclosing block ends the
        // progress display before the selection is restored.
        CProgressDlg progress(0, static_cast<std::int64_t>(text.size()), kReplacingCaption);
        long from = 0;
        for (;;) {
            const long at = FindStyledText(text, what, from, true, matchCase);
            if (at < 0) break;
            // When Step returns false the loop stops, and the replacements made so far remain.
            if (!progress.Step(at)) break;
            SetSel(at, at + static_cast<long>(what.size()), false);
            ReplaceSel(with, false);
            text.replace(static_cast<std::size_t>(at), what.size(), with);
            // The search resumes behind the inserted text, so replacing "a" with "aa" still ends.
            // Replacing "X" with "YZ" in "aXbX" finds position 1, resumes at 3 in "aYZbX" and
            // finds the next match at 4.
            from = at + static_cast<long>(with.size());
        }
    }
    const long length = GetTextLength();
    // The old offsets are not shifted, only limited to the new length: a selection from 8 to 12
    // becomes 8 to 10 if the text now has 10 characters.
    SetSel(std::min(oldStart, length), std::min(oldEnd, length), false);
    ScrollSelectionIntoView();
    ShowHighlight(true);
    // The replacements were made without redrawing, so the viewport is repainted once at the end.
    viewport()->update();
}
