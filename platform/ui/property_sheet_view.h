#pragma once
// A property sheet inside a view: the tabs of a CPropertySheet without its
// buttons and without a dialog of its own, as a child widget that fills its
// parent. The owner keeps its pages (the sheet never deletes them) and adds
// them in tab order before the sheet is shown.
//
// The pages follow their life of property_page.h: the page shown first is
// initialised when the sheet starts (Start, or the first showing), the
// others on their first activation. Leaving a tab asks the page being left
// (OnKillActive, which runs UpdateData(TRUE)); when it refuses, the sheet
// stays on it with the focus where its exchange put it. There is no OK,
// Apply or Cancel: the owner saves the active page itself (UpdateData) when
// it needs the page's data.

#include <QWidget>

#include "platform/core/types.h"
#include "platform/ui/property_page.h"

class QTabWidget;

class CPropertySheetView : public QWidget {
public:
    explicit CPropertySheetView(QWidget* parent = nullptr);
    ~CPropertySheetView() override;

    // Appends page (not owned).
    void AddPage(CPropertyPage* page);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_nActive; }
    // Leaves the active page and activates page index: FALSE when the page
    // being left refused (the sheet stays on it).
    BOOL SetActivePage(int index);
    // Shows the first page and initialises it (once).
    void Start();
    bool IsStarted() const { return m_bStarted; }

    QTabWidget& GetTabControl() { return *m_tabs; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnTabChanged(int index);
    void ShowTab(int index);

    QTabWidget* m_tabs;
    int m_nActive = -1;
    bool m_bStarted = false;
    bool m_bSwitching = false;
};
