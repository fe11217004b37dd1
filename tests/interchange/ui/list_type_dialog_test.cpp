// The list type dialog (3201 "New") of the text list conversion: what it
// offers for the program's list templates, what OK, a double click and
// Cancel give back, when it is not shown at all, and a screenshot.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "framework/file_document_template.h"
#include "interchange/list_doc.h"
#include "interchange/ui/list_type_dialog.h"

namespace {

class ListTypeDialogTest : public ::testing::Test {
protected:
    // The prompt is installed while m_previous is initialised. As m_previous is declared after
    // prompt, the object whose address is passed is already built; keep that order.
    ListTypeDialogTest() : m_previous(ui::SetListTypePrompt(&prompt)) {}
    // The destructor's body runs before the members go, so the earlier prompt is back in place
    // before this one is destroyed.
    ~ListTypeDialogTest() override { ui::SetListTypePrompt(m_previous); }

    CFileDocTemplate journals{10, RUNTIME_CLASS(CJournalListDoc), 0x8007, 769};
    CFileDocTemplate terms{11, RUNTIME_CLASS(CTermListDoc), 0x8006, 769};
    // A resource without a document string: no file-new name.
    CFileDocTemplate unnamed{9990, RUNTIME_CLASS(CTermListDoc), 0x8006, 769};
    QtListTypePrompt prompt;

private:
    IListTypePrompt* m_previous;
};

TEST_F(ListTypeDialogTest, OffersTheFileNewNamesWithTheFirstSelectedAndGivesThePickedTemplate) {
    struct Case {
        const char* name;
        std::function<int(CListTypeDlg&)> act;
        CDocTemplate* expected;
    };
    const Case cases[] = {
        {"OK on the first", [](CListTypeDlg&) { return int(QDialog::Accepted); }, &journals},
        {"OK on the second",
         [](CListTypeDlg& dlg) {
             dlg.List()->setCurrentRow(1);
             return int(QDialog::Accepted);
         },
         &terms},
        {"double click",
         [](CListTypeDlg& dlg) {
             // The item rectangle and the clicks need a visible list with a layout, so this case
             // shows the dialog itself.
             dlg.show();
             QListWidget* list = dlg.List();
             const QRect rect = list->visualItemRect(list->item(1));
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
             // The double click has to close the dialog by itself. Without that, result() is still
             // Rejected and the case gives no template.
             return dlg.result();
         },
         &terms},
        {"nothing selected",
         [](CListTypeDlg& dlg) {
             // clearSelection keeps the current row, so OK must go by the selection: a choice by
             // currentRow would still give the first template.
             dlg.List()->clearSelection();
             return int(QDialog::Accepted);
         },
         nullptr},
        {"Cancel", [](CListTypeDlg&) { return int(QDialog::Rejected); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int shown = 0;
        prompt.TEST_exec = [&](CListTypeDlg& dlg) {
            ++shown;
            EXPECT_EQ(dlg.windowTitle(), "New");
            EXPECT_EQ(dlg.List()->objectName(), "100");
            EXPECT_EQ(dlg.List()->count(), 2);
            EXPECT_EQ(dlg.List()->item(0)->text(), "Journal List");
            EXPECT_EQ(dlg.List()->item(1)->text(), "Term List");
            EXPECT_EQ(dlg.List()->currentRow(), 0);
            return c.act(dlg);
        };
        // The unnamed template stands in the middle, so row 1 of the list is the third one passed.
        // Using the row as an index into the caller's templates would give the unnamed one.
        EXPECT_EQ(ChooseListTemplate({&journals, &unnamed, &terms}), c.expected);
        EXPECT_EQ(shown, 1);
    }
}

TEST_F(ListTypeDialogTest, OneEntryIsTakenWithoutTheDialogAndNoneGivesNothing) {
    int shown = 0;
    prompt.TEST_exec = [&](CListTypeDlg&) {
        ++shown;
        return int(QDialog::Accepted);
    };
    // The unnamed template is dropped before the entries are counted: two are passed, one is left,
    // and that one is returned without a question.
    EXPECT_EQ(ChooseListTemplate({&unnamed, &terms}), &terms);
    EXPECT_EQ(ChooseListTemplate({&unnamed}), nullptr);
    EXPECT_EQ(ChooseListTemplate({}), nullptr);
    EXPECT_EQ(shown, 0);
}

TEST_F(ListTypeDialogTest, Screenshot) {
    // Builds the dialog directly, past the prompt and its hook, so that it can be shown without a
    // modal loop.
    CListTypeDlg dlg(ListTypeEntries({&journals, &terms}));
    dlg.show();
    QCoreApplication::processEvents();
    const QString folder = QDir(QCoreApplication::applicationDirPath() + "/../screenshots").absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(dlg.grab().save(folder + "/list_type.png"));
}

}  // namespace
