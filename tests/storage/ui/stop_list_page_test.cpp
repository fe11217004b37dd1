// The stop-list page and its term dialog, driven offscreen: one entry per
// word whatever its case, the selection after deletes, read-only pages, and
// the lists stored back on OK.

#include "storage/ui/stop_list_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/ui/property_sheet.h"
#include "storage/value/stop_list.h"
#include "storage/value/text_utils.h"
#include "storage/ui/edit_stop_list_term_dlg.h"
#include "tests/support/scripted_ui.h"

namespace {

// A page on a started sheet, with the term dialog answered from a list.
struct PageFixture : ::testing::Test {
    // The installer holds a reference to messages and so must be declared after it. The page comes
    // before the sheet that uses it and is therefore destroyed after it.
    bxtest::ScriptedMessageBox messages;
    bxtest::ScopedMessageBox installMessages{messages};
    CStopListPage page;
    CPropertySheet sheet{CString("Configure Sorts")};
    std::vector<CString> answers;  // next terms typed; "" cancels
    std::vector<CString> captions;
    std::vector<CString> shownTerms;

    // Fills the page before Create, because that is when the lists are loaded into the controls.
    // The dialog hook has to be in place before a test calls OnAdd or OnEdit.
    void Start(CStringArray authors, CStringArray generic, BOOL readOnly = FALSE) {
        page.m_authorList = std::move(authors);
        page.m_genericList = std::move(generic);
        page.m_bReadOnly = readOnly;
        // Stands in for running the dialog modally, which would wait for a user. It records the
        // caption and the first term shown, then types the next answer and accepts.
        page.m_runTermDialog = [this](CEditStopListTermDlg& dlg) {
            dlg.Load();
            captions.push_back(dlg.windowTitle().toStdString());
            shownTerms.push_back(dlg.m_strTerm);
            // A new term starts empty with OK disabled, while an edited one starts with its text
            // and OK enabled.
            EXPECT_EQ(dlg.OkButton().isEnabled(), !dlg.m_strTerm.empty());
            // Both an empty answer and a used-up list cancel the dialog; an empty answer is also
            // removed, so the next call sees the one after it.
            if (answers.empty() || answers.front().empty()) {
                if (!answers.empty())
                    answers.erase(answers.begin());
                return false;
            }
            dlg.TermEdit().setText(QString::fromStdString(answers.front()));
            answers.erase(answers.begin());
            dlg.accept();
            // accept can be refused, so the result is asked for rather than assumed.
            return dlg.result() == QDialog::Accepted;
        };
        sheet.ShowApplyButton(false);
        sheet.AddPage(&page);
        sheet.Create();
    }
    CStringArray Items() { return page.GetListItems(CStopListPage::IDC_LIST); }
};

}  // namespace

TEST_F(PageFixture, OpensOnTheGenericListWithItsFirstEntrySelected) {
    Start(CStringArrayEx("von"), CStringArrayEx("the\na\nles"));
    EXPECT_EQ(page.ListChoice().currentIndex(), CStopListPage::kGenericList);
    // The page sorts what it was given: "the", "a", "les" come out as a, les, the.
    EXPECT_EQ(Items(), CStringArrayEx("a\nles\nthe"));
    EXPECT_EQ(page.ListBox().currentRow(), 0);
    EXPECT_TRUE(page.EditButton().isEnabled());
    page.OnSelectList(CStopListPage::kAuthorList);
    EXPECT_EQ(Items(), CStringArrayEx("von"));
}

TEST_F(PageFixture, ReAddingAWordInAnotherCaseKeepsOneEntry) {
    Start({}, CStringArrayEx("a\nan\nthe"));
    answers = {"THE"};
    page.OnAdd();
    EXPECT_EQ(captions.back(), "New Stop List Term");
    // The new spelling replaces the old one. Sorting ignores case, so "THE" keeps the last place;
    // by byte value the capitals would come first.
    EXPECT_EQ(Items(), CStringArrayEx("a\nan\nTHE"));
    EXPECT_EQ(page.ListBox().currentRow(), 2);
    answers = {"der"};
    page.OnAdd();
    EXPECT_EQ(Items(), CStringArrayEx("a\nan\nder\nTHE"));
    answers = {""};  // cancelled
    page.OnAdd();
    EXPECT_EQ(Items().size(), 4u);
}

TEST_F(PageFixture, EditingIntoAPresentWordKeepsBoth) {
    Start({}, CStringArrayEx("a\nan\nthe"));
    page.ListBox().setCurrentRow(1);
    // Editing differs from adding: the changed entry "an" becomes "THE" and the existing "the" is
    // not merged with it, so three entries remain.
    answers = {"THE"};
    page.OnEdit();
    EXPECT_EQ(shownTerms.back(), "an");
    CStringArray items = Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], "a");
    // "the" and "THE" side by side.
    EXPECT_EQ(FindStopListEntry(CStringArrayEx("the"), items[1]), 0);
    EXPECT_EQ(FindStopListEntry(CStringArrayEx("the"), items[2]), 0);
    EXPECT_NE(items[1], items[2]);
}

TEST_F(PageFixture, DeletingSelectsTheNextOrTheNewLastEntry) {
    Start({}, CStringArrayEx("a\nan\nthe"));
    page.ListBox().setCurrentRow(2);
    // Answering No leaves the list as it was, and the row stays selected for the delete that
    // follows.
    messages.QueueAnswers({IDNO});
    page.OnDelete();
    EXPECT_EQ(messages.Single().text, "Are you sure you want to delete 'the' from the stop list?");
    EXPECT_EQ(Items().size(), 3u);
    messages.Clear();
    // One answer for each of the three deletes below.
    messages.QueueAnswers({IDYES, IDYES, IDYES});
    page.OnDelete();
    EXPECT_EQ(Items(), CStringArrayEx("a\nan"));
    EXPECT_EQ(page.ListBox().currentRow(), 1);  // the new last entry
    page.ListBox().setCurrentRow(0);
    page.OnDelete();
    // With "a" gone, "an" moves up into row 0 and is the entry selected.
    EXPECT_EQ(page.ListBox().currentRow(), 0);
    page.OnDelete();
    EXPECT_TRUE(Items().empty());
    // An empty list has no row to select, so editing and deleting are off, but adding must still
    // work.
    EXPECT_EQ(page.ListBox().currentRow(), -1);
    EXPECT_TRUE(page.AddButton().isEnabled());
    EXPECT_FALSE(page.EditButton().isEnabled());
    EXPECT_FALSE(page.DeleteButton().isEnabled());
}

TEST_F(PageFixture, ReadOnlyDisablesAddEditAndDelete) {
    Start(CStringArrayEx("von"), CStringArrayEx("a\nthe"), TRUE);
    EXPECT_EQ(Items().size(), 2u);
    EXPECT_FALSE(page.AddButton().isEnabled());
    EXPECT_FALSE(page.EditButton().isEnabled());
    EXPECT_FALSE(page.DeleteButton().isEnabled());
    answers = {"x"};
    // Calls the handler directly, since a disabled button alone wouldn't stop it. An answer is
    // waiting, so the empty captions show that the dialog was never opened.
    page.OnAdd();
    EXPECT_TRUE(captions.empty());
    EXPECT_EQ(Items().size(), 2u);
}

TEST_F(PageFixture, OkStoresBothLists) {
    Start(CStringArrayEx("von"), CStringArrayEx("a\nthe"));
    answers = {"la"};
    page.OnAdd();
    // The added "la" must survive this switch, although the list box now shows the other list.
    page.OnSelectList(CStopListPage::kAuthorList);
    answers = {"van"};
    page.OnAdd();
    sheet.accept();
    // Both lists reach the members on OK, each with its new word in sorted place.
    EXPECT_EQ(page.m_genericList, CStringArrayEx("a\nla\nthe"));
    EXPECT_EQ(page.m_authorList, CStringArrayEx("van\nvon"));
}

TEST(EditStopListTermDlg, OkOnlyWhileTheTermIsNotEmpty) {
    CEditStopListTermDlg dlg;
    dlg.m_strTerm = CString(70, 'q');
    dlg.Load();
    // The edit box holds at most 63 characters, so the 70 character term is cut on loading.
    EXPECT_EQ(dlg.TermEdit().text().size(), 63);
    EXPECT_TRUE(dlg.OkButton().isEnabled());
    dlg.TermEdit().clear();
    EXPECT_FALSE(dlg.OkButton().isEnabled());
    // Calling accept directly goes past the disabled button, and the dialog must still refuse an
    // empty term and stay open for the next try.
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    dlg.TermEdit().setText("les");
    dlg.accept();
    EXPECT_EQ(dlg.m_strTerm, "les");
}
