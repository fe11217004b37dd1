/*
 * Checks how ResolveOutputStylePath settles on a style file: the given path is kept while the file
 * exists, otherwise an existing entry of the recent list is taken, and otherwise the user is
 * asked, unless the caller rules that out. The style files are created empty in the fixture's
 * folder, so only their presence and their names count. Each test then looks at the path the call
 * left in its first argument and at the prompts recorded in ui.prompts.
 */
#include <gtest/gtest.h>

#include "platform/core/file.h"
#include "records/style_path.h"
#include "tests/records/records_fixture.h"

namespace rectest {
namespace {

class StylePathTest : public RecordsTest {
protected:
    // Leaves an empty file behind and returns its full path. File alone names a path without
    // creating anything, which is how the tests spell a style that is gone.
    CString Make(const CString& name) {
        const CString path = File(name);
        CFile f;
        EXPECT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
        f.Close();
        return path;
    }
};

TEST_F(StylePathTest, AStyleThatExistsIsKept) {
    CString style = Make("chicago.bos");
    // Both files exist, so the ANSI entry in the recent list must not displace a style that is
    // still there.
    EXPECT_TRUE(ResolveOutputStylePath(style, {Make("ansi.bos")}));
    EXPECT_EQ(style, File("chicago.bos"));
    EXPECT_TRUE(ui.prompts.Requests().empty());
}

TEST_F(StylePathTest, TheRecentListDecidesWhenTheStyleIsGone) {
    const CString mla = Make("mla.bos");
    const CString ansi = Make("ansi-num.bos");
    const CString upper = Make("ANSIstd.bos");
    // The second case also settles the order among ANSI titles: ANSIstd.bos stands before
    // ansi-num.bos and wins.
    const struct {
        const char* name;
        CStringArray recent;
        CString expected;
    } cases[] = {
        {"an ANSI title later in the list wins", {"", mla, ansi}, ansi},
        {"letter case is ignored", {mla, upper, ansi}, upper},
        {"without one the first non-empty entry", {"", mla, File("chicago.bos")}, mla},
        {"a folder named ANSI does not count", {mla, File("ansi/x.bos")}, mla},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CString style = File("deleted.bos");
        EXPECT_TRUE(ResolveOutputStylePath(style, c.recent));
        EXPECT_EQ(style, c.expected);
    }
    EXPECT_TRUE(ui.prompts.Requests().empty());
}

TEST_F(StylePathTest, TheUserPicksWhenNothingExists) {
    const CString picked = Make("picked.bos");
    CString style = File("deleted.bos");
    ui.prompts.QueuePath(picked);
    EXPECT_TRUE(ResolveOutputStylePath(style, {}));
    EXPECT_EQ(style, picked);
    ASSERT_EQ(ui.prompts.Requests().size(), 1u);
    EXPECT_NE(ui.prompts.Requests().front().filter.find("*.bos"), CString::npos);

    // A recent entry that is gone too: the dialog starts in its folder.
    ui.prompts.QueueCancel();
    CString again = File("deleted.bos");
    EXPECT_FALSE(ResolveOutputStylePath(again, {File("ansi-gone.bos")}));
    EXPECT_EQ(again, File("deleted.bos"));
    ASSERT_EQ(ui.prompts.Requests().size(), 2u);
    EXPECT_EQ(ui.prompts.Requests().back().initialDir + "/", dir.Path() + "/");
}

TEST_F(StylePathTest, AWindowThatMayNotAskNeverOpensTheDialog) {
    // The recent list still resolves; with nothing there the answer is
    // FALSE and no dialog was shown.
    const CString recent = Make("recent.bos");
    CString style = File("deleted.bos");
    EXPECT_TRUE(ResolveOutputStylePath(style, {recent}, StyleChoice::kNeverAsk));
    EXPECT_EQ(style, recent);
    CString none = File("deleted.bos");
    EXPECT_FALSE(ResolveOutputStylePath(none, {File("gone.bos")}, StyleChoice::kNeverAsk));
    EXPECT_FALSE(ResolveOutputStylePath(none, {}, StyleChoice::kNeverAsk));
    // The same variable went through two failing calls, so this shows that neither of them wrote
    // to it.
    EXPECT_EQ(none, File("deleted.bos"));
    EXPECT_TRUE(ui.prompts.Requests().empty());
}

}  // namespace
}  // namespace rectest
