#pragma once
// The output style editor: the document window of an output style
// (COutputStyleDoc, ".bos"), frame kind 9.
//
// COutputStyleFrame is an MDI child with the style toolbar (bar 0xE800 at
// the top: "Insert Field" as a text button, the "Insert Special" and
// "Configure Fields" drop-downs of menu 34) and F5 for Insert Field; the
// main window keeps its own menus. COutputStyleView fills it with a sheet
// of three tabs (output_style_pages.h): Workforms, In-Text Citations,
// Reference List. Leaving a tab, or the window, saves that page into the
// document; a page that cannot be saved (an unbalanced template) keeps its
// tab.
//
// The view's commands act on the styled-text control that had the focus
// last (none at first: they then do nothing): the Edit commands, Bold,
// Italic, Underline, Superscript, Subscript (a partly set selection becomes
// all set; superscript and subscript exclude each other), the Text toolbar's
// font and size boxes, Show/Hide Invisibles (stored in "View Invisibles",
// applied to this window's controls; other windows keep their flag until
// they are made again), Insert Symbol and Font Properties. Other commands go
// to the active page. Context menu 3188.
//
// The shared default font: one face and size for every template control of
// every style window, from "Default Font Name" / "Default Font Size" when a
// view is made and whenever Font Properties changes them; then every open
// style window saves and reloads its active page (hint 0x8203) so its
// templates show in the new font. When the window's own page cannot be
// saved (an unbalanced template), its message is shown and nothing changes:
// no new default, no reload, the typed text kept.
//
// Hints: 0x8200 reloads the Workforms page, 0x8201 the In-Text Citations
// page (when they have been shown), 0x8203 saves the active page and, when
// that succeeds, reloads it. After a change that alters what the style
// prints, the views tell the style-change notifier the document's path.

#include <QPointer>
#include <memory>

#include "framework/ui/mdi_child_frame.h"
#include "formatting/ui/output_style_pages.h"
#include "platform/core/document.h"
#include "platform/ui/property_sheet_view.h"

class CBibrexWinApp;
class CCommandRouter;
class COutputStyleDoc;
class CToolBarManager;
class CFontDlg;

enum : long {
    kHintReloadWorkforms = 0x8200,
    kHintReloadInText = 0x8201,
    kHintSaveAndReload = 0x8203,
};

// The shared default font of the template controls.
struct StyleDefaultFont {
    CString face;
    int points = 0;
};
const StyleDefaultFont& GetStyleDefaultFont();
// Fills it from the two profile settings.
void LoadStyleDefaultFont();

// Tells the notifier that doc changed what it prints.
void SendStyleChanged(COutputStyleDoc& doc);

// The command target comes first, as the command maps need.
class COutputStyleView : public CCmdTarget, public QWidget, public CView {
    DECLARE_MESSAGE_MAP()

public:
    explicit COutputStyleView(QWidget* parent = nullptr);
    ~COutputStyleView() override;

    COutputStyleDoc* GetStyleDoc() const;

    // Adds the three pages to the sheet (Workforms, In-Text Citations,
    // Reference List) and shows the first.
    void OnInitialUpdate();
    void OnUpdate(CView* pSender, long lHint, CObject* pHint) override;
    // The active page's exchange.
    BOOL UpdateData(BOOL bSave) override;
    void CloseFrame() override;

    CPropertySheetView& Sheet() { return *m_pSheet; }
    COutputStyleView_Workform& WorkformPage() { return m_workformPage; }
    COutputStyleView_Intext& InTextPage() { return m_inTextPage; }
    COutputStyleLayoutView& LayoutPage() { return m_layoutPage; }
    CStylePage* GetActivePage() const;

    bool InvisiblesShown() const { return m_bShowInvisibles; }
    // The styled-text control the commands act on (nullptr: none yet).
    CPaigeEdit* GetCurrentControl() const { return m_pCurrent.data(); }
    // A page's control gained the focus.
    void SetCurrentControl(CPaigeEdit* control);
    // Points every template control of the view at the shared default font.
    void ApplyDefaultFont();

    void SetCloseHandler(std::function<void()> handler) { m_closeFrame = std::move(handler); }
    // Called when the view starts going (its frame stops routing to it).
    void SetDestroyHandler(std::function<void()> handler) { m_destroyed = std::move(handler); }

    // Commands.
    BOOL OnCommand(UINT id) override;
    void OnUndo();
    void OnCut();
    void OnCopy();
    void OnPaste();
    void OnClear();
    void OnSelectAll();
    void OnStyle();
    void OnFontBox();
    void OnSizeBox();
    void OnShowInvisibles();
    void OnInsertSymbol();
    void OnFontProperties();
    void OnDropDown() {}
    void OnUpdateUndo(CCmdUI* pCmdUI);
    void OnUpdateSelection(CCmdUI* pCmdUI);
    void OnUpdatePaste(CCmdUI* pCmdUI);
    void OnUpdateSelectAll(CCmdUI* pCmdUI);
    void OnUpdateStyle(CCmdUI* pCmdUI);
    void OnUpdateFontBox(CCmdUI* pCmdUI);
    void OnUpdateSizeBox(CCmdUI* pCmdUI);
    void OnUpdateShowInvisibles(CCmdUI* pCmdUI);

    // Font Properties' callback: what the page's values do to the control
    // (and, for a new default font, to every style window).
    void ApplyFontProperties(CFontDlg& page);
    // Font Properties runs its sheet through this when set (tests).
    std::function<int(class CPropertySheet&)> TEST_fontSheet;

private:
    void MarkModified();

    COutputStyleView_Workform m_workformPage;
    COutputStyleView_Intext m_inTextPage;
    COutputStyleLayoutView m_layoutPage;
    CPropertySheetView* m_pSheet;
    bool m_bShowInvisibles;
    QPointer<CPaigeEdit> m_pCurrent;
    UINT m_nCommand = 0;
    std::function<void()> m_closeFrame;
    std::function<void()> m_destroyed;
};

class COutputStyleFrame : public SECMDIChildWndX {
public:
    COutputStyleFrame(CCommandRouter& router, COutputStyleDoc& doc, QWidget* parent = nullptr);
    ~COutputStyleFrame() override;

    // The toolbar; false when it could not be made (the window is not shown).
    bool CreateControlBars();
    COutputStyleView& View() { return *m_pView; }
    CFrameToolBar* GetToolBar() const;

    void AppendCommandRoute(std::vector<CCmdTarget*>& route) override;
    BOOL RouteCommand(UINT id);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CCommandRouter& m_router;
    std::unique_ptr<CToolBarManager> m_pToolBars;
    COutputStyleView* m_pView;
    QMetaObject::Connection m_tabWatch;
    bool m_bInitialised = false;
};

// Makes the frame with its view for doc; nullptr when doc is no output
// style or the toolbar cannot be made.
COutputStyleFrame* MakeOutputStyleFrame(CCommandRouter& router, CDocument& doc);
// Registers frame kind 9 with the application.
void InstallOutputStyleWindows(CBibrexWinApp& app);
