/*
 * Moves values between a page's members and its registered controls as the sheet activates, leaves
 * and applies it. Loading and storing both go through UpdateData, which passes the page itself to
 * DoDataExchange as the access to the controls. Sheet and controls are held by QPointer, so a
 * destroyed one reads as null.
 */
#include "platform/ui/property_page.h"

#include <QLineEdit>

#include "platform/core/exceptions.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/widget_text.h"

CPropertyPage::CPropertyPage(UINT nIDTemplate, const CString& caption)
    : m_nIDTemplate(nIDTemplate), m_strCaption(caption) {}

CPropertyPage::~CPropertyPage() {
    // Must run here, while the object is still a CPropertyPage: RemovePage finds it by
    // dynamic_cast.
    if (CPropertySheet* sheet = GetParentSheet()) sheet->RemovePage(this);
}

CPropertySheet* CPropertyPage::GetParentSheet() const { return m_pSheet.data(); }

void CPropertyPage::AddControl(int id, QWidget& control) { m_controls[id] = &control; }

QWidget* CPropertyPage::GetDlgItem(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second.data();
}

BOOL CPropertyPage::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(*this, bSaveAndValidate != FALSE);
    try {
        DoDataExchange(dx);
    } catch (const CUserException&) {
        // The routine that failed has shown its message and moved the focus.
        return FALSE;
    }
    // An exchange can also fail without throwing. Members stored before a failure are not rolled
    // back.
    return dx.m_bFailed ? FALSE : TRUE;
}

void CPropertyPage::SetModified(BOOL bChanged) {
    m_bModified = bChanged != FALSE;
    // The flag is set first because the sheet rereads it from its pages.
    if (CPropertySheet* sheet = GetParentSheet()) sheet->UpdateApplyButton();
}

void CPropertyPage::DoDataExchange(CDataExchange&) {}

BOOL CPropertyPage::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnSetActive() {
    // The first activation has just loaded the controls in OnInitDialog.
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
    OnOK();
    SetModified(FALSE);
    return TRUE;
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::Activate() {
    if (!m_bInitialized) {
        // Set before OnInitDialog, whose result is ignored. A page that then refuses in
        // OnSetActive still counts as visited, so OnApply and OnCancel reach it.
        m_bInitialized = true;
        OnInitDialog();
    }
    return OnSetActive();
}

void CPropertyPage::Detach() {
    // The control map is kept, so registrations survive into the next sheet.
    m_pSheet = nullptr;
    m_bInitialized = false;
    m_bFirstSetActive = true;
    m_bModified = false;
    m_idLastFocused = 0;
}

CString CPropertyPage::GetControlText(int id) { return GetWidgetText(GetDlgItem(id)); }

void CPropertyPage::SetControlText(int id, const CString& text) { SetWidgetText(GetDlgItem(id), text); }

CStringArray CPropertyPage::GetListItems(int id) { return GetWidgetItems(GetDlgItem(id)); }

void CPropertyPage::SetListItems(int id, const CStringArray& items) { SetWidgetItems(GetDlgItem(id), items); }

void CPropertyPage::FocusControl(int id) {
    // Recorded even when no control has this id; FocusAfterFailure looks it up later.
    m_idLastFocused = id;
    QWidget* w = GetDlgItem(id);
    if (!w) return;
    w->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
}
