// The output-style-changed notice: every listener in order, removal while
// the notice runs, and no call after removal.
#include "framework/style_change_notifier.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(StyleChangeNotifier, ReachesListenersInOrderAndNeverARemovedOne) {
    std::vector<CString> heard;
    int second = 0;
    const int first = style_change::AddListener([&](const CString& path) {
        heard.push_back("1:" + path);
        style_change::RemoveListener(second);  // removed before its turn
    });
    second = style_change::AddListener([&](const CString& path) { heard.push_back("2:" + path); });
    int third = 0;
    third = style_change::AddListener([&](const CString& path) {
        heard.push_back("3:" + path);
        style_change::RemoveListener(third);  // removes itself
        style_change::AddListener([&](const CString& p) { heard.push_back("4:" + p); });
    });
    style_change::Send("a.bos");
    EXPECT_EQ(heard, (std::vector<CString>{"1:a.bos", "3:a.bos"}));
    heard.clear();
    style_change::Send("b.bos");
    EXPECT_EQ(heard, (std::vector<CString>{"1:b.bos", "4:b.bos"}));
    style_change::RemoveListener(first);
    style_change::RemoveListener(first + 3);
    heard.clear();
    style_change::Send("c.bos");
    EXPECT_TRUE(heard.empty());
}

}  // namespace
