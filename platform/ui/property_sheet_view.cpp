/*
 * Drives the tab control so that a page change takes effect only after the page being left agrees.
 * A click reaches OnTabChanged through currentChanged and goes on to SetActivePage, which callers
 * may also use directly. m_nActive is the page last activated and can differ from the tab shown
 * while a change is being decided. m_bSwitching marks tab changes the class makes itself, so that
 * their signals are ignored.
 */
#include "platform/ui/property_sheet_view.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/core/utf8.h"

CPropertySheetView::CPropertySheetView(QWidget* parent) : QWidget(parent), m_tabs(new QTabWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
}

CPropertySheetView::~CPropertySheetView() {
    // The pages are the owner's: take them out before the tab widget goes.
    m_bSwitching = true;
    // removeTab does not delete the page, so each one is detached, hidden and left without a
    // parent. Index 0 is taken until none remain, as the other tabs move down.
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        if (auto* p = dynamic_cast<CPropertyPage*>(page)) p->Detach();
        page->hide();
        page->setParent(nullptr);
    }
}

void CPropertySheetView::AddPage(CPropertyPage* page) {
    if (page == nullptr) return;
    // Adding the first tab makes it current and emits currentChanged, which must not activate the
    // page yet.
    m_bSwitching = true;
    m_tabs->addTab(page, QString::fromStdString(ToUtf8(page->GetCaption())));
    m_bSwitching = false;
}

int CPropertySheetView::GetPageCount() const { return m_tabs->count(); }

CPropertyPage* CPropertySheetView::GetPage(int index) const { return dynamic_cast<CPropertyPage*>(m_tabs->widget(index)); }

int CPropertySheetView::GetPageIndex(const CPropertyPage* page) const {
    for (int i = 0; i < m_tabs->count(); ++i)
        if (GetPage(i) == page) return i;
    return -1;
}

CPropertyPage* CPropertySheetView::GetActivePage() const { return m_nActive >= 0 ? GetPage(m_nActive) : nullptr; }

void CPropertySheetView::ShowTab(int index) {
    m_bSwitching = true;
    m_tabs->setCurrentIndex(index);
    m_bSwitching = false;
}

void CPropertySheetView::Start() {
    if (m_bStarted || GetPageCount() == 0) return;
    m_bStarted = true;
    ShowTab(0);
    m_nActive = 0;
    GetPage(0)->Activate();
}

void CPropertySheetView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Start();
}

void CPropertySheetView::OnTabChanged(int index) {
    if (m_bSwitching || index < 0) return;
    if (!m_bStarted) {
        // Start goes back to tab 0 first, so an early click on tab 2 activates page 0 and then
        // leaves it through SetActivePage(2).
        Start();
        if (index == 0) return;
    }
    SetActivePage(index);
}

BOOL CPropertySheetView::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount()) return FALSE;
    if (!m_bStarted) Start();
    if (index == m_nActive) return TRUE;
    if (CPropertyPage* leaving = GetActivePage()) {
        // Back on the page being left while it decides, so its message and
        // its focus are shown over it.
        ShowTab(m_nActive);
        if (!leaving->OnKillActive()) {
            if (QWidget* control = leaving->GetDlgItem(leaving->LastFocusedControl()))
                control->setFocus(Qt::OtherFocusReason);
            return FALSE;
        }
    }
    ShowTab(index);
    m_nActive = index;
    GetPage(index)->Activate();
    return TRUE;
}
