// The import window in the whole program (offscreen): a text file opened
// from Import Text File, its bar (file type swapping the format controls,
// Modify's sheet, the browse buttons' lists), fonts and Show Invisibles kept
// in the settings, damaged settings, Save and the enabling of Transfer, Save
// and New Window; delimited transfers of the three formats into a database;
// tagged transfers through a fake component (the steps' order, the messages,
// a refused step's reason, Cancel, the temporary file of changed text); and
// a screenshot.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <sys/stat.h>

#include "framework/file_locations.h"
#include "framework/file_locations_display.h"
#include "framework/file_locations_recent.h"
#include "interchange/delimited_export.h"
#include "interchange/import_file_settings.h"
#include "interchange/ui/delimited_format_pages.h"
#include "interchange/ui/import_file_doc.h"
#include "interchange/ui/import_file_frame.h"
#include "interchange/ui/import_file_view.h"
#include "interchange/ui/tagged_transfer_component.h"
#include "platform/core/recent_file_list.h"
#include "platform/core/ui_services.h"
#include "platform/ui/property_sheet.h"
#include "storage/db/record_operation.h"
#include "tests/interchange/delimited_fixture.h"
#include "tests/records/ui/record_window_fixture.h"
#include "tests/support/scripted_ui.h"

namespace {

using delimtest::Fields;
using delimtest::ReadAll;
using delimtest::WriteAll;

// Lines end in CR LF, and the last one is ended too, so text typed at the end starts a line of its
// own. The view reports each CR LF as a single \r, and Save must write the pairs back; comparing
// the saved file with this constant checks that.
constexpr const char* kTaggedText = "TY  - JOUR\r\nAU  - Smith, Anne\r\nTI  - Reading Old Maps\r\nER  - \r\n";

// What the fake component was asked and how it answers.
struct FakeScript {
    // Step names in the order they were asked. A step that refuses or throws is in the list as
    // well, because Step records the name before it decides the answer.
    std::vector<std::string> calls;
    std::string falseAt;  // the step that returns FALSE
    std::string throwAt;  // the step that throws
    CString lastError;
    // Returned by GetProgressMax and expected back as the progress display's total. It equals
    // recordsLeft here, so a full run counts 1, 2, 3 of 3.
    long max = 3;
    // With 3, ProcessFile answers TRUE three times and the fourth call gives FALSE, which is why
    // kAllSteps holds four ProcessFile entries.
    int recordsLeft = 3;  // ProcessFile's TRUE answers
    // Rises by one with each TRUE from ProcessFile, so the progress steps a test sees are the
    // component's own positions, not a count kept by the window.
    long position = 0;
    long imported = 2;
    long discarded = 1;
    // Captured while the component is being called. The bytes have to be copied then, since a
    // temporary import file is already gone when the test looks at the results.
    CString importPath, importBytes, format, database;
    // Stays -1 when SetImportFile was not reached or the file could not be examined, so it cannot
    // be mistaken for a real mode.
    int importMode = -1;  // the import file's permission bits
    // Counted by the component's constructor and destructor. A test that expects released to be 1
    // proves that the component was destroyed even when a step refused or threw.
    int made = 0;
    int released = 0;
};

// Stands in for the transfer component and answers as its FakeScript says. It holds the script by
// reference because the window destroys the component when a transfer ends, while the test reads
// the record afterwards. The factory set in SetUp makes a new one for each request, all writing
// into the fixture's single script.
class FakeComponent : public CTaggedTransferComponent {
public:
    explicit FakeComponent(FakeScript& script) : m(script) { ++m.made; }
    ~FakeComponent() override { ++m.released; }

    BOOL Initialize() override { return Step("Initialize"); }
    // The path is noted before Step runs, so it is known even when this step is the one that
    // refuses or throws. SetImportFormat and SetImportFile keep the same order.
    BOOL SetTargetDatabase(const CString& path) override {
        m.database = path;
        return Step("SetTargetDatabase");
    }
    BOOL SetImportFormat(const CString& path) override {
        m.format = path;
        return Step("SetImportFormat");
    }
    BOOL SetImportFile(const CString& path) override {
        m.importPath = path;
        // Reads the file at the moment the component would, which shows what the window really
        // handed over: the user's own file, or a temporary copy holding the edited text.
        m.importBytes = ReadAll(path);
        struct stat st {};
        // The mask 0777 drops the file type and leaves the permission bits, so the result can be
        // compared directly with a mode such as 0600.
        m.importMode = ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        return Step("SetImportFile");
    }
    BOOL BeginImport() override { return Step("BeginImport"); }
    BOOL ProcessFile() override {
        // Step goes first so that the call which finds no more records is logged too. FALSE has
        // two meanings for the window: the end of the file when LastError is empty, a failure when
        // it holds a reason. Either way the count and the position stay as they were.
        if (!Step("ProcessFile") || m.recordsLeft == 0) return FALSE;
        --m.recordsLeft;
        ++m.position;
        return TRUE;
    }
    // The answer of Step is dropped because ending has no result to give, but naming this step in
    // throwAt would still make it throw.
    void EndImport() override { Step("EndImport"); }
    // A progress or count query named in falseAt answers 0 instead of the scripted number.
    long GetProgressMax() override { return Step("GetProgressMax") ? m.max : 0; }
    long GetProgressValue() override { return Step("GetProgressValue") ? m.position : 0; }
    long GetImportedCount() override { return Step("GetImportedCount") ? m.imported : 0; }
    long GetDiscardedCount() override { return Step("GetDiscardedCount") ? m.discarded : 0; }
    // Not logged as a step, so the window may ask for the reason at any point without changing the
    // list that is compared with kAllSteps.
    CString LastError() override { return m.lastError; }

private:
    // The single place where a call is recorded and its outcome chosen. The order is log, throw,
    // answer: a step named in both throwAt and falseAt throws, and a step named in neither
    // succeeds.
    BOOL Step(const char* name) {
        m.calls.emplace_back(name);
        if (m.throwAt == name) throw CTaggedTransferError("The tagged-file transfer component stopped answering.");
        return m.falseAt == name ? FALSE : TRUE;
    }
    FakeScript& m;
};

// The complete log of an undisturbed transfer with the default script. Each record read is
// followed by a progress query; the fourth ProcessFile returns FALSE, so EndImport comes next
// without one, and the counts are asked last. The refusal test compares against the first entries
// of this list, so the order of the opening five matters there as well.
const std::vector<std::string> kAllSteps = {
    "Initialize",       "SetImportFile", "SetImportFormat",  "SetTargetDatabase", "BeginImport",
    "GetProgressMax",   "ProcessFile",   "GetProgressValue", "ProcessFile",       "GetProgressValue",
    "ProcessFile",      "GetProgressValue", "ProcessFile",   "EndImport",         "GetImportedCount",
    "GetDiscardedCount"};

// Runs the whole program with the import window installed, a private runtime folder, the fake
// component and a scripted progress display. Each test starts with a tagged text, a configuration
// file and a target database in the test's own folder, and normally opens its window through Open
// or OpenTagged.
class ImportWindowTest : public rectest::RecordWindowTest {
protected:
    // The runtime folder, the document class, the windows and the component factory are all in
    // place before StartProgram, so the program starts up with them. The base SetUp comes first
    // because it may skip the test, in which case nothing more is prepared.
    void SetUp() override {
        rectest::RecordWindowTest::SetUp();
        if (IsSkipped()) return;
        // Kept so that TearDown can put the variable back; the environment belongs to the process
        // and would otherwise carry this test's folder into later tests.
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        std::filesystem::create_directories(dir.File("run"));
        // A runtime folder is meant to be the user's alone, so it gets owner permissions instead
        // of whatever the umask would leave.
        std::filesystem::permissions(dir.File("run"), std::filesystem::perms::owner_all);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir.File("run")));
        moreClasses = [](CAppTemplateClasses& classes) { classes.importFile = RUNTIME_CLASS(CImportFileDoc); };
        moreWindows = [](CBibrexWinApp& a) { InstallImportFileWindows(a); };
        // The factory captures this fixture, so it must not outlive it; TearDown replaces it with
        // an empty one.
        SetTaggedTransferFactory([this] { return std::make_unique<FakeComponent>(fake); });
        StartProgram();
        // The shipped Config/Tagged.cfg beside the program seeds the recent
        // configurations at start; these tests begin from an empty list.
        ASSERT_GE(GetRecentConfigurations().GetEntries().size(), 1u);
        EXPECT_EQ(GetRecentConfigurations()[0], GetDefaultConfigFolder() + "Tagged.cfg");
        // Emptied so that the tests which look at this list, or expect an empty configuration box,
        // see only what they put there themselves.
        GetRecentConfigurations().RemoveAll();
        GetRecentConfigurations().WriteList();
        // Held in an optional because it has to begin after the program has started and end at the
        // top of TearDown, not with the fixture object.
        progressScope.emplace(progress);
        textPath = dir.File("refs.txt");
        WriteAll(textPath, kTaggedText);
        configPath = dir.File("Tagged.cfg");
        WriteAll(configPath, "TY type\nER end\n");
        databasePath = dir.File("target.bdt");
        rectest::MakeDatabase(databasePath, 0);
    }
    // The process-wide hooks are cleared before the base class shuts the program down, since their
    // lambdas refer to this fixture or to locals of a finished test. The environment variable is
    // restored last, so the program still sees the test's runtime folder while it closes.
    void TearDown() override {
        progressScope.reset();
        SetTaggedTransferFactory({});
        CImportFileView::SetFormatSheetExec({});
        rectest::RecordWindowTest::TearDown();
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    }

    // Finds the first import window among the MDI children. A null result is a valid answer: the
    // font test uses it to make sure a closed window is really gone before it opens the next.
    CImportFileFrame* ImportFrame() {
        for (QMdiSubWindow* sub : Frame().MdiArea().subWindowList())
            if (auto* frame = dynamic_cast<CImportFileFrame*>(sub)) return frame;
        return nullptr;
    }
    // Import Text File of path for database, as a database window asks it.
    CImportFileFrame* Open(const CString& path, const CString& database) {
        // Pending events are processed before the window is looked up. A missing window is
        // recorded as a failure here and returned as null, so callers still need their own
        // ASSERT_NE before they use it.
        app->ImportTextFile(path, database);
        Settle();
        CImportFileFrame* frame = ImportFrame();
        EXPECT_NE(frame, nullptr);
        // Made the active window so that the main frame's command updates, which Enabled and
        // Checked rely on, concern this window.
        if (frame != nullptr) Frame().MdiArea().setActiveSubWindow(frame);
        return frame;
    }
    // The window of refs.txt with Tagged.cfg and target.bdt on its bar.
    CImportFileFrame* OpenTagged() {
        // The configuration is typed into the box and not chosen with Browse, because Browse would
        // enter it in the recent list. The refusal test depends on that list being empty until a
        // transfer succeeds.
        CImportFileFrame* frame = Open(textPath, databasePath);
        if (frame != nullptr) {
            frame->Bar().ConfigurationCombo().setEditText(QString::fromStdString(configPath));
            Settle();
        }
        return frame;
    }
    bool Enabled(UINT id) {
        // The action keeps the state of its last update, so the command is updated before it is
        // read; without this a test could see the state from before its own change. Checked does
        // the same.
        Frame().Router().UpdateCommand(id);
        return Frame().Router().Action(id)->isEnabled();
    }
    bool Checked(UINT id) {
        Frame().Router().UpdateCommand(id);
        return Frame().Router().Action(id)->isChecked();
    }
    static CImportFileView& View(CImportFileFrame& frame) { return frame.View(); }
    static CImportFileDoc& Doc(CImportFileFrame& frame) { return *frame.View().GetImportDoc(); }
    static void Type(CImportFileFrame& frame, const char* keys) {
        CImportFileView& view = frame.View();
        view.setFocus();
        // Puts the caret behind the last character so that the keys append. A freshly opened file
        // has its caret at position 0, where typing would go in front of the text.
        view.SetSel(view.GetTextLength(), view.GetTextLength());
        QTest::keyClicks(&view, keys);
    }
    // Setting the index from code is not a user's choice and emits no activated signal, so the
    // bar's command is routed by hand. Type 0 is delimited and type 1 is tagged.
    static void ChooseType(CImportFileFrame& frame, int type) {
        frame.Bar().FileTypeCombo().setCurrentIndex(type);
        frame.RouteCommand(CImportFileBar::IDC_FILE_TYPE);
    }
    // An entry that was never written comes back as no value, distinct from a stored 0. The
    // missing configuration test uses this to show that nothing was saved.
    std::optional<int> StoredInt(const char* entry) { return ui::Profile().GetInt("Import File", entry); }
    std::optional<CString> StoredString(const char* entry) { return ui::Profile().GetString("Import File", entry); }
    // Temporary files the program made and left in the per-user folder.
    int TempFiles() {
        const std::filesystem::path folder = dir.File("run/bibrex");
        // The folder may not have been created yet when no temporary file was needed; that counts
        // as 0 files, while iterating a missing folder would throw.
        if (!std::filesystem::exists(folder)) return 0;
        return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
    }

    // One script for all components of a test. Tests reset it by assigning a new FakeScript, which
    // works because the factory hands out a reference to this same object.
    FakeScript fake;
    bxtest::ScriptedProgressFactory progress;
    std::optional<bxtest::ScopedProgress> progressScope;
    CString textPath, configPath, databasePath;

private:
    QByteArray m_oldRuntime;
};

// ---- the document, Save and the enabling ---------------------------------------------------------

TEST_F(ImportWindowTest, OpensTheFileAtItsStartAndSavesTheEditedTextInTheFilesForm) {
    CImportFileFrame* frame = Open(textPath, databasePath);
    ASSERT_NE(frame, nullptr);
    CImportFileView& view = View(*frame);
    // Each CR LF of the file is one \r in the view, so text positions count a line end as a single
    // character.
    EXPECT_EQ(view.GetText(), "TY  - JOUR\rAU  - Smith, Anne\rTI  - Reading Old Maps\rER  - \r");
    long start = -1, end = -1;
    view.GetSel(start, end);
    // Start and end both at 0 mean a caret at the top of the text with nothing selected.
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(view.lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(Doc(*frame).GetFileTitle(), "refs.txt");
    EXPECT_TRUE(frame->windowTitle().contains(QStringLiteral("refs.txt"))) << frame->windowTitle().toStdString();
    EXPECT_EQ(StoredString("File"), std::optional<CString>(textPath));
    EXPECT_EQ(StoredString("Database"), std::optional<CString>(databasePath));
    // Never a recent file.
    const CStringArray& recent = app->GetRecentFileList()->GetEntries();
    EXPECT_EQ(std::find(recent.begin(), recent.end(), textPath), recent.end());

    EXPECT_FALSE(Doc(*frame).IsModified());
    // Save follows the modified state: disabled here, enabled after typing, disabled again once
    // the text is written. New Window stays disabled before and after the edit.
    EXPECT_FALSE(Enabled(cmd::ID_FILE_SAVE));
    EXPECT_FALSE(Enabled(cmd::ID_WINDOW_NEW));
    EXPECT_TRUE(Enabled(cmd::ID_IMPORT_TRANSFER));
    EXPECT_TRUE(frame->Bar().TransferButton().isEnabled());

    Type(*frame, "AB  - x");
    EXPECT_TRUE(Doc(*frame).IsModified());
    EXPECT_TRUE(Enabled(cmd::ID_FILE_SAVE));
    EXPECT_FALSE(Enabled(cmd::ID_WINDOW_NEW));
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_FILE_SAVE));
    // Only the typed characters are added: the old lines keep their CR LF endings, and the last
    // line gets no ending because none was typed.
    EXPECT_EQ(ReadAll(textPath), std::string(kTaggedText) + "AB  - x");
    EXPECT_FALSE(Doc(*frame).IsModified());
    EXPECT_FALSE(Enabled(cmd::ID_FILE_SAVE));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ImportWindowTest, TheApplicationsCommandOpensAnEmptyWindowThatTransfersOnlyWithText) {
    // Sent to the application and not to a database, so there is no path and no target: the
    // document is untitled and no file prompt is expected.
    app->OnCommand(cmd::ID_IMPORT_TEXT_FILE);
    Settle();
    CImportFileFrame* frame = ImportFrame();
    ASSERT_NE(frame, nullptr);
    Frame().MdiArea().setActiveSubWindow(frame);
    // The text after << is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(View(*frame).GetTextLength(), 0);
    EXPECT_EQ(Doc(*frame).GetTitle(), "Untitled Text File1");
    EXPECT_FALSE(Enabled(cmd::ID_IMPORT_TRANSFER));
    EXPECT_FALSE(frame->Bar().TransferButton().isEnabled());

    // The clipboard text uses bare \n line ends, so the next check also covers their conversion to
    // the view's \r.
    QApplication::clipboard()->setText(QStringLiteral("TY  - BOOK\nER  - \n"));
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_EDIT_PASTE));
    EXPECT_EQ(View(*frame).GetText(), "TY  - BOOK\rER  - \r");
    EXPECT_TRUE(Doc(*frame).IsModified());
    EXPECT_TRUE(Enabled(cmd::ID_IMPORT_TRANSFER));
    EXPECT_TRUE(frame->Bar().TransferButton().isEnabled());

    // Clear removes the selection, so everything has to be selected first. With the text empty
    // again, both the menu command and the bar's button must go back to disabled.
    View(*frame).SelectAll();
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_EDIT_CLEAR));
    EXPECT_FALSE(Enabled(cmd::ID_IMPORT_TRANSFER));
    EXPECT_FALSE(frame->Bar().TransferButton().isEnabled());
}

TEST_F(ImportWindowTest, TheDatabasesImportTextFileAsksForTheFileAndTargetsThatDatabase) {
    DBQuickSearchFrame* database = OpenWindow(databasePath);
    ASSERT_NE(database, nullptr);
    // Counting starts after the database window is open, so the expected 1 is the import prompt
    // alone.
    openPrompts = 0;
    // Takes the place of the dialog's modal run, which would wait for a user: it picks the file
    // and returns as if Open had been pressed.
    app->FilePrompts().TEST_exec = [this](QFileDialog& dialog) {
        ++openPrompts;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open Import File"));
        dialog.selectFile(QString::fromStdString(textPath));
        return int(QDialog::Accepted);
    };
    database->GetDBDocument()->OnCommand(cmd::ID_DB_IMPORT_TEXT_FILE);
    Settle();
    EXPECT_EQ(openPrompts, 1);
    CImportFileFrame* frame = ImportFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Doc(*frame).GetPathName(), textPath);
    // The settings hold the full path while the box shows it abbreviated against the default
    // database folder, so the two are checked in different forms.
    EXPECT_EQ(frame->View().Settings().database, databasePath);
    EXPECT_EQ(frame->Bar().DatabaseCombo().currentText().toStdString(),
              AbbreviatePath(databasePath, GetDefaultDatabaseFolder(), ".bdt"));
}

// ---- the bar ------------------------------------------------------------------------------------

TEST_F(ImportWindowTest, TheFileTypeSwapsTheFormatControlsAndTheirMnemonic) {
    CImportFileFrame* frame = Open(textPath, databasePath);
    ASSERT_NE(frame, nullptr);
    CImportFileBar& bar = frame->Bar();
    // Tagged by default, then Delimited, then back.
    struct Shown {
        int type;
        bool tagged;
    };
    // A type of -1 leaves the window as it opened, which tests the default. The later rows go to
    // delimited, back to tagged and to delimited once more, so each direction of the swap is
    // covered.
    for (const Shown& s : {Shown{-1, true}, Shown{0, false}, Shown{1, true}, Shown{0, false}}) {
        SCOPED_TRACE(s.type);
        if (s.type >= 0) ChooseType(*frame, s.type);
        // isVisibleTo asks whether the control would show if the bar did, so the result does not
        // depend on the state of the windows around it.
        EXPECT_EQ(bar.ConfigurationCombo().isVisibleTo(&bar), s.tagged);
        EXPECT_EQ(bar.BrowseConfigurationButton().isVisibleTo(&bar), s.tagged);
        EXPECT_EQ(bar.DelimitedCombo().isVisibleTo(&bar), !s.tagged);
        EXPECT_EQ(bar.ModifyButton().isVisibleTo(&bar), !s.tagged);
        // One label serves both format boxes, so its buddy has to change with the type; otherwise
        // the mnemonic would point at a hidden control. The cast gives both branches the type
        // QWidget*, as buddy() returns.
        EXPECT_EQ(bar.FormatLabel().buddy(),
                  s.tagged ? static_cast<QWidget*>(&bar.ConfigurationCombo()) : &bar.DelimitedCombo());
        EXPECT_EQ(frame->View().Settings().fileType, s.tagged ? 1 : 0);
    }
    // Every label reaches its control by its mnemonic.
    for (QLabel* label : bar.findChildren<QLabel*>()) {
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    // The loop above ends on delimited. The Alt+O row expects the configuration box, which is
    // shown for the tagged type.
    ChooseType(*frame, 1);
    struct Mnemonic {
        Qt::Key key;
        QWidget* control;
    };
    for (const Mnemonic& m : {Mnemonic{Qt::Key_I, &bar.FileTypeCombo()}, Mnemonic{Qt::Key_O, &bar.ConfigurationCombo()},
                              Mnemonic{Qt::Key_A, &bar.DatabaseCombo()}}) {
        SCOPED_TRACE(m.key);
        // Focus goes back to the text before each key, so a row cannot pass on focus left by the
        // row before it.
        frame->View().setFocus();
        QTest::keyClick(&frame->View(), m.key, Qt::AltModifier);
        // An editable combo box may give the focus to its inner line edit, so a focused descendant
        // counts as well as the box itself.
        EXPECT_TRUE(m.control->hasFocus() || m.control->isAncestorOf(QApplication::focusWidget()));
    }
    // Empty because SetUp cleared the recent configurations and this test chose none.
    EXPECT_EQ(bar.ConfigurationCombo().currentText(), QString());
    EXPECT_EQ(bar.DatabaseCombo().currentText().toStdString(),
              AbbreviatePath(databasePath, GetDefaultDatabaseFolder(), ".bdt"));
    // The bar's controls are what the data exchange reads by id.
    for (int id : {2320, 2315, 2318, 2321, 2322, 2316, 2319, 33235})
        EXPECT_NE(bar.findChild<QWidget*>(QString::number(id)), nullptr) << id;
}

TEST_F(ImportWindowTest, ModifyOpensTheImportFormatSheetAndOKKeepsTheCustomFormat) {
    CImportFileFrame* frame = Open(textPath, databasePath);
    ASSERT_NE(frame, nullptr);
    ChooseType(*frame, 0);
    int shown = 0;
    bool ok = true;
    // Replaces the sheet's modal run. The same lambda serves both passes and reads ok by
    // reference, so one pass cancels after the edits and the other accepts the same edits.
    CImportFileView::SetFormatSheetExec([&](CPropertySheet& sheet) {
        ++shown;
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Import Delimited Records"));
        EXPECT_FALSE(sheet.ApplyButton().isVisible());
        EXPECT_EQ(sheet.GetPageCount(), 1);
        auto* page = dynamic_cast<CDelimitedFormatPage*>(sheet.GetPage(0));
        // Without the expected page nothing below could run, so the sheet is cancelled; the format
        // checks after the call then fail instead of the program crashing.
        if (page == nullptr) return int(IDCANCEL);
        EXPECT_EQ(page->GetTemplateId(), UINT(CDelimitedFormatPage::IDD_IMPORT));
        EXPECT_EQ(page->FormatLabel().text(), QStringLiteral("Import Format:"));
        EXPECT_EQ(page->FormatCombo().currentText(), QStringLiteral("Comma Delimited"));
        // The radio button for another separator is chosen before the character is typed into its
        // edit box. On Cancel these edits have been made too, which is what makes the first pass
        // meaningful.
        page->SeparatorRadio(3).click();
        page->OtherSeparatorEdit().setFocus();
        QTest::keyClicks(&page->OtherSeparatorEdit(), "|");
        if (!ok) return int(IDCANCEL);
        sheet.accept();
        return sheet.result();
    });
    // Cancel keeps the format and the choice.
    ok = false;
    ASSERT_TRUE(frame->RouteCommand(CImportFileBar::IDC_MODIFY_FORMAT));
    EXPECT_EQ(frame->Bar().DelimitedCombo().currentIndex(), 0);
    // Nothing was saved by the cancelled sheet, so loading still gives the value used when no
    // custom format is stored, which is the tab format.
    EXPECT_EQ(LoadCustomImportFormat(), kTabDelimited);
    ok = true;
    ASSERT_TRUE(frame->RouteCommand(CImportFileBar::IDC_MODIFY_FORMAT));
    EXPECT_EQ(shown, 2);
    // Index 2 is the custom format: accepting the sheet moves the bar from comma delimited, index
    // 0, to the format just saved.
    EXPECT_EQ(frame->Bar().DelimitedCombo().currentIndex(), 2);
    EXPECT_EQ(frame->View().Settings().delimitedFormatType, 2);
    // The sheet starts from the format selected on the bar, so the custom one is comma delimited
    // in every respect but the separator that was typed.
    CDelimitedFormat expected = kCommaDelimited;
    expected.fieldSeparator = '|';
    EXPECT_EQ(LoadCustomImportFormat(), expected);
}

TEST_F(ImportWindowTest, TheBrowseButtonsPutTheChoiceFirstInTheirRecentLists) {
    const CString other = dir.File("other.bdt");
    rectest::MakeDatabase(other, 0);
    CImportFileFrame* frame = Open(textPath, databasePath);
    ASSERT_NE(frame, nullptr);
    struct Browse {
        UINT id;
        CString chosen;
        // A reference, so the checks after the command see the program's live list and not a copy
        // made when the table was built.
        CRecentFileList& recent;
        QComboBox& combo;
        CString shown;
        CString startFolder;  // the current entry's folder, else the default one
    };
    CImportFileBar& bar = frame->Bar();
    // The starting folders differ because the boxes do: the configuration box is empty, so its
    // dialog opens in the default folder, while the database box holds target.bdt and its dialog
    // opens in the test's folder.
    for (const Browse& b :
         {Browse{CImportFileBar::IDC_BROWSE_CONFIGURATION, configPath, GetRecentConfigurations(),
                 bar.ConfigurationCombo(), AbbreviatePath(configPath, GetDefaultConfigFolder(), ".cfg"),
                 GetDefaultConfigFolder()},
          Browse{CImportFileBar::IDC_BROWSE_DATABASE, other, GetRecentDatabases(), bar.DatabaseCombo(),
                 AbbreviatePath(other, GetDefaultDatabaseFolder(), ".bdt"), dir.Path()}}) {
        SCOPED_TRACE(b.id);
        QString startedIn;
        // Set anew for each row because it captures that row's locals by reference. The folder is
        // read before a file is selected, since the selection could change it.
        app->FilePrompts().TEST_exec = [&](QFileDialog& dialog) {
            startedIn = dialog.directory().absolutePath();
            dialog.selectFile(QString::fromStdString(b.chosen));
            return int(QDialog::Accepted);
        };
        ASSERT_TRUE(frame->RouteCommand(b.id));
        // Compared as QDir objects, so a trailing separator or similar difference in spelling does
        // not matter.
        EXPECT_EQ(QDir(startedIn), QDir(QString::fromStdString(b.startFolder)));
        EXPECT_EQ(b.recent[0], b.chosen);
        // The list is already in the stored settings at this point, without the program having to
        // close first.
        EXPECT_EQ(ui::Profile().GetString(b.recent.GetSection(), "file1"), std::optional<CString>(b.chosen));
        EXPECT_EQ(b.combo.currentText().toStdString(), b.shown);
        EXPECT_EQ(b.combo.itemText(0).toStdString(), b.shown);
    }
    EXPECT_EQ(frame->View().Settings().configuration, configPath);
    EXPECT_EQ(frame->View().Settings().database, other);
}

// ---- fonts, invisibles and the settings -----------------------------------------------------------

TEST_F(ImportWindowTest, FontsAndShowInvisiblesPersistIntoTheSettingsAndBack) {
    CImportFileFrame* frame = Open(textPath, databasePath);
    ASSERT_NE(frame, nullptr);
    // The defaults.
    for (const StyledTextRunInfo& run : View(*frame).WalkStyleRuns()) {
        EXPECT_EQ(run.face, "Courier New");
        EXPECT_EQ(run.pointSize, 10);
    }
    EXPECT_FALSE(View(*frame).InvisiblesShown());
    EXPECT_FALSE(Checked(cmd::ID_TEXT_SHOW_INVISIBLES));
    QMenu* menu = Frame().FindMenuBarMenu(QStringLiteral("Im&port"));
    ASSERT_NE(menu, nullptr);
    QAction* item = rectest::FindMenuItem(menu, cmd::ID_TEXT_SHOW_INVISIBLES);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(rectest::FindMenuItem(menu, cmd::ID_IMPORT_TRANSFER), nullptr);

    // The toolbar's boxes have the object name "Control" followed by the command id, which is the
    // way to reach them from the main frame.
    auto* faceBox = Frame().findChild<QComboBox*>(QStringLiteral("Control%1").arg(cmd::ID_TEXT_FONT));
    auto* sizeBox = Frame().findChild<QComboBox*>(QStringLiteral("Control%1").arg(cmd::ID_TEXT_FONT_SIZE));
    ASSERT_NE(faceBox, nullptr);
    ASSERT_NE(sizeBox, nullptr);
    // The boxes show the text's face and size.
    Frame().Router().UpdateCommand(cmd::ID_TEXT_FONT);
    Frame().Router().UpdateCommand(cmd::ID_TEXT_FONT_SIZE);
    EXPECT_EQ(faceBox->currentText(), QStringLiteral("Courier New"));
    EXPECT_EQ(sizeBox->currentText(), QStringLiteral("10"));

    // Changing the text of the box applies nothing by itself; the command routed next reads the
    // box and sets the font.
    faceBox->setEditText(QStringLiteral("Arial"));
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_TEXT_FONT));
    // The unit behind the number is accepted: "14 pt" gives the size 14 checked below.
    sizeBox->setEditText(QStringLiteral("14 pt"));
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_TEXT_FONT_SIZE));
    // A size the text cannot take changes nothing.
    sizeBox->setEditText(QStringLiteral("0"));
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_TEXT_FONT_SIZE));
    // The menu item is brought up to date first, because triggering a disabled action does
    // nothing.
    Frame().Router().UpdateCommand(cmd::ID_TEXT_SHOW_INVISIBLES);
    ASSERT_TRUE(item->isEnabled());
    // Menu and router must share one action; otherwise triggering the item would not show that the
    // routed command works.
    ASSERT_EQ(item, Frame().Router().FindAction(cmd::ID_TEXT_SHOW_INVISIBLES));
    item->trigger();
    Settle();
    for (const StyledTextRunInfo& run : View(*frame).WalkStyleRuns()) {
        EXPECT_EQ(run.face, "Arial");
        EXPECT_EQ(run.pointSize, 14);
    }
    EXPECT_TRUE(View(*frame).InvisiblesShown());
    EXPECT_TRUE(Checked(cmd::ID_TEXT_SHOW_INVISIBLES));
    EXPECT_EQ(StoredString("Default Font Name"), std::optional<CString>("Arial"));
    EXPECT_EQ(StoredInt("Default Font Size"), std::optional<int>(14));
    EXPECT_EQ(StoredInt("Show Invisibles"), std::optional<int>(1));
    // Font and invisibles are display settings, so they must not mark the text as changed. That
    // also lets close() below go through with no unsaved edits.
    EXPECT_FALSE(Doc(*frame).IsModified());

    // The next window starts from them.
    frame->close();
    Settle();
    // The old window has to be gone, or the lookup in Open could return it and the checks would
    // read its state instead of the stored settings.
    ASSERT_EQ(ImportFrame(), nullptr);
    frame = Open(textPath, databasePath);
    ASSERT_NE(frame, nullptr);
    for (const StyledTextRunInfo& run : View(*frame).WalkStyleRuns()) {
        EXPECT_EQ(run.face, "Arial");
        EXPECT_EQ(run.pointSize, 14);
    }
    EXPECT_TRUE(View(*frame).InvisiblesShown());
    // Checks that the stored setting reaches the document's text options, not just the flag which
    // InvisiblesShown reports.
    const QTextOption::Flags flags = View(*frame).document()->defaultTextOption().flags();
    EXPECT_TRUE(flags.testFlag(QTextOption::ShowTabsAndSpaces));
    EXPECT_TRUE(flags.testFlag(QTextOption::ShowLineAndParagraphSeparators));
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_TEXT_SHOW_INVISIBLES));
    EXPECT_FALSE(View(*frame).InvisiblesShown());
    EXPECT_EQ(StoredInt("Show Invisibles"), std::optional<int>(0));
}

TEST_F(ImportWindowTest, DamagedSettingsFallBackToTheirDefaults) {
    // Written before the window opens, because that is when the settings are read. Each value is
    // out of range in its own way: the types above and below the choices, the name too long, the
    // size too large.
    ui::Profile().WriteInt("Import File", "Type", 7);
    ui::Profile().WriteInt("Import File", "Delimited Format Type", -1);
    ui::Profile().WriteString("Import File", "Default Font Name", CString(300, 'F'));
    ui::Profile().WriteInt("Import File", "Default Font Size", 1000);
    // Any value but 0 and 1 counts as damaged, so 5 gives the default FALSE and is not taken as
    // true for being nonzero.
    ui::Profile().WriteInt("Import File", "Show Invisibles", 5);
    // An empty database takes the first recent one.
    GetRecentDatabases().Add(databasePath);
    GetRecentConfigurations().Add(configPath);
    CImportFileFrame* frame = Open(textPath, CString());
    ASSERT_NE(frame, nullptr);
    const CImportFileSettings& s = frame->View().Settings();
    // Both the settings and the controls are checked: type 7 becomes 1 (tagged), format -1 becomes
    // 0, and the font returns to Courier New at 10 points.
    EXPECT_EQ(s.fileType, 1);
    EXPECT_EQ(s.delimitedFormatType, 0);
    EXPECT_EQ(s.fontName, "Courier New");
    EXPECT_EQ(s.fontSize, 10);
    EXPECT_FALSE(s.showInvisibles);
    EXPECT_EQ(s.database, databasePath);
    EXPECT_EQ(s.configuration, configPath);
    EXPECT_TRUE(frame->Bar().ConfigurationCombo().isVisibleTo(&frame->Bar()));
    EXPECT_EQ(frame->Bar().FileTypeCombo().currentIndex(), 1);
    EXPECT_EQ(frame->Bar().DelimitedCombo().currentIndex(), 0);
    EXPECT_EQ(View(*frame).GetDefaultFace(), "Courier New");
    EXPECT_EQ(View(*frame).GetDefaultPointSize(), 10);
    EXPECT_FALSE(View(*frame).InvisiblesShown());
}

// ---- delimited transfer ---------------------------------------------------------------------------

TEST_F(ImportWindowTest, DelimitedTransferOfEachFormatAddsTheRecordsToTheDatabase) {
    struct Source {
        int workform;
        long number;
        Fields fields;
    };
    // Texts with each format's separator in them.
    const std::vector<Source> sources = {{0, 11, {{1, "Smith, Anne"}, {4, "Reading; Old Maps"}}},
                                         {0, 12, {{1, "Doe, J."}, {4, "Rivers, tides; and seas"}}}};
    // Saved before any window opens because the third format is not built in: choosing index 2 on
    // the bar loads whatever custom format is stored.
    CDelimitedFormat custom(';', '#', TRUE, '\'', '"', TRUE, TRUE, TRUE);
    SaveCustomImportFormat(custom);
    // The position in this array is also the index in the bar's format box: 0 comma, 1 tab, 2
    // custom.
    const CDelimitedFormat formats[] = {kCommaDelimited, kTabDelimited, custom};
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        // The text: the source records exported in the format.
        const CString sourcePath = dir.File("source" + std::to_string(type) + ".bdt");
        {
            DBDatabase db;
            db.SetPathName(sourcePath);
            db.Create();
            ASSERT_TRUE(db.Open(CFile::modeReadWrite | CFile::shareExclusive));
            for (const Source& s : sources) {
                DBRecord r;
                // The record is a local variable, so its automatic deletion is switched off before
                // it is used.
                r.m_bAutoDelete = false;
                r.SetDatabase(&db);
                r.SetWorkformID(s.workform);
                r.SetRecordNumber(s.number);
                for (const auto& [n, text] : s.fields) r.SetField(n, CStyledString(CString(text)));
                db.AddRecord(r, db.GetFreeRecordNumber());
            }
            db.Commit();
            DBDatabaseRecordSource source(db);
            DBRecordSet all = db.GetAllRecords();
            CDelimitedExportOptions options;
            options.exportWorkformDefinitions = FALSE;
            // The return value is the number of records written, so 2 confirms the text is
            // complete before the import is tried. Each pass overwrites the same delimited.txt.
            ASSERT_EQ(WriteDelimitedFile(source, all, dir.File("delimited.txt"), formats[type], options), 2);
            db.Close();
        }
        // A database that does not exist yet is made.
        const CString target = dir.File("delimited" + std::to_string(type) + ".bdt");
        // The window opens for target.bdt and the box is then changed to the new path, so the test
        // also shows that the transfer goes by what the bar says when it starts.
        CImportFileFrame* frame = Open(dir.File("delimited.txt"), databasePath);
        ASSERT_NE(frame, nullptr);
        ChooseType(*frame, 0);
        frame->Bar().DelimitedCombo().setCurrentIndex(type);
        frame->Bar().DatabaseCombo().setEditText(QString::fromStdString(target));
        messages.clear();
        // Goes through the bar's button, where the tagged tests route the menu command; both start
        // the same transfer.
        frame->Bar().TransferButton().click();
        Settle();
        // After the transfer the target is an open document. Its records are read through that
        // document, not by opening the file a second time.
        auto* doc = dynamic_cast<DBDocument*>(app->FindOpenDocument(target));
        ASSERT_NE(doc, nullptr);
        std::vector<delimtest::StoredRecord> stored;
        const DBRecordSet& all = doc->GetDatabase().GetAllRecords();
        // Passing -1 asks for the first record, and a negative result ends the walk.
        for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetDatabase(&doc->GetDatabase());
            doc->GetDatabase().LoadRecord(r, id);
            // The record number is set to 0 and left out of the comparison, since the target gives
            // its own numbers instead of 11 and 12.
            delimtest::StoredRecord s{r.GetWorkformID(), 0, {}};
            // Empty fields are left out so that the map holds the same keys as the source. A value
            // split at a separator would show up here as a changed or extra field.
            for (int n = 1; n <= 45; ++n)
                if (!r.GetField(n).IsEmpty()) s.fields[n] = r.GetField(n).GetText();
            stored.push_back(s);
        }
        ASSERT_EQ(stored.size(), sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            EXPECT_EQ(stored[i].workform, sources[i].workform);
            EXPECT_EQ(stored[i].fields, sources[i].fields);
        }
        EXPECT_EQ(StoredInt("Type"), std::optional<int>(0));
        EXPECT_EQ(StoredInt("Delimited Format Type"), std::optional<int>(type));
        EXPECT_EQ(StoredString("Database"), std::optional<CString>(target));
        EXPECT_EQ(GetRecentDatabases()[0], target);
        EXPECT_EQ(TempFiles(), 0);
        // Window and document are closed in each pass, so the next ImportFrame lookup finds the
        // new window and the databases do not pile up.
        frame->close();
        doc->OnCloseDocument();
        Settle();
    }
}

// ---- tagged transfer ------------------------------------------------------------------------------

TEST_F(ImportWindowTest, TaggedTransferRunsTheComponentsStepsInOrderAndReportsTheCounts) {
    struct Counts {
        long imported;
        long discarded;
        const char* message;
    };
    // The middle row matters: 0 imported but 3 discarded is still a success, because records were
    // found. The other message needs both counts to be 0.
    const Counts cases[] = {
        {2, 1,
         "Information in refs.txt has been successfully imported into target.bdt.\n\nNumber of records imported: "
         "2\nNumber of duplicates discarded: 1"},
        {0, 3,
         "Information in refs.txt has been successfully imported into target.bdt.\n\nNumber of records imported: "
         "0\nNumber of duplicates discarded: 3"},
        {0, 0, "No records were found. Please check that  the chosen file matches the selected import format."},
    };
    CImportFileFrame* frame = OpenTagged();
    ASSERT_NE(frame, nullptr);
    for (const Counts& c : cases) {
        // Puts both counts in one number for the failure text: 2 imported and 1 discarded gives
        // 21.
        SCOPED_TRACE(c.imported * 10 + c.discarded);
        // Also clears the call log and the made and released counts, so the checks below concern
        // this transfer alone.
        fake = FakeScript();
        fake.imported = c.imported;
        fake.discarded = c.discarded;
        messages.clear();
        ASSERT_TRUE(frame->RouteCommand(cmd::ID_IMPORT_TRANSFER));
        EXPECT_EQ(fake.calls, kAllSteps);
        EXPECT_EQ(fake.importPath, textPath);
        EXPECT_EQ(fake.format, configPath);
        EXPECT_EQ(fake.database, databasePath);
        EXPECT_EQ(fake.made, 1);
        EXPECT_EQ(fake.released, 1);
        EXPECT_EQ(messages, std::vector<QString>{QString::fromLatin1(c.message)});
        EXPECT_EQ(progress.Last().caption, "Importing Records...");
        // The total is set once, from GetProgressMax, and each step is the position reported after
        // a record: 1, 2, 3.
        EXPECT_EQ(progress.Last().totals, std::vector<long>{3});
        EXPECT_EQ(progress.Last().steps, (std::vector<long>{1, 2, 3}));
        EXPECT_TRUE(progress.Last().ended);
    }
    EXPECT_EQ(StoredInt("Type"), std::optional<int>(1));
    EXPECT_EQ(StoredString("Configuration"), std::optional<CString>(configPath));
    EXPECT_EQ(StoredString("Database"), std::optional<CString>(databasePath));
    EXPECT_EQ(GetRecentConfigurations()[0], configPath);
    EXPECT_EQ(GetRecentDatabases()[0], databasePath);
    EXPECT_EQ(TempFiles(), 0);
}

TEST_F(ImportWindowTest, ARefusedStepIsReportedWithTheComponentsReason) {
    struct Refusal {
        const char* step;
        const char* reason;
        const char* shown;
        std::size_t calls;  // steps asked, the refused one included
    };
    // The calls column is the length of the expected log: Initialize refuses after 1 step,
    // BeginImport after 5. EndImport is absent even in the last row, since an import that did not
    // begin is not ended. The row without a reason shows the general message instead.
    const Refusal cases[] = {
        {"Initialize", "The component could not start.", "The component could not start.", 1},
        {"SetImportFile", "refs.txt cannot be read.", "refs.txt cannot be read.", 2},
        {"SetImportFormat", "Tagged.cfg line 2: no field number.", "Tagged.cfg line 2: no field number.", 3},
        {"SetTargetDatabase", "", "The tagged-file transfer component could not transfer the file.", 4},
        {"BeginImport", "target.bdt is read-only.", "target.bdt is read-only.", 5},
    };
    CImportFileFrame* frame = OpenTagged();
    ASSERT_NE(frame, nullptr);
    for (const Refusal& r : cases) {
        SCOPED_TRACE(r.step);
        fake = FakeScript();
        fake.falseAt = r.step;
        fake.lastError = r.reason;
        messages.clear();
        ASSERT_TRUE(frame->RouteCommand(cmd::ID_IMPORT_TRANSFER));
        EXPECT_EQ(fake.calls, std::vector<std::string>(kAllSteps.begin(), kAllSteps.begin() + r.calls));
        EXPECT_EQ(messages, std::vector<QString>{QString::fromLatin1(r.shown)});
        EXPECT_EQ(fake.released, 1);
        // No progress display was opened at all, since it comes after BeginImport has succeeded.
        EXPECT_TRUE(progress.Logs().empty());
    }
    // Nothing was transferred: the configuration did not enter its list
    // (the bar's values were stored when the transfer started).
    EXPECT_EQ(StoredString("Configuration"), std::optional<CString>(configPath));
    EXPECT_TRUE(GetRecentConfigurations().GetEntries().empty());

    // ProcessFile's FALSE with a reason is a failure: reported, then the
    // import is still ended, and no counts are shown.
    fake = FakeScript();
    // One record is left, so the FALSE comes from falseAt and not from reaching the end; the
    // reason in lastError is what tells the window the two apart.
    fake.recordsLeft = 1;
    fake.falseAt = "ProcessFile";
    fake.lastError = "refs.txt line 3: a line over 64 KiB.";
    messages.clear();
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_IMPORT_TRANSFER));
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("refs.txt line 3: a line over 64 KiB.")});
    // EndImport as the last entry also shows that the counts were not asked for after the failure.
    EXPECT_EQ(fake.calls.back(), "EndImport");
    EXPECT_EQ(fake.released, 1);
}

TEST_F(ImportWindowTest, CancelStopsReadingAndStillEndsTheImport) {
    CImportFileFrame* frame = OpenTagged();
    ASSERT_NE(frame, nullptr);
    // Cancelling at the first step leaves one ProcessFile in the log although the script has two
    // more records. The counts are still asked for, so the user is told what was imported before
    // the stop.
    progress.CancelAtStep(1);
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_IMPORT_TRANSFER));
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"Initialize", "SetImportFile", "SetImportFormat",
                                                    "SetTargetDatabase", "BeginImport", "GetProgressMax",
                                                    "ProcessFile", "GetProgressValue", "EndImport",
                                                    "GetImportedCount", "GetDiscardedCount"}));
    EXPECT_TRUE(progress.Last().cancelled);
    EXPECT_TRUE(progress.Last().ended);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Information in refs.txt"))) << messages[0].toStdString();
    EXPECT_EQ(fake.released, 1);
}

TEST_F(ImportWindowTest, ChangedTextGoesThroughAPrivateTemporaryFileRemovedOnEveryWayOut) {
    CImportFileFrame* frame = OpenTagged();
    ASSERT_NE(frame, nullptr);
    // The text is changed but not saved, so the file on disk no longer matches the window. Without
    // this edit the component would be given textPath itself.
    Type(*frame, "TY  - BOOK");
    const std::string edited = std::string(kTaggedText) + "TY  - BOOK";
    struct WayOut {
        const char* throwAt;
        const char* falseAt;
        const char* message;  // the start of what is shown
    };
    // The rows cover a full transfer, an exception while reading, an exception while the file is
    // being handed over, and a refusal. SetImportFile throws when the temporary file already
    // exists, so its removal cannot depend on the later steps.
    for (const WayOut& w : {WayOut{"", "", "Information in refs.txt"},
                            WayOut{"ProcessFile", "", "The tagged-file transfer component stopped answering."},
                            WayOut{"SetImportFile", "", "The tagged-file transfer component stopped answering."},
                            WayOut{"", "BeginImport", "The tagged-file transfer component could not"}}) {
        SCOPED_TRACE(std::string(w.throwAt) + w.falseAt);
        fake = FakeScript();
        fake.throwAt = w.throwAt;
        fake.falseAt = w.falseAt;
        messages.clear();
        ASSERT_TRUE(frame->RouteCommand(cmd::ID_IMPORT_TRANSFER));
        EXPECT_NE(fake.importPath, textPath);
        // rfind with position 0 tests whether the path begins with the folder, so the temporary
        // file must lie in the per-user runtime folder.
        EXPECT_EQ(fake.importPath.rfind(dir.File("run/bibrex/"), 0), 0u) << fake.importPath;
        EXPECT_EQ(fake.importBytes, edited);
        // Readable and writable by the owner alone, as seen while the component had the file.
        EXPECT_EQ(fake.importMode, 0600);
        EXPECT_FALSE(std::filesystem::exists(fake.importPath));
        EXPECT_EQ(TempFiles(), 0);
        EXPECT_EQ(fake.released, 1);
        ASSERT_EQ(messages.size(), 1u);
        // The success message names refs.txt, the user's document, and not the temporary file that
        // was actually read.
        EXPECT_TRUE(messages[0].startsWith(QString::fromLatin1(w.message))) << messages[0].toStdString();
    }
    // The file itself is left as it was.
    EXPECT_EQ(ReadAll(textPath), kTaggedText);
}

TEST_F(ImportWindowTest, AMissingConfigurationFileWarnsNamingItAndStartsNothing) {
    CImportFileFrame* frame = Open(textPath, databasePath);
    ASSERT_NE(frame, nullptr);
    const CString missing = dir.File("Missing.cfg");
    frame->Bar().ConfigurationCombo().setEditText(QString::fromStdString(missing));
    // The configuration is checked before anything else happens: no component is made, and not
    // even the chosen type reaches the settings.
    frame->Bar().TransferButton().click();
    Settle();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(missing))) << messages[0].toStdString();
    EXPECT_EQ(fake.made, 0);
    EXPECT_FALSE(StoredInt("Type").has_value());
    // Delimited needs no configuration file.
    ChooseType(*frame, 0);
    messages.clear();
    // Reads the bar into the settings and reports whether its values can be used. The missing path
    // is still in the hidden configuration box, so success means it was not checked for the
    // delimited type.
    ASSERT_TRUE(frame->View().UpdateBarData(TRUE));
    EXPECT_TRUE(messages.empty());
}

// Compares no pixels; it leaves one picture for each file type for a person to look at. Settle
// comes before each shot so that the layout has finished changing.
TEST_F(ImportWindowTest, Screenshot) {
    CImportFileFrame* frame = OpenTagged();
    ASSERT_NE(frame, nullptr);
    frame->showMaximized();
    Settle();
    rectest::SaveShot(Frame(), "import_file_window.png");
    ChooseType(*frame, 0);
    Settle();
    rectest::SaveShot(Frame(), "import_file_window_delimited.png");
}

}  // namespace
