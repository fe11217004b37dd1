/*
 * Checks the progress arithmetic first and then the dialog class built on it. ProgressFillEdge,
 * ProgressPercent and ToProgressPosition are called directly, with fixed cases and with random
 * ones compared to a 128-bit model. The CProgressDlg tests install a scripted UI before they
 * create the dialog, then read its log of captions, totals, steps and texts. The log outlives the
 * dialog, which lets a test check that destroying the dialog ended the window.
 */
#include "framework/progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <stdexcept>

#include "platform/core/exceptions.h"
#include "tests/support/scripted_ui.h"

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(ProgressFill, EdgesAndPercentages) {
    // The edge is left + (right - left) * (value - low) / (high - low), rounded down, with value
    // first clamped to the range. For 100..200 at 150 between 1 and 201 that is 1 + 200 * 50 / 100
    // = 101. At 49,999,999 of 50,000,000 the result is 233 of 234 pixels and 99 percent: the bar
    // must not look full before the end.
    const struct {
        const char* name;
        std::int64_t low, high, value;
        int left, right;
        int edge, percent;
    } cases[] = {
        {"half of 100..200", 100, 200, 150, 1, 201, 101, 50},
        {"start", 0, 10, 0, 1, 101, 1, 0},
        {"end is full", 0, 10, 10, 1, 101, 101, 100},
        {"truncated", 0, 3, 1, 0, 100, 33, 33},
        {"0..50,000,000 at 25,000,000", 0, 50'000'000, 25'000'000, 1, 235, 118, 50},
        {"0..50,000,000 at 49,999,999", 0, 50'000'000, 49'999'999, 0, 234, 233, 99},
        {"32-bit ends", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), 0, 0,
         1000, 500, 50},
        {"file positions past 4 GiB", 4'000'000'000LL, 12'000'000'000LL, 8'000'000'000LL, 0, 200, 100, 50},
        {"the widest range", kMin, kMax, 0, 0, 1000, 500, 50},
        {"the widest range at its end", kMin, kMax, kMax, 0, 1000, 1000, 100},
        {"below the range clamps to empty", 100, 200, -5, 1, 201, 1, 0},
        {"above the range clamps to full", 100, 200, 1'000'000, 1, 201, 201, 100},
        {"high == low counts as done", 7, 7, 7, 1, 201, 201, 100},
        {"high == low at zero", 0, 0, 0, 1, 201, 201, 100},
        {"high below low counts as done", 10, 5, 6, 1, 201, 201, 100},
        {"a bar without width", 0, 10, 5, 5, 5, 5, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgressFillEdge(c.low, c.high, c.value, c.left, c.right), c.edge);
        EXPECT_EQ(ProgressPercent(c.low, c.high, c.value), c.percent);
    }
}

// The edge in exact 128-bit arithmetic.
__extension__ typedef __int128 Wide;
// The order of the checks matters: a bar without width gives left even when the range is empty,
// and the empty range must be caught before the division. Subtracting in Wide avoids overflow,
// since kMax - kMin does not fit in 64 bits.
int ModelEdge(std::int64_t low, std::int64_t high, std::int64_t value, int left, int right) {
    if (right <= left) return left;
    if (high <= low) return right;
    const Wide v = value < low ? low : (value > high ? high : value);
    return static_cast<int>(left + (Wide(right) - left) * (v - low) / (Wide(high) - low));
}

TEST(ProgressFill, AgreesWithExactArithmetic) {
    // The fixed seed repeats the same cases in each run, so a failure can be reproduced.
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 20000; ++i) {
        // Spans up to 2^32 are computed exactly; wider ones are scaled down
        // and may land one pixel off.
        const bool wide = i % 2 == 1;
        // Wide cases keep low within -2^62 to 2^62 - 1 and span below 2^62, so high stays below
        // 2^63 and the signed sum cannot overflow. Narrow cases have a span below 2^32.
        const std::int64_t low = static_cast<std::int64_t>(rng()) >> (wide ? 1 : 33);
        const std::uint64_t span = wide ? rng() >> 2 : rng() >> 32;
        const std::int64_t high = low + static_cast<std::int64_t>(span);
        // Runs from low - 5 to high + 4, so values just outside both ends exercise the clamping.
        const std::int64_t value = low - 5 + static_cast<std::int64_t>(span ? rng() % (span + 10) : rng() % 10);
        const int left = static_cast<int>(rng() % 50);
        // The width may be 0, in which case the edge must equal left.
        const int right = left + static_cast<int>(rng() % 2000);
        const int model = ModelEdge(low, high, value, left, right);
        const int edge = ProgressFillEdge(low, high, value, left, right);
        if (wide) {
            ASSERT_LE(std::abs(edge - model), 1) << low << ".." << high << " at " << value;
        } else {
            ASSERT_EQ(edge, model) << low << ".." << high << " at " << value;
        }
        ASSERT_GE(edge, left);
        ASSERT_LE(edge, std::max(left, right));
    }
}

TEST(ProgressFill, PositionsForTheProgressInterface) {
    EXPECT_EQ(ToProgressPosition(1000, 5000, 3000).total, 4000);
    EXPECT_EQ(ToProgressPosition(1000, 5000, 3000).pos, 2000);
    EXPECT_EQ(ToProgressPosition(1000, 5000, 0).pos, 0);
    EXPECT_EQ(ToProgressPosition(1000, 5000, 9000).pos, 4000);
    EXPECT_EQ(ToProgressPosition(5, 5, 5).total, 0);
    // Halving the span 2^64 - 1 gives a total of 2^63 - 1, the largest signed value. The position
    // 2^63 halves to 2^62, while total / 2 rounds down to 2^62 - 1, hence the + 1 below.
    const ProgressPosition widest = ToProgressPosition(kMin, kMax, 0);
    EXPECT_GT(widest.total, 0);
    EXPECT_EQ(widest.pos, widest.total / 2 + 1);  // halved once: 2^63 of 2^64 - 1
}

TEST(CProgressDlg, BeginsWithTheCaptionAndRangeAndStepsFromLow) {
    bxtest::ScriptedUi ui;
    {
        // The inner block destroys the dialog before the log is checked; ended is false inside it
        // and true after it.
        CProgressDlg progress(1000, 5000, 5237);
        EXPECT_TRUE(progress.Step(1500));
        EXPECT_TRUE(progress.Step(6000));  // clamped to high
        EXPECT_EQ(progress.GetPos(), 5000);
        EXPECT_EQ(progress.GetPercent(), 100);
        progress.SetText("Smith 1999");
        EXPECT_FALSE(ui.progress.Last().ended);
    }
    const bxtest::ProgressLog& log = ui.progress.Last();
    EXPECT_EQ(log.caption, "Updating Duplicates...");
    EXPECT_EQ(log.totals, (std::vector<long>{4000}));
    // Steps reach the window as offsets from low: 1500 - 1000 = 500, and 6000 is clamped to 5000,
    // giving 4000.
    EXPECT_EQ(log.steps, (std::vector<long>{500, 4000}));
    EXPECT_EQ(log.texts, (CStringArray{"Smith 1999"}));
    EXPECT_TRUE(log.begun);
    EXPECT_TRUE(log.ended);
}

TEST(CProgressDlg, WithoutCaptionIdTheWindowChoosesTheCaption) {
    bxtest::ScriptedUi ui;
    { CProgressDlg progress(0, 10); }
    EXPECT_EQ(ui.progress.Last().caption, "");
}

TEST(CProgressDlg, OnceStoppedEveryLaterStepReturnsFalse) {
    bxtest::ScriptedUi ui;
    // The step that meets the cancel is still logged, and returns false itself.
    ui.progress.CancelAtStep(3);
    CProgressDlg progress(0, 100);
    EXPECT_TRUE(progress.Step(1));
    EXPECT_TRUE(progress.Step(2));
    EXPECT_FALSE(progress.Step(3));
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(progress.Step(4));
    EXPECT_FALSE(progress.Step(100));
    // The window is not asked again once the operation is stopping.
    EXPECT_EQ(ui.progress.Last().steps, (std::vector<long>{1, 2, 3}));
}

TEST(CProgressDlg, AnEmptyRangeIsDone) {
    bxtest::ScriptedUi ui;
    // With nothing to do the dialog is at 100 percent before any step, and Step(0) still reaches
    // the window and returns true.
    CProgressDlg progress(0, 0);
    EXPECT_EQ(progress.GetPercent(), 100);
    EXPECT_TRUE(progress.Step(0));
    EXPECT_EQ(ui.progress.Last().totals, (std::vector<long>{0}));
    EXPECT_EQ(ui.progress.Last().steps, (std::vector<long>{0}));
}

TEST(CProgressDlg, TheWindowEndsWhenTheOperationThrows) {
    bxtest::ScriptedUi ui;
    EXPECT_THROW(
        {
            CProgressDlg progress(0, 10);
            for (int i = 1; i <= 10; ++i) {
                // Thrown before Step(4), so three steps are logged. Unwinding destroys the dialog,
                // and that is what ends the window.
                if (i == 4) throw std::runtime_error("record 4 failed");
                progress.Step(i);
            }
        },
        std::runtime_error);
    EXPECT_TRUE(ui.progress.Last().ended);
    EXPECT_EQ(ui.progress.Last().steps, (std::vector<long>{1, 2, 3}));
}

// Stands for a UI that cannot create a window: Create hands back null, which the dialog's
// constructor must turn into an exception.
class NoWindowFactory : public IProgressFactory {
public:
    std::unique_ptr<IProgress> Create() override { return nullptr; }
};

TEST(CProgressDlg, AWindowThatCannotBeMadeIsAMemoryException) {
    NoWindowFactory factory;
    bxtest::ScopedProgress install(factory);
    EXPECT_THROW(CProgressDlg(0, 10), CMemoryException);
}

}  // namespace
