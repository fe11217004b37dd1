#pragma once
// Progress of a long operation as the core sees it.
//
// A long operation runs on the one thread inside the command that started
// it. It makes a CProgressDlg on its stack with the range of its work, calls
// Step with the running value after each item and stops as soon as Step
// returns FALSE (the user pressed Stop, or the program was asked to quit):
//
//     CProgressDlg progress(0, count, IDS_UPDATING_DUPLICATES);
//     for (long i = 0; i < count; ++i) {
//         Work(i);
//         if (!progress.Step(i + 1)) return false;  // stopped
//     }
//
// The window itself (shown only after half a second, with its bar and Stop
// button) is the installed IProgressFactory's business (ui::Progress());
// with no window layer the silent default never stops. The dialog is ended
// by the destructor, so it also goes away when the operation throws.
//
// The fill of the bar is computed here, for the window and for tests: in 64
// bits and clamped, so a large range (file positions, 50,000,000 records)
// neither overflows nor paints outside the bar, and a range whose high end
// is not above its low end counts as done.

#include <cstdint>
#include <memory>

#include "platform/core/types.h"
#include "platform/core/ui_services.h"

// The x coordinate up to which a bar spanning [left, right] is filled for
// value in the range low..high: left + (right - left) * (value - low) /
// (high - low), truncated. value is clamped to the range; high <= low gives
// right (nothing to do is done); right <= left gives left.
int ProgressFillEdge(std::int64_t low, std::int64_t high, std::int64_t value, int left, int right);

// The percentage done for value in low..high, 0 to 100, truncated; 100 when
// high <= low.
int ProgressPercent(std::int64_t low, std::int64_t high, std::int64_t value);

// A range and a value in it as the IProgress interface takes them: a total
// and a position from 0 to that total. Ranges wider than a long are scaled
// down (both halved until they fit).
struct ProgressPosition {
    long total = 0;
    long pos = 0;
};
ProgressPosition ToProgressPosition(std::int64_t low, std::int64_t high, std::int64_t value);

class CProgressDlg {
public:
    // Begins the progress of an operation over low..high (low is 0 for most
    // callers; file positions for a text import). The caption is the text
    // of string id captionId, or the application's name for 0. Throws
    // CMemoryException when the progress window cannot be made.
    CProgressDlg(std::int64_t low, std::int64_t high, UINT captionId = 0);
    // Ends the progress window.
    ~CProgressDlg();
    CProgressDlg(const CProgressDlg&) = delete;
    CProgressDlg& operator=(const CProgressDlg&) = delete;

    // Moves to value (clamped to the range). TRUE to go on; FALSE once the
    // operation is to stop, and at every call after that.
    BOOL Step(std::int64_t value);

    // A line of text shown with the bar (the item being worked on).
    void SetText(const CString& text);

    std::int64_t GetLow() const { return m_nLow; }
    std::int64_t GetHigh() const { return m_nHigh; }
    std::int64_t GetPos() const { return m_nCurrent; }
    bool IsCancelled() const { return m_bCancelled; }
    int GetPercent() const { return ProgressPercent(m_nLow, m_nHigh, m_nCurrent); }

private:
    std::unique_ptr<IProgress> m_pProgress;
    std::int64_t m_nLow;
    std::int64_t m_nHigh;
    std::int64_t m_nCurrent;
    bool m_bCancelled = false;
};
