#include "platform/ui/property_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"

namespace {

QString ToQ(const CString& text) { return QString::fromStdString(ToUtf8(text)); }

}  // namespace

CPropertySheet::CPropertySheet(UINT nIDCaption, QWidget* parent, UINT iSelectPage)
    : QDialog(parent), m_nStartPage(static_cast<int>(iSelectPage)) {
    Build(LoadStringResource(nIDCaption));
}

CPropertySheet::CPropertySheet(const CString& caption, QWidget* parent, UINT iSelectPage)
    : QDialog(parent), m_nStartPage(static_cast<int>(iSelectPage)) {
    Build(caption);
}

void CPropertySheet::Build(const CString& caption) {
    setWindowTitle(ToQ(caption));
    auto* layout = new QVBoxLayout(this);
    // The sheet is as large as its pages need, and follows them when what
    // they hold changes (a page fills its lists when it is first shown); the
    // user does not resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    m_buttons = new QDialogButtonBox(this);
    m_ok = m_buttons->addButton(QDialogButtonBox::Ok);
    m_cancel = m_buttons->addButton(QDialogButtonBox::Cancel);
    m_apply = m_buttons->addButton(QDialogButtonBox::Apply);
    m_ok->setDefault(true);
    m_apply->setEnabled(false);
    layout->addWidget(m_buttons);
    connect(m_ok, &QPushButton::clicked, this, &CPropertySheet::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CPropertySheet::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        ApplyAll();
        UpdateApplyButton();
    });
    connect(m_tabs, &QTabWidget::currentChanged, this, &CPropertySheet::OnTabChanged);
}

CPropertySheet::~CPropertySheet() {
    // The pages belong to their owner: take them out before the tab widget
    // would delete them with its children.
    m_bSwitching = true;
    disconnect(m_tabs, nullptr, this, nullptr);
    while (m_tabs->count() > 0) {
        QWidget* w = m_tabs->widget(0);
        m_tabs->removeTab(0);
        if (auto* page = dynamic_cast<CPropertyPage*>(w)) page->Detach();
        w->hide();
        w->setParent(nullptr);
    }
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    if (!page || page->GetParentSheet()) return;
    page->m_pSheet = this;
    m_bSwitching = true;
    m_tabs->addTab(page, ToQ(page->GetCaption()));
    m_bSwitching = false;
    // A page added to a running sheet waits for its first activation.
    if (m_bStarted && m_nActive >= 0) ShowTab(m_nActive);
}

void CPropertySheet::RemovePage(CPropertyPage* page) {
    const int index = GetPageIndex(page);
    if (index < 0) return;
    m_bSwitching = true;
    m_tabs->removeTab(index);
    page->Detach();
    page->hide();
    page->setParent(nullptr);
    m_bSwitching = false;
    if (index < m_nActive) {
        --m_nActive;
    } else if (index == m_nActive) {
        // The active page went: the tab widget shows another, which becomes
        // active without asking the page that is gone.
        m_nActive = m_tabs->currentIndex();
        if (m_bStarted && m_nActive >= 0) GetPage(m_nActive)->Activate();
    }
    UpdateApplyButton();
}

int CPropertySheet::GetPageCount() const { return m_tabs->count(); }

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return dynamic_cast<CPropertyPage*>(m_tabs->widget(index));
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    for (int i = 0; i < m_tabs->count(); ++i)
        if (GetPage(i) == page) return i;
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return m_nActive >= 0 ? GetPage(m_nActive) : nullptr; }

int CPropertySheet::GetActiveIndex() const { return m_nActive; }

BOOL CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount()) return FALSE;
    if (!m_bStarted) {
        m_nStartPage = index;
        return TRUE;
    }
    return SwitchTo(index);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

void CPropertySheet::SetTitle(const CString& caption) { setWindowTitle(ToQ(caption)); }

void CPropertySheet::ShowApplyButton(bool show) { m_apply->setVisible(show); }

void CPropertySheet::ShowTab(int index) {
    m_bSwitching = true;
    m_tabs->setCurrentIndex(index);
    m_bSwitching = false;
}

void CPropertySheet::Start() {
    if (m_bStarted) return;
    m_bStarted = true;
    setResult(IDCANCEL);
    if (GetPageCount() == 0) return;
    const int first = m_nStartPage >= 0 && m_nStartPage < GetPageCount() ? m_nStartPage : 0;
    ShowTab(first);
    m_nActive = first;
    // The page shown first is shown even if it would rather not be.
    GetPage(first)->Activate();
    UpdateApplyButton();
}

int CPropertySheet::DoModal() {
    Start();
    const int result = exec();
    return result == IDOK ? IDOK : IDCANCEL;
}

int CPropertySheet::DoModalOr(const std::function<int(CPropertySheet&)>& drive) {
    if (!drive) return DoModal();
    Create();
    const int result = drive(*this);
    if (isVisible()) reject();
    return result;
}

BOOL CPropertySheet::Create() {
    Start();
    show();
    return TRUE;
}

void CPropertySheet::FocusAfterFailure(CPropertyPage& page) {
    // The exchange put the focus on the control that failed; give it again
    // now that its page is the one on screen.
    if (QWidget* control = page.GetDlgItem(page.LastFocusedControl())) control->setFocus(Qt::OtherFocusReason);
}

BOOL CPropertySheet::SwitchTo(int index) {
    if (index == m_nActive) return TRUE;
    if (CPropertyPage* leaving = GetActivePage()) {
        ShowTab(m_nActive);
        if (!leaving->OnKillActive()) {
            FocusAfterFailure(*leaving);
            return FALSE;
        }
    }
    ShowTab(index);
    if (!GetPage(index)->Activate()) {
        // The page asked for will not be shown: back to the page left, which
        // loads its controls again.
        ShowTab(m_nActive);
        if (CPropertyPage* back = GetActivePage()) back->Activate();
        return FALSE;
    }
    m_nActive = index;
    return TRUE;
}

void CPropertySheet::OnTabChanged(int index) {
    if (m_bSwitching || !m_bStarted || index < 0) return;
    // The tab widget has already moved; SwitchTo moves back to the page
    // being left while that page decides, so its message and its focus are
    // shown on the right page.
    SwitchTo(index);
}

bool CPropertySheet::ApplyAll() {
    if (CPropertyPage* active = GetActivePage()) {
        if (!active->OnKillActive()) {
            FocusAfterFailure(*active);
            return false;
        }
    }
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (!page->IsInitialized()) continue;
        if (!page->OnApply()) {
            if (i != m_nActive) {
                ShowTab(i);
                m_nActive = i;
            }
            page->Activate();
            return false;
        }
    }
    return true;
}

void CPropertySheet::accept() {
    if (!m_bStarted) Start();
    if (!ApplyAll()) {
        UpdateApplyButton();
        return;
    }
    done(IDOK);
}

void CPropertySheet::reject() {
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (page->IsInitialized()) page->OnCancel();
    }
    done(IDCANCEL);
}

void CPropertySheet::UpdateApplyButton() {
    bool modified = false;
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->IsModified()) modified = true;
    m_apply->setEnabled(modified);
}
