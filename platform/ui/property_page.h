#pragma once
// One page of a property sheet (property_sheet.h): a widget whose controls
// are known by control id, with the framework's page life:
//
//   added to a sheet --(first activation)--> OnInitDialog: controls loaded
//        from the members (UpdateData(FALSE)), then OnSetActive
//   shown again --> OnSetActive: controls loaded again from the members
//   left (another tab, OK, Apply) --> OnKillActive: controls stored into the
//        members and checked (UpdateData(TRUE)); FALSE keeps the sheet on
//        this page
//   OK or Apply --> OnApply (default: OnOK, and the page is no longer
//        modified), for every page that was ever activated ("visited"), in
//        page order; FALSE keeps the sheet open on that page
//   Cancel --> OnCancel, for every visited page; no page stores anything
//
// A page that was never shown is not loaded, stored, applied or cancelled:
// its members keep what its owner put there. The owner fills a page's
// members before running the sheet and reads them back after IDOK; after
// Cancel it reads nothing.
//
// A derived page builds its controls (in its constructor or in OnInitDialog
// before calling the base), registers each with AddControl under its id and
// exchanges them in DoDataExchange with the DDX_/DDV_ routines of
// framework/exchange.h, which reach the controls through this page's
// IExchangeControls (texts of line edits, text edits, combo boxes, labels
// and buttons; items of list widgets and combo boxes). Controls those
// routines do not cover are exchanged directly with the Qt widget from
// GetDlgItem, on dx.m_bSaveAndValidate.

#include <QPointer>
#include <QWidget>
#include <map>

#include "platform/core/data_exchange.h"
#include "platform/core/types.h"

class CPropertySheet;

class CPropertyPage : public QWidget, public IExchangeControls {
public:
    // nIDTemplate: the page's dialog id (its help context); caption: the
    // text of its tab.
    CPropertyPage(UINT nIDTemplate, const CString& caption);
    ~CPropertyPage() override;
    CPropertyPage(const CPropertyPage&) = delete;
    CPropertyPage& operator=(const CPropertyPage&) = delete;

    UINT GetTemplateId() const { return m_nIDTemplate; }
    const CString& GetCaption() const { return m_strCaption; }
    // The sheet the page was added to (nullptr before).
    CPropertySheet* GetParentSheet() const;
    // True once the page has been activated (its controls were loaded).
    bool IsInitialized() const { return m_bInitialized; }

    // Controls by id.
    void AddControl(int id, QWidget& control);
    QWidget* GetDlgItem(int id) const;
    template <class T>
    T* GetDlgItemAs(int id) const {
        return qobject_cast<T*>(GetDlgItem(id));
    }

    // Runs DoDataExchange: TRUE stores the controls into the members and
    // checks them, FALSE loads the members into the controls. FALSE when the
    // exchange failed (its message was shown, the focus is on the control).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Marks the page changed (or not); the sheet enables Apply while any
    // page is changed.
    void SetModified(BOOL bChanged = TRUE);
    bool IsModified() const { return m_bModified; }

    // The page's life (see the top of this file).
    virtual void DoDataExchange(CDataExchange& dx);
    virtual BOOL OnInitDialog();
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnOK();
    virtual void OnCancel();

    // IExchangeControls, over the controls added with AddControl. A control
    // id with no control reads as empty and ignores what is written.
    CString GetControlText(int id) override;
    void SetControlText(int id, const CString& text) override;
    CStringArray GetListItems(int id) override;
    void SetListItems(int id, const CStringArray& items) override;
    void FocusControl(int id) override;

    // The control an exchange last put the focus on (0: none), so the sheet
    // can give it the focus again once the page is on screen.
    int LastFocusedControl() const { return m_idLastFocused; }

private:
    friend class CPropertySheet;
    friend class CPropertySheetView;
    // First activation runs OnInitDialog; then OnSetActive.
    BOOL Activate();
    // Out of its sheet: the next sheet initialises the page again.
    void Detach();

    UINT m_nIDTemplate;
    CString m_strCaption;
    QPointer<CPropertySheet> m_pSheet;
    std::map<int, QPointer<QWidget>> m_controls;
    bool m_bInitialized = false;
    bool m_bFirstSetActive = true;
    bool m_bModified = false;
    int m_idLastFocused = 0;
};
