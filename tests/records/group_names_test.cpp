/*
 * Checks how a new group gets its name: MakeUniqueGroupName proposes one that the open database
 * does not hold yet, and CGroupNameDlg accepts or refuses the text entered. A refused text leaves
 * the dialog's name as it was, while an accepted one replaces it after a cut to 63 characters. The
 * last test swaps the dialog's static prompt, so it has to put the former one back.
 */
#include "records/group_names.h"

#include <gtest/gtest.h>

#include "tests/records/records_fixture.h"

namespace rectest {
namespace {

class GroupNamesTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        doc = Open("groups.bdt");
        ASSERT_NE(doc, nullptr);
    }
    DBDatabase& Db() { return doc->GetDatabase(); }
    DBDocument* doc = nullptr;
};

TEST_F(GroupNamesTest, ProposalSkipsEveryNameInUse) {
    struct Case {
        std::vector<CString> existing;
        CString expected;
    };
    // The lowest free number wins, not one past the highest: with the bare name, 1 and 3 in use
    // the answer is 2. The bare name is tried before a number, so the last case gets it back
    // although 1 and 2 are taken.
    const Case cases[] = {
        {{}, "New Group"},
        {{"Other"}, "New Group"},
        {{"New Group"}, "New Group 1"},
        // Names are compared as stored: case and spacing do not count.
        {{"new   GROUP"}, "New Group 1"},
        {{"New Group", "New Group 1", "New Group 3"}, "New Group 2"},
        {{"New Group 1", "New Group 2"}, "New Group"},
    };
    for (const Case& c : cases) {
        // The cases share one database, so the groups of the case before go first. The names are
        // read again on each pass because every deletion changes the list.
        while (Db().GetGroupCount() > 0) {
            CStringArray names;
            Db().GetGroupNames(names);
            Db().DeleteGroup(names.front());
        }
        for (const CString& name : c.existing) ASSERT_NE(Db().AddGroup(name), nullptr) << name;
        EXPECT_EQ(MakeUniqueGroupName(Db()), c.expected) << c.existing.size();
    }
}

TEST_F(GroupNamesTest, DialogRefusesUsedAndBlankNames) {
    Db().AddGroup("Reading List");
    CGroupNameDlg dlg(Db(), "New Group");
    EXPECT_EQ(dlg.GetName(), "New Group");

    EXPECT_FALSE(dlg.IsOkEnabled("  \t"));
    // Blank text is refused here too, not just by the disabled button, and without a message.
    EXPECT_FALSE(dlg.OnOK("   "));
    EXPECT_TRUE(ui.messages.Messages().empty());

    EXPECT_FALSE(dlg.OnOK("reading  list"));
    EXPECT_EQ(ui.messages.Single().text,
              "Cannot create reading  list: A group with the name you specified already exisits. Specify a "
              "different group name.");
    EXPECT_EQ(dlg.GetName(), "New Group");

    EXPECT_TRUE(dlg.OnOK("Thesis"));
    EXPECT_EQ(dlg.GetName(), "Thesis");
}

TEST_F(GroupNamesTest, NamesAreCutToSixtyThreeCharacters) {
    const CString longName(70, 'x');
    CGroupNameDlg dlg(Db(), longName);
    EXPECT_EQ(dlg.GetName().size(), 63u);
    EXPECT_TRUE(dlg.OnOK(CString(64, 'y')));
    EXPECT_EQ(dlg.GetName(), CString(63, 'y'));
}

TEST_F(GroupNamesTest, DoModalGoesThroughThePrompt) {
    CGroupNameDlg dlg(Db(), "New Group");
    // Without a prompt the dialog is cancelled.
    const CGroupNameDlg::Prompt none = CGroupNameDlg::SetPrompt({});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    CGroupNameDlg::SetPrompt([](CGroupNameDlg& d) { return d.OnOK("Chosen"); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetName(), "Chosen");
    CGroupNameDlg::SetPrompt(none);
}

}  // namespace
}  // namespace rectest
