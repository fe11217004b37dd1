// The extended scroll view (a form that behaves like a dialog) and the
// Insert Symbol dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QDialog>
#include <memory>

#include "framework/ui/qt_text.h"
#include "records/ui/extended_scroll_view.h"
#include "records/ui/insert_symbol_dlg.h"
#include "records/ui/paige_edit.h"
#include "storage/ui/styled_text_exchange.h"

namespace {

// A form of eight styled fields, 60 pixels apart, exchanged with a list of
// strings.
class FormView : public CExtendedScrollView {
public:
    // Field i covers the content from y = 10 + 60i to 50 + 60i, so the last one ends at 470 within
    // a content height of 490. The ids run from 768 to 775 and have to match those in
    // DoDataExchange.
    FormView() {
        for (int i = 0; i < 8; ++i) {
            auto* edit = new CPaigeEdit;
            edit->Create(kPaigeStyleMultiLine, QRect(10, 10 + 60 * i, 200, 40), &Content(), 768 + i);
            AddControl(768 + i, *edit);
            edits.push_back(edit);
            values.emplace_back("field " + std::to_string(i));
        }
        SetScrollSizes(QSize(220, 10 + 60 * 8), 100, 12);
    }
    // Serves both directions, as dx decides: OnInitialUpdate fills the fields from values, and
    // losing the activation writes the fields back.
    void DoDataExchange(CDataExchange& dx) override {
        for (int i = 0; i < 8; ++i) DDX_StyledText(dx, 768 + i, values[static_cast<std::size_t>(i)]);
    }
    // Both vectors are indexed by field number, so edits[i] shows values[i].
    std::vector<CPaigeEdit*> edits;
    std::vector<CStyledString> values;
};

// Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier. sendEvent
// delivers at once, so the focus can be checked right after the call.
void PressTab(QWidget* target, bool back = false) {
    QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

TEST(StyledTextScrollView, TabScrollsTheNextFieldIntoViewWithAMargin) {
    FormView view;
    view.resize(240, 150);
    view.show();
    view.OnInitialUpdate();
    EXPECT_EQ(view.edits[3]->GetText(), "field 3");
    // Tab moves on from the focused field, so field 1 must have the focus first.
    view.edits[1]->setFocus();
    QApplication::processEvents();
    PressTab(view.edits[1]);
    EXPECT_TRUE(view.edits[2]->hasFocus());
    // Field 2 (top 130, bottom 170) does not fit a 150-pixel client area.
    const int top = view.edits[2]->mapTo(view.viewport(), QPoint(0, 0)).y();
    EXPECT_EQ(top, CExtendedScrollView::kTabScrollMargin);
    // From the last field Tab wraps to the first, which scrolls back.
    view.edits[7]->setFocus();
    PressTab(view.edits[7]);
    EXPECT_TRUE(view.edits[0]->hasFocus());
    // Field 0 starts at 10 in the content, so the view ends up scrolled to 10 minus the margin.
    EXPECT_EQ(view.edits[0]->mapTo(view.viewport(), QPoint(0, 0)).y(), CExtendedScrollView::kTabScrollMargin);
    PressTab(view.edits[0], true);
    EXPECT_TRUE(view.edits[7]->hasFocus());
    EXPECT_EQ(view.edits[0]->GetText(), "field 0") << "Tab typed nothing";
}

TEST(StyledTextScrollView, DeactivationSavesAndActivationRestoresTheFocus) {
    QMdiArea area;
    area.resize(600, 400);
    // The MDI area takes the view over with its subwindow and deletes it, so the test does not.
    auto* view = new FormView;
    QMdiSubWindow* first = area.addSubWindow(view);
    auto* otherEdit = new QLineEdit;
    QMdiSubWindow* second = area.addSubWindow(otherEdit);
    area.show();
    first->show();
    second->show();
    area.setActiveSubWindow(first);
    // Loads the fields from values, so it must come before the typing below, which it would
    // overwrite.
    view->OnInitialUpdate();
    view->edits[4]->setFocus();
    // Puts the caret at the start, so the inserted text comes before "field 4".
    view->edits[4]->SetSel(0, 0);
    view->edits[4]->InsertText("new ", -1);
    QApplication::processEvents();

    area.setActiveSubWindow(second);
    QApplication::processEvents();
    EXPECT_EQ(view->values[4].GetText(), "new field 4") << "saved when the view lost the activation";
    // The view remembers the field although the focus is now in the other window.
    EXPECT_EQ(view->GetFocusChild(), view->edits[4]);

    area.setActiveSubWindow(first);
    // The focus is given to the view itself, which has to hand it on to the remembered field.
    view->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(view->edits[4]->hasFocus());
}

TEST(StyledTextScrollView, EnsureVisibleScrollsByTheShift) {
    FormView view;
    view.resize(240, 150);
    view.show();
    view.ScrollTo(100);
    view.EnsureVisible(QPoint(0, 200));  // below the client area
    // The point is relative to the client area, so at scroll position 100 it is 300 in the
    // content. With a viewport 150 high the new position is 176, which puts the point at 124, 26
    // pixels above the lower edge.
    EXPECT_EQ(view.GetScrollPosition(), 100 + 200 - view.viewport()->height() + 26);
    const int at = view.GetScrollPosition();
    view.EnsureVisible(QPoint(0, 50));
    EXPECT_EQ(view.GetScrollPosition(), at) << "in view: no scroll";
}

TEST(StyledTextInsertSymbol, GridAndInsert) {
    std::vector<std::pair<CString, CString>> inserted;
    // Only its address matters: the dialog hands the pointer back to the callback unchanged.
    int owner = 0;
    CInsertSymbolDlg dialog(
        "", [&](const CString& ch, const CString& face, void* o) {
            EXPECT_EQ(o, &owner);
            inserted.emplace_back(ch, face);
        },
        &owner);
    dialog.show();
    QListWidget& grid = dialog.Grid();
    // The grid holds the codes 32 to 255 in 8 rows of 28, but its items run down the columns. Item
    // i has the code 32 + 28 * (i % 8) + i / 8: item 1 gives 60, item 8 gives 33 and item 223
    // gives 32 + 196 + 27 = 255.
    ASSERT_EQ(grid.count(), 224);
    EXPECT_EQ(grid.item(0)->text(), QStringLiteral(" "));
    EXPECT_EQ(grid.item(1)->text(), QStringLiteral("<"));  // column 0, row 1: 60
    EXPECT_EQ(grid.item(223)->text(), QString(QChar(0xFF)));
    // Item 1 lies below item 0 and item 8 right of it: column order.
    EXPECT_GT(grid.visualItemRect(grid.item(1)).top(), grid.visualItemRect(grid.item(0)).top());
    EXPECT_GT(grid.visualItemRect(grid.item(8)).left(), grid.visualItemRect(grid.item(0)).left());

    grid.setCurrentRow(1);
    // Index -1 clears the combo's selection, the case in which Insert must not call the callback.
    dialog.FontCombo().setCurrentIndex(-1);
    dialog.InsertButton().click();
    EXPECT_TRUE(inserted.empty()) << "no font selected: nothing";
    ASSERT_GT(dialog.FontCombo().count(), 0);
    dialog.FontCombo().setCurrentIndex(0);
    dialog.InsertButton().click();
    dialog.InsertButton().click();
    ASSERT_EQ(inserted.size(), 2u) << "the dialog stays open for more";
    EXPECT_EQ(inserted[0].first, "<");
    EXPECT_EQ(inserted[0].second, FromQString(dialog.FontCombo().currentText()));
    // Enter therefore closes the dialog instead of inserting.
    EXPECT_TRUE(dialog.CloseButton().isDefault());

    // The initial font is found by a prefix, whatever its case.
    const QString name = dialog.FontCombo().itemText(0);
    // Takes the first three letters of the first font in lower case. As it is first in the list,
    // no other font with the same beginning can be found before it. The empty callback is not
    // called, since Insert is not clicked.
    CInsertSymbolDlg again(FromQString(name.left(3).toLower()), {}, nullptr);
    EXPECT_EQ(again.FontCombo().currentText(), name);
}

}  // namespace

namespace {

// The same edit and key are tried in both kinds of window, so only the type of the top-level
// window can account for the difference.
TEST(StyledTextShortcutFilter, CtrlBInADialogEditButNotInAFrame) {
    for (bool inDialog : {true, false}) {
        std::unique_ptr<QWidget> window;
        if (inDialog) {
            window = std::make_unique<QDialog>();
        } else {
            window = std::make_unique<QWidget>();
        }
        auto* edit = new CPaigeEdit;
        edit->Create(kPaigeStyleMultiLine, QRect(0, 0, 200, 40), window.get(), 800);
        SetControlStyledText(*edit, CStyledString("word"));
        window->show();
        edit->setFocus();
        // The style check reads the selection, so the whole word is selected before the key is
        // pressed.
        edit->SelectAll();
        QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
        EXPECT_EQ(edit->GetSelStyleCheck(kEngineBold), inDialog ? 1 : 0) << (inDialog ? "dialog" : "frame");
        // In neither window may Ctrl+B replace the selected word with a typed character.
        EXPECT_EQ(edit->GetText(), "word");
    }
}

}  // namespace
