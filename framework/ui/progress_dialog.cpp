/*
 * Shows the progress of a long operation that runs on the user interface thread. Begin creates a
 * hidden window, disables the main window and sets the wait cursor; Step moves the bar, shows the
 * window once the operation has lasted long enough, and handles waiting events at intervals; End
 * undoes what Begin did. A click on Stop is handled while Step pumps events, and Step then returns
 * false, so the operation must keep calling Step and obey its result. The factory creates these
 * objects, and the scoped object installs the factory while it lives.
 */
#include "framework/ui/progress_dialog.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <chrono>

#include "framework/progress.h"
#include "framework/ui/qt_text.h"
#include "platform/core/string_resource.h"
#include "platform/ui/window_title.h"

namespace {

// The framework's string id of the application's title.
constexpr UINT kAppTitleId = 57344;

// The bar's size: the frame the dialog lays out for it (157 x 12 dialog
// units of an 8-point face).
constexpr int kBarWidth = 236;
constexpr int kBarHeight = 20;

QString AppTitle() {
    const CString title = LoadStringResource(kAppTitleId);
    return ProgramWindowTitle(title.empty() ? QApplication::applicationDisplayName() : ToQString(title));
}

QString PercentText(int percent) {
    char text[8];
    // One byte is held back for the percent sign. The text has no terminating null, so its length
    // is passed on: 42 gives the three characters "42%".
    auto [end, ec] = std::to_chars(text, text + sizeof text - 1, percent);
    (void)ec;
    *end++ = '%';
    return QString::fromLatin1(text, static_cast<int>(end - text));
}

// The first top-level main window, the window a progress disables when its
// owner named none.
QWidget* FindMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

}  // namespace

// A steady clock does not jump when the system time is changed. Its start is arbitrary, so just
// differences between two readings mean anything.
std::int64_t SteadyClockMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// ---- CProgressBar ---------------------------------------------------------------

CProgressBar::CProgressBar(QWidget* parent) : QWidget(parent) {
    setFixedSize(kBarWidth, kBarHeight);
    // Qt does not clear the background first, so paintEvent has to cover the whole widget; the
    // frame, the filled part and the empty part together do.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Recompute();
}

// Leaves one pixel on each side for the frame: 236 x 20 gives 234 x 18.
QRect CProgressBar::InnerRect() const { return rect().adjusted(1, 1, -1, -1); }

void CProgressBar::Recompute() {
    const QRect inner = InnerRect();
    // The right end passed is exclusive, here 1 + 234 = 235. QRect::right() would be one less.
    m_filledEdge = ProgressFillEdge(m_low, m_high, m_value, inner.left(), inner.left() + inner.width());
    m_percent = ProgressPercent(m_low, m_high, m_value);
}

// Repaints and returns true when the filled edge or the percentage has changed, so the many small
// steps of a large total cost little more than the calculation.
bool CProgressBar::SetPos(std::int64_t low, std::int64_t high, std::int64_t value) {
    const int edge = m_filledEdge;
    const int percent = m_percent;
    m_low = low;
    m_high = high;
    m_value = value;
    Recompute();
    if (edge == m_filledEdge && percent == m_percent) return false;
    ++TEST_repaints;
    // repaint() draws at once, whereas update() would wait for the event loop, which a busy
    // operation may not reach for a while.
    repaint(InnerRect());
    return true;
}

void CProgressBar::resizeEvent(QResizeEvent* event) {
    Recompute();
    QWidget::resizeEvent(event);
}

void CProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    const QRect inner = InnerRect();
    painter.setPen(pal.color(QPalette::Dark));
    // A one-pixel outline extends one pixel beyond the rectangle's width and height, hence the
    // smaller rectangle.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const int edge = std::clamp(m_filledEdge, inner.left(), inner.left() + inner.width());
    const QRect filled(inner.left(), inner.top(), edge - inner.left(), inner.height());
    const QRect empty(edge, inner.top(), inner.left() + inner.width() - edge, inner.height());
    painter.fillRect(filled, pal.color(QPalette::Highlight));
    painter.fillRect(empty, pal.color(QPalette::Button));

    // The text in the highlight's text colour over the filled part and in
    // the button's over the rest, so it stays readable on both.
    const QString text = PercentText(m_percent);
    painter.setClipRect(filled);
    painter.setPen(pal.color(QPalette::HighlightedText));
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.setClipRect(empty);
    painter.setPen(pal.color(QPalette::ButtonText));
    painter.drawText(inner, Qt::AlignCenter, text);
}

// ---- CProgressWindow ------------------------------------------------------------

CProgressWindow::CProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_bar(new CProgressBar(this)),
      m_stop(new QPushButton(QStringLiteral("Stop"), this)),
      m_text(new QLabel(this)) {
    setModal(false);
    setWindowTitle(AppTitle());
    auto* layout = new QVBoxLayout(this);
    // The dialog is held to the size its layout wants, so it grows and shrinks as the text line
    // appears and disappears.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_text->setTextFormat(Qt::PlainText);
    m_text->hide();
    layout->addWidget(m_text);
    auto* row = new QHBoxLayout;
    row->addWidget(m_bar);
    row->addSpacing(24);
    // Not a default button: Enter must not stop a long operation by accident.
    m_stop->setAutoDefault(false);
    row->addWidget(m_stop);
    layout->addLayout(row);
    connect(m_stop, &QPushButton::clicked, this, &CProgressWindow::reject);
}

void CProgressWindow::SetText(const CString& text) {
    m_text->setText(ToQString(text));
    m_text->setVisible(!text.empty());
}

// The Stop button, Escape and the window's close button all arrive here. The window is just hidden
// and flagged; Step reads the flag and End deletes the object.
void CProgressWindow::reject() {
    m_bCancelled = true;
    QDialog::reject();
}

// ---- QtProgress -----------------------------------------------------------------

QtProgress::QtProgress(QWidget* mainWindow, ProgressClock clock)
    : m_mainWindow(mainWindow), m_clock(clock ? std::move(clock) : ProgressClock(SteadyClockMilliseconds)) {}

QtProgress::~QtProgress() { End(); }

void QtProgress::Begin(const CString& caption, long total) {
    // Ending the earlier run first restores the main window and takes one wait cursor off the
    // stack before another is pushed.
    if (m_bRunning) End();
    m_total = std::max(total, 0L);
    m_bShowDecided = false;
    m_bPumpedOnce = false;
    m_bStopped = false;
    m_bQuitRequested = false;

    m_window = new CProgressWindow(m_mainWindow.data());
    if (!caption.empty()) m_window->setWindowTitle(ToQString(caption));
    m_window->Bar().SetPos(0, m_total, 0);

    if (m_mainWindow) {
        // Remembered so that End does not enable a window that was already disabled before.
        m_bMainWasEnabled = m_mainWindow->isEnabled();
        m_mainWindow->setEnabled(false);
    }
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QCoreApplication::instance()->installEventFilter(this);
    m_bRunning = true;
    m_start = m_clock();
}

void QtProgress::SetText(const CString& text) {
    if (m_window) m_window->SetText(text);
}

void QtProgress::SetTotal(long total) {
    // Only stores the total; the bar takes it up at the next Step.
    m_total = std::max(total, 0L);
}

void QtProgress::ShowWindow() {
    m_window->show();
    m_window->setEnabled(true);  // a window of its own, though its owner is disabled
    m_window->raise();
    m_window->activateWindow();
}

void QtProgress::PumpEvents() {
    if (m_bPumping) return;  // a handler that steps while we pump
    m_bPumping = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_bPumping = false;
}

bool QtProgress::Step(long pos) {
    // Without a running operation the answer is to go on; after a stop it stays false until the
    // next Begin.
    if (!m_bRunning || m_bStopped) return !m_bStopped;
    const std::int64_t now = m_clock();
    // The first step pumps at once, later ones when the interval has passed, so frequent steps do
    // not spend their time on events.
    bool pumpNow = !m_bPumpedOnce || now - m_lastPump >= kPumpIntervalMs;
    if (!m_bShowDecided && now - m_start > kShowDelayMs) {
        // The question is asked once: a window that appeared stays until the
        // operation ends, one that did not never flickers up late.
        m_bShowDecided = true;
        if (m_window && !m_window->IsCancelled()) {
            ShowWindow();
            pumpNow = true;  // let it paint
        }
    }
    if (m_window) m_window->Bar().SetPos(0, m_total, pos);

    if (pumpNow) {
        m_bPumpedOnce = true;
        m_lastPump = now;
        PumpEvents();
    }
    // The window goes when its owner is destroyed meanwhile: nobody is left
    // to watch, so the operation stops too.
    if (!m_window || m_window->IsCancelled() || m_bQuitRequested) m_bStopped = true;
    return !m_bStopped;
}

void QtProgress::End() {
    // Makes a second call harmless, such as the one from the destructor after an explicit End.
    if (!m_bRunning) return;
    m_bRunning = false;
    QCoreApplication::instance()->removeEventFilter(this);
    // Enabled before the progress window is deleted, so that it can take over the activation.
    if (m_mainWindow) m_mainWindow->setEnabled(m_bMainWasEnabled);
    delete m_window.data();
    QApplication::restoreOverrideCursor();
    // The filter is already removed, so this new quit event reaches the application instead of
    // being held back again.
    if (m_bQuitRequested) QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
}

// Sees the application's events while an operation runs. Quitting in the middle would pull the
// program from under the operation, so the request is noted, Step returns false and End posts it
// again.
bool QtProgress::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        m_bQuitRequested = true;
        return true;  // held back until End
    }
    return QObject::eventFilter(watched, event);
}

// ---- QtProgressFactory, ScopedQtProgress ----------------------------------------------

std::unique_ptr<IProgress> QtProgressFactory::Create() {
    // Looked up at each creation, so a main window made after the factory is still found.
    QWidget* mainWindow = m_mainWindow ? m_mainWindow.data() : FindMainWindow();
    return std::make_unique<QtProgress>(mainWindow, m_clock);
}

ScopedQtProgress::ScopedQtProgress(ProgressClock clock)
    : m_factory(std::move(clock)), m_previous(ui::SetProgress(&m_factory)) {}

// Puts back what was installed before, so nested scoped objects must end in reverse order.
ScopedQtProgress::~ScopedQtProgress() { ui::SetProgress(m_previous); }
