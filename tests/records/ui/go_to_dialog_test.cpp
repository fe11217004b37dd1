// The Go To window offscreen: the items and the label of the caller's
// sort, the caret after a typed letter, a combo choice that moves the label,
// and what OK gives back.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "records/ui/go_to_dialog.h"
#include "tests/records/records_fixture.h"
#include "tests/support/ui/dialog_fit.h"

namespace rectest {
namespace {

class GoToDialogTest : public RecordsTest {};

TEST_F(GoToDialogTest, OpensWithTheListsSortAndTheCaretAfterTheLetter) {
    DBDocument* doc = Open("goto.bdt");
    ASSERT_NE(doc, nullptr);
    CGoToDlg model(doc);
    model.m_strText = "k";
    model.m_nSortSlot = 0;
    CGoToDialog dialog(model);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::qWait(10);
    EXPECT_EQ(dialog.SortCombo().objectName(), "2340");
    EXPECT_EQ(dialog.SortCombo().count(), 8);
    EXPECT_EQ(dialog.SortCombo().currentText(), "Record Number");
    EXPECT_EQ(dialog.Label().text(), "&Go to Record Number:");
    EXPECT_EQ(dialog.TextEdit().text(), "k");
    EXPECT_EQ(dialog.TextEdit().cursorPosition(), 1);
    EXPECT_FALSE(dialog.TextEdit().hasSelectedText());
    EXPECT_EQ(dialog.TextEdit().maxLength(), 255);

    // The user goes on typing, picks "Title/Date" and presses OK.
    QTest::keyClicks(&dialog.TextEdit(), "in");
    dialog.SortCombo().setCurrentIndex(3);
    emit dialog.SortCombo().activated(3);
    EXPECT_EQ(dialog.Label().text(), "&Go to Title:");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(model.m_strText, "kin");
    EXPECT_EQ(model.m_nSortSlot, 4);
}

TEST_F(GoToDialogTest, IsSizedByWhatItShowsWhicheverSortIsChosen) {
    DBDocument* doc = Open("goto.bdt");
    ASSERT_NE(doc, nullptr);
    CGoToDlg model(doc);
    model.m_nSortSlot = 12;  // a slot above 7: a ninth item with the sort's own name
    CGoToDialog dialog(model);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_EQ(dialog.SortCombo().count(), 9);
    for (int item = 0; item < dialog.SortCombo().count(); ++item) {
        SCOPED_TRACE(item);
        dialog.SortCombo().setCurrentIndex(item);
        emit dialog.SortCombo().activated(item);
        QTest::qWait(1);
        bxtest::ExpectNothingClipped(dialog, "Go To");
        bxtest::ExpectSizedByLayout(dialog, "Go To");
    }
    // A name fits the text field.
    EXPECT_GE(dialog.TextEdit().width(), 30 * dialog.TextEdit().fontMetrics().averageCharWidth());
    // Pulling at the window changes nothing.
    const QSize size = dialog.size();
    dialog.resize(size * 3);
    QTest::qWait(1);
    EXPECT_EQ(dialog.size(), size);
}

}  // namespace
}  // namespace rectest
