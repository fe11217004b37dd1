#include "framework/progress.h"

#include <algorithm>
#include <limits>

#include "platform/core/exceptions.h"
#include "platform/core/string_resource.h"

namespace {

// The length of low..high, 0 when high <= low. Unsigned, so the widest range
// of 64-bit values still fits.
std::uint64_t Span(std::int64_t low, std::int64_t high) {
    return high <= low ? 0 : static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
}

// How far value lies into low..high, clamped to 0..Span.
std::uint64_t Done(std::int64_t low, std::int64_t high, std::int64_t value) {
    if (value <= low) return 0;
    if (value >= high) return Span(low, high);
    return static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(low);
}

}  // namespace

int ProgressFillEdge(std::int64_t low, std::int64_t high, std::int64_t value, int left, int right) {
    if (right <= left) return left;
    std::uint64_t span = Span(low, high);
    if (span == 0) return right;
    std::uint64_t done = Done(low, high, value);
    // The width is below 2^32; with span (and so done) below 2^32 too the
    // product stays below 2^64. Halving both keeps the ratio to within one
    // part in 2^31.
    while (span > std::numeric_limits<std::uint32_t>::max()) {
        span >>= 1;
        done >>= 1;
    }
    const std::uint64_t width = static_cast<std::uint64_t>(static_cast<std::int64_t>(right) - left);
    return static_cast<int>(static_cast<std::int64_t>(left) + static_cast<std::int64_t>(width * done / span));
}

int ProgressPercent(std::int64_t low, std::int64_t high, std::int64_t value) {
    return ProgressFillEdge(low, high, value, 0, 100);
}

ProgressPosition ToProgressPosition(std::int64_t low, std::int64_t high, std::int64_t value) {
    std::uint64_t span = Span(low, high);
    std::uint64_t done = Done(low, high, value);
    while (span > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) {
        span >>= 1;
        done >>= 1;
    }
    return {static_cast<long>(span), static_cast<long>(done)};
}

CProgressDlg::CProgressDlg(std::int64_t low, std::int64_t high, UINT captionId)
    : m_pProgress(ui::Progress().Create()), m_nLow(low), m_nHigh(high), m_nCurrent(low) {
    if (!m_pProgress) throw CMemoryException();
    const CString caption = captionId != 0 ? LoadStringResource(captionId) : CString();
    m_pProgress->Begin(caption, ToProgressPosition(m_nLow, m_nHigh, m_nLow).total);
}

CProgressDlg::~CProgressDlg() {
    try {
        m_pProgress->End();
    } catch (...) {
        // Ending a window must not turn one failure into two; the window
        // layer's own destructor cleans up what End could not.
    }
}

BOOL CProgressDlg::Step(std::int64_t value) {
    if (m_bCancelled) return FALSE;
    m_nCurrent = m_nHigh <= m_nLow ? m_nLow : std::clamp(value, m_nLow, m_nHigh);
    if (!m_pProgress->Step(ToProgressPosition(m_nLow, m_nHigh, m_nCurrent).pos)) m_bCancelled = true;
    return m_bCancelled ? FALSE : TRUE;
}

void CProgressDlg::SetText(const CString& text) { m_pProgress->SetText(text); }
