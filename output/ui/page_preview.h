#pragma once
// The print preview of a page source: shows one page or two side by side at
// one of three zoom states and composes only what it shows.
//
// To show page n (and n + 1 in two-page mode) it makes those pages final
// and nothing more; paging back draws pages already composed. Next is
// enabled while a page after the last one shown may exist (the document is
// not complete, or its count is past that page); Previous while the first
// page shown is after page 1.
//
// Zoom states (the values the profile keeps as "ZoomState"): 0 the whole
// sheet fits the window, 2 actual size (the screen's dots an inch), 1 half
// way between the two.
//
// An error composing or drawing a page is reported once (ReportException);
// the preview then shows what it has and composes no further.

#include <QWidget>

#include "output/page_source.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QtTextMeasurer;
class CPreviewSheets;

class CPagePreviewWidget : public QWidget {
    Q_OBJECT
public:
    enum ZoomState { kWholePage = 0, kHalfWay = 1, kActualSize = 2 };

    // source and measurer (the one the source composes with) are kept by the
    // caller for the widget's life. Nothing is composed until the widget is
    // first shown or asked for a page.
    CPagePreviewWidget(IPageSource& source, QtTextMeasurer& measurer, QWidget* parent = nullptr);
    ~CPagePreviewWidget() override;

    int CurrentPage() const { return m_current; }
    int ZoomState() const { return m_zoom; }
    bool TwoPages() const { return m_twoPages; }
    // The pages on the screen now (1 or 2; 0 before the first is shown).
    int PagesShown() const { return m_shown; }
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    bool CanZoomIn() const { return m_zoom < kActualSize; }
    bool CanZoomOut() const { return m_zoom > kWholePage; }

    // Shows page (from 1, clamped to the pages there are).
    void GoToPage(int page);
    void NextPage();
    void PreviousPage();
    void ZoomIn();
    void ZoomOut();
    void SetZoomState(int state);
    void SetTwoPages(bool two);
    // The source began again (another document or set-up): back to page 1.
    void Restart();

    // Pixels per twip at the current zoom.
    double Scale() const;

    // The buttons, for tests and the dialog bar.
    QPushButton* PreviousButton() const { return m_prev; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* PagesButton() const { return m_pages; }
    QPushButton* ZoomInButton() const { return m_zoomIn; }
    QPushButton* ZoomOutButton() const { return m_zoomOut; }
    QScrollArea* ScrollArea() const { return m_scroll; }

signals:
    // The page shown, the zoom or the page mode changed.
    void ViewChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class CPreviewSheets;
    // Makes the pages from m_current final and updates everything shown.
    void ShowPages();
    void UpdateButtons();
    void Relayout();
    // Runs a step that may throw; reports the first failure (after the paint
    // event when whilePainting) and stops composing and drawing.
    template <class F>
    bool Guarded(F&& step, bool whilePainting = false);
    void PaintSheets(class QPainter& painter, const QRect& exposed);

    IPageSource& m_source;
    QtTextMeasurer& m_measurer;
    int m_current = 1;
    int m_shown = 0;
    int m_zoom = kWholePage;
    bool m_twoPages = false;
    bool m_failed = false;
    QPushButton* m_prev;
    QPushButton* m_next;
    QPushButton* m_pages;
    QPushButton* m_zoomIn;
    QPushButton* m_zoomOut;
    QLabel* m_status;
    QScrollArea* m_scroll;
    CPreviewSheets* m_sheets;
};
