/*
 * Shows one or two composed pages as paper sheets in a scroll area, with buttons and keys for
 * paging and zoom. Navigation sets m_current and calls ShowPages, which has the source finish the
 * pages needed, sets m_shown, and then refreshes the layout and the buttons. Painting later draws
 * those m_shown pages from the source. Calls that compose or draw pages run through Guarded, whose
 * m_failed flag stops further work until Restart.
 */
#include "output/ui/page_preview.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "output/ui/qt_page_canvas.h"
#include "platform/core/report.h"

namespace {

constexpr int kSheetMargin = 16;  // pixels around and between the sheets
constexpr int kShadow = 4;        // pixels of the sheet's shadow

}  // namespace

// The sheets inside the scroll area: sized by the zoom, painted by the
// preview.
class CPreviewSheets : public QWidget {
public:
    explicit CPreviewSheets(CPagePreviewWidget& preview) : QWidget(nullptr), m_preview(preview) {
        // Qt then does not clear the background, so PaintSheets must fill the whole exposed area
        // itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        m_preview.PaintSheets(painter, event->rect());
    }

private:
    CPagePreviewWidget& m_preview;
};

CPagePreviewWidget::CPagePreviewWidget(IPageSource& source, QtTextMeasurer& measurer, QWidget* parent)
    : QWidget(parent), m_source(source), m_measurer(measurer) {
    m_prev = new QPushButton(tr("Pre&v Page"), this);
    m_next = new QPushButton(tr("&Next Page"), this);
    m_pages = new QPushButton(tr("&Two Page"), this);
    m_zoomIn = new QPushButton(tr("Zoom &In"), this);
    m_zoomOut = new QPushButton(tr("Zoom &Out"), this);
    m_status = new QLabel(this);
    auto* bar = new QHBoxLayout;
    for (QPushButton* button : {m_prev, m_next, m_pages, m_zoomIn, m_zoomOut}) {
        button->setAutoDefault(false);
        // Tab reaches the buttons, but a mouse click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        bar->addWidget(button);
    }
    bar->addWidget(m_status, 1);
    m_sheets = new CPreviewSheets(*this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_sheets);
    // Relayout sets the size of the sheets; the scroll area must not stretch them.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    setFocusPolicy(Qt::StrongFocus);

    connect(m_prev, &QPushButton::clicked, this, &CPagePreviewWidget::PreviousPage);
    connect(m_next, &QPushButton::clicked, this, &CPagePreviewWidget::NextPage);
    connect(m_pages, &QPushButton::clicked, this, [this] { SetTwoPages(!m_twoPages); });
    connect(m_zoomIn, &QPushButton::clicked, this, &CPagePreviewWidget::ZoomIn);
    connect(m_zoomOut, &QPushButton::clicked, this, &CPagePreviewWidget::ZoomOut);
    UpdateButtons();
}

CPagePreviewWidget::~CPagePreviewWidget() = default;

// Returns true only when the step ran to its end. The first exception sets m_failed, and later
// steps are then refused without being run, so one fault is not reported again at each repaint.
template <class F>
bool CPagePreviewWidget::Guarded(F&& step, bool whilePainting) {
    if (m_failed) return false;
    try {
        step();
        return true;
    } catch (const CException& e) {
        m_failed = true;
        if (!whilePainting) {
            ReportException(e);
        } else {
            // No message box inside a paint event: it is shown once painting
            // has ended.
            const CString text = GetReportText(e);
            // The text is copied because the exception is gone when the timer fires; with this as
            // context the call is dropped if the widget has been destroyed.
            if (!text.empty()) QTimer::singleShot(0, this, [text] { AfxMessageBox(text, MB_OK, 0); });
        }
    } catch (...) {
        m_failed = true;
        ReportCurrentException();
    }
    return false;
}

bool CPagePreviewWidget::CanGoNext() const {
    if (m_failed || m_shown == 0) return false;
    const int lastShown = m_current + m_shown - 1;
    // While the source is incomplete its count says nothing about the end, so Next stays
    // available. Once complete, pages 3 and 4 on view need a fifth page.
    return !m_source.IsComplete() || lastShown < m_source.PageCount();
}

bool CPagePreviewWidget::CanGoPrevious() const { return m_shown > 0 && m_current > 1; }

void CPagePreviewWidget::ShowPages() {
    int shown = 0;
    Guarded([&] {
        if (!m_source.MakePageFinal(m_current)) {
            // Past the end (the document is complete): the last page.
            m_current = std::max(1, m_source.PageCount());
            // Failing here as well means there is no page at all, and nothing is shown.
            if (!m_source.MakePageFinal(m_current)) return;
        }
        shown = 1;
        // A missing second page is no error: the last page is then shown alone.
        if (m_twoPages && m_source.MakePageFinal(m_current + 1)) shown = 2;
    });
    if (m_failed) {
        // What is stored and final can still be shown.
        const int final = m_source.IsComplete() ? m_source.PageCount() : m_source.PageCount() - 1;
        if (final >= 1 && m_current > final) m_current = final;
        shown = std::clamp(final - m_current + 1, 0, m_twoPages ? 2 : 1);
    }
    m_shown = shown;
    Relayout();
    UpdateButtons();
    emit ViewChanged();
}

void CPagePreviewWidget::GoToPage(int page) {
    // Only the lower end is limited here; ShowPages brings a page past the end back to the last
    // one.
    m_current = std::max(1, page);
    ShowPages();
}

void CPagePreviewWidget::NextPage() {
    // The step is one page in the two-page view too: 3 and 4 are followed by 4 and 5.
    if (CanGoNext()) GoToPage(m_current + 1);
}

void CPagePreviewWidget::PreviousPage() {
    if (CanGoPrevious()) GoToPage(m_current - 1);
}

void CPagePreviewWidget::ZoomIn() { SetZoomState(m_zoom + 1); }
void CPagePreviewWidget::ZoomOut() { SetZoomState(m_zoom - 1); }

void CPagePreviewWidget::SetZoomState(int state) {
    state = std::clamp(state, static_cast<int>(kWholePage), static_cast<int>(kActualSize));
    // Zooming past either end changes nothing and emits no signal.
    if (state == m_zoom) return;
    m_zoom = state;
    Relayout();
    UpdateButtons();
    emit ViewChanged();
}

void CPagePreviewWidget::SetTwoPages(bool two) {
    if (two == m_twoPages) return;
    m_twoPages = two;
    if (m_shown > 0) {
        ShowPages();
    } else {
        // With no page on view only the button text changes; composing waits until pages are
        // shown.
        UpdateButtons();
    }
}

void CPagePreviewWidget::Restart() {
    // Must be cleared before ShowPages, or Guarded would refuse to compose.
    m_failed = false;
    m_current = 1;
    ShowPages();
}

// Gives pixels per twip. At 96 dots per inch the actual size is 96 / 1440, so paper 12240 twips
// wide takes 816 pixels.
double CPagePreviewWidget::Scale() const {
    const RECT paper = m_source.PaperRect();
    const double actual = logicalDpiX() / 1440.0;
    // Empty paper would mean a division by zero below.
    if (paper.IsEmpty()) return actual;
    const int sheets = m_twoPages ? 2 : 1;
    const QSize area = m_scroll->viewport()->size();
    // Two sheets give up 3 x 16 pixels of margin and 2 x 4 of shadow: an area 856 wide leaves 800
    // for the paper.
    const double fitX = (area.width() - (sheets + 1) * kSheetMargin - sheets * kShadow) /
                        static_cast<double>(sheets * paper.Width());
    const double fitY = (area.height() - 2 * kSheetMargin - kShadow) / static_cast<double>(paper.Height());
    // The floor keeps the scale positive when the area is smaller than the margins.
    const double whole = std::max(0.01, std::min(fitX, fitY));
    switch (m_zoom) {
        case kWholePage: return whole;
        case kHalfWay: return (whole + actual) / 2;
        default: return actual;
    }
}

void CPagePreviewWidget::Relayout() {
    const RECT paper = m_source.PaperRect();
    const double scale = Scale();
    // The mode counts here, not m_shown, so the size holds when the last page stands alone.
    const int sheets = m_twoPages ? 2 : 1;
    const int sheetW = static_cast<int>(paper.Width() * scale);
    const int sheetH = static_cast<int>(paper.Height() * scale);
    const QSize area = m_scroll->viewport()->size();
    // Never smaller than the visible area, so the background fills it and PaintSheets can centre
    // the sheets.
    const int w = std::max(area.width(), sheets * (sheetW + kShadow) + (sheets + 1) * kSheetMargin);
    const int h = std::max(area.height(), sheetH + kShadow + 2 * kSheetMargin);
    m_sheets->resize(w, h);
    m_sheets->update();
}

void CPagePreviewWidget::UpdateButtons() {
    m_prev->setEnabled(CanGoPrevious());
    m_next->setEnabled(CanGoNext());
    // The button names the view a click would switch to.
    m_pages->setText(m_twoPages ? tr("&One Page") : tr("&Two Page"));
    m_zoomIn->setEnabled(CanZoomIn());
    m_zoomOut->setEnabled(CanZoomOut());
    QString text;
    if (m_shown == 2) {
        text = tr("Pages %1 and %2").arg(m_current).arg(m_current + 1);
    } else if (m_shown == 1) {
        text = tr("Page %1").arg(m_current);
    }
    // The total is given only once it can no longer grow.
    if (m_shown > 0 && m_source.IsComplete()) text += tr(" of %1").arg(m_source.PageCount());
    m_status->setText(text);
}

void CPagePreviewWidget::PaintSheets(QPainter& painter, const QRect& exposed) {
    painter.fillRect(exposed, palette().color(QPalette::Dark));
    if (m_shown == 0) return;
    const RECT paper = m_source.PaperRect();
    const double scale = Scale();
    const int sheetW = static_cast<int>(paper.Width() * scale);
    const int sheetH = static_cast<int>(paper.Height() * scale);
    // Counts the sheets really shown, so a single last page is centred even in the two-page view.
    const int total = m_shown * (sheetW + kShadow) + (m_shown - 1) * kSheetMargin;
    int left = std::max(kSheetMargin, (m_sheets->width() - total) / 2);
    const int top = std::max(kSheetMargin, (m_sheets->height() - sheetH - kShadow) / 2);
    for (int i = 0; i < m_shown; ++i) {
        const QRect sheet(left, top, sheetW, sheetH);
        // Moved on before the test below, so a skipped sheet still takes up its place.
        left += sheetW + kShadow + kSheetMargin;
        if (!sheet.adjusted(0, 0, kShadow, kShadow).intersects(exposed)) continue;
        painter.fillRect(sheet.translated(kShadow, kShadow), Qt::black);
        painter.fillRect(sheet, Qt::white);
        painter.setPen(Qt::black);
        // A one-pixel outline reaches one pixel beyond its rectangle to the right and below; the
        // adjustment keeps it on the sheet.
        painter.drawRect(sheet.adjusted(0, 0, -1, -1));
        painter.save();
        painter.setClipRect(sheet.intersected(exposed));
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Page coordinates start at the printable area's corner, inside the
        // paper by its gaps.
        const QPointF origin(sheet.left() - paper.left * scale, sheet.top() - paper.top * scale);
        const int page = m_current + i;
        Guarded([&] {
            QtPageCanvas canvas(painter, m_measurer, origin, scale, scale);
            m_source.DrawPage(page, canvas);
        }, true);
        // Reached after a failure too, since Guarded lets no exception out; the clip therefore
        // never carries over to the next sheet.
        painter.restore();
        if (m_failed) {
            // The buttons follow the failure (after this paint).
            QTimer::singleShot(0, this, [this] { UpdateButtons(); });
            break;
        }
    }
}

void CPagePreviewWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Composing starts when the widget is first shown. After a failure showing it again does not
    // retry; that takes Restart.
    if (m_shown == 0 && !m_failed) ShowPages();
}

void CPagePreviewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Two of the zoom states depend on the visible area, so the sheets are measured again.
    Relayout();
}

void CPagePreviewWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // Handled keys return without reaching the base class, even when there is no page to go
        // to.
        case Qt::Key_PageDown: NextPage(); return;
        case Qt::Key_PageUp: PreviousPage(); return;
        case Qt::Key_Plus: ZoomIn(); return;
        case Qt::Key_Minus: ZoomOut(); return;
        default: QWidget::keyPressEvent(event);
    }
}
