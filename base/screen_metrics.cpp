/*
 * Holds the one set of screen values and provides the rounding division used to scale by them.
 */
#include "base/screen_metrics.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {
ScreenMetrics& Metrics() {
    static ScreenMetrics metrics;
    return metrics;
}
}  // namespace

const ScreenMetrics& GetScreenMetrics() { return Metrics(); }

// Overwrites the shared object in place, so references already returned by GetScreenMetrics show
// the new values.
void SetScreenMetrics(const ScreenMetrics& metrics) { Metrics() = metrics; }

int MulDivRound(int value, int numerator, int denominator) {
    if (denominator == 0)
        return 0;
    std::int64_t product = std::int64_t(value) * numerator;
    std::int64_t d = denominator;
    if (d < 0) {
        d = -d;
        product = -product;
    }
    // |product| <= 2^62 and d <= 2^31, so neither the negation nor the
    // added half can overflow.
    const std::int64_t half = d / 2;
    // Division truncates towards zero, so negatives are rounded by magnitude: -5 / 2 gives -((5 +
    // 1) / 2) = -3.
    const std::int64_t q = product >= 0 ? (product + half) / d : -((-product + half) / d);
    return static_cast<int>(std::clamp<std::int64_t>(q, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
