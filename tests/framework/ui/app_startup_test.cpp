// The start-up decisions that need no window: the command line, the settings
// reset, the first placement and its clamping, the first documents.
#include "framework/app_startup.h"

#include <gtest/gtest.h>

#include "framework/app_command_line.h"
#include "framework/app_pending_documents.h"
#include "base/option_settings.h"
#include "framework/file_document_template.h"
#include "framework/file_locations_dialog.h"
#include "platform/core/doc_manager.h"
#include "platform/core/doc_template.h"
#include "framework/open_files.h"
#include "framework/ui/mdi_child_frame_factory.h"
#include "tests/support/scripted_ui.h"

namespace {

using CL = CCommandLineInfo;

// Table-driven: a row's arguments go through ParseCommandLine into a fresh CCommandLineInfo, so no
// switch or file name carries over from the row before. The four printing operands don't fit the
// table's columns and are checked after the loop.
TEST(CommandLine, ArgumentsGiveTheFrameworksCommand) {
    struct Case {
        CStringArray args;
        CL::ShellCommand command;
        CString file;
        // Expected true in the rows that end in FileNew or FileOpen without an automation or
        // embedding switch; printing, DDE and unregistering expect no splash.
        bool splash;
        bool embedded;
        bool automated;
    };
    // The rows spell switches with "-", "--" and "/" and in mixed case. A slash also begins an
    // absolute path, so "/p" must match as a whole word: "/p" prints, while "/path/p" is a file to
    // open. After a bare "--" even a word with a leading dash is a file name.
    const Case cases[] = {
        {{}, CL::FileNew, "", true, false, false},
        {{"/home/u/refs.bdt"}, CL::FileOpen, "/home/u/refs.bdt", true, false, false},
        {{"-Automation"}, CL::FileNew, "", false, false, true},
        {{"/AUTOMATION"}, CL::FileNew, "", false, false, true},
        {{"--embedding"}, CL::FileNew, "", false, true, false},
        {{"-p", "a.bdt"}, CL::FilePrint, "a.bdt", false, false, false},
        {{"/p", "a.bdt"}, CL::FilePrint, "a.bdt", false, false, false},
        {{"-dde"}, CL::FileDDE, "", false, false, false},
        {{"-Unregserver"}, CL::AppUnregister, "", false, false, false},
        {{"a.bdt", "b.bdt"}, CL::FileOpen, "a.bdt", true, false, false},     // the first file counts
        {{"-unknown", "a.bdt"}, CL::FileOpen, "a.bdt", true, false, false},  // unknown switches are ignored
        {{"--", "-odd-name.bdt"}, CL::FileOpen, "-odd-name.bdt", true, false, false},
        {{"/pt"}, CL::FilePrintTo, "", false, false, false},
        {{"/path/p"}, CL::FileOpen, "/path/p", true, false, false},  // a path, not the print switch
    };
    for (const Case& c : cases) {
        CCommandLineInfo info;
        ParseCommandLine(c.args, info);
        // front() on an empty array is undefined, so the row without arguments needs its own
        // label.
        const std::string trace = c.args.empty() ? std::string("(none)") : c.args.front();
        SCOPED_TRACE(trace);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, c.file);
        // Comparing with 0 first makes any nonzero flag equal to true, whatever its integer value.
        EXPECT_EQ(info.m_bShowSplash != 0, c.splash);
        EXPECT_EQ(info.m_bRunEmbedded != 0, c.embedded);
        EXPECT_EQ(info.m_bRunAutomated != 0, c.automated);
    }
    // The operands after "-pt" are taken by position: file, printer, driver, port. The "/pt" row
    // above shows that leaving them out still selects the command, with an empty file name.
    CCommandLineInfo printTo;
    ParseCommandLine({"-pt", "f.bdt", "Printer", "Driver", "Port"}, printTo);
    EXPECT_EQ(printTo.m_strFileName, "f.bdt");
    EXPECT_EQ(printTo.m_strPrinterName, "Printer");
    EXPECT_EQ(printTo.m_strDriverName, "Driver");
    EXPECT_EQ(printTo.m_strPortName, "Port");
}

// Records the file dialogs asked for and cancels them.
class CancellingDialogs : public IFileDialogPrompt {
public:
    // SetFileDialogPrompt hands back the prompt it replaces. Keeping it lets the destructor put it
    // back, so instances must end in the reverse order of their creation.
    CancellingDialogs() : m_previous(ui::SetFileDialogPrompt(this)) {}
    ~CancellingDialogs() override { ui::SetFileDialogPrompt(m_previous); }
    CStringArray Prompt(CFileDialogRequest& request) override {
        requests.push_back(request);
        // An empty list of paths is how a cancelled dialog is reported; the request has already
        // been recorded for the test to inspect.
        return {};
    }
    std::vector<CFileDialogRequest> requests;

private:
    IFileDialogPrompt* m_previous;
};

class StartupTest : public ::testing::Test {
protected:
    // Members are built before this body runs and destroyed after the destructor's body, so both
    // resets happen while the scripted profile is in place. Option values are cached once read,
    // and without the resets one test's value could reach the next.
    StartupTest() { ResetOptionSettings(); }
    ~StartupTest() override { ResetOptionSettings(); }
    bxtest::ScriptedUi ui;
    CancellingDialogs dialogs;
};

// Splash value 0 is read before the reset on purpose: that puts it in the cache, so the later 1
// proves that the cached value went as well as the stored one. Passing false must leave the
// profile untouched.
TEST_F(StartupTest, ShiftDeletesTheWholeKeyAndSettingsAreReadAfresh) {
    ui.profile.WriteInt("", "Show Splash Screen", 0);
    ui.profile.WriteString("Restored Files", "file1", "/a.bdt");
    ui.profile.WriteString("Application Options", "Window Placement", "0,1,-1,-1,-1,-1,1,2,3,4");
    EXPECT_EQ(g_ShowSplashScreen.Get(), 0);  // cached before the reset

    EXPECT_FALSE(ResetSettingsOnRequest(false));
    EXPECT_TRUE(ui.profile.GetString("Restored Files", "file1").has_value());

    EXPECT_TRUE(ResetSettingsOnRequest(true));
    EXPECT_FALSE(ui.profile.GetString("Restored Files", "file1").has_value());
    EXPECT_FALSE(ui.profile.GetString("Application Options", "Window Placement").has_value());
    EXPECT_EQ(g_ShowSplashScreen.Get(), 1);  // the default again
    EXPECT_TRUE(ResetSettingsOnRequest(true));  // a missing key is no error
}

TEST_F(StartupTest, TheFirstPlacementFollowsTheStoredOneAndTheStartShowCommand) {
    struct Case {
        // The last four numbers are left, top, right and bottom; the first two are the placement
        // flags and the show command. "2,3,...,10,20,810,620" is thus a maximised window whose
        // normal place is 800 by 600.
        const char* stored;  // nullptr: nothing stored
        bool automated;
        UINT startShow;
        bool hasPlacement;
        UINT show;
        UINT flags;
    };
    const Case cases[] = {
        {nullptr, false, SW_SHOWNORMAL, false, SW_SHOWMAXIMIZED, 0},  // fresh: maximised
        {nullptr, false, SW_SHOWMINIMIZED, false, SW_SHOWMINIMIZED, 0},
        {"0,1,-1,-1,-1,-1,10,20,810,620", false, SW_SHOWNORMAL, true, SW_SHOWNORMAL, 0},
        {"2,3,-1,-1,-1,-1,10,20,810,620", false, SW_SHOWNORMAL, true, SW_SHOWMAXIMIZED, 0},
        // Minimised with "restore to maximised": maximised.
        {"2,2,-1,-1,-1,-1,10,20,810,620", false, SW_SHOWNORMAL, true, SW_SHOWMAXIMIZED, 0},
        // A start asked minimised overrides the stored command, keeping the place.
        {"0,1,-1,-1,-1,-1,10,20,810,620", false, SW_SHOWMINIMIZED, true, SW_SHOWMINIMIZED, 0},
        // Automation: minimised without activation; maximised stays the restore state.
        {"2,3,-1,-1,-1,-1,10,20,810,620", true, SW_SHOWNORMAL, true, SW_SHOWMINNOACTIVE, WPF_RESTORETOMAXIMIZED},
        {nullptr, true, SW_SHOWNORMAL, false, SW_SHOWMINNOACTIVE, 0},
        {"garbage", false, SW_SHOWNORMAL, false, SW_SHOWMAXIMIZED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // Clears what the previous row stored; otherwise a row with nullptr would still find a
        // placement.
        ui.profile.DeleteTree("");
        if (c.stored) ui.profile.WriteString("Application Options", "Window Placement", c.stored);
        const StartPlacement start = ChooseStartPlacement(c.automated, c.startShow);
        EXPECT_EQ(start.hasPlacement, c.hasPlacement);
        EXPECT_EQ(start.showCmd, c.show);
        // Without a placement just the show command counts, so the flags column of those rows is
        // not compared.
        if (start.hasPlacement) {
            EXPECT_EQ(start.placement.left, 10);
            EXPECT_EQ(start.placement.bottom, 620);
            EXPECT_EQ(start.placement.flags, c.flags);
        }
    }
}

// A window is moved before it is shrunk. The one at 2500 to 3000 is 500 wide, so on a screen
// ending at 1920 it lands at 1420 to 1920. The 1000 by 600 window far below the screens gets left
// 0 and top 1040 - 600 = 440. Size changes in the 3000 by 2000 row alone, which is cut to the
// screen.
TEST(ClampPlacement, WindowsStayReachableOnTheScreensThereAre) {
    const ScreenRect one[] = {{0, 0, 1920, 1040}};
    const ScreenRect two[] = {{0, 0, 1920, 1040}, {1920, 0, 3200, 1024}};
    // Fields other than the four edges keep their defaults, in the input and the expected value
    // alike.
    auto make = [](int l, int t, int r, int b) {
        WindowPlacement wp;
        wp.left = l;
        wp.top = t;
        wp.right = r;
        wp.bottom = b;
        return wp;
    };
    struct Case {
        WindowPlacement in;
        // A span doesn't own its elements, so the arrays one and two must outlive the table.
        std::span<const ScreenRect> screens;
        WindowPlacement out;
    };
    const Case cases[] = {
        {make(100, 100, 900, 700), one, make(100, 100, 900, 700)},        // fine as it is
        {make(2500, 100, 3000, 600), one, make(1420, 100, 1920, 600)},    // on a screen that went
        {make(2500, 100, 3000, 600), two, make(2500, 100, 3000, 600)},    // that screen is there
        {make(-50, -500, 750, 100), one, make(0, 0, 800, 600)},           // title strip above the screen
        {make(0, 0, 3000, 2000), one, make(0, 0, 1920, 1040)},            // larger than the screen
        {make(-3000, 5000, -2000, 5600), two, make(0, 440, 1000, 1040)},  // far away: the first screen
    };
    for (const Case& c : cases) {
        WindowPlacement wp = c.in;
        ClampPlacementToScreens(wp, c.screens);
        EXPECT_EQ(wp, c.out) << c.in.left << "," << c.in.top << " -> " << wp.left << "," << wp.top << "," << wp.right
                             << "," << wp.bottom;
    }
    // With no screens there is nothing to clamp to, and even a far-off placement stays as it was.
    WindowPlacement unchanged = make(5000, 5000, 5100, 5100);
    ClampPlacementToScreens(unchanged, {});
    EXPECT_EQ(unchanged, make(5000, 5000, 5100, 5100));
}

// The application of these tests: the real template classes, no windows.
class FirstDocumentsTest : public StartupTest {
protected:
    FirstDocumentsTest() {
        app.InitDocManager();
        app.RegisterDocTemplates(AppTemplateClasses());
    }
    // Documents are closed while the application and the base fixture's scripted UI and dialogs
    // still exist; app itself is destroyed before those base members.
    ~FirstDocumentsTest() override { app.CloseAllDocuments(FALSE); }
    CBibrexApp app;
};

// The prompt is cancelled, so no document opens, and the empty message list shows that cancelling
// is not reported as an error.
TEST_F(FirstDocumentsTest, EmptyRestoredFilesAsksForFilesWithTheMultiSelectPrompt) {
    CCommandLineInfo info;
    ParseCommandLine({}, info);
    OpenFirstDocuments(app, info);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_TRUE(dialogs.requests[0].prompt.allowMultiple);
    EXPECT_TRUE(ui.messages.Messages().empty());
}

// The restored entry is there to be ignored. A single message naming given.bwf shows that the
// stored file was not tried, and the empty request list that a failed command-line file doesn't
// lead to the prompt.
TEST_F(FirstDocumentsTest, ACommandLineFileIsOpenedAndTheLastRunIsNot) {
    ui.profile.WriteString("Restored Files", "file1", "/nowhere/restored.bwf");
    CCommandLineInfo info;
    ParseCommandLine({"/nowhere/given.bwf"}, info);
    OpenFirstDocuments(app, info);
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_NE(ui.messages.Messages()[0].text.find("given.bwf"), CString::npos);
    EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(FirstDocumentsTest, EveryRestoredFileIsTriedAndThePromptFollowsWhenNoneOpened) {
    ui.profile.WriteString("Restored Files", "file1", "/nowhere/one.bwf");
    ui.profile.WriteString("Restored Files", "file2", "/nowhere/two.bwf");
    CCommandLineInfo info;
    ParseCommandLine({}, info);
    OpenFirstDocuments(app, info);
    // Both fail (each reported); nothing opened, so the prompt follows.
    EXPECT_EQ(ui.messages.Messages().size(), 2u);
    // One prompt for the whole run, not one per file that failed.
    EXPECT_EQ(dialogs.requests.size(), 1u);
}

TEST_F(FirstDocumentsTest, NewDocumentsOfKindsNotYetAvailableAreRefusedClearly) {
    CChildFrameFactory frames;  // the program's: such documents need no window
    // The casts give the list a single element type; the loop can't deduce one from pointers to
    // different template classes.
    for (CDocTemplate* tmpl : {static_cast<CDocTemplate*>(app.m_pDatabaseTemplate),
                               static_cast<CDocTemplate*>(app.m_pOutputStyleTemplate),
                               static_cast<CDocTemplate*>(app.m_pImportFileTemplate)}) {
        // Drops the previous template's message, so that the count of one below belongs to this
        // template.
        ui.messages.Clear();
        ASSERT_NE(tmpl, nullptr);
        // A null path asks for a new, untitled document instead of opening a file.
        EXPECT_EQ(tmpl->OpenDocumentFile(nullptr, FALSE), nullptr);
        ASSERT_EQ(ui.messages.Messages().size(), 1u) << tmpl->GetResourceID();
        EXPECT_NE(ui.messages.Messages()[0].text.find("cannot create a new"), CString::npos) << ui.messages.Messages()[0].text;
    }
    // A refused document must not stay behind in the manager's count of open ones.
    EXPECT_EQ(app.GetDocManager()->GetOpenDocumentCount(), 0);
}

}  // namespace
