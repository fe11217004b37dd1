// The Subject Fields and Subject Terms dialogs as a user meets them: the
// field list's items and bits, OK only with something selected, the count
// labels, Select All and Select None, Cancel keeping the caller's values;
// the term list's mouse and key gestures through the real grid window, its
// highlight colours and the posted selection-change notice; the list's
// operations and their redraws and notices on a fake grid. Screenshots of
// both dialogs go to <build>/screenshots.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <charconv>
#include <set>
#include <string>
#include <vector>

#include "bibliography/term_select_list_box.h"
#include "bibliography/ui/select_terms_dlg.h"
#include "bibliography/ui/subject_fields_dlg.h"
#include "framework/ui/grid_list_window.h"
#include "framework/ui/qt_text.h"
#include "platform/core/charset.h"
#include "platform/core/file_system.h"
#include "platform/core/mem_file_system.h"
#include "storage/file/paged_file.h"
#include "storage/db/workform.h"
#include "storage/tree/object_store.h"
#include "storage/value/record_set.h"
#include "tests/support/fake_grid_kit.h"

namespace {

// Tests the two subject dialogs at three levels. The fields dialog is worked through its widgets;
// the terms dialog gets real Qt mouse and key events over a term tree kept in a memory file; the
// term list alone runs on a fake grid that counts redraws and notices. Gestures and operations
// stand in tables, each case giving the steps and the state they must leave. Selections hold row
// numbers, which Rows and Members convert to and from plain sets.
QString ScreenshotFolder() {
    const QString folder =
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath() +
        QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}

DBRecordSet Rows(std::initializer_list<int> rows) {
    DBRecordSet set;
    for (int r : rows) set.Add(r);
    return set;
}

// Copies the set into a std::set, which can be compared with a literal and is printed by gtest
// when a check fails. The walk starts at -1 and ends at the first negative result.
std::set<int> Members(const DBRecordSet& set) {
    std::set<int> out;
    for (int r = set.GetNext(-1); r >= 0; r = set.GetNext(r)) out.insert(r);
    return out;
}

// ---------------------------------------------------------------------------
// Subject Fields

class SubjectFieldsTest : public ::testing::Test {
protected:
    // The caller's side of the dialog: these three go into the constructor, and only a confirmed
    // Run may change them.
    CFieldSet fields;
    BOOL authors = TRUE;
    BOOL split = FALSE;
};

TEST_F(SubjectFieldsTest, ItemsAreWorkformsThenTheFortyFiveFields) {
    CSubjectFieldsDlg dlg(fields, authors, split);
    QListWidget& list = dlg.FieldList();
    ASSERT_EQ(list.count(), 46);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("Workforms"));
    // The names count from 0 while the labels count from 1, so item 1 reads "(01) " with names[0]
    // and item 45 reads "(45) " with names[44]. Together with Workforms that makes 46 items.
    const CWorkformNames names = StandardFieldNames();
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("(01) ") + ToQString(names[0]));
    EXPECT_EQ(list.item(45)->text(), QStringLiteral("(45) ") + ToQString(names[44]));
}

// Follows the label and the OK button from nothing selected to one item, back to none and on to
// all.
TEST_F(SubjectFieldsTest, NothingSelectedCannotBeConfirmed) {
    CSubjectFieldsDlg dlg(fields, authors, split);
    EXPECT_EQ(dlg.CountLabel().text(), QStringLiteral("0 Field(s) Selected"));
    EXPECT_FALSE(dlg.OkButton().isEnabled());
    // Enter on the default button goes through accept: it must refuse too.
    dlg.show();
    dlg.accept();
    // Accept was called directly, past the disabled button, and the dialog must still not end as
    // accepted.
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(fields.IsEmpty());

    dlg.FieldList().item(3)->setSelected(true);
    EXPECT_EQ(dlg.CountLabel().text(), QStringLiteral("1 Field(s) Selected"));
    EXPECT_TRUE(dlg.OkButton().isEnabled());
    dlg.OnSelectNone();
    EXPECT_FALSE(dlg.OkButton().isEnabled());
    dlg.OnSelectAll();
    // Select All includes the Workforms item, hence 46 and not 45.
    EXPECT_EQ(dlg.CountLabel().text(), QStringLiteral("46 Field(s) Selected"));
    EXPECT_TRUE(dlg.OkButton().isEnabled());
}

// Goes both ways for each case: items to bits through OK, then bits to items by opening a second
// dialog on the result.
TEST_F(SubjectFieldsTest, ItemsStandForBitsAndOkReadsThemBack) {
    // Bit 1 the workform name, bit k + 1 field k: the keywords (bit 46) are
    // the last item.
    struct Case {
        // Item i stands for bit i + 1, so the items 1, 7, 16 and 30 must give the bits 2, 8, 17
        // and 31. The items are listed in ascending order because the check at the end collects
        // them in that order.
        std::vector<int> items;
        std::vector<int> bits;
    };
    const Case cases[] = {
        {{0}, {1}},
        {{1, 7, 16, 30}, {2, 8, 17, 31}},
        {{45}, {46}},
        {{0, 45}, {1, 46}},
    };
    for (const Case& c : cases) {
        // Local values, not the fixture's, so each case starts from an empty set and unchanged
        // flags.
        CFieldSet chosen;
        BOOL a = TRUE;
        BOOL s = FALSE;
        CSubjectFieldsDlg dlg(chosen, a, s);
        dlg.TEST_exec = [&](CSubjectFieldsDlg& d) {
            for (int item : c.items) d.FieldList().item(item)->setSelected(true);
            // Both boxes are set to the opposite of their starting values, so a flag that OK
            // failed to write back would be noticed.
            d.AuthorsBox().setChecked(false);
            d.SplitBox().setChecked(true);
            d.OkButton().click();
            return d.result();
        };
        ASSERT_TRUE(dlg.Run());
        CFieldSet expected;
        for (int bit : c.bits) expected.Add(bit);
        EXPECT_TRUE(chosen == expected) << c.items.front();
        EXPECT_EQ(a, FALSE);
        EXPECT_EQ(s, TRUE);

        // Opening on that set selects the same items again.
        BOOL a2 = TRUE;
        BOOL s2 = TRUE;
        CSubjectFieldsDlg again(chosen, a2, s2);
        std::vector<int> selected;
        for (int i = 0; i < again.FieldList().count(); ++i)
            if (again.FieldList().item(i)->isSelected()) selected.push_back(i);
        EXPECT_EQ(selected, c.items);
        EXPECT_TRUE(again.AuthorsBox().isChecked());
        EXPECT_TRUE(again.SplitBox().isChecked());
    }
}

// Changes the selection and a box before cancelling. The set must still hold just bit 2 and
// authors must still be TRUE, which shows that the dialog works on its own state until OK.
TEST_F(SubjectFieldsTest, CancelKeepsTheCallersValues) {
    fields.Add(2);
    CSubjectFieldsDlg dlg(fields, authors, split);
    dlg.TEST_exec = [](CSubjectFieldsDlg& d) {
        d.OnSelectAll();
        d.AuthorsBox().setChecked(false);
        d.reject();
        return d.result();
    };
    EXPECT_FALSE(dlg.Run());
    EXPECT_EQ(fields.GetCount(), 1);
    EXPECT_TRUE(fields.Contains(2));
    EXPECT_EQ(authors, TRUE);
}

TEST_F(SubjectFieldsTest, Screenshot) {
    // Bits 2 and 46 show up as items 1 and 45, near the top and at the very end of the list.
    fields.Add(2);
    fields.Add(46);
    CSubjectFieldsDlg dlg(fields, authors, split);
    dlg.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dlg.grab().save(ScreenshotFolder() + QStringLiteral("/subject_fields.png")));
}

// ---------------------------------------------------------------------------
// Subject Terms

// A term tree as the subject index keeps one: keys in term order, each
// object a record set named by the displayed term.
class TermTree {
public:
    // Creates the file in whatever file system is current. The fixture therefore declares its
    // memory file system and the scope ahead of the tree.
    TermTree() {
        m_file.SetPathName("/subject-terms.bx");
        m_file.Open(CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
    }
    // Gives the file up without keeping its contents; the tree is needed only while the test runs.
    ~TermTree() { m_file.Abort(); }

    // The key is the name in upper case, so the order of the terms does not depend on case, while
    // the record set keeps the name as it is to be displayed. The number of ids becomes the count
    // in the second column.
    void Add(const CString& name, std::initializer_list<int> ids) {
        DBRecordSet set(name);
        for (int id : ids) set.Add(id);
        ASSERT_TRUE(m_store.WriteObject(set, charset::Upper(name)));
    }
    BTStringKeyStore& Store() { return m_store; }

private:
    // Declared before the store, which is built on its address and has to be destroyed first.
    BTPagedFile m_file;
    BTStringKeyStore m_store{&m_file};
};

// The names are in alphabetical order, so i, from 0 to 9, is also the row of the term in the list.
CString TermName(int i) {
    static const char* const names[] = {"Ants",  "Bees",   "Cats",   "Dogs",  "Eels",
                                        "Frogs", "Geckos", "Horses", "Ibis",  "Jays"};
    return names[i];
}

class SubjectTermsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every term gets record 1 and one record of its own: Cats, i = 2, gets 1 and 4. Each row
        // therefore shows a count of 2.
        for (int i = 0; i < 10; ++i) tree.Add(TermName(i), {1, i + 2});
    }
    // The centre of row's term cell in the view's viewport.
    static QPoint RowPoint(CSelectTermsDlg& dlg, int row) {
        // Asks the view for the cell's rectangle, which has a usable place only once the view is
        // laid out. Tests that use the mouse show the dialog first.
        QTableView* view = dlg.Grid().GetView();
        return view->visualRect(view->model()->index(row, 0)).center();
    }
    // Builds a mouse event at the row's centre and sends it straight to the viewport. sendEvent
    // returns after the event has been handled, so gestures take effect in order.
    static void Mouse(CSelectTermsDlg& dlg, QEvent::Type type, int row, Qt::KeyboardModifiers keys) {
        QWidget* viewport = dlg.Grid().GetView()->viewport();
        const QPoint at = RowPoint(dlg, row);
        // Qt reports the buttons still down after the event: a release carries none, while a press
        // or a drag move carries the left button.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, keys);
        QApplication::sendEvent(viewport, &event);
    }
    // Reads the selection from the colours the model hands out, independently of the list's own
    // record of it.
    static std::set<int> Shown(CSelectTermsDlg& dlg) {
        // What the grid paints: rows whose cells come in highlight colours.
        QAbstractItemModel* model = dlg.Grid().GetView()->model();
        const QColor lit = dlg.Grid().palette().color(QPalette::Active, QPalette::Highlight);
        const QColor litText = dlg.Grid().palette().color(QPalette::Active, QPalette::HighlightedText);
        std::set<int> rows;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex cell = model->index(r, 1);
            const QColor back = model->data(cell, Qt::BackgroundRole).value<QBrush>().color();
            const QColor text = model->data(cell, Qt::ForegroundRole).value<QBrush>().color();
            if (back == lit) {
                // Highlighted background and highlighted text must come together, or the row would
                // be hard to read.
                EXPECT_EQ(text, litText) << r;
                rows.insert(r);
            }
        }
        return rows;
    }

    // Order matters: the scope makes fs the current file system, and tree creates its file as soon
    // as it is constructed. Destruction runs the other way, so the tree is gone before its file
    // system.
    CMemFileSystem fs;
    CFileSystemScope scope{fs};
    TermTree tree;
};

// Row 2 is the third term in key order, Cats, with the two records it was given in SetUp.
TEST_F(SubjectTermsTest, RowsAreTermsWithCounts) {
    DBRecordSet selection;
    CSelectTermsDlg dlg(&tree.Store(), selection);
    QAbstractItemModel* model = dlg.Grid().GetView()->model();
    ASSERT_EQ(model->rowCount(), 10);
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), QStringLiteral("Cats"));
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), QStringLiteral("2"));
}

// The mouse and key table: each gesture list from a fresh dialog (row 0
// current, nothing selected) against the selection it leaves, the rows
// painted highlighted and the label the posted notice brings.
TEST_F(SubjectTermsTest, MouseAndKeyTable) {
    enum Kind { kClick, kPress, kMove, kRelease, kKey };
    struct Gesture {
        Kind kind;
        // For the mouse kinds a row number. A key gesture puts its Qt key code here, which is cast
        // back when the key is sent.
        int row;  // the key for kKey
        Qt::KeyboardModifiers keys = Qt::NoModifier;
    };
    struct Case {
        const char* name;
        std::vector<Gesture> gestures;
        std::set<int> selected;
        // Kept apart from the selection, because the two can differ: after clicking 3,
        // ctrl+clicking 5 and ctrl+clicking 3 again, row 5 is selected and row 3 is current.
        int current;
    };
    const auto C = Qt::ControlModifier;
    const auto S = Qt::ShiftModifier;
    // A drag selects from the pressed row to the pointer and drops what it leaves: pressing 4,
    // moving to 6 and then to 2 ends with 2, 3 and 4. Shift extends from the current row and keeps
    // other rows: 8, ctrl+1 and shift+3 give 1, 2, 3 and 8. Plain arrows move the current row
    // without selecting, and space selects but does not toggle. A letter goes to the type-ahead
    // text and leaves row 0 current here.
    const Case cases[] = {
        {"click", {{kClick, 3}}, {3}, 3},
        {"click the current row", {{kClick, 0}}, {0}, 0},
        {"click moves the selection", {{kClick, 3}, {kClick, 5}}, {5}, 5},
        {"click after many", {{kClick, 2}, {kClick, 4, S}, {kClick, 7}}, {7}, 7},
        {"ctrl+click adds", {{kClick, 3}, {kClick, 5, C}}, {3, 5}, 5},
        {"ctrl+click removes", {{kClick, 3}, {kClick, 5, C}, {kClick, 3, C}}, {5}, 3},
        {"ctrl+click the current row", {{kClick, 3}, {kClick, 3, C}}, {}, 3},
        {"shift+click down", {{kClick, 2}, {kClick, 5, S}}, {2, 3, 4, 5}, 5},
        {"shift+click up", {{kClick, 5}, {kClick, 2, S}}, {2, 3, 4, 5}, 2},
        {"shift+click keeps others", {{kClick, 8}, {kClick, 1, C}, {kClick, 3, S}}, {1, 2, 3, 8}, 3},
        {"shift+click the current row", {{kClick, 4}, {kClick, 4, S}}, {4}, 4},
        {"drag down", {{kPress, 2}, {kMove, 3}, {kMove, 5}, {kRelease, 5}}, {2, 3, 4, 5}, 5},
        {"drag up", {{kPress, 6}, {kMove, 4}, {kRelease, 4}}, {4, 5, 6}, 4},
        {"drag back clears", {{kPress, 2}, {kMove, 6}, {kMove, 4}, {kRelease, 4}}, {2, 3, 4}, 4},
        {"drag across the anchor", {{kPress, 4}, {kMove, 6}, {kMove, 2}, {kRelease, 2}}, {2, 3, 4}, 2},
        {"ctrl+drag keeps others", {{kClick, 0}, {kPress, 4, C}, {kMove, 6, C}, {kRelease, 6, C}}, {0, 4, 5, 6}, 6},
        {"moving after the release selects nothing", {{kClick, 2}, {kMove, 5}}, {2}, 2},
        {"arrows move only", {{kKey, Qt::Key_Down}, {kKey, Qt::Key_Down}}, {}, 2},
        {"space selects", {{kKey, Qt::Key_Down}, {kKey, Qt::Key_Down}, {kKey, Qt::Key_Space}}, {2}, 2},
        {"space twice stays selected", {{kKey, Qt::Key_Space}, {kKey, Qt::Key_Space}}, {0}, 0},
        {"space adds", {{kClick, 1}, {kKey, Qt::Key_Down}, {kKey, Qt::Key_Down}, {kKey, Qt::Key_Space}}, {1, 3}, 3},
        {"shift+down extends", {{kClick, 1}, {kKey, Qt::Key_Down, S}, {kKey, Qt::Key_Down, S}}, {1, 2, 3}, 3},
        {"shift+end extends", {{kClick, 7}, {kKey, Qt::Key_End, S}}, {7, 8, 9}, 9},
        {"letters search", {{kKey, Qt::Key_G}}, {}, 0},
    };
    for (const Case& c : cases) {
        DBRecordSet selection;
        CSelectTermsDlg dlg(&tree.Store(), selection);
        // Shown and laid out before the first gesture, since RowPoint takes its coordinates from
        // the visible view.
        dlg.show();
        QCoreApplication::processEvents();
        QWidget* view = dlg.Grid().GetView();
        for (const Gesture& g : c.gestures) {
            switch (g.kind) {
                case kClick:
                    // A click is a press and a release on one row with no move between them, so it
                    // must not act as a drag.
                    Mouse(dlg, QEvent::MouseButtonPress, g.row, g.keys);
                    Mouse(dlg, QEvent::MouseButtonRelease, g.row, g.keys);
                    break;
                case kPress:
                    Mouse(dlg, QEvent::MouseButtonPress, g.row, g.keys);
                    break;
                case kMove:
                    Mouse(dlg, QEvent::MouseMove, g.row, g.keys);
                    break;
                case kRelease:
                    Mouse(dlg, QEvent::MouseButtonRelease, g.row, g.keys);
                    break;
                case kKey:
                    QTest::keyClick(view, static_cast<Qt::Key>(g.row), g.keys);
                    break;
            }
        }
        // A plain move after a release carries no button: the view drops it.
        QCoreApplication::processEvents();
        // The same expected set is held against the list's selection and against the painted rows,
        // which catches a change that was stored but not shown.
        EXPECT_EQ(Members(dlg.List().GetSelection()), c.selected) << c.name;
        EXPECT_EQ(Shown(dlg), c.selected) << c.name;
        EXPECT_EQ(dlg.Grid().GetCurrentRow(), c.current) << c.name;
        const QString label = QString::number(c.selected.size()) + QStringLiteral(" Term(s) Selected");
        // The label follows a posted notice, so it is right only after the events above have been
        // processed.
        EXPECT_EQ(dlg.CountLabel().text(), label) << c.name;
        EXPECT_EQ(dlg.OkButton().isEnabled(), !c.selected.empty()) << c.name;
        // keyClick without Shift types a small letter, so the text holds "g" although the key is
        // named Key_G.
        if (c.name == std::string("letters search")) {
            EXPECT_EQ(dlg.List().GetTypeAheadText(), "g");
        }
    }
}

// The dialog opens on rows 1 and 4. Toggling 4 takes it out and selecting 9 adds it, so OK hands
// back 1 and 9 in the caller's own set.
TEST_F(SubjectTermsTest, StartsFromTheCallersChoiceAndOkReadsItBack) {
    DBRecordSet selection = Rows({1, 4});
    CSelectTermsDlg dlg(&tree.Store(), selection);
    // Works without showing the dialog, because the colours are asked from the model and not read
    // from pixels.
    EXPECT_EQ(Shown(dlg), (std::set<int>{1, 4}));
    EXPECT_EQ(dlg.CountLabel().text(), QStringLiteral("2 Term(s) Selected"));
    EXPECT_TRUE(dlg.OkButton().isEnabled());
    dlg.TEST_exec = [](CSelectTermsDlg& d) {
        d.List().Toggle(4);
        d.List().Select(9);
        d.OkButton().click();
        return d.result();
    };
    ASSERT_TRUE(dlg.Run());
    EXPECT_EQ(Members(selection), (std::set<int>{1, 9}));
}

// Label and button are checked right after each call, with no event processing between. The dialog
// has to bring them up to date itself, all the more as the list's SelectAll posts no notice.
TEST_F(SubjectTermsTest, SelectAllSelectNoneAndCancel) {
    DBRecordSet selection = Rows({3});
    CSelectTermsDlg dlg(&tree.Store(), selection);
    dlg.TEST_exec = [](CSelectTermsDlg& d) {
        d.OnSelectAll();
        EXPECT_EQ(d.CountLabel().text(), QStringLiteral("10 Term(s) Selected"));
        EXPECT_EQ(d.List().GetSelectedCount(), 10);
        d.OnSelectNone();
        EXPECT_EQ(d.CountLabel().text(), QStringLiteral("0 Term(s) Selected"));
        EXPECT_FALSE(d.OkButton().isEnabled());
        // Selects everything again so that there is a real change to throw away; the caller must
        // still have only row 3.
        d.OnSelectAll();
        d.reject();
        return d.result();
    };
    EXPECT_FALSE(dlg.Run());
    EXPECT_EQ(Members(selection), (std::set<int>{3}));
}

// With no rows even Select All leaves nothing selected, so OK stays disabled and a direct accept
// is refused as well.
TEST_F(SubjectTermsTest, AnEmptyIndexCannotBeConfirmed) {
    BTPagedFile file;
    file.SetPathName("/empty-terms.bx");
    file.Open(CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
    // A store of its own with nothing written to it, since the fixture's tree already has ten
    // terms.
    BTStringKeyStore store(&file);
    DBRecordSet none;
    CSelectTermsDlg onEmpty(&store, none);
    EXPECT_EQ(onEmpty.Grid().GetView()->model()->rowCount(), 0);
    EXPECT_EQ(onEmpty.CountLabel().text(), QStringLiteral("0 Term(s) Selected"));
    EXPECT_FALSE(onEmpty.OkButton().isEnabled());
    onEmpty.OnSelectAll();
    EXPECT_FALSE(onEmpty.OkButton().isEnabled());
    onEmpty.show();
    onEmpty.accept();
    EXPECT_NE(onEmpty.result(), QDialog::Accepted);
    file.Abort();
}

TEST_F(SubjectTermsTest, Screenshot) {
    DBRecordSet selection = Rows({1, 2, 6});
    CSelectTermsDlg dlg(&tree.Store(), selection);
    dlg.show();
    // Lets the dialog lay itself out and paint before the picture is taken.
    QCoreApplication::processEvents();
    ASSERT_TRUE(dlg.grab().save(ScreenshotFolder() + QStringLiteral("/subject_terms.png")));
}

// ---------------------------------------------------------------------------
// The list's operations on a fake grid: what each changes, what it redraws
// and whether it posts the notice.

class TermSelectListTest : public SubjectTermsTest {
protected:
    // The tree is filled by the base class first, then the list is bound to the fake grid, and
    // only then does it receive the index.
    void SetUp() override {
        SubjectTermsTest::SetUp();
        kit.Bind(list);
        list.SetIndex(&kit, &tree.Store(), TRUE);
    }
    // Forgets the redraws and notices caused by preparing a case, so that what is counted
    // afterwards comes from the operation alone.
    void Reset() {
        kit.m_redrawnRows.clear();
        kit.m_fullRedraws = 0;
        kit.m_rowNotifications = 0;
    }
    // Declared before the list that is bound to it, so the list is destroyed first.
    FakeGridKit kit{600, 20};
    CTermSelectListBox list;
};

TEST_F(TermSelectListTest, OperationsTable) {
    struct Case {
        const char* name;
        std::set<int> before;
        std::function<void(CTermSelectListBox&)> op;
        std::set<int> after;
        std::vector<long> redrawnRows;
        // A full redraw and single redrawn rows are separate expectations: the full one is
        // expected with an empty row list.
        bool fullRedraw;
        // Whether the operation posts the selection-change notice, which the kit counts as a row
        // notification.
        bool posts;
    };
    // SelectOnly repaints just the two rows concerned when one row was selected, here 2 and 5, and
    // the whole list when none or several were. Choosing the row already selected repaints nothing
    // but still posts. Rows outside 0 to 9, such as 10 and -1, change nothing and post nothing.
    // SelectAll is the one that changes the selection without a notice.
    const Case cases[] = {
        {"SelectOnly from one", {2}, [](auto& l) { l.SelectOnly(5); }, {5}, {2, 5}, false, true},
        {"SelectOnly the same", {5}, [](auto& l) { l.SelectOnly(5); }, {5}, {}, false, true},
        {"SelectOnly from none", {}, [](auto& l) { l.SelectOnly(5); }, {5}, {}, true, true},
        {"SelectOnly from many", {1, 2}, [](auto& l) { l.SelectOnly(5); }, {5}, {}, true, true},
        {"SelectOnly outside", {1}, [](auto& l) { l.SelectOnly(10); }, {1}, {}, false, false},
        {"Toggle on", {1}, [](auto& l) { l.Toggle(4); }, {1, 4}, {4}, false, true},
        {"Toggle off", {1, 4}, [](auto& l) { l.Toggle(4); }, {1}, {4}, false, true},
        {"Toggle outside", {1}, [](auto& l) { l.Toggle(-1); }, {1}, {}, false, false},
        {"Select", {}, [](auto& l) { l.Select(3); }, {3}, {3}, false, true},
        {"Deselect", {3, 4}, [](auto& l) { l.Deselect(3); }, {4}, {3}, false, true},
        {"SelectNone", {3, 4}, [](auto& l) { l.SelectNone(); }, {}, {}, true, true},
        {"SelectAll posts nothing", {3}, [](auto& l) { l.SelectAll(); }, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, true,
         false},
    };
    for (const Case& c : cases) {
        DBRecordSet before;
        for (int r : c.before) before.Add(r);
        // Must come before Reset, since setting the selection may itself redraw.
        list.SetSelection(before);
        Reset();
        c.op(list);
        EXPECT_EQ(Members(list.GetSelection()), c.after) << c.name;
        EXPECT_EQ(list.GetSelectedCount(), static_cast<long>(c.after.size())) << c.name;
        std::vector<long> redrawn = kit.m_redrawnRows;
        // Sorted because only the set of redrawn rows is fixed, not the order in which the list
        // redraws them.
        std::sort(redrawn.begin(), redrawn.end());
        EXPECT_EQ(redrawn, c.redrawnRows) << c.name;
        EXPECT_EQ(kit.m_fullRedraws > 0, c.fullRedraw) << c.name;
        EXPECT_EQ(kit.m_rowNotifications > 0, c.posts) << c.name;
        // Asks for every row one by one, so a wrong row cannot hide behind a right total.
        for (int r = 0; r < 10; ++r) EXPECT_EQ(list.IsSelected(r) != FALSE, c.after.count(r) == 1) << c.name << r;
    }
}

// SelectRange leaves the current row itself out: from row 2 to 5 it selects 3, 4 and 5. In the
// dialog's shift+click, row 2 is in the result because the click before had selected it. Only a
// range onto the current row selects that row.
TEST_F(TermSelectListTest, RangesFromTheCurrentRow) {
    struct Case {
        const char* name;
        long current;
        std::function<void(CTermSelectListBox&)> op;
        std::set<int> after;
    };
    const Case cases[] = {
        {"range down excludes the current row", 2, [](auto& l) { l.SelectRange(5); }, {3, 4, 5}},
        {"range up excludes the current row", 6, [](auto& l) { l.SelectRange(3); }, {3, 4, 5}},
        {"range onto the current row", 4, [](auto& l) { l.SelectRange(4); }, {4}},
        {"drag from the anchor", 2,
         [](auto& l) {
             // The first call, on the current row, stands for the press and includes that row; the
             // later calls are the moves.
             l.DragSelect(2);
             l.DragSelect(5);
         },
         {2, 3, 4, 5}},
        {"drag back", 2,
         [](auto& l) {
             // Going out to 7 and back to 3 must drop rows 4 to 7 again and leave 2 and 3.
             l.DragSelect(2);
             l.DragSelect(7);
             l.DragSelect(3);
         },
         {2, 3}},
    };
    for (const Case& c : cases) {
        // One list serves all cases, so it is emptied and given its current row before each one.
        list.SetSelection(DBRecordSet());
        kit.SetCurrentRow(c.current);
        Reset();
        c.op(list);
        EXPECT_EQ(Members(list.GetSelection()), c.after) << c.name;
        EXPECT_GT(kit.m_rowNotifications, 0) << c.name;
    }
}

// Row 1 is current but not selected and row 4 is selected but not current, so a list that coloured
// the current row would fail on both.
TEST_F(TermSelectListTest, CellColoursFollowTheSelectionNotTheCurrentRow) {
    list.SetSelection(Rows({4}));
    kit.SetCurrentRow(1);
    for (long r : {1L, 4L}) {
        GridNotify n;
        n.row = r;
        n.column = 0;
        ASSERT_TRUE(list.OnGetCellText(n));
        const bool lit = r == 4;
        EXPECT_EQ(n.backColor, lit ? GridColor::Highlight : GridColor::Window) << r;
        EXPECT_EQ(n.textColor, lit ? GridColor::HighlightText : GridColor::WindowText) << r;
    }
}

}  // namespace
