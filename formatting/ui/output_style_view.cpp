/*
 * Runs the output style editor's window: a view that keeps three pages in a property sheet, and
 * the MDI child frame around it. A command goes to the view first, which applies text commands to
 * one current styled-text control, and then to the active page, the document and the frame. Edits
 * mark the document modified at once, while the typed text reaches it later through
 * UpdateData(TRUE), for instance when the window loses activation. The frame attaches the view to
 * its document when built and starts the pages at the first show, since they find the document
 * through the view. Open views share one default font, so changing it saves and reloads the pages
 * of the other style windows too.
 */
#include "formatting/ui/output_style_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <set>

#include "base/window_placement.h"
#include "formatting/output_style_doc.h"
#include "formatting/output_style_options.h"
#include "framework/style_change_notifier.h"
#include "framework/ui/application_window.h"
#include "framework/ui/font_dlg.h"
#include "framework/ui/frame_toolbar.h"
#include "framework/ui/main_frame.h"
#include "framework/ui/qt_text.h"
#include "framework/ui/window_placement_ui.h"
#include "platform/core/report.h"
#include "platform/ui/command_routing.h"
#include "platform/ui/property_sheet.h"
#include "records/ui/insert_symbol_dlg.h"
#include "records/ui/record_list_menus.h"
#include "records/ui/text_style_commands.h"
#include "resources/accelerators.h"
#include "resources/commands.h"
#include "resources/menus.h"
#include "resources/toolbars.h"
#include "storage/value/style_run.h"

namespace {

constexpr UINT kFontSheetCaption = 5330;  // "Font Properties"

// One copy serves every style window. It is created on first use with an empty face, which
// GetStyleDefaultFont takes to mean that the settings have not been read yet.
StyleDefaultFont& SharedFont() {
    static StyleDefaultFont font;
    return font;
}

// Every live view, for the shared default font and hint 0x8203.
std::set<COutputStyleView*>& LiveViews() {
    // A view enters in its constructor and leaves in its destructor, so the pointers here can be
    // used without a test. The set is ordered by address, not by the order in which windows were
    // opened.
    static std::set<COutputStyleView*> views;
    return views;
}


// Refuses an empty face and one longer than a style run can hold; a face of exactly kMaxFaceLength
// still passes.
bool UsableFace(const CString& face) {
    return !face.empty() && face.size() <= static_cast<std::size_t>(CStyleRun::kMaxFaceLength);
}
// Both ends are included: 1 and kMaxPointSize pass, 0 and negative sizes do not.
bool UsableSize(int points) { return points >= 1 && points <= CStyleRun::kMaxPointSize; }

}  // namespace

// Returns a reference to the shared object, so a later LoadStyleDefaultFont changes what a caller
// holding it sees. Copy the values if the old font is still needed.
const StyleDefaultFont& GetStyleDefaultFont() {
    if (SharedFont().face.empty()) LoadStyleDefaultFont();
    return SharedFont();
}

// Refreshes only the shared copy from the settings. Open views keep their old font until
// ApplyDefaultFont is called on each of them.
void LoadStyleDefaultFont() {
    SharedFont().face = g_StyleDefaultFontName.Get();
    SharedFont().points = g_StyleDefaultFontSize.Get();
}

// The notice names the style by its document's path, not by the document object.
void SendStyleChanged(COutputStyleDoc& doc) { style_change::Send(doc.GetPathName()); }

// ---- COutputStyleView ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COutputStyleView, CCmdTarget)
    ON_COMMAND(cmd::ID_EDIT_UNDO, &COutputStyleView::OnUndo)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_UNDO, &COutputStyleView::OnUpdateUndo)
    ON_COMMAND(cmd::ID_EDIT_CUT, &COutputStyleView::OnCut)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_CUT, &COutputStyleView::OnUpdateSelection)
    ON_COMMAND(cmd::ID_EDIT_COPY, &COutputStyleView::OnCopy)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_COPY, &COutputStyleView::OnUpdateSelection)
    ON_COMMAND(cmd::ID_EDIT_PASTE, &COutputStyleView::OnPaste)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_PASTE, &COutputStyleView::OnUpdatePaste)
    ON_COMMAND(cmd::ID_EDIT_CLEAR, &COutputStyleView::OnClear)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_CLEAR, &COutputStyleView::OnUpdateSelection)
    ON_COMMAND(cmd::ID_EDIT_SELECT_ALL, &COutputStyleView::OnSelectAll)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_SELECT_ALL, &COutputStyleView::OnUpdateSelectAll)
    ON_COMMAND(cmd::ID_TEXT_BOLD, &COutputStyleView::OnStyle)
    ON_COMMAND(cmd::ID_TEXT_ITALIC, &COutputStyleView::OnStyle)
    ON_COMMAND(cmd::ID_TEXT_UNDERLINE, &COutputStyleView::OnStyle)
    ON_COMMAND(cmd::ID_TEXT_SUPERSCRIPT, &COutputStyleView::OnStyle)
    ON_COMMAND(cmd::ID_TEXT_SUBSCRIPT, &COutputStyleView::OnStyle)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_BOLD, &COutputStyleView::OnUpdateStyle)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_ITALIC, &COutputStyleView::OnUpdateStyle)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_UNDERLINE, &COutputStyleView::OnUpdateStyle)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_SUPERSCRIPT, &COutputStyleView::OnUpdateStyle)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_SUBSCRIPT, &COutputStyleView::OnUpdateStyle)
    ON_COMMAND(cmd::ID_TEXT_FONT, &COutputStyleView::OnFontBox)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_FONT, &COutputStyleView::OnUpdateFontBox)
    ON_COMMAND(cmd::ID_TEXT_FONT_SIZE, &COutputStyleView::OnSizeBox)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_FONT_SIZE, &COutputStyleView::OnUpdateSizeBox)
    ON_COMMAND(cmd::ID_TEXT_SHOW_INVISIBLES, &COutputStyleView::OnShowInvisibles)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_SHOW_INVISIBLES, &COutputStyleView::OnUpdateShowInvisibles)
    ON_COMMAND(cmd::ID_INSERT_SYMBOL, &COutputStyleView::OnInsertSymbol)
    ON_COMMAND(cmd::ID_STYLE_FONT, &COutputStyleView::OnFontProperties)
    ON_COMMAND(cmd::ID_STYLE_INSERT_SPECIAL, &COutputStyleView::OnDropDown)
    ON_COMMAND(cmd::ID_STYLE_CONFIGURE_FIELDS, &COutputStyleView::OnDropDown)
END_MESSAGE_MAP()

COutputStyleView::COutputStyleView(QWidget* parent)
    : QWidget(parent), m_pSheet(new CPropertySheetView(this)), m_bShowInvisibles(g_StyleViewInvisibles.Get() != 0) {
    setObjectName(QStringLiteral("OutputStyleView"));
    // Reads the settings again for each new view, even when the shared copy is already filled.
    LoadStyleDefaultFont();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSheet);
    LiveViews().insert(this);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

COutputStyleView::~COutputStyleView() {
    // Comes first so that the frame drops its pointer before any part of the view is taken down.
    if (m_destroyed) m_destroyed();
    LiveViews().erase(this);
    if (CDocument* doc = GetDocument()) doc->RemoveView(this);
    // The pages are members: out of the sheet before it goes.
    delete m_pSheet;
    // GetActivePage tests this pointer, so a call that arrives while the members are being
    // destroyed finds no page instead of a deleted sheet.
    m_pSheet = nullptr;
}

// Null when the view has no document or one of another type, so callers must test the result.
COutputStyleDoc* COutputStyleView::GetStyleDoc() const { return dynamic_cast<COutputStyleDoc*>(GetDocument()); }

void COutputStyleView::OnInitialUpdate() {
    // Pages are added once even if the initial update runs again; a second AddPage would put the
    // same member into the sheet twice. The order of the calls is the order of the pages.
    if (m_pSheet->GetPageCount() == 0) {
        m_pSheet->AddPage(&m_workformPage);
        m_pSheet->AddPage(&m_inTextPage);
        m_pSheet->AddPage(&m_layoutPage);
    }
    m_pSheet->Start();
}

CStylePage* COutputStyleView::GetActivePage() const {
    // Null before the pages are added, after the sheet is gone, or when the active page is not a
    // CStylePage.
    return m_pSheet != nullptr ? dynamic_cast<CStylePage*>(m_pSheet->GetActivePage()) : nullptr;
}

void COutputStyleView::OnUpdate(CView*, long lHint, CObject*) {
    switch (lHint) {
    // The two reload hints address their own page whether or not it is the active one, while
    // kHintSaveAndReload works on the active page alone.
    case kHintReloadWorkforms: m_workformPage.Reload(); break;
    case kHintReloadInText: m_inTextPage.Reload(); break;
    case kHintSaveAndReload:
        // The reload depends on the save: after a failed save, UpdateData(FALSE) would overwrite
        // typed text that the document never received.
        if (CStylePage* page = GetActivePage(); page != nullptr && page->UpdateData(TRUE)) page->UpdateData(FALSE);
        break;
    default: break;
    }
}

BOOL COutputStyleView::UpdateData(BOOL bSave) {
    CStylePage* page = GetActivePage();
    // Having no active page counts as success, since there is nothing to save. A window whose
    // pages have not started therefore does not hold up a change of the default font.
    return page == nullptr || page->UpdateData(bSave) ? TRUE : FALSE;
}

void COutputStyleView::CloseFrame() {
    if (m_closeFrame) m_closeFrame();
}

void COutputStyleView::SetCurrentControl(CPaigeEdit* control) {
    // Focus may return to the control that is already current; the highlight is then left alone.
    if (m_pCurrent == control) return;
    if (m_pCurrent) m_pCurrent->ShowHighlight(false);
    m_pCurrent = control;
    if (control != nullptr) control->ShowHighlight(true);
}

// Covers the two template controls only, not the Reference List page. It sets the font but does
// not load the text again; ApplyFontProperties does that afterwards.
void COutputStyleView::ApplyDefaultFont() {
    const StyleDefaultFont& font = GetStyleDefaultFont();
    m_workformPage.TemplateControl().SetDefaultFont(font.face, font.points);
    m_inTextPage.TemplateControl().SetDefaultFont(font.face, font.points);
}

void COutputStyleView::MarkModified() {
    if (COutputStyleDoc* doc = GetStyleDoc()) doc->SetModifiedFlag(TRUE);
}

BOOL COutputStyleView::OnCommand(UINT id) {
    // Tested before the id is recorded, so a command meant for a page or the frame leaves
    // m_nCommand as it was.
    if (!HasCommand(id)) return FALSE;
    // The handlers take no argument, and the five text style commands share OnStyle, which reads
    // the id from here. It must be stored before the dispatch in the next line.
    m_nCommand = id;
    return CCmdTarget::OnCommand(id);
}

// Like the five commands after it, this acts on the current control and does nothing without one.
// None of them calls MarkModified itself, unlike the style and font commands below.
void COutputStyleView::OnUndo() {
    if (CPaigeEdit* e = GetCurrentControl()) e->Undo();
}
void COutputStyleView::OnCut() {
    if (CPaigeEdit* e = GetCurrentControl()) e->cut();
}
void COutputStyleView::OnCopy() {
    if (CPaigeEdit* e = GetCurrentControl()) e->copy();
}
void COutputStyleView::OnPaste() {
    if (CPaigeEdit* e = GetCurrentControl()) e->paste();
}
void COutputStyleView::OnClear() {
    if (CPaigeEdit* e = GetCurrentControl()) e->DeleteSelection(true);
}
void COutputStyleView::OnSelectAll() {
    if (CPaigeEdit* e = GetCurrentControl()) e->SelectAll(true);
}

// Without a current control the command's state is left as it came, neither enabled nor disabled;
// the next three handlers do the same.
void COutputStyleView::OnUpdateUndo(CCmdUI* pCmdUI) {
    if (CPaigeEdit* e = GetCurrentControl()) pCmdUI->Enable(e->CanUndo() ? TRUE : FALSE);
}
void COutputStyleView::OnUpdateSelection(CCmdUI* pCmdUI) {
    if (CPaigeEdit* e = GetCurrentControl()) {
        long start = 0, end = 0;
        e->GetSel(start, end);
        // Equal ends mean a bare caret: 5 to 5 disables Cut, Copy and Clear, 5 to 8 enables them.
        pCmdUI->Enable(start != end ? TRUE : FALSE);
    }
}
void COutputStyleView::OnUpdatePaste(CCmdUI* pCmdUI) {
    if (CPaigeEdit* e = GetCurrentControl()) pCmdUI->Enable(e->CanPaste() ? TRUE : FALSE);
}
void COutputStyleView::OnUpdateSelectAll(CCmdUI* pCmdUI) {
    if (CPaigeEdit* e = GetCurrentControl()) pCmdUI->Enable(e->GetTextLength() > 0 ? TRUE : FALSE);
}

void COutputStyleView::OnStyle() {
    const TextStyleCommand* style = FindTextStyleCommand(m_nCommand);
    CPaigeEdit* e = GetCurrentControl();
    if (style == nullptr || e == nullptr) return;
    // Set unless the whole selection has it; clear when it does.
    const bool whole = e->GetSelStyleCheck(style->bit) == 1;
    // Must come before the bits change, because the state that Undo returns to is gone afterwards.
    e->PrepareUndo(6);
    // With half of the selection bold, whole is false and the bit is set everywhere; pressing Bold
    // again finds whole true and passes 0, which clears it. The mask limits the change to this
    // command's bits, so other styles stay.
    e->SetSelStyleBits(whole ? 0 : style->bit, style->mask, true);
    e->SetModify(true);
    MarkModified();
}

void COutputStyleView::OnUpdateStyle(CCmdUI* pCmdUI) {
    // Takes the id from pCmdUI rather than m_nCommand, which still holds the last command run and
    // says nothing about the button being updated.
    const TextStyleCommand* style = FindTextStyleCommand(pCmdUI->m_nID);
    CPaigeEdit* e = GetCurrentControl();
    pCmdUI->SetCheck(style != nullptr && e != nullptr ? e->GetSelStyleCheck(style->bit) : 0);
}

void COutputStyleView::OnFontBox() {
    CPaigeEdit* e = GetCurrentControl();
    if (e == nullptr) return;
    const CString face = FromQString(ToolbarBoxText(*this, cmd::ID_TEXT_FONT));
    // An unusable name changes neither the text nor the modified flag, but the focus still goes
    // back to the text below.
    if (UsableFace(face)) {
        e->SetSelFace(face, true);
        e->SetModify(true);
        MarkModified();
    }
    e->setFocus();
}

void COutputStyleView::OnSizeBox() {
    CPaigeEdit* e = GetCurrentControl();
    if (e == nullptr) return;
    const std::string text = FromQString(ToolbarBoxText(*this, cmd::ID_TEXT_FONT_SIZE).trimmed());
    int points = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), points);
    // The whole trimmed text must be a number: "12" gives 12, while "12pt" and "10.5" stop early
    // and are refused. An empty box, a value too large for int and a size outside the range are
    // refused as well, and the text stays unchanged.
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size() && UsableSize(points)) {
        e->SetSelPointSize(points, true);
        e->SetModify(true);
        MarkModified();
    }
    e->setFocus();
}

void COutputStyleView::OnUpdateFontBox(CCmdUI* pCmdUI) {
    CPaigeEdit* e = GetCurrentControl();
    // Skipped while a combo box has the focus, as setting the text then would overwrite what the
    // user is typing.
    if (e == nullptr || FocusInComboBox()) return;
    pCmdUI->Enable(TRUE);
    pCmdUI->SetText(e->GetSelFontName());
}

void COutputStyleView::OnUpdateSizeBox(CCmdUI* pCmdUI) {
    CPaigeEdit* e = GetCurrentControl();
    if (e == nullptr || FocusInComboBox()) return;
    pCmdUI->Enable(TRUE);
    const int points = e->GetSelPointSize();
    // A size of 12 shows as "12"; a result of 0 or less leaves the box empty.
    pCmdUI->SetText(points > 0 ? std::to_string(points) : CString());
}

void COutputStyleView::OnShowInvisibles() {
    m_bShowInvisibles = !m_bShowInvisibles;
    // Stored at once, so a view opened later starts with this choice. Other open views keep their
    // own flag.
    g_StyleViewInvisibles.Set(m_bShowInvisibles ? 1 : 0);
    m_workformPage.ApplyInvisibles(m_bShowInvisibles);
    m_inTextPage.ApplyInvisibles(m_bShowInvisibles);
    m_layoutPage.ApplyInvisibles(m_bShowInvisibles);
}

void COutputStyleView::OnUpdateShowInvisibles(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bShowInvisibles ? 1 : 0); }

void COutputStyleView::OnInsertSymbol() {
    CPaigeEdit* e = GetCurrentControl();
    if (e == nullptr) return;
    CString face = e->GetSelFontName();
    // A selection that reports no face of its own falls back to the control's default face, so the
    // dialog opens with a font.
    if (face.empty()) face = e->GetDefaultFace();
    // The dialog runs its own event loop, during which the control may be destroyed. The guarded
    // pointer then turns null and the callback does nothing.
    QPointer<CPaigeEdit> target(e);
    CInsertSymbolDlg dialog(
        face,
        [this, target](const CString& character, const CString& chosen, void*) {
            if (!target || character.empty()) return;
            // The face goes onto the selection before the character replaces it. An unusable face
            // is skipped and the character is still inserted.
            if (UsableFace(chosen)) target->SetSelFace(chosen, false);
            target->ReplaceSel(character, true);
            target->SetModify(true);
            MarkModified();
        },
        nullptr, this);
    dialog.exec();
}

void COutputStyleView::OnFontProperties() {
    CPaigeEdit* e = GetCurrentControl();
    if (e == nullptr) return;
    CFontDlg page([this](CFontDlg& p, std::uintptr_t) { ApplyFontProperties(p); });
    // The default font on the page comes from the settings, while its other values are filled from
    // the current selection.
    page.m_strDefaultFaceName = g_StyleDefaultFontName.Get();
    page.m_nDefaultSize = g_StyleDefaultFontSize.Get();
    FillFontPageFromSelection(page, *e);
    // Declared after the page, so the sheet is destroyed first and never refers to a page that is
    // gone.
    CPropertySheet sheet(kFontSheetCaption, this);
    sheet.AddPage(&page);
    if (TEST_fontSheet)
        sheet.DoModalOr(TEST_fontSheet);
    else
        sheet.DoModal();
}

// Works in two stages: the selection takes the page's font, size and styles, then a changed
// default font is carried to every open style window. The second stage saves under the old
// default, switches, and reloads, and that order must be kept.
void COutputStyleView::ApplyFontProperties(CFontDlg& page) {
    CPaigeEdit* e = GetCurrentControl();
    if (e == nullptr) return;
    // Face and size are checked separately, so an unusable one is skipped while the other still
    // applies.
    if (UsableFace(page.m_strFaceName)) e->SetSelFace(page.m_strFaceName, false);
    if (UsableSize(page.m_nSize)) e->SetSelPointSize(page.m_nSize, false);
    ApplyFontPageStyles(page, *e);
    e->SetModify(true);
    MarkModified();
    // An unusable default falls back to the stored one and so counts as unchanged. With 12 stored
    // and 0 on the page, points becomes 12, and if the face matches too the method ends at the
    // test below.
    const CString face = UsableFace(page.m_strDefaultFaceName) ? page.m_strDefaultFaceName : g_StyleDefaultFontName.Get();
    const int points = UsableSize(page.m_nDefaultSize) ? page.m_nDefaultSize : g_StyleDefaultFontSize.Get();
    if (face == g_StyleDefaultFontName.Get() && points == g_StyleDefaultFontSize.Get()) {
        e->update();
        return;
    }
    // The page is saved first: a template that cannot be stored keeps the
    // old default and the typed text (its message has been shown).
    long start = 0, end = 0;
    // Reloading the page replaces the control's text, so the selection is noted here and set again
    // after UpdateData(FALSE).
    e->GetSel(start, end);
    // Leaving here keeps the new formatting of the selection and the modified mark; only the
    // change of default is dropped.
    if (!UpdateData(TRUE)) return;
    // The other windows' pages are saved while the old default font still
    // stands for text without a face of its own, so an edit there keeps its
    // runs as typed; one that cannot be saved keeps its text and is not
    // reloaded.
    std::vector<COutputStyleView*> others;
    for (COutputStyleView* view : LiveViews())
        if (view != this && view->UpdateData(TRUE)) others.push_back(view);
    // The settings are written first, then copied into the shared font, from which
    // ApplyDefaultFont reads. In another order the views would be given the old font.
    g_StyleDefaultFontName.Set(face);
    g_StyleDefaultFontSize.Set(points);
    LoadStyleDefaultFont();
    // Reaches every view, including one whose save failed: its control takes the new default
    // although its text is not loaded again.
    for (COutputStyleView* view : LiveViews()) view->ApplyDefaultFont();
    UpdateData(FALSE);
    e->SetSel(start, end, true);
    // Every other style window shows its templates again in the new font.
    for (COutputStyleView* view : others) view->OnUpdate(this, kHintSaveAndReload, nullptr);
    e->update();
}

// ---- COutputStyleFrame -----------------------------------------------------------------------

COutputStyleFrame::COutputStyleFrame(CCommandRouter& router, COutputStyleDoc& doc, QWidget* parent)
    : SECMDIChildWndX(parent), m_router(router), m_pView(new COutputStyleView) {
    setObjectName(QStringLiteral("OutputStyleFrame"));
    // The view needs its document before the first show, when OnInitialUpdate starts pages that
    // look for the document through the view.
    doc.AddView(m_pView);
    SetView(m_pView, m_pView, m_pView);
    m_pView->SetCloseHandler([this] { CloseWithoutPrompt(); });
    // Called from the view's destructor. The other methods test m_pView, so they keep working if
    // the view goes before the frame.
    m_pView->SetDestroyHandler([this] { m_pView = nullptr; });
    m_pView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(m_pView);
        BuildPopupMenu(menu, resources::FindMenu(cmd::IDR_STYLE_CONTEXT), m_router);
        menu.exec(m_pView->mapToGlobal(at));
    });
    // The template controls take the same menu.
    for (CStylePage* page : {static_cast<CStylePage*>(&m_pView->WorkformPage()),
                             static_cast<CStylePage*>(&m_pView->InTextPage()),
                             static_cast<CStylePage*>(&m_pView->LayoutPage())}) {
        // Runs before the pages are started, so it reaches only the controls already registered by
        // then. A styled control created later would not get this menu.
        for (CPaigeEdit* edit : page->StyledControls()) {
            edit->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& at) {
                // The menu's editing commands act on the view's current control, so the one
                // clicked has to become current before the menu opens.
                m_pView->SetCurrentControl(edit);
                QMenu menu(edit);
                BuildPopupMenu(menu, resources::FindMenu(cmd::IDR_STYLE_CONTEXT), m_router);
                menu.exec(edit->mapToGlobal(at));
            });
        }
    }
    // Leaving the window saves the page shown into the document (a page
    // that cannot be saved keeps its text; its message has been shown).
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        // Saves only on the step from active to inactive; maximizing a window that stays active
        // does nothing. Before the first show there are no pages to save.
        if (m_pView != nullptr && m_bInitialised && before.testFlag(Qt::WindowActive) && !now.testFlag(Qt::WindowActive))
            CallGuarded([&]() { m_pView->UpdateData(TRUE); });
    });
    resize(720, 480);
}

COutputStyleFrame::~COutputStyleFrame() {
    // Stops page changes from reaching the router while the window is being taken down.
    disconnect(m_tabWatch);
    // The view goes with the frame's inner window, after this frame's part.
    if (m_pView != nullptr) m_pView->SetDestroyHandler({});
    m_pView = nullptr;
}

bool COutputStyleFrame::CreateControlBars() {
    m_pToolBars = std::make_unique<CToolBarManager>(Inner(), m_router, resources::OutputStyleButtonMap());
    SetToolBarManager(m_pToolBars.get());
    const resources::ToolBarDef def{cmd::ID_STYLE_TOOLBAR, "Output Style", resources::OutputStyleToolBarButtons(),
                                    resources::DockSide::Top, 0, true};
    CFrameToolBar* bar = m_pToolBars->DefineDefaultToolBar(def);
    // False tells MakeOutputStyleFrame to discard the frame. The accelerators are installed only
    // after this test, so a frame without its toolbar never registers them.
    if (bar == nullptr || !bar->IsLoaded()) return false;
    m_router.InstallAccelerators(resources::FindAccelerators(cmd::IDR_OUTPUT_STYLE), *this);
    return true;
}

CFrameToolBar* COutputStyleFrame::GetToolBar() const {
    // Null until CreateControlBars has made the manager.
    return m_pToolBars ? m_pToolBars->FindToolBar(cmd::ID_STYLE_TOOLBAR) : nullptr;
}

void COutputStyleFrame::AppendCommandRoute(std::vector<CCmdTarget*>& route) {
    if (m_pView == nullptr) {
        // Once the view is gone, the frame is the only target left.
        route.push_back(this);
        return;
    }
    // The view's own commands first, then the active page's.
    route.push_back(m_pView);
    // Looked up each time the route is built, so template commands follow the page now shown.
    if (CStylePage* page = m_pView->GetActivePage()) route.push_back(page);
    if (CDocument* doc = m_pView->GetDocument()) route.push_back(doc);
    route.push_back(this);
}

BOOL COutputStyleFrame::RouteCommand(UINT id) { return RouteCommandThenMain(id, m_router); }

void COutputStyleFrame::showEvent(QShowEvent* event) {
    SECMDIChildWndX::showEvent(event);
    if (!m_bInitialised && m_pView != nullptr) {
        // Set before the pages start, so a further show event during that work does not start them
        // again. Hiding and showing the window later does not repeat it either.
        m_bInitialised = true;
        CallGuarded([&]() { m_pView->OnInitialUpdate(); });
        // The template commands follow the page shown (the Reference List
        // page has none).
        m_tabWatch = connect(&m_pView->Sheet().GetTabControl(), &QTabWidget::currentChanged, this,
                             [this] { m_router.UpdateAll(); });
        // The tab watch is connected after the pages have started, so their first activation goes
        // unreported; this call brings the commands up to date once.
        m_router.UpdateAll();
    }
}

void COutputStyleFrame::closeEvent(QCloseEvent* event) {
    // The window state and the number of windows are read before the base class handles the event,
    // because closing can change both.
    const bool maximized = isMaximized();
    QMdiArea* area = mdiArea();
    const bool only = area != nullptr && CountChildWindows(*area) == 1;
    SECMDIChildWndX::closeEvent(event);
    // Remembered only when the last child window really closes. With two windows open, closing one
    // leaves the default alone, as does a close that was refused.
    if (event->isAccepted() && only) CallGuarded([&]() { SetDefaultToMaximized(maximized); });
}

COutputStyleFrame* MakeOutputStyleFrame(CCommandRouter& router, CDocument& doc) {
    auto* style = dynamic_cast<COutputStyleDoc*>(&doc);
    // A document of another type gets no frame, and the caller must be ready for null.
    if (style == nullptr) return nullptr;
    auto* frame = new COutputStyleFrame(router, *style);
    if (!frame->CreateControlBars()) {
        // Deleting the frame takes its view along, and the view's destructor removes it from the
        // document.
        delete frame;
        return nullptr;
    }
    return frame;
}

void InstallOutputStyleWindows(CBibrexWinApp& app) {
    // The callback keeps a reference to app, which must outlive the registration. The main frame
    // is looked up at each call because it supplies the router; without one no window is made.
    app.Frames().RegisterFrameKind(cmd::IDR_OUTPUT_STYLE, [&app](CDocTemplate&, CDocument& doc) -> SECMDIChildWndX* {
        CMainFrame* main = app.GetMainFrame();
        if (main == nullptr) return nullptr;
        return MakeOutputStyleFrame(main->Router(), doc);
    });
}
