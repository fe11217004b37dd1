#pragma once
// A property sheet: a dialog with a tab per page (property_page.h) and the
// buttons OK, Cancel and Apply.
//
// The owner builds its pages (they stay the owner's: the sheet never
// deletes them), fills their members, adds them in order and runs the
// sheet:
//
//     CDuplicatesPage page;
//     page.SetCriteria(criteria);
//     CPropertySheet sheet(5228);          // "Configure Duplicates"
//     sheet.ShowApplyButton(false);
//     sheet.AddPage(&page);
//     if (sheet.DoModal() == IDOK) criteria = page.GetCriteria();
//
// Moving to another page (a click on a tab, the keyboard, SetActivePage)
// first asks the page being left (OnKillActive); when it refuses (a value
// failed its check) the sheet stays on it with the focus on the control
// that failed. OK asks the active page too, then applies every visited
// page and closes with IDOK; Apply does the same and stays open. Cancel,
// Escape and the close box tell every visited page (OnCancel) and close
// with IDCANCEL. Apply is enabled while some page is marked modified.
//
// The sheet's size is its layout's: as large as its largest page needs,
// growing when a page's content grows; the user does not resize it.

#include <QDialog>
#include <functional>

#include "platform/core/types.h"
#include "platform/ui/property_page.h"

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

class CPropertySheet : public QDialog {
public:
    // The caption is the text of string id nIDCaption, or caption itself.
    // iSelectPage is the page shown first.
    explicit CPropertySheet(UINT nIDCaption, QWidget* parent = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(const CString& caption, QWidget* parent = nullptr, UINT iSelectPage = 0);
    // Gives the pages back to their owner.
    ~CPropertySheet() override;

    // Appends page (not owned; it must not belong to another sheet). A page
    // destroyed before the sheet leaves it.
    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);

    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Leaves the active page and activates page index (once the sheet runs;
    // before that it picks the page shown first). FALSE when the page being
    // left or the page asked for refused.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);

    void SetTitle(const CString& caption);
    // Sheets show Apply unless told otherwise.
    void ShowApplyButton(bool show);

    // Runs the sheet modally: IDOK or IDCANCEL.
    int DoModal();
    // DoModal, or, with drive (tests: what the user does, returning the
    // result), the sheet shown without a modal loop and driven, then closed
    // if it is still open.
    int DoModalOr(const std::function<int(CPropertySheet&)>& drive);
    // Shows the sheet without a modal loop; it closes as DoModal's does, its
    // result() then being IDOK or IDCANCEL.
    BOOL Create();

    QTabWidget& GetTabControl() { return *m_tabs; }
    QPushButton& OkButton() { return *m_ok; }
    QPushButton& CancelButton() { return *m_cancel; }
    QPushButton& ApplyButton() { return *m_apply; }

    // OK (the OK button, Enter) and Cancel (Cancel, Escape, the close box).
    void accept() override;
    void reject() override;

    // Called by the pages when their modified flag changes.
    void UpdateApplyButton();

private:
    void Build(const CString& caption);
    void Start();
    void OnTabChanged(int index);
    BOOL SwitchTo(int index);
    void ShowTab(int index);
    void FocusAfterFailure(CPropertyPage& page);
    // Leaves the active page and applies every visited page; false when one
    // of them refused (the sheet is then on that page).
    bool ApplyAll();

    QTabWidget* m_tabs;
    QDialogButtonBox* m_buttons;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_apply;
    int m_nStartPage;
    int m_nActive = -1;
    bool m_bStarted = false;
    bool m_bSwitching = false;  // the sheet itself is moving between tabs
};
