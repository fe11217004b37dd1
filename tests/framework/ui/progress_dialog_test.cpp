/*
 * Runs the progress display against a real main window while time comes from a counter that the
 * tests move by hand, so the half-second delay is checked to the millisecond and nothing sleeps.
 * The usual path is Begin, then Step calls with the clock moved between them, then End. In
 * between, the tests look at the progress window, the main window's enabled state and the
 * application-wide override cursor, which have to be back to normal when the operation ends. Two
 * tests go through CProgressDlg and an installed factory instead of using QtProgress directly.
 */
#include "framework/ui/progress_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <stdexcept>

#include "framework/progress.h"

namespace {

// Counts the quit requests that reach the application (and keeps them from
// ending the test program).
class QuitCounter : public QObject {
public:
    // Qt calls the filter installed last first, so a filter put on the application after this one
    // sees a quit before it is counted here. The tests create the counter before the progress
    // object for that order.
    QuitCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~QuitCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int quits = 0;

protected:
    // A filter on the application object sees the events of other objects too, so the watched
    // check limits the count to quits addressed to the application itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
            ++quits;
            return true;
        }
        return false;
    }
};

class Progress : public ::testing::Test {
protected:
    void SetUp() override {
        main.resize(400, 300);
        main.show();
    }

    // The lambda reads the counter on each call, so adding to it takes effect in a progress object
    // that already holds the clock. It captures the fixture by pointer, which is valid because the
    // progress objects are locals of the test body and go first.
    ProgressClock Clock() {
        return [this] { return now; };
    }

    // In milliseconds. The tests depend on differences from the value at Begin, not on the
    // starting number.
    std::int64_t now = 1'000'000;
    QMainWindow main;
};

// 100 steps of 5 ms end exactly at 500 ms, so this also fixes the boundary: the window is still
// hidden at the limit itself.
TEST_F(Progress, IsNeverShownWithinHalfASecond) {
    QtProgress progress(&main, Clock());
    progress.Begin("Rebuilding", 100);
    for (int i = 1; i <= 100; ++i) {
        now += 5;  // 500 ms over the whole run
        ASSERT_TRUE(progress.Step(i));
        ASSERT_FALSE(progress.Window()->isVisible()) << "step " << i;
    }
    progress.End();
    EXPECT_EQ(progress.Window(), nullptr);
}

TEST_F(Progress, IsShownAtTheFirstStepAfterHalfASecond) {
    QtProgress progress(&main, Clock());
    progress.Begin("Rebuilding", 1000);
    // 1,000 steps over 10 seconds.
    for (int i = 1; i <= 1000; ++i) {
        now += 10;
        ASSERT_TRUE(progress.Step(i));
        // Step 50 falls at 500 ms and must still be hidden; step 51, at 510 ms, is the first to
        // show the window.
        const bool due = i * 10 > 500;
        ASSERT_EQ(progress.Window()->isVisible(), due) << "step " << i;
        // The main window is disabled during the operation, so it matters that the progress window
        // and its button still take input.
        if (i == 51) {
            EXPECT_TRUE(progress.Window()->isEnabled());
            EXPECT_TRUE(progress.Window()->StopButton().isEnabled());
            EXPECT_EQ(progress.Window()->windowTitle(), "Rebuilding");
        }
    }
}

TEST_F(Progress, TheMainWindowIsDisabledWhileItRuns) {
    {
        QtProgress progress(&main, Clock());
        progress.Begin("", 10);
        EXPECT_FALSE(main.isEnabled());
        // Asserted rather than expected, because the next line dereferences the pointer.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_EQ(progress.Window()->windowTitle(), "Bibrex");  // the application's title
        progress.End();
        EXPECT_TRUE(main.isEnabled());
        // Qt returns null only when no override cursor is left, so this shows that setting and
        // restoring the cursor were balanced.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // Nested: the inner one leaves the main window as the outer one keeps it.
    QtProgress outer(&main, Clock());
    outer.Begin("", 10);
    {
        QtProgress inner(&main, Clock());
        // The main window is already disabled here, so the inner End has to restore the state it
        // found, not simply enable the window.
        inner.Begin("", 10);
        inner.End();
        EXPECT_FALSE(main.isEnabled());
    }
    outer.End();
    EXPECT_TRUE(main.isEnabled());
}

TEST_F(Progress, TheMainWindowIsEnabledAgainAfterAnException) {
    // Declared outside the EXPECT_THROW block, so the factory is still installed while the dialog
    // inside is destroyed by unwinding.
    ScopedQtProgress install(Clock());
    install.Factory().SetMainWindow(&main);
    EXPECT_THROW(
        {
            CProgressDlg progress(0, 10);
            for (int i = 1; i <= 10; ++i) {
                now += 200;
                EXPECT_FALSE(main.isEnabled());
                // Step 3 came 600 ms after the start, past the half second, so the exception
                // leaves the block when the window is already due to be visible. No End is called;
                // the dialog's destructor has to do the cleanup.
                if (i == 5) throw std::runtime_error("record 5 failed");
                progress.Step(i);
            }
        },
        std::runtime_error);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The list of top-level widgets includes hidden ones, so a window that was merely hidden and
    // not destroyed would be found here.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<CProgressWindow*>(w), nullptr) << "a progress window is left";
}

TEST_F(Progress, TheFactoryFindsTheMainWindowByItself) {
    ScopedQtProgress install(Clock());
    // SetMainWindow is not called in this test, so the main window can be disabled only if the
    // factory looked it up.
    CProgressDlg progress(0, 10);
    EXPECT_FALSE(main.isEnabled());
}

// A stop is permanent for its progress object, so each route runs with a new one.
TEST_F(Progress, StopMakesTheNextStepAndEveryLaterOneReturnFalse) {
    const struct {
        const char* route;
        void (*stop)(CProgressWindow&);
    } routes[] = {
        {"Stop button", [](CProgressWindow& w) { QTest::mouseClick(&w.StopButton(), Qt::LeftButton); }},
        {"Escape", [](CProgressWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"close box", [](CProgressWindow& w) { w.close(); }},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        QtProgress progress(&main, Clock());
        progress.Begin("", 100);
        // 501 ms is the first moment past the limit. The window has to be visible before a click
        // or key is sent to it.
        now += 501;
        ASSERT_TRUE(progress.Step(1));
        ASSERT_TRUE(progress.Window()->isVisible());
        r.stop(*progress.Window());
        // The window disappears at the stop itself, before the operation has noticed it through
        // Step.
        EXPECT_FALSE(progress.Window()->isVisible());
        EXPECT_FALSE(progress.Step(2));
        // Neither more time nor the final position, 100 of 100, may turn the answer back to true.
        now += 1000;
        EXPECT_FALSE(progress.Step(3));
        EXPECT_FALSE(progress.Step(100));
        EXPECT_FALSE(main.isEnabled());  // until the operation ends
        progress.End();
        EXPECT_TRUE(main.isEnabled());
    }
}

TEST_F(Progress, StopReachesTheOperationThroughTheEventsStepLetsRun) {
    QtProgress progress(&main, Clock());
    progress.Begin("", 100);
    now += 501;
    ASSERT_TRUE(progress.Step(1));
    // A click waiting in the queue, as a user's would.
    QMetaObject::invokeMethod(&progress.Window()->StopButton(), "click", Qt::QueuedConnection);
    now += QtProgress::kPumpIntervalMs;
    EXPECT_FALSE(progress.Step(2));
}

TEST_F(Progress, AQuitRequestStopsTheOperationAndIsPassedOnWhenItEnds) {
    QuitCounter counter;
    QtProgress progress(&main, Clock());
    progress.Begin("", 100);
    ASSERT_TRUE(progress.Step(1));
    // postEvent takes ownership of the event, so it must come from the heap and is not deleted
    // here.
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
    now += QtProgress::kPumpIntervalMs;
    EXPECT_FALSE(progress.Step(2));
    EXPECT_TRUE(progress.QuitRequested());
    EXPECT_FALSE(progress.Step(3));
    // Runs the queue outside Step as well, to show that the held quit does not slip through before
    // End.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.quits, 0);  // held while the operation cleans up
    progress.End();
    // Events are processed once more before counting, so the quit is counted even if End posts it
    // instead of sending it directly.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.quits, 1);
}

TEST_F(Progress, WithoutAQuitRequestNoneIsPassedOn) {
    QuitCounter counter;
    QtProgress progress(&main, Clock());
    progress.Begin("", 10);
    // The steps cover 1,000 ms, so the window has been due and events have had time to run; End
    // must still not produce a quit of its own.
    for (int i = 1; i <= 10; ++i) {
        now += 100;
        ASSERT_TRUE(progress.Step(i));
    }
    progress.End();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.quits, 0);
}

TEST_F(Progress, TheBarFillsInProportionAndClamps) {
    // In the first row, position times 100 is 2,500,000,000, more than the 2,147,483,647 a 32-bit
    // long can hold, so the percentage needs wider arithmetic. A total of 0 must give 100 percent
    // without a division by zero, and -3 and 250 are clamped to 0 and 100.
    const struct {
        const char* name;
        long total, pos;
        int percent;
        bool full, empty;
    } cases[] = {
        {"0..50,000,000 at 25,000,000", 50'000'000, 25'000'000, 50, false, false},
        {"at the end", 100, 100, 100, true, false},
        {"past the end", 100, 250, 100, true, false},
        {"before the start", 100, -3, 0, false, true},
        {"an empty range is done", 0, 0, 100, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QtProgress progress(&main, Clock());
        progress.Begin("", c.total);
        progress.Step(c.pos);
        // The clock does not move in this test, so the bar must keep its values while the window
        // is still hidden.
        CProgressBar& bar = progress.Window()->Bar();
        const QRect inner = bar.InnerRect();
        EXPECT_EQ(bar.Percent(), c.percent);
        if (c.full) {
            // The filled edge is exclusive: left plus width is one pixel beyond QRect::right().
            EXPECT_EQ(bar.FilledEdge(), inner.left() + inner.width());
        }
        if (c.empty) {
            EXPECT_EQ(bar.FilledEdge(), inner.left());
        }
        if (c.percent == 50) {
            // Integer division, so with an odd width the edge is rounded down to a whole pixel.
            EXPECT_EQ(bar.FilledEdge(), inner.left() + inner.width() / 2);
        }
    }
}

TEST_F(Progress, TheBarRepaintsOnlyWhenItsEdgeOrPercentageMoves) {
    QtProgress progress(&main, Clock());
    progress.Begin("", 1'000'000);
    CProgressBar& bar = progress.Window()->Bar();
    progress.Step(500'000);
    // Taken after the first step, so the repaint for reaching 50 percent is already included.
    const int repaints = bar.TEST_repaints;
    // The 99 positions together cover less than 0.01 percent of the range, so the percentage stays
    // at 50.
    for (long pos = 500'001; pos < 500'100; ++pos) progress.Step(pos);  // far below one pixel
    EXPECT_EQ(bar.TEST_repaints, repaints);
    // From 50 to 60 percent both the edge and the percentage move, yet that may count as one
    // repaint only.
    progress.Step(600'000);
    EXPECT_EQ(bar.TEST_repaints, repaints + 1);
}

TEST_F(Progress, TheBarShowsItsFillAndPercentage) {
    QtProgress progress(&main, Clock());
    progress.Begin("", 200);
    now += 501;
    progress.Step(100);
    CProgressBar& bar = progress.Window()->Bar();
    // grab renders the bar into a pixmap. The checks below use widget coordinates as image pixels,
    // which match at a device pixel ratio of 1.
    const QImage image = bar.grab().toImage();
    const QRect inner = bar.InnerRect();
    const QPalette& pal = bar.palette();
    // The top row of the inner rectangle is clear of the text.
    EXPECT_EQ(image.pixelColor(inner.left() + 2, inner.top()), pal.color(QPalette::Highlight));
    // At 50 percent the right end is still unfilled, so it has the plain background colour.
    EXPECT_EQ(image.pixelColor(inner.left() + inner.width() - 3, inner.top()), pal.color(QPalette::Button));
    EXPECT_EQ(bar.Percent(), 50);
}

TEST_F(Progress, ShowsTheTextLineOnlyWhenThereIsOne) {
    QtProgress progress(&main, Clock());
    progress.Begin("", 10);
    now += 501;
    progress.Step(1);
    EXPECT_FALSE(progress.Window()->TextLine().isVisible());
    // Byte 0x96 is the en dash in Windows-1252 and has to arrive as U+2013. The space after it
    // also ends the hex escape, which would otherwise take in the digits.
    progress.SetText("Smith \x96 1999");  // an en dash in the program's text
    // No Step is called in between: SetText shows the line by itself.
    EXPECT_TRUE(progress.Window()->TextLine().isVisible());
    EXPECT_EQ(progress.Window()->TextLine().text(), QString::fromUtf8("Smith \u2013 1999"));
}

TEST_F(Progress, TheWindowGoesWithItsMainWindowAndTheOperationStops) {
    // A window of its own is used, not the fixture's, because it is destroyed in the middle of the
    // operation.
    auto owner = std::make_unique<QMainWindow>();
    owner->show();
    QtProgress progress(owner.get(), Clock());
    progress.Begin("", 10);
    ASSERT_TRUE(progress.Step(1));
    owner.reset();
    now += QtProgress::kPumpIntervalMs;
    EXPECT_FALSE(progress.Step(2));
    // End has no main window left to enable, but it must still remove the wait cursor.
    progress.End();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
