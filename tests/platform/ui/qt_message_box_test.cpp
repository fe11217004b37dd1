/*
 * Checks how Windows message box styles become Qt message boxes and how the answer becomes an ID
 * value again. The first test compares the computed layout with a table; the others call Show with
 * TEST_exec set, which receives the prepared QMessageBox and returns the button taken as pressed,
 * so no user is needed.
 */
#include "platform/ui/qt_message_box.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include "platform/core/report.h"

namespace {

using QB = QMessageBox;

TEST(MessageBoxLayoutForStyle, MapsButtonsIconsAndDefaults) {
    const struct {
        UINT style;
        std::vector<QB::StandardButton> buttons;
        std::vector<int> ids;
        // Counts from zero, so MB_DEFBUTTON2 gives 1 and MB_DEFBUTTON3 gives 2 if there are that
        // many buttons.
        std::size_t defaultIndex;
        // The answer when the box is closed without a button: Cancel where there is one, No for
        // yes/no, Abort for abort/retry/ignore, and OK when it stands alone.
        int escapeId;
        QB::Icon icon;
    } cases[] = {
        {MB_OK, {QB::Ok}, {IDOK}, 0, IDOK, QB::NoIcon},
        {MB_OKCANCEL | MB_ICONQUESTION, {QB::Ok, QB::Cancel}, {IDOK, IDCANCEL}, 0, IDCANCEL, QB::Question},
        {MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_DEFBUTTON3, {QB::Abort, QB::Retry, QB::Ignore},
         {IDABORT, IDRETRY, IDIGNORE}, 2, IDABORT, QB::Critical},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2, {QB::Yes, QB::No, QB::Cancel}, {IDYES, IDNO, IDCANCEL},
         1, IDCANCEL, QB::Warning},
        {MB_YESNO | MB_ICONASTERISK, {QB::Yes, QB::No}, {IDYES, IDNO}, 0, IDNO, QB::Information},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, {QB::Retry, QB::Cancel}, {IDRETRY, IDCANCEL}, 1, IDCANCEL, QB::NoIcon},
        // A default past the last button is the first; unknown types are OK.
        {MB_OK | MB_DEFBUTTON3, {QB::Ok}, {IDOK}, 0, IDOK, QB::NoIcon},
        {0x06 | 0x50, {QB::Ok}, {IDOK}, 0, IDOK, QB::NoIcon},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const MessageBoxLayout layout = MessageBoxLayoutForStyle(c.style);
        // Must stop the test on a mismatch, as the loop below indexes both lists by the expected
        // size.
        ASSERT_EQ(layout.buttons.size(), c.buttons.size());
        for (std::size_t i = 0; i < c.buttons.size(); ++i) {
            EXPECT_EQ(layout.buttons[i].button, c.buttons[i]);
            EXPECT_EQ(layout.buttons[i].id, c.ids[i]);
        }
        EXPECT_EQ(layout.defaultIndex, c.defaultIndex);
        EXPECT_EQ(layout.escapeId, c.escapeId);
        EXPECT_EQ(layout.icon, c.icon);
    }
}

TEST(QtMessageBox, ShowsPlainTextAndAnswersTheButtonPressed) {
    // The angle brackets could be taken for markup if Qt guessed the format, hence the check for
    // PlainText below.
    const CString text = "The URL <http://example.org/Caf\xE9> is not a valid html document.";
    for (QB::StandardButton press : {QB::Yes, QB::No, QB::Cancel}) {
        QtMessageBox box;
        QString shownText;
        QString title;
        // Starts with a value other than the expected one, as do the two buttons, so the checks
        // fail if TEST_exec is never called.
        Qt::TextFormat format = Qt::AutoText;
        QB::StandardButton defaultButton = QB::NoButton;
        QB::StandardButton escapeButton = QB::NoButton;
        box.TEST_exec = [&](QMessageBox& qbox) -> QAbstractButton* {
            shownText = qbox.text();
            title = qbox.windowTitle();
            format = qbox.textFormat();
            defaultButton = qbox.standardButton(qbox.defaultButton());
            escapeButton = qbox.standardButton(qbox.escapeButton());
            return qbox.button(press);
        };
        const int expected = press == QB::Yes ? IDYES : press == QB::No ? IDNO : IDCANCEL;
        EXPECT_EQ(box.Show(text, MB_YESNOCANCEL | MB_DEFBUTTON2, 0), expected);
        EXPECT_EQ(shownText, QString::fromUtf8("The URL <http://example.org/Caf\xC3\xA9> is not a valid html document."));
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(title, "Bibrex");
        EXPECT_EQ(defaultButton, QB::No);
        EXPECT_EQ(escapeButton, QB::Cancel);
    }
}

TEST(QtMessageBox, ClosingWithoutAButtonAnswersTheEscapeButton) {
    QtMessageBox box;
    box.TEST_exec = [](QMessageBox&) -> QAbstractButton* { return nullptr; };
    // A null button means the box was closed some other way, so the escape button of each style
    // decides.
    EXPECT_EQ(box.Show("x", MB_YESNO, 0), IDNO);
    EXPECT_EQ(box.Show("x", MB_OKCANCEL, 0), IDCANCEL);
    EXPECT_EQ(box.Show("x", MB_OK, 0), IDOK);
}

}  // namespace
