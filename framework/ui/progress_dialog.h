#pragma once
// The progress window of long operations, behind the core's IProgress
// (platform/core/ui_services.h; the core's CProgressDlg in
// framework/progress.h drives it).
//
// Life of one progress (QtProgress):
//
//   Begin ----> running, hidden ---- first Step more than 500 ms after
//     |           |                  Begin ----> running, shown
//     |           |                                 |
//     |           +------ Stop / Escape / close box, or a quit request -----+
//     |                                             |                      |
//     |                                             v                      v
//     |                                   stopped: every Step returns false
//     v
//   End (or the destructor, also when the operation throws): the main
//   window is enabled again, the window destroyed, the wait cursor ended,
//   and a quit request caught on the way is passed on.
//
// While a progress runs, the main window is disabled and the wait cursor
// shown; only the progress window (and windows the main window does not own)
// take input. Step lets waiting events run, at most every kPumpIntervalMs, so
// a step without news costs a clock read. A quit request (the QEvent::Quit
// that QCoreApplication::quit, the session manager and the last window
// closing send to the application) that arrives meanwhile stops the
// operation as Stop would, and is posted again when the progress ends, so
// the program still quits once the operation has cleaned up.
//
// Time comes from a ProgressClock, so tests decide when half a second has
// passed.

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/types.h"
#include "platform/core/ui_services.h"

class QLabel;
class QPushButton;

// Milliseconds on a monotonic clock.
using ProgressClock = std::function<std::int64_t()>;
// std::chrono::steady_clock in milliseconds.
std::int64_t SteadyClockMilliseconds();

// The percentage bar: its inner rectangle (the widget inset by one pixel) is
// filled in the highlight colour from the left up to the filled edge and in
// the button colour beyond it, with the percentage ("50%") centred on it.
class CProgressBar : public QWidget {
public:
    explicit CProgressBar(QWidget* parent = nullptr);

    // Moves the bar to value in low..high (clamped; high <= low is full).
    // Repaints at once, and only when the filled edge or the percentage
    // changed; returns whether it did.
    bool SetPos(std::int64_t low, std::int64_t high, std::int64_t value);

    int FilledEdge() const { return m_filledEdge; }
    int Percent() const { return m_percent; }
    QRect InnerRect() const;

    // Repaints SetPos asked for.
    int TEST_repaints = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Recompute();

    std::int64_t m_low = 0;
    std::int64_t m_high = 0;
    std::int64_t m_value = 0;
    int m_filledEdge = 0;
    int m_percent = 0;
};

// The window: a text line (hidden while empty), the bar and a Stop button.
// Stop, Escape and the close box cancel it (and hide it).
class CProgressWindow : public QDialog {
public:
    explicit CProgressWindow(QWidget* parent = nullptr);

    CProgressBar& Bar() { return *m_bar; }
    QPushButton& StopButton() { return *m_stop; }
    QLabel& TextLine() { return *m_text; }
    void SetText(const CString& text);

    bool IsCancelled() const { return m_bCancelled; }
    void reject() override;

private:
    CProgressBar* m_bar;
    QPushButton* m_stop;
    QLabel* m_text;
    bool m_bCancelled = false;
};

class QtProgress final : public QObject, public IProgress {
public:
    static constexpr std::int64_t kShowDelayMs = 500;
    static constexpr std::int64_t kPumpIntervalMs = 10;

    // mainWindow is disabled while the progress runs (nullptr: none);
    // clock tells the time (empty: SteadyClockMilliseconds).
    explicit QtProgress(QWidget* mainWindow, ProgressClock clock = {});
    // Ends the progress when it is still running.
    ~QtProgress() override;
    QtProgress(const QtProgress&) = delete;
    QtProgress& operator=(const QtProgress&) = delete;

    // caption "" shows the application's title; total <= 0 counts as done.
    void Begin(const CString& caption, long total) override;
    void SetText(const CString& text) override;
    void SetTotal(long total) override;
    bool Step(long pos) override;
    void End() override;

    // The window while the progress runs (hidden at first); nullptr before
    // Begin and after End.
    CProgressWindow* Window() const { return m_window.data(); }
    bool IsRunning() const { return m_bRunning; }
    bool IsStopped() const { return m_bStopped; }
    // A quit request was caught and will be passed on at End.
    bool QuitRequested() const { return m_bQuitRequested; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowWindow();
    void PumpEvents();

    QPointer<QWidget> m_mainWindow;
    ProgressClock m_clock;
    QPointer<CProgressWindow> m_window;
    long m_total = 0;
    std::int64_t m_start = 0;
    std::int64_t m_lastPump = 0;
    bool m_bRunning = false;
    bool m_bShowDecided = false;
    bool m_bPumpedOnce = false;
    bool m_bPumping = false;
    bool m_bStopped = false;
    bool m_bQuitRequested = false;
    bool m_bMainWasEnabled = true;
};

// Makes a QtProgress for every Create.
class QtProgressFactory : public IProgressFactory {
public:
    explicit QtProgressFactory(ProgressClock clock = {}) : m_clock(std::move(clock)) {}

    // The window disabled while a progress runs. Until one is set, the first
    // top-level QMainWindow of the application at Create.
    void SetMainWindow(QWidget* window) { m_mainWindow = window; }
    void SetClock(ProgressClock clock) { m_clock = std::move(clock); }

    std::unique_ptr<IProgress> Create() override;

private:
    QPointer<QWidget> m_mainWindow;
    ProgressClock m_clock;
};

// Installs a QtProgressFactory as ui::Progress() for its lifetime and then
// puts back the factory installed before. The application object owns one
// beside QtUiServices.
class ScopedQtProgress {
public:
    explicit ScopedQtProgress(ProgressClock clock = {});
    ~ScopedQtProgress();
    ScopedQtProgress(const ScopedQtProgress&) = delete;
    ScopedQtProgress& operator=(const ScopedQtProgress&) = delete;

    QtProgressFactory& Factory() { return m_factory; }

private:
    QtProgressFactory m_factory;
    IProgressFactory* m_previous;
};
