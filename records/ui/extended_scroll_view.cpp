/*
 * Provides a scrolling form whose controls are registered by id and exchanged with data through
 * DoDataExchange. OnInitialUpdate performs the first load, and from then on losing the activation
 * saves the controls. The view learns of activation from the enclosing MDI subwindow, which it
 * looks for when it is shown. m_focusChild is shared by the focus, tab and activation code, so
 * that the view can return the focus to the control that had it last.
 */
#include "records/ui/extended_scroll_view.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMdiSubWindow>
#include <QScrollBar>

#include "platform/ui/widget_text.h"
#include "framework/ui/tab_focus.h"
#include "base/font_families.h"
#include "records/styled_text_find.h"

CExtendedScrollView::CExtendedScrollView(QWidget* parent) : QScrollArea(parent), m_content(new QWidget) {
    // The content widget keeps the size that SetScrollSizes gives it, since the scroll area does
    // not resize it. setWidget also takes ownership of it.
    setWidgetResizable(false);
    setWidget(m_content);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    SetScrollSizes(QSize(100, 100), 0, 0);
    // The focus child is whichever child last took the focus: by the time a
    // frame reports its deactivation the focus has already left.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A null widget, as when the application loses the focus, or one outside the view leaves
        // the remembered child in place.
        if (now != nullptr && now != this && isAncestorOf(now)) m_focusChild = now;
    });
}

CExtendedScrollView::~CExtendedScrollView() = default;

void CExtendedScrollView::SetScrollSizes(QSize total, int page, int line) {
    // The content is at least as wide as the viewport, so a narrow form still fills it. A width
    // beyond that has no scroll bar, as the horizontal one is switched off.
    m_content->resize(std::max(total.width(), viewport()->width()), total.height());
    // Zero for page or line keeps the current step.
    if (page > 0) verticalScrollBar()->setPageStep(page);
    if (line > 0) verticalScrollBar()->setSingleStep(line);
}

int CExtendedScrollView::GetScrollPosition() const {
    return verticalScrollBar()->value();
}

void CExtendedScrollView::ScrollTo(int y) {
    // The scroll bar limits the value to its range, so callers may pass a position before the
    // start or past the end.
    verticalScrollBar()->setValue(y);
}

void CExtendedScrollView::AddControl(int id, QWidget& control) {
    m_controls[id] = &control;
}

void CExtendedScrollView::RemoveControl(int id) {
    m_controls.erase(id);
}

QWidget* CExtendedScrollView::GetDlgItem(int id) const {
    auto it = m_controls.find(id);
    // An unknown id gives null. The text and list calls below pass it on to their widget helpers,
    // while FocusControl ignores it.
    return it == m_controls.end() ? nullptr : it->second.data();
}

// The base exchanges nothing; a derived view overrides this to move its own fields in the
// direction the exchange asks for.
void CExtendedScrollView::DoDataExchange(CDataExchange&) {}

BOOL CExtendedScrollView::UpdateData(BOOL bSaveAndValidate) {
    return RunDataExchange(*this, bSaveAndValidate != FALSE, [this](CDataExchange& dx) { DoDataExchange(dx); });
}

void CExtendedScrollView::OnInitialUpdate() {
    // Until this is set, SaveOnDeactivate does nothing, so a view that was activated and left
    // before its first load cannot write blank controls back.
    m_initialized = true;
    OnUpdate(nullptr, 0, nullptr);
}

void CExtendedScrollView::OnUpdate(CView*, long, CObject*) {
    UpdateData(FALSE);
    viewport()->update();
    m_content->update();
}

void CExtendedScrollView::CloseFrame() {
    window()->close();
}

void CExtendedScrollView::SaveOnDeactivate() {
    // Controls never loaded hold nothing of the document's.
    if (m_initialized) UpdateData(TRUE);
}

void CExtendedScrollView::RememberFocus() {
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus != this && isAncestorOf(focus)) m_focusChild = focus;
}

void CExtendedScrollView::OnActivateView(bool activate) {
    // Saving comes before any focus handling. If a child already has the focus it keeps it;
    // otherwise setFocus on the view leads to focusInEvent, which passes the focus on to the
    // remembered child.
    if (!activate) SaveOnDeactivate();
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus != this && isAncestorOf(focus)) {
        m_focusChild = focus;
        return;
    }
    if (activate) setFocus();
}

void CExtendedScrollView::OnActivateFrame(bool active) {
    if (!active) RememberFocus();
}

void CExtendedScrollView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // A view can be shown many times, and a second connection would run each activation change
    // twice. Without a subwindow among the parents the flag stays false, and the next show
    // searches again.
    if (m_watchingFrame) return;
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            m_watchingFrame = true;
            connect(sub, &QMdiSubWindow::windowStateChanged, this,
                    [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                        // The signal also reports changes such as minimising, so only a change of
                        // the active bit counts.
                        const bool was = oldState.testFlag(Qt::WindowActive);
                        const bool is = newState.testFlag(Qt::WindowActive);
                        if (was && !is) {
                            // The frame call comes first so that the focus is remembered before
                            // the view saves.
                            OnActivateFrame(false);
                            OnActivateView(false);
                        } else if (!was && is) {
                            OnActivateView(true);
                        }
                    });
            break;
        }
    }
}

void CExtendedScrollView::focusInEvent(QFocusEvent* event) {
    if (m_focusChild != nullptr && m_focusChild->isVisible() && m_focusChild->isEnabled()) {
        m_focusChild->setFocus(event->reason());
        return;
    }
    // A hidden or disabled child cannot take the focus, so it is forgotten and the view keeps the
    // focus itself.
    m_focusChild.clear();
    QScrollArea::focusInEvent(event);
}

bool CExtendedScrollView::focusNextPrevChild(bool next) {
    const QList<QWidget*> stops = CollectTabStops(*m_content);
    // This is -1 when the focused widget is not one of the tab stops.
    const int current = static_cast<int>(stops.indexOf(QApplication::focusWidget()));
    const int index = NextTabStop(static_cast<int>(stops.size()), current, !next);
    // Returning true even without a target tells Qt that the key was handled, which keeps Tab from
    // leaving the view.
    if (index < 0) return true;
    QWidget* target = stops[index];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    m_focusChild = target;
    ScrollFocusIntoView(*target);
    return true;
}

void CExtendedScrollView::ScrollFocusIntoView(QWidget& control) {
    const QRect inViewport(control.mapTo(viewport(), QPoint(0, 0)), control.size());
    if (viewport()->rect().contains(inViewport)) return;
    // The visibility test uses viewport coordinates, but scrolling needs the position within the
    // content, which does not change as the view scrolls.
    const int logicalTop = control.mapTo(m_content, QPoint(0, 0)).y();
    ScrollTo(logicalTop - kTabScrollMargin);
}

void CExtendedScrollView::EnsureVisible(QPoint caretTop) {
    // caretTop is relative to the viewport, so the shift is added to the current position. In a
    // viewport 300 high, a caret at 295 gives 295 - 300 + 26 = 21, and a view at 100 moves to 121.
    const int shift = EnsureVisibleShift(caretTop.y(), viewport()->height());
    if (shift != 0) ScrollTo(GetScrollPosition() + shift);
}

CString CExtendedScrollView::GetControlText(int id) {
    return GetWidgetText(GetDlgItem(id));
}

void CExtendedScrollView::SetControlText(int id, const CString& text) {
    SetWidgetText(GetDlgItem(id), text);
}

CStringArray CExtendedScrollView::GetListItems(int id) {
    return GetWidgetItems(GetDlgItem(id));
}

void CExtendedScrollView::SetListItems(int id, const CStringArray& items) {
    SetWidgetItems(GetDlgItem(id), items);
}

void CExtendedScrollView::FocusControl(int id) {
    if (QWidget* w = GetDlgItem(id)) w->setFocus();
}

CStyledTextControl* CExtendedScrollView::GetStyledTextControl(int id) {
    // The cast gives null both for an unknown id and for a control of another class.
    return qobject_cast<CStyledTextControl*>(GetDlgItem(id));
}
