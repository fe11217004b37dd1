/*
 * Checks that an exception leaving an event handler or timer slot is turned into a message box and
 * does not end the event loop. The tests raise exceptions through posted events, timers and direct
 * sends, with a scripted box installed to count what the user would see. They depend on the
 * running application object being a BxApplication, which the first test confirms.
 */
#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QTimer>
#include <stdexcept>

#include "platform/core/report.h"
#include "tests/support/scripted_ui.h"

namespace {

// Custom event types start above QEvent::User, so they cannot be mistaken for Qt's own.
const QEvent::Type kThrow = static_cast<QEvent::Type>(QEvent::User + 1);
const QEvent::Type kRecord = static_cast<QEvent::Type>(QEvent::User + 2);

// An object whose handler for kThrow throws what the test says.
class Thrower : public QObject {
public:
    std::function<void()> raise;
    int recorded = 0;

protected:
    // Returning true marks an event as handled. For kThrow that line is reached only if raise
    // comes back normally.
    bool event(QEvent* e) override {
        if (e->type() == kThrow) {
            raise();
            return true;
        }
        if (e->type() == kRecord) {
            ++recorded;
            return true;
        }
        return QObject::event(e);
    }
};

TEST(BxApplication, IsTheTestApplication) { EXPECT_NE(dynamic_cast<BxApplication*>(QCoreApplication::instance()), nullptr); }

// The number of boxes depends on the exception: CUserException is silent, the others show one.
// ShowMessageAndAbort also ends in one box, so its message is not repeated.
TEST(BxApplication, AHandlerThatThrowsShowsOneBoxAndTheLoopGoesOn) {
    const struct {
        const char* name;
        std::function<void()> raise;
        std::size_t boxes;
    } cases[] = {
        {"file exception", [] { throw CFileException(CFileException::fileNotFound, 2, "/data/Papers.bdt"); }, 1},
        {"reported failure", [] { ShowMessageAndAbort(5284, "12x"); }, 1},
        {"user exception", [] { throw CUserException(); }, 0},
        {"std exception", [] { throw std::runtime_error("bad state"); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bxtest::ScriptedMessageBox box;
        bxtest::ScopedMessageBox install(box);
        Thrower target;
        target.raise = c.raise;
        // postEvent takes ownership of the event, hence the allocation. Posted events of equal
        // priority arrive in order, so kRecord is delivered after the throw.
        QCoreApplication::postEvent(&target, new QEvent(kThrow));
        QCoreApplication::postEvent(&target, new QEvent(kRecord));
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);  // queued after both events
        loop.exec();
        EXPECT_EQ(target.recorded, 1);  // the next event was still delivered
        EXPECT_EQ(box.Messages().size(), c.boxes);
    }
}

TEST(BxApplication, AThrowingTimerSlotIsReported) {
    bxtest::ScriptedMessageBox box;
    bxtest::ScopedMessageBox install(box);
    QEventLoop loop;
    bool after = false;
    QTimer::singleShot(0, [] { throw CArchiveException(CArchiveException::badSchema); });
    // Fires after the throwing timer and is the only thing that quits the loop, so the loop must
    // have survived the exception.
    QTimer::singleShot(10, [&] {
        after = true;
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(after);
    CString expected;
    // Takes the expected text from a second exception with the same cause, which keeps the test
    // independent of the wording.
    CArchiveException(CArchiveException::badSchema).GetErrorMessage(expected);
    EXPECT_EQ(box.Texts(), CStringArray{expected});
}

TEST(BxApplication, ADirectlySentEventIsGuardedToo) {
    bxtest::ScriptedMessageBox box;
    bxtest::ScopedMessageBox install(box);
    Thrower target;
    target.raise = [] { throw CMemoryException(); };
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and no loop is needed.
    QEvent e(kThrow);
    // The handler throws before it can return true, so the guarded send reports the event as not
    // handled.
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &e));
    EXPECT_EQ(box.Messages().size(), 1u);
}

}  // namespace
