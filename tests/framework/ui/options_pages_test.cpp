// The option pages and sheets driven offscreen: folders added to the File
// Locations edits (already listed, empty edit, letter case), the 768-character
// limit, a read-only document's comments, the Record Numbers page, the
// Default Database Settings sheet's writes (recording profile), the Selected
// Fields dialog, and the Options command in the whole program (Status Bar
// hidden at once, settings stored, screenshots).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include "base/option_settings.h"
#include "framework/ui/default_database_settings.h"
#include "framework/ui/file_document_dialogs.h"
#include "framework/ui/options_pages.h"
#include "framework/ui/record_numbers_page.h"
#include "framework/ui/select_fields_dlg.h"
#include "platform/ui/property_sheet.h"
#include "resources/commands.h"
#include "storage/db/dupe_criteria.h"
#include "storage/db/sort_index_def.h"
#include "storage/ui/duplicates_page.h"
#include "storage/ui/stop_list_page.h"
#include "tests/framework/ui/app_test_fixture.h"
#include "tests/support/scripted_ui.h"

namespace {

// Replaces the profile, the message boxes and the file prompt for one test, so no dialog waits for
// a user. Each fake is declared before the object that installs it and is therefore destroyed
// after it. The settings are global and are reset both before and after the test, while the fakes
// are still in place.
struct OptionsFixture : ::testing::Test {
    bxtest::MemoryProfileStore profile;
    bxtest::ScopedProfile installProfile{profile};
    bxtest::ScriptedMessageBox messages;
    bxtest::ScopedMessageBox installMessages{messages};
    bxtest::ScriptedFilePrompt files;
    bxtest::ScopedFilePrompt installFiles{files};
    OptionsFixture() { ResetOptionSettings(); }
    ~OptionsFixture() override { ResetOptionSettings(); }
};

// Grabbing renders the widget into a pixmap without needing a real screen. The folder is created
// first because saving does not create it, and mkpath also succeeds when it already exists. A
// failed save marks the test as failed but lets it go on.
void SaveShot(QWidget& widget, const QString& name) {
    const QString folder = apptest::BuildFolder() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(folder + QStringLiteral("/") + name));
}

// The list is text with ";" between folders, and a folder counts as listed only when it equals a
// whole item. When it is listed, the text comes back untouched, even with an empty item in it:
// "/data/forms;;/b" keeps its double ";". Otherwise the folder goes to the end, with a ";" only if
// there was text before it.
TEST(AddFolderToList, ExactItemsAreKeptOnceAndAnEmptyListTakesTheFolderAlone) {
    struct Case {
        const char* text;
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {
        {"", "/data/forms", "/data/forms"},
        {"/a", "/data/forms", "/a;/data/forms"},
        {"/a;/data/forms", "/data/forms", "/a;/data/forms"},
        {"/data/forms;;/b", "/data/forms", "/data/forms;;/b"},
        // File names are case-sensitive: another letter case is another folder.
        {"/Data/Forms", "/data/forms", "/Data/Forms;/data/forms"},
        // A prefix of an item is not the item.
        {"/data/forms2", "/data/forms", "/data/forms2;/data/forms"},
    };
    for (const Case& c : cases) EXPECT_EQ(AddFolderToList(c.text, c.folder), c.expected) << c.text;
}

TEST_F(OptionsFixture, BrowseAsksForAFolderAndAddsItOnlyWhenNew) {
    CFileLocationsPage page;
    // Set before Create, which copies the page's members into its edits. The way back, from edits
    // to members, is tested by the accept at the end.
    page.m_strDatabases = "/home/u/db;/srv/shared";
    CPropertySheet sheet(CString("Options"));
    sheet.AddPage(&page);
    sheet.Create();
    // The answer must be queued before the click, as the prompt runs inside it. This folder is
    // already the second item, so the edit must not change.
    files.QueuePath("/srv/shared");
    page.BrowseButton(CFileLocationsPage::IDC_BROWSE_DATABASES).click();
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_TRUE(files.Requests()[0].chooseFolder);
    EXPECT_EQ(files.Requests()[0].title, "Choose Directory");
    EXPECT_EQ(page.Edit(CFileLocationsPage::IDC_DATABASES).text(), QStringLiteral("/home/u/db;/srv/shared"));
    // The empty Workforms edit takes the folder without a ";".
    files.QueuePath("/srv/forms");
    page.BrowseButton(CFileLocationsPage::IDC_BROWSE_WORKFORMS).click();
    EXPECT_EQ(page.Edit(CFileLocationsPage::IDC_WORKFORMS).text(), QStringLiteral("/srv/forms"));
    // Cancel changes nothing.
    files.QueueCancel();
    page.BrowseButton(CFileLocationsPage::IDC_BROWSE_WORKFORMS).click();
    EXPECT_EQ(page.Edit(CFileLocationsPage::IDC_WORKFORMS).text(), QStringLiteral("/srv/forms"));
    // Browsing changed only the edits. Accepting the sheet is what carries their text into the
    // page's members.
    sheet.accept();
    EXPECT_EQ(sheet.result(), IDOK);
    EXPECT_EQ(page.m_strWorkforms, "/srv/forms");
    EXPECT_EQ(page.m_strDatabases, "/home/u/db;/srv/shared");
}

TEST_F(OptionsFixture, EachLocationTakesAtMost768Characters) {
    CFileLocationsPage page;
    // The edit starts exactly full, so the very first typed character is already one too many.
    page.m_strLists = CString(768, 'a');
    CPropertySheet sheet(CString("Options"));
    sheet.AddPage(&page);
    sheet.Create();
    QLineEdit& lists = page.Edit(CFileLocationsPage::IDC_LISTS);
    lists.setFocus();
    // Puts the cursor at the end without a selection. Typing over selected text would replace it
    // and so would not test the limit.
    lists.end(false);
    QTest::keyClicks(&lists, "bc");
    EXPECT_EQ(lists.text().size(), 768);  // typing stops at the limit
    // Longer text put there otherwise is refused by the exchange.
    lists.setText(QString(769, 'x'));
    sheet.accept();
    // The refused accept must keep the sheet open so the user can correct the text.
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(messages.Single().text, "Please enter no more than 768 characters.");
    // Exactly 768 characters is still allowed; the limit refuses from 769 on.
    lists.setText(QString(768, 'x'));
    sheet.accept();
    EXPECT_EQ(sheet.result(), IDOK);
    EXPECT_EQ(page.m_strLists, CString(768, 'x'));
}

TEST_F(OptionsFixture, AReadOnlyDocumentsCommentsCannotBeEdited) {
    QtFileDocumentPrompts prompts;
    for (bool readOnly : {true, false}) {
        // The hook runs in place of the modal dialog and receives the sheet before it is created.
        // What it returns decides whether EditFileProperties reports success. It captures readOnly
        // by value, so each round checks its own mode.
        prompts.TEST_execProperties = [readOnly](CPropertySheet& sheet, CFilePropertiesGeneralPage& page) {
            sheet.Create();
            EXPECT_EQ(page.CommentsEdit().isReadOnly(), readOnly);
            EXPECT_EQ(page.GetControlText(CFilePropertiesGeneralPage::IDC_DIRECTORY), "/d/");
            EXPECT_EQ(page.GetControlText(CFilePropertiesGeneralPage::IDC_FILE_NAME), "main");
            page.CommentsEdit().setFocus();
            page.CommentsEdit().moveCursor(QTextCursor::End);
            // The keys are sent in both rounds. A read-only box must ignore them, while the
            // editable one turns "old" into "old typed".
            QTest::keyClicks(&page.CommentsEdit(), " typed");
            sheet.accept();
            return sheet.result();
        };
        CFilePropertiesData data{"main", "/d/", "old", readOnly};
        EXPECT_TRUE(prompts.EditFileProperties(data));
        // OK succeeds in both rounds, so for the read-only document it is the text, not the
        // result, that shows nothing changed.
        EXPECT_EQ(data.comments, readOnly ? "old" : "old typed") << readOnly;
    }
    // Typing stops at 255 characters; more put there otherwise are refused.
    prompts.TEST_execProperties = [this](CPropertySheet& sheet, CFilePropertiesGeneralPage& page) {
        sheet.Create();
        page.CommentsEdit().setFocus();
        page.CommentsEdit().moveCursor(QTextCursor::End);
        QTest::keyClicks(&page.CommentsEdit(), QString(260, 'k'));
        // "old" takes 3 of the 255 characters, so 252 of the 260 typed ones fit and the last 8 are
        // dropped.
        EXPECT_EQ(page.CommentsEdit().toPlainText(), QStringLiteral("old") + QString(252, 'k'));
        // Setting the text from code passes the typing limit, which leaves the check on accept to
        // refuse the 256th character.
        page.CommentsEdit().setPlainText(QString(256, 'c'));
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(messages.Single().text, "Please enter no more than 255 characters.");
        // The refused accept left the sheet open, so it is cancelled here. EditFileProperties then
        // returns false and the caller's comments stay "old", although the box held other text.
        sheet.reject();
        return sheet.result();
    };
    CFilePropertiesData data{"main", "/d/", "old", false};
    EXPECT_FALSE(prompts.EditFileProperties(data));
    EXPECT_EQ(data.comments, "old");
}

TEST_F(OptionsFixture, RecordNumbersTakeAnyIntegerAndRefuseOtherText) {
    struct Case {
        const char* start;
        const char* increment;
        bool accepted;
        std::int32_t startValue, incrementValue;
    };
    // The range is that of a signed 32-bit integer, both ends included. 2147483648 is one above
    // the top and is refused instead of wrapping to a negative number. Blanks around a number are
    // accepted, and so are negative values and an increment of 0. Empty text, trailing letters and
    // a decimal point are refused.
    const Case cases[] = {
        {"10", "10", true, 10, 10},
        {"-5", "0", true, -5, 0},
        {" 2147483647 ", "-2147483648", true, 2147483647, -2147483648},
        {"2147483648", "1", false, 0, 0},
        {"12a", "1", false, 0, 0},
        {"", "1", false, 0, 0},
        {"1", "1.5", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.increment);
        // The message box belongs to the fixture and keeps its messages between rounds. Without
        // clearing, an earlier refusal would be counted in the next case.
        messages.Clear();
        CRecordNumbersPage page;
        // No accepted case uses 7 or 3, so a page that failed to store the new numbers would be
        // noticed.
        page.m_nStart = 7;
        page.m_nIncrement = 3;
        CPropertySheet sheet(CString("Default Database Settings"));
        sheet.AddPage(&page);
        sheet.Create();
        EXPECT_EQ(page.StartEdit().text(), QStringLiteral("7"));
        page.StartEdit().setText(QString::fromLatin1(c.start));
        page.IncrementEdit().setText(QString::fromLatin1(c.increment));
        sheet.accept();
        if (c.accepted) {
            EXPECT_EQ(sheet.result(), IDOK);
            EXPECT_EQ(page.m_nStart, c.startValue);
            EXPECT_EQ(page.m_nIncrement, c.incrementValue);
            EXPECT_TRUE(messages.Messages().empty());
        } else {
            EXPECT_TRUE(sheet.isVisible());
            EXPECT_EQ(messages.Single().text, "Please enter an integer.");
            // A refused sheet is still open and has to be closed before it goes out of scope.
            sheet.reject();
        }
    }
}

// The values of "Database Settings" the sheet touches.
const char* const kIntegerValues[] = {"Starting Record Number", "Record Number Increment", "Discard Duplicates",
                                      "Warn Duplicates"};
// These are written on every OK, changed or not, while the integers above are written only when
// they differ from the stored value.
const char* const kBinaryValues[] = {"Duplicate Detection", "Custom Sort", "Author Stop List", "Generic Stop List"};

TEST_F(OptionsFixture, DefaultsConfirmedUnchangedRewriteTheFourBinaryValuesAndNoInteger) {
    profile.WriteInt("Database Settings", "Starting Record Number", 100);
    // The value seeded above is itself a write. Resetting the counts leaves only the writes made
    // by the sheet.
    profile.ResetCounts();
    int pageCount = 0;
    // The callback takes the place of the user: it gets the finished sheet with its pages and ends
    // it with accept or reject. The value it returns becomes the result of the call.
    const int result = RunDefaultDatabaseSettings(nullptr, [&](CPropertySheet& sheet, CDefaultDatabaseSettingsPages& pages) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Default Database Settings"));
        EXPECT_FALSE(sheet.ApplyButton().isVisible());
        pageCount = sheet.GetPageCount();
        EXPECT_EQ(sheet.GetPage(0), &pages.numbers);
        // The 100 seeded in the profile shows that the page is filled from the stored settings and
        // not from the built-in defaults.
        EXPECT_EQ(pages.numbers.StartEdit().text(), QStringLiteral("100"));
        // Every page visited, nothing changed.
        for (int i = 0; i < sheet.GetPageCount(); ++i) sheet.SetActivePage(i);
        sheet.accept();
        return sheet.result();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(pageCount, 3);  // no custom sort pages installed here
    for (const char* value : kBinaryValues) EXPECT_EQ(profile.Writes("Database Settings", value), 1) << value;
    for (const char* value : kIntegerValues) EXPECT_EQ(profile.Writes("Database Settings", value), 0) << value;
    // One write for each of the four binary values and none for the integers makes 4, so nothing
    // else in the profile was touched either.
    EXPECT_EQ(profile.TotalWrites(), 4);
    // The values written are the ones read: the defaults.
    EXPECT_EQ(GetDupeDetectionSetting().Get().GetCount(), 3);
    EXPECT_TRUE(GetCustomSortSetting().Get().IsSame(GetCustomSortSetting().GetDefault()));
    // The page keeps its list in alphabetical order: the same words.
    CStringArray stored = g_GenericStopList.Get(), defaults = g_GenericStopList.GetDefault();
    std::sort(stored.begin(), stored.end());
    std::sort(defaults.begin(), defaults.end());
    EXPECT_EQ(stored, defaults);

    // Cancel writes nothing.
    profile.ResetCounts();
    EXPECT_EQ(RunDefaultDatabaseSettings(nullptr, [](CPropertySheet& sheet, CDefaultDatabaseSettingsPages& pages) {
                  pages.numbers.StartEdit().setText(QStringLiteral("5"));
                  sheet.reject();
                  return sheet.result();
              }),
              IDCANCEL);
    // The start number was edited before the cancel, so this also shows that an edit alone never
    // reaches the profile. Even the four binary values are not written here.
    EXPECT_EQ(profile.TotalWrites(), 0);
}

TEST_F(OptionsFixture, ChangedDefaultsAreStoredAndNoDuplicateFieldStoresCountZero) {
    RunDefaultDatabaseSettings(nullptr, [](CPropertySheet& sheet, CDefaultDatabaseSettingsPages& pages) {
        pages.numbers.StartEdit().setText(QStringLiteral("500"));
        pages.numbers.IncrementEdit().setText(QStringLiteral("5"));
        sheet.SetActivePage(&pages.duplicates);
        QListWidget& fields = pages.duplicates.FieldList();
        // Clearing every field is a valid choice and must be kept as such, which the checks on the
        // stored count below confirm.
        for (int i = 0; i < fields.count(); ++i) fields.item(i)->setCheckState(Qt::Unchecked);
        pages.duplicates.WarnBox().setChecked(true);
        pages.duplicates.DiscardBox().setChecked(false);
        sheet.accept();
        return sheet.result();
    });
    EXPECT_EQ(profile.GetInt("Database Settings", "Starting Record Number"), 500);
    EXPECT_EQ(profile.GetInt("Database Settings", "Record Number Increment"), 5);
    EXPECT_EQ(profile.GetInt("Database Settings", "Warn Duplicates"), 1);
    EXPECT_EQ(profile.GetInt("Database Settings", "Discard Duplicates"), 0);
    // The stored bytes are parsed directly as well as read through the setting. An empty choice
    // must be stored as an image with count 0. A missing value would not do, because the setting
    // would then fall back to its default of three fields.
    const std::optional<std::vector<BYTE>> image = profile.GetBinary("Database Settings", "Duplicate Detection");
    ASSERT_TRUE(image.has_value());
    DBDupeCriteria stored{255};
    ASSERT_TRUE(ParseDupeCriteriaImage(*image, stored));
    EXPECT_EQ(stored.GetCount(), 0);
    EXPECT_EQ(GetDupeDetectionSetting().Get().GetCount(), 0);
}

// Sort pages from a layer above: made from the stored definition, read back into it.
class FakeSortPages : public ICustomSortPages {
public:
    // Keeps a copy of the definition it was given, so the test can check what the sheet passed in,
    // and returns two plain pages that can be told apart by their template ids.
    std::vector<std::unique_ptr<CPropertyPage>> MakePages(const DBSortSpec& spec) override {
        made = spec;
        std::vector<std::unique_ptr<CPropertyPage>> pages;
        pages.push_back(std::make_unique<CPropertyPage>(3143, "Custom Sort"));
        pages.push_back(std::make_unique<CPropertyPage>(3144, "Custom Sort Options"));
        return pages;
    }
    // Changes one member as a visible mark. If the mark turns up in the stored setting, the sheet
    // has called this on OK and saved the result.
    void ReadPages(const std::vector<std::unique_ptr<CPropertyPage>>& pages, DBSortSpec& spec) override {
        EXPECT_EQ(pages.size(), 2u);
        spec.yearOnly = TRUE;
    }
    DBSortSpec made;
};

TEST_F(OptionsFixture, TheInstalledSortPagesStandBetweenDuplicatesAndStopLists) {
    FakeSortPages fake;
    // The installed pages are global, and the fake is a local variable. The earlier pointer is
    // therefore kept and put back below, so that no later test reaches a destroyed object.
    ICustomSortPages* previous = ui::SetCustomSortPages(&fake);
    RunDefaultDatabaseSettings(nullptr, [](CPropertySheet& sheet, CDefaultDatabaseSettingsPages& pages) {
        // The three standard pages plus the two from the fake. Duplicates stays at index 1, and
        // the stop lists move from the last of three places to the last of five.
        EXPECT_EQ(sheet.GetPageCount(), 5);
        EXPECT_EQ(sheet.GetPage(1), &pages.duplicates);
        EXPECT_EQ(sheet.GetPage(2)->GetTemplateId(), 3143u);
        EXPECT_EQ(sheet.GetPage(3)->GetTemplateId(), 3144u);
        EXPECT_EQ(sheet.GetPage(4), &pages.stopLists);
        sheet.accept();
        return sheet.result();
    });
    ui::SetCustomSortPages(previous);
    // The profile held no sort definition, so the one handed to MakePages must equal the default.
    EXPECT_TRUE(fake.made.IsSame(GetCustomSortSetting().GetDefault()));
    EXPECT_TRUE(GetCustomSortSetting().Get().yearOnly);
}

TEST_F(OptionsFixture, SelectedFieldsCountsTheSelectionAndOkTakesIt) {
    CFieldSet fields;
    fields.Add(1);
    fields.Add(45);
    // Creating this prompt is enough to make it the one SelectFieldsPrompt returns, as the address
    // check further down confirms.
    QtSelectFieldsPrompt prompt;
    prompt.TEST_exec = [](CSelectFieldsDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Selected Fields"));
        EXPECT_EQ(dlg.FieldList().count(), 45);
        EXPECT_EQ(dlg.FieldList().item(0)->text(), QStringLiteral("(01) Author, Analytic"));
        EXPECT_EQ(dlg.FieldList().item(44)->text(), QStringLiteral("(45) Keywords"));
        // The two fields already in the caller's set are selected when the dialog opens.
        EXPECT_EQ(dlg.CountLabel().text(), QStringLiteral("2 Field(s) Selected"));
        dlg.SelectAllButton().click();
        EXPECT_EQ(dlg.CountLabel().text(), QStringLiteral("45 Field(s) Selected"));
        dlg.SelectNoneButton().click();
        EXPECT_EQ(dlg.CountLabel().text(), QStringLiteral("0 Field(s) Selected"));
        // Rows count from 0 and fields from 1, so row 9 is field 10 and row 3 is field 4.
        // Selecting the second row must not drop the first, and picking them in descending order
        // makes no difference to the resulting set.
        dlg.FieldList().item(9)->setSelected(true);
        dlg.FieldList().item(3)->setSelected(true);
        EXPECT_EQ(dlg.CountLabel().text(), QStringLiteral("2 Field(s) Selected"));
        dlg.accept();
        return dlg.result();
    };
    EXPECT_EQ(&ui::SelectFieldsPrompt(), &prompt);
    ASSERT_TRUE(ui::SelectFieldsPrompt().SelectFields(fields));
    CFieldSet expected;
    expected.Add(4);
    expected.Add(10);
    EXPECT_EQ(fields, expected);
    // Cancel leaves the caller's set as it was.
    prompt.TEST_exec = [](CSelectFieldsDlg& dlg) {
        dlg.SelectAllButton().click();
        dlg.reject();
        return dlg.result();
    };
    // All 45 fields were selected when the dialog was cancelled, so the caller's set would clearly
    // differ if it had been written.
    EXPECT_FALSE(ui::SelectFieldsPrompt().SelectFields(fields));
    EXPECT_EQ(fields, expected);
}

// ---- The Options command in the program ----------------------------------------------------

class OptionsCommandTest : public apptest::AppTest {};

TEST_F(OptionsCommandTest, PrintSetupIsOnOnlyWithTheDialogOfThePrintingLayerAndRunsItOverTheMainWindow) {
    Start();
    // The application answers for this command even when no print dialog is installed: the call
    // returns true, and the command is merely disabled.
    CCmdUI state(cmd::ID_FILE_PRINT_SETUP);
    ASSERT_TRUE(app->OnUpdateCommand(&state));
    EXPECT_FALSE(state.m_bEnabled);
    QWidget* parentSeen = nullptr;
    int runs = 0;
    // Installing the function is what enables the command. It records the parent window and the
    // number of runs, to show that one command runs the dialog once, over the main window.
    app->SetPrintSetup([&](QWidget* parent) {
        parentSeen = parent;
        ++runs;
    });
    // A fresh state object, so the enabled flag cannot be left over from the first query.
    CCmdUI again(cmd::ID_FILE_PRINT_SETUP);
    ASSERT_TRUE(app->OnUpdateCommand(&again));
    EXPECT_TRUE(again.m_bEnabled);
    ASSERT_TRUE(app->OnCommand(cmd::ID_FILE_PRINT_SETUP));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(parentSeen, static_cast<QWidget*>(&Frame()));
}

TEST_F(OptionsCommandTest, ClearingStatusBarHidesItAtOnceAndTheSettingsAreStored) {
    Start();
    Frame().resize(900, 640);
    Frame().show();
    QStatusBar* bar = Frame().statusBar();
    // isHidden tells whether the bar itself was hidden. Unlike isVisible, it does not depend on
    // the state of the parent window.
    ASSERT_FALSE(bar->isHidden());
    CCmdUI state(cmd::ID_OPTIONS);
    ASSERT_TRUE(app->OnUpdateCommand(&state));
    EXPECT_TRUE(state.m_bEnabled);
    // The hook runs inside OnCommand in place of the modal loop and must end the sheet itself. Its
    // captures by reference are fine because it is only called while this test runs.
    app->TEST_options = [&](CPropertySheet& sheet, CGeneralPage& general, CFileLocationsPage& locations) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Options"));
        EXPECT_EQ(sheet.GetPageCount(), 2);
        EXPECT_TRUE(general.Check(CGeneralPage::IDC_STATUS_BAR).isChecked());
        // The splash box is compared with the current setting instead of a fixed value, so the
        // check holds for either default.
        EXPECT_EQ(general.Check(CGeneralPage::IDC_SPLASH).isChecked(), g_ShowSplashScreen.Get() != 0);
        SaveShot(sheet, QStringLiteral("options_general.png"));
        // Clearing the box changes nothing yet. The status bar and the settings follow when the
        // sheet is accepted.
        general.Check(CGeneralPage::IDC_STATUS_BAR).setChecked(false);
        general.Check(CGeneralPage::IDC_RELOAD).setChecked(false);
        sheet.SetActivePage(1);
        locations.Edit(CFileLocationsPage::IDC_STYLES).setText(QStringLiteral("/srv/styles"));
        SaveShot(sheet, QStringLiteral("options_file_locations.png"));
        sheet.accept();
        return sheet.result();
    };
    ASSERT_TRUE(app->OnCommand(cmd::ID_OPTIONS));
    // Hidden without waiting for the event loop.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(g_ReloadLastFile.Get(), 0);
    EXPECT_EQ(g_OutputStyleFilePath.Get(), "/srv/styles");
    // The next Options shows the box cleared; ticking it shows the bar again.
    app->TEST_options = [&](CPropertySheet& sheet, CGeneralPage& general, CFileLocationsPage& locations) {
        EXPECT_FALSE(general.Check(CGeneralPage::IDC_STATUS_BAR).isChecked());
        // The path stored by the first run must come back in the page's member when a new sheet is
        // opened.
        EXPECT_EQ(locations.m_strStyles, "/srv/styles");
        general.Check(CGeneralPage::IDC_STATUS_BAR).setChecked(true);
        sheet.accept();
        return sheet.result();
    };
    ASSERT_TRUE(app->OnCommand(cmd::ID_OPTIONS));
    EXPECT_FALSE(bar->isHidden());
    // Cancel stores nothing.
    app->TEST_options = [&](CPropertySheet& sheet, CGeneralPage& general, CFileLocationsPage&) {
        // The reload box was stored as cleared by the first run. Ticking it and then cancelling
        // must leave the setting at 0.
        general.Check(CGeneralPage::IDC_RELOAD).setChecked(true);
        sheet.reject();
        return sheet.result();
    };
    ASSERT_TRUE(app->OnCommand(cmd::ID_OPTIONS));
    EXPECT_EQ(g_ReloadLastFile.Get(), 0);
}

// The page is used alone, without a sheet or a started program. The hook replaces opening the real
// settings sheet, so the test covers just the link from the button to that action.
TEST_F(OptionsCommandTest, EditDefaultsOpensTheDefaultDatabaseSettingsSheet) {
    CGeneralPage page;
    bool ran = false;
    page.TEST_editDefaults = [&](CGeneralPage&) { ran = true; };
    page.EditDefaultsButton().click();
    EXPECT_TRUE(ran);
}

}  // namespace
