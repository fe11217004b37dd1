/*
 * Checks the replaceable user interface services: message box, file prompt, progress, clipboard
 * and profile store. With nothing installed, calls reach silent defaults that answer without a
 * user. The scripted helpers take their place for a scope, hand out queued answers and record what
 * was asked. Callers go through the same ui functions in both situations, so the tests compare
 * what comes back with what the helper recorded.
 */
#include "platform/core/ui_services.h"

#include <gtest/gtest.h>

#include "platform/core/string_resource.h"
#include "tests/support/scripted_ui.h"

namespace {

using bxtest::ScriptedMessageBox;
using bxtest::ScopedMessageBox;

// The button set alone decides the answer; icon and default-button flags are ignored.
// MB_YESNOCANCEL with MB_DEFBUTTON2 gives IDCANCEL, although the second button is No.
TEST(SilentDefaults, AnswerTheButtonThatAbandonsLeast) {
    const struct {
        UINT style;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONEXCLAMATION, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_RETRYCANCEL, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(ui::DefaultAnswer(c.style), c.answer);
        EXPECT_EQ(AfxMessageBox("text", c.style), c.answer);
    }
}

TEST(SilentDefaults, PromptsCancelProgressRunsClipboardWorks) {
    FilePromptRequest request;
    // An empty list of paths stands for a cancelled prompt.
    EXPECT_TRUE(ui::FilePrompt().Prompt(request).empty());
    auto progress = ui::Progress().Create();
    progress->Begin("Sorting Database...", 10);
    // A true result from Step tells the caller to carry on.
    for (long i = 0; i < 10; ++i) EXPECT_TRUE(progress->Step(i));
    progress->End();
    IClipboard& clipboard = ui::Clipboard();
    ASSERT_TRUE(clipboard.Open(nullptr));
    EXPECT_FALSE(clipboard.Open(nullptr));  // held by the first opener
    EXPECT_TRUE(clipboard.Empty());
    EXPECT_TRUE(clipboard.SetData("Rich Text Format", {'{', '}'}));
    EXPECT_TRUE(clipboard.Close());
    // Close succeeds only while the clipboard is open, so a second call reports failure.
    EXPECT_FALSE(clipboard.Close());
}

TEST(AfxMessageBox, TheIdFormLoadsTheTextAndDefaultsTheHelpContextToTheId) {
    ScriptedMessageBox box;
    ScopedMessageBox install(box);
    // A queued answer is returned as it stands, even IDYES for a box that has just OK and Cancel.
    // One answer is queued, so the calls after the first fall back to the default for their style.
    box.QueueAnswers({IDYES});
    EXPECT_EQ(AfxMessageBox(5313, MB_OKCANCEL), IDYES);
    EXPECT_EQ(AfxMessageBox(5128, MB_OKCANCEL, 33067), IDCANCEL);  // queue empty: the default
    EXPECT_EQ(AfxMessageBox(4095), IDOK);                          // no such text: an empty box
    ASSERT_EQ(box.Messages().size(), 3u);
    EXPECT_EQ(box.Messages()[0].text, "OK to renumber the database?");
    EXPECT_EQ(box.Messages()[0].style, UINT(MB_OKCANCEL));
    EXPECT_EQ(box.Messages()[0].helpId, 5313u);
    EXPECT_EQ(box.Messages()[1].text, LoadStringResource(5128));
    EXPECT_EQ(box.Messages()[1].helpId, 33067u);
    EXPECT_EQ(box.Messages()[2].text, "");
    EXPECT_EQ(AfxMessageBox("plain"), IDOK);
    // The form that takes a text has no id to fall back on, so its help context is 0.
    EXPECT_EQ(box.Messages()[3].helpId, 0u);
}

// Each scope must restore the box that was active when it began, which is why "two" reaches outer
// again after inner has gone.
TEST(Installers, NestAndPutBackWhatWasInstalledBefore) {
    ScriptedMessageBox outer;
    ScriptedMessageBox inner;
    {
        ScopedMessageBox installOuter(outer);
        {
            ScopedMessageBox installInner(inner);
            AfxMessageBox("one");
        }
        AfxMessageBox("two");
    }
    AfxMessageBox("three");  // the silent default again
    EXPECT_EQ(inner.Texts(), CStringArray{"one"});
    EXPECT_EQ(outer.Texts(), CStringArray{"two"});
    // SetMessageBox returns the box that was installed before; null shows that both scopes left
    // nothing behind.
    EXPECT_EQ(ui::SetMessageBox(nullptr), nullptr);
}

// Absence is reported as an empty optional, so stored values such as -1 or an empty string remain
// distinguishable from a missing entry. Section names are compared with case, as the lookup under
// "settings" shows.
TEST(InMemoryProfileStore, KeepsValuesByKindSectionAndName) {
    InMemoryProfileStore store;
    EXPECT_FALSE(store.GetInt("Settings", "Count").has_value());
    store.WriteInt("Settings", "Count", -1);
    store.WriteString("Settings", "Name", "");
    store.WriteBinary("Settings", "Image", {0, 255});
    store.WriteString("", "Show ToolTips", "1");
    EXPECT_EQ(store.GetInt("Settings", "Count"), -1);
    EXPECT_EQ(store.GetString("Settings", "Name"), CString());
    EXPECT_EQ(store.GetBinary("Settings", "Image"), (std::vector<BYTE>{0, 255}));
    // A value read as another kind is absent.
    EXPECT_FALSE(store.GetString("Settings", "Count").has_value());
    EXPECT_FALSE(store.GetInt("Settings", "Image").has_value());
    EXPECT_FALSE(store.GetInt("settings", "Count").has_value());
    // Rewriting keeps the first position; the order is the order of writing.
    store.WriteInt("Settings", "Name", 5);
    // Name was written as a string and then as an integer. It still has one entry, in second
    // place, so a name is unique within its section whatever its kind.
    EXPECT_EQ(store.GetEntries("Settings"), (CStringArray{"Count", "Name", "Image"}));
    EXPECT_EQ(store.GetInt("Settings", "Name"), 5);
    EXPECT_TRUE(store.DeleteValue("Settings", "Count"));
    EXPECT_FALSE(store.DeleteValue("Settings", "Count"));
    EXPECT_EQ(store.GetEntries("Settings"), (CStringArray{"Name", "Image"}));
}

TEST(InMemoryProfileStore, DeleteTreeRemovesASectionAndItsSubsections) {
    InMemoryProfileStore store;
    store.WriteInt("Bars", "Count", 2);
    store.WriteInt("Bars\\Bar0", "Visible", 1);
    // Shares the leading text "Bars" but has no backslash after it, so it is a separate section
    // and must survive the deletion.
    store.WriteInt("BarsExtra", "Keep", 1);
    store.WriteInt("Preview", "Height", 200);
    EXPECT_TRUE(store.DeleteTree("Bars"));
    // Tests whether an entry is present, not its number; a stored 0 would count as present.
    EXPECT_FALSE(store.GetInt("Bars", "Count"));
    EXPECT_FALSE(store.GetInt("Bars\\Bar0", "Visible"));
    EXPECT_EQ(store.GetInt("BarsExtra", "Keep"), 1);
    // The empty name stands for the root, so this removes the sections that are left.
    EXPECT_TRUE(store.DeleteTree(""));
    EXPECT_FALSE(store.GetInt("Preview", "Height"));
}

TEST(ScriptedHelpers, RecordAndAnswerFromTheirQueues) {
    bxtest::ScriptedUi scripted;

    // An answer pairs the chosen paths with a filter index, and Prompt writes that index back into
    // the caller's request.
    scripted.prompts.QueueAnswer({{"/data/a.bdt", "/data/b.bdt"}, 2});
    FilePromptRequest request;
    request.title = "Open Database";
    EXPECT_EQ(ui::FilePrompt().Prompt(request), (CStringArray{"/data/a.bdt", "/data/b.bdt"}));
    EXPECT_EQ(request.filterIndex, 2);
    // The single answer has been used up, so this prompt is cancelled, yet it is still recorded as
    // the second request.
    EXPECT_TRUE(ui::FilePrompt().Prompt(request).empty());
    ASSERT_EQ(scripted.prompts.Requests().size(), 2u);
    EXPECT_EQ(scripted.prompts.Requests()[0].title, "Open Database");

    // Cancelling sticks: steps 1 and 2 return true, 3 and 4 return false. The steps after the
    // cancellation are recorded as well, which lets a test see whether a caller went on
    // regardless.
    scripted.progress.CancelAtStep(3);
    auto progress = ui::Progress().Create();
    progress->Begin("Sorting Database...", 5);
    EXPECT_TRUE(progress->Step(1));
    EXPECT_TRUE(progress->Step(2));
    EXPECT_FALSE(progress->Step(3));
    EXPECT_FALSE(progress->Step(4));
    progress->End();
    EXPECT_EQ(scripted.progress.Last().caption, "Sorting Database...");
    EXPECT_EQ(scripted.progress.Last().steps, (std::vector<long>{1, 2, 3, 4}));
    EXPECT_TRUE(scripted.progress.Last().cancelled);
    EXPECT_TRUE(scripted.progress.Last().ended);

    ui::Profile().WriteInt("Settings", "A", 1);
    // Writing the same value again counts as another write, so tests can spot redundant saves.
    ui::Profile().WriteInt("Settings", "A", 1);
    ui::Profile().GetInt("Settings", "A");
    EXPECT_EQ(scripted.profile.Writes("Settings", "A"), 2);
    EXPECT_EQ(scripted.profile.Reads("Settings", "A"), 1);
    // Clears the counters and leaves the stored values in place, as the last read shows.
    scripted.profile.ResetCounts();
    EXPECT_EQ(scripted.profile.TotalWrites(), 0);
    EXPECT_EQ(scripted.profile.GetInt("Settings", "A"), 1);
}

}  // namespace
