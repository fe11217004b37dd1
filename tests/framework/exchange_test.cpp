/*
 * Runs the DDX and DDV routines against a fake dialog kept in maps and checks both directions:
 * false copies the program's values into the controls, true reads the controls back. Most cases go
 * through RunDataExchange with a lambda that calls the routines, and its result tells whether the
 * exchange finished. A routine that fails shows a message, puts the focus on the control and ends
 * the lambda early, so the returned flag, the recorded focus and the recorded message belong
 * together. A range check takes no control id and relies on the control prepared before it.
 */
#include "framework/exchange.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/ui_services.h"
#include "tests/support/scripted_ui.h"

namespace {

// A dialog's controls as maps by id, recording where the focus went.
class FakeControls : public IExchangeControls {
public:
    // The map's operator[] adds an empty string for an id not seen before, so reading a control
    // that no test filled gives empty text, not an error.
    CString GetControlText(int id) override { return texts[id]; }
    void SetControlText(int id, const CString& text) override { texts[id] = text; }
    CStringArray GetListItems(int id) override { return lists[id]; }
    void SetListItems(int id, const CStringArray& items) override { lists[id] = items; }
    void FocusControl(int id) override { focused.push_back(id); }

    std::map<int, CString> texts;
    std::map<int, CStringArray> lists;
    // Kept in call order, so comparing it with a one-element vector proves both which control got
    // the focus and that it moved once.
    std::vector<int> focused;
};

// Records every message shown while it lives.
struct RecordingMessageBox {
    bxtest::ScriptedMessageBox messages;
    // Takes a reference to messages, so it must stay declared after it: members are built in order
    // and destroyed in reverse, which keeps messages alive for as long as it is installed.
    bxtest::ScopedMessageBox install{messages};
    const std::vector<bxtest::RecordedMessage>& shown() const { return messages.Messages(); }
    void clear() { messages.Clear(); }
};

constexpr int kEdit = 2194;
constexpr int kOther = 2195;
constexpr int kList = 3000;

TEST(DDX_EscapedText, ShowsControlCharactersEscapedAndSavesThemBack) {
    FakeControls controls;
    CString value = "A\tB\r\nC";
    // The ASSERT matters here: with a failed exchange the text compared below would mean nothing.
    ASSERT_TRUE(RunDataExchange(controls, false, [&](CDataExchange& dx) { DDX_EscapedText(dx, kEdit, value); }));
    EXPECT_EQ(controls.texts[kEdit], "A^tB^p^lC");

    CString saved;
    ASSERT_TRUE(RunDataExchange(controls, true, [&](CDataExchange& dx) { DDX_EscapedText(dx, kEdit, saved); }));
    EXPECT_EQ(saved, value);
}

// Escapes are case-sensitive, so "^P" stays as typed, and a lone "^" is kept. "^l^p" gives "\n\r"
// in the order typed, with no reordering into a normal line end.
TEST(DDX_EscapedText, TypedEscapesBecomeCharacters) {
    struct Case {
        const char* typed;
        const char* value;
    };
    const Case cases[] = {
        {"^p", "\r"},          {"^l^p", "\n\r"}, {"a^tb", "a\tb"}, {"^P", "^P"},
        {"no escapes", "no escapes"}, {"^", "^"},       {"", ""},
    };
    for (const Case& c : cases) {
        FakeControls controls;
        controls.texts[kEdit] = c.typed;
        // Starts non-empty so that the "" case proves empty text is stored, not skipped.
        CString value = "old";
        ASSERT_TRUE(RunDataExchange(controls, true, [&](CDataExchange& dx) { DDX_EscapedText(dx, kEdit, value); }));
        EXPECT_EQ(value, c.value) << c.typed;
    }
}

TEST(DDX_LBStringArray, ItemsInOrderBothWays) {
    FakeControls controls;
    controls.lists[kList] = {"stale"};
    CStringArray words = {"the", "a", "an", "the"};
    ASSERT_TRUE(RunDataExchange(controls, false, [&](CDataExchange& dx) { DDX_LBStringArray(dx, kList, words); }));
    EXPECT_EQ(controls.lists[kList], words);  // emptied first, duplicates kept

    // Saving replaces the whole array: the four words from above must shrink to these two.
    controls.lists[kList] = {"x", "y"};
    ASSERT_TRUE(RunDataExchange(controls, true, [&](CDataExchange& dx) { DDX_LBStringArray(dx, kList, words); }));
    EXPECT_EQ(words, (CStringArray{"x", "y"}));
}

// An inch is 1440 twips, so -720 shows as -720 / 1440 = -0.500 and 11520 as 8.000.
TEST(DDX_Twips, ShowsInchesWithThreeDecimals) {
    FakeControls controls;
    for (const auto& [twips, text] : std::vector<std::pair<int, CString>>{
             {1440, "1.000 in"}, {0, "0.000 in"}, {-720, "-0.500 in"}, {11520, "8.000 in"}}) {
        int value = twips;
        ASSERT_TRUE(RunDataExchange(controls, false, [&](CDataExchange& dx) { DDX_Twips(dx, kEdit, value); }));
        EXPECT_EQ(controls.texts[kEdit], text);
    }
}

// A bare number counts as inches. A point is 20 twips, so "12 pt" is 240, the same as one "pi" or
// one "li". Fractions of a twip are cut off: 1 cm is 1440 / 2.54 = 566.9, stored as 566. A number
// with an unknown unit, such as "3 mm", fails as a whole.
TEST(DDX_Twips, SavingReadsUnitsAndUnreadableTextFailsTheExchange) {
    struct Case {
        const char* typed;
        std::optional<int> twips;  // nothing: the exchange fails
    };
    const Case cases[] = {
        {"1", 1440},     {"0.5 in", 720}, {"2.54 cm", 1440},   {"1 cm", 566},
        {"12 pt", 240},  {"1 pi", 240},   {"1 li", 240},       {"-1", -1440},
        {"3 mm", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"1 points", std::nullopt},
    };
    for (const Case& c : cases) {
        RecordingMessageBox box;
        FakeControls controls;
        controls.texts[kEdit] = c.typed;
        // Readable in every case (2 * 1440 = 2880), so other staying 0 can only mean that the
        // exchange stopped before this control.
        controls.texts[kOther] = "2";
        // No case in the table yields 777, so finding it afterwards shows that nothing was stored.
        int value = 777;
        int other = 0;
        const bool ok = RunDataExchange(controls, true, [&](CDataExchange& dx) {
            DDX_Twips(dx, kEdit, value);
            DDX_Twips(dx, kOther, other);
        });
        if (c.twips) {
            EXPECT_TRUE(ok) << c.typed;
            EXPECT_EQ(value, *c.twips) << c.typed;
            EXPECT_EQ(other, 2880);
            EXPECT_TRUE(box.shown().empty());
        } else {
            // Unreadable text is not a length of -1: the exchange stops at the
            // control, its value stays, the later control is not read.
            EXPECT_FALSE(ok) << c.typed;
            EXPECT_EQ(value, 777) << c.typed;
            EXPECT_EQ(other, 0);
            EXPECT_EQ(controls.focused, std::vector<int>{kEdit});
            ASSERT_EQ(box.shown().size(), 1u);
            EXPECT_EQ(box.shown()[0].text, kTwipsParseMessage);
            EXPECT_EQ(box.shown()[0].style & MB_ICONMASK, MB_ICONEXCLAMATION);
        }
    }
}

TEST(DDX_Twips, UnreadableTextFailsEvenWhereMinusOneIsInRange) {
    // The hanging indent accepts -11520 to 11520: "-1" as a stand-in for
    // unreadable text would have passed the range check.
    RecordingMessageBox box;
    FakeControls controls;
    controls.texts[kEdit] = "abc";
    int value = 0;
    EXPECT_FALSE(RunDataExchange(controls, true, [&](CDataExchange& dx) {
        DDX_Twips(dx, kEdit, value);
        DDV_MinMaxTwips(dx, value, -11520, 11520);
    }));
    // One message, not two: the failed read ends the lambda before the range check runs.
    EXPECT_EQ(box.shown().size(), 1u);
}

TEST(DDV_MinMaxTwips, OutOfRangeShowsTheLimitsInInchesAndFails) {
    RecordingMessageBox box;
    FakeControls controls;
    controls.texts[kOther] = "8.4";      // 12096 twips
    int value = 0;
    EXPECT_FALSE(RunDataExchange(controls, true, [&](CDataExchange& dx) {
        DDX_Twips(dx, kOther, value);
        DDV_MinMaxTwips(dx, value, 0, 11520);
    }));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "The value should be between 0.000 and 8.000 in.");
    EXPECT_EQ(box.shown()[0].style & MB_ICONMASK, MB_ICONEXCLAMATION);
    // DDV_MinMaxTwips was given no id; it fails on the control that DDX_Twips prepared just before
    // it.
    EXPECT_EQ(controls.focused, std::vector<int>{kOther});  // back to the control checked

    box.clear();
    value = -12000;
    EXPECT_FALSE(RunDataExchange(controls, true, [&](CDataExchange& dx) {
        // No DDX routine runs here, so the control is prepared by hand for the failure to have a
        // place for the focus.
        dx.PrepareCtrl(kEdit);
        DDV_MinMaxTwips(dx, value, -11520, 11520);
    }));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "The value should be between -8.000 and 8.000 in.");
}

TEST(DDV_MinMaxTwips, LimitsAreInsideTheRangeAndLoadingChecksNothing) {
    RecordingMessageBox box;
    FakeControls controls;
    for (int value : {0, 11520, 5000}) {
        EXPECT_TRUE(RunDataExchange(controls, true, [&](CDataExchange& dx) { DDV_MinMaxTwips(dx, value, 0, 11520); }));
    }
    // Above the limit of 11520, yet it passes because the direction is false: a stored value out
    // of range must not keep a dialog from being filled.
    int outside = 12000;
    EXPECT_TRUE(RunDataExchange(controls, false, [&](CDataExchange& dx) { DDV_MinMaxTwips(dx, outside, 0, 11520); }));
    EXPECT_TRUE(box.shown().empty());
}

TEST(CDataExchange, FailThrowsTheUserExceptionOutsideRunDataExchange) {
    FakeControls controls;
    CDataExchange dx(controls, true);
    dx.PrepareCtrl(kEdit);
    // RunDataExchange reports a failure as false; called directly, Fail lets the exception reach
    // the caller. The flag and the focus are already set by then, as the next two checks show.
    EXPECT_THROW(dx.Fail(), CUserException);
    EXPECT_TRUE(dx.m_bFailed);
    EXPECT_EQ(controls.focused, std::vector<int>{kEdit});
}

}  // namespace
