#pragma once
// CExtendedScrollView: a scrolling form view that behaves like a dialog. It
// holds child controls by control id on its content widget, exchanges their
// data with the document (DoDataExchange through UpdateData), moves the
// focus with Tab and Shift+Tab through its tab stops (wrapping), scrolls a
// control that Tab reached but that is not wholly in sight so that its top
// stands kTabScrollMargin pixels below the top of the client area, and gives
// the focus back to the control that had it when the view is activated
// again. The record editor and the workform editor derive from it.
//
// Coordinates: the children are placed on Content() in logical (scrolled)
// coordinates; the client area is the scroll area's viewport.
//
// Life: OnInitialUpdate -> OnUpdate (controls loaded: UpdateData(FALSE));
// deactivation (OnActivateView(false), also when its MDI window stops being
// the active one) saves the controls into the document (SaveOnDeactivate,
// UpdateData(TRUE) by default) and remembers the focused child.

#include <QPointer>
#include <QScrollArea>
#include <map>

#include "platform/core/data_exchange.h"
#include "platform/core/document.h"
#include "platform/ui/styled_text_control.h"

class CExtendedScrollView : public QScrollArea,
                            public CView,
                            public IExchangeControls,
                            public IStyledTextControlHost {
    Q_OBJECT

public:
    static constexpr int kTabScrollMargin = 4;

    explicit CExtendedScrollView(QWidget* parent = nullptr);
    ~CExtendedScrollView() override;

    // The widget the controls live on; its size is the scroll size.
    QWidget& Content() { return *m_content; }
    // Total size (logical), page and line steps of the vertical scroll bar.
    void SetScrollSizes(QSize total, int page, int line);
    int GetScrollPosition() const;
    void ScrollTo(int y);

    // Controls by id.
    void AddControl(int id, QWidget& control);
    void RemoveControl(int id);
    QWidget* GetDlgItem(int id) const;

    // Data exchange with the document.
    virtual void DoDataExchange(CDataExchange& dx);
    BOOL UpdateData(BOOL bSaveAndValidate) override;

    virtual void OnInitialUpdate();
    void OnUpdate(CView* pSender, long lHint, CObject* pHint) override;
    void CloseFrame() override;
    virtual void OnActivateView(bool activate);
    virtual void OnActivateFrame(bool active);
    // What deactivation saves; UpdateData(TRUE) by default, once
    // OnInitialUpdate has loaded the controls.
    virtual void SaveOnDeactivate();

    // The child that last had the focus (nullptr: none or gone).
    QWidget* GetFocusChild() const { return m_focusChild.data(); }
    void SetFocusChild(QWidget* child) { m_focusChild = child; }

    // Scrolls vertically so that a caret whose top is at caretTop (client
    // coordinates) is in view (EnsureVisibleShift).
    void EnsureVisible(QPoint caretTop);

    // IExchangeControls over the controls added: texts of line edits, combo
    // boxes, labels and buttons; the items of list widgets.
    CString GetControlText(int id) override;
    void SetControlText(int id, const CString& text) override;
    CStringArray GetListItems(int id) override;
    void SetListItems(int id, const CStringArray& items) override;
    void FocusControl(int id) override;
    CStyledTextControl* GetStyledTextControl(int id) override;

protected:
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void RememberFocus();
    void ScrollFocusIntoView(QWidget& control);

    QWidget* m_content;
    std::map<int, QPointer<QWidget>> m_controls;
    QPointer<QWidget> m_focusChild;
    bool m_watchingFrame = false;
    bool m_initialized = false;
};
