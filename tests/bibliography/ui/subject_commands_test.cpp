// The record list's subject bibliography commands as a user meets them in
// the program's database window: Print, Print Subject Bibliography and Save
// Subject Bibliography enabled over a database with records; each asks for
// the fields first (Cancel ends it, nothing built); "Workforms" alone in the
// Subject Fields dialog gives the records' workform names as the terms;
// Save writes the chosen terms; the preview command opens the subject
// preview.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <deque>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "bibliography/subject_print_view.h"
#include "bibliography/ui/subject_fields_dlg.h"
#include "bibliography/ui/subject_preview.h"
#include "framework/file_locations_recent.h"
#include "output/writer_factory.h"
#include "records/db_document.h"
#include "records/list_subject_bibliography.h"
#include "resources/commands.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"
#include "tests/bibliography/ui/text_save_prompt.h"
#include "tests/records/ui/record_window_fixture.h"

namespace {

using rectest::RecordWindowTest;

using bibtest::TextSavePrompt;

// Sends the subject bibliography commands through the command router of a real database window.
// The prompts are replaced by hooks: the fields hook opens the real dialog and picks the first
// item or cancels, as fieldsAnswer says, and the terms hook takes all terms and notes their names.
// Tests then compare fieldsAsked, terms, savePrompt and the static build counter with what the
// command should have done. SetUp must install the hooks before any command is sent.
class SubjectCommandsTest : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before the window is used.
        if (IsSkipped()) return;
        frame = StartWithDatabase("subjects.bdt", 12, path);
        ASSERT_NE(frame, nullptr);
        doc = frame->GetDBDocument();
        GetRecentStyles().RemoveAll();
        GetRecentStyles().Add(apptest::BuildFolder().toStdString() + "/bin/Styles/ANSI.bos");
        // Comes before the two prompt setters below, so that the test's hooks are the ones in
        // force.
        InstallSubjectBibliographyWindows();
        // The real Subject Fields dialog, driven as the user would.
        SetSubjectFieldsPrompt([this](CSubjectFieldChoice& choice) {
            // Counted before the dialog runs, so a cancelled prompt counts too.
            ++fieldsAsked;
            CSubjectFieldsDlg dlg(choice.fields, choice.listAuthorsSeparately, choice.splitOtherFields);
            dlg.TEST_exec = [this](CSubjectFieldsDlg& d) {
                if (!fieldsAnswer) {
                    d.reject();
                    return d.result();
                }
                EXPECT_FALSE(d.OkButton().isEnabled());  // every command starts from no field
                // The selection has to come first: OK is disabled until something is selected, and
                // clicking a disabled button does nothing.
                d.FieldList().item(0)->setSelected(true);  // "Workforms"
                d.OkButton().click();
                return d.result();
            };
            return dlg.Run();
        });
        SetSubjectTermsPrompt([this](CSubjectTermIndex& index, DBRecordSet& selection) {
            // Emptied on each prompt, so the set describes the latest index only.
            terms.clear();
            for (LONG i = 0; i < index.GetTermCount(); ++i) {
                // Terms are numbered from 0 in the index, and each is a record set whose name is
                // the displayed term. The selection receives the term numbers, not record ids.
                DBRecordSet term;
                EXPECT_TRUE(index.GetTerm(i, term));
                terms.insert(term.GetName().GetText());
                selection.Add(static_cast<int>(i));
            }
            return true;
        });
        // Static and therefore shared by all tests in the process; the exact counts below rely on
        // this reset.
        CSubjectPrintView::TEST_buildCount = 0;
        Settle();
    }
    void TearDown() override {
        // Preview windows are top-level widgets and are removed before the base class takes the
        // database window down. topLevelWidgets returns a list by value, so deleting while walking
        // it does not disturb the loop.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (dynamic_cast<CSubjectPreviewWindow*>(top) != nullptr) delete top;
        // The hooks capture this fixture, which is destroyed after the test, so they must not stay
        // installed.
        SetSubjectFieldsPrompt({});
        SetSubjectTermsPrompt({});
        SetSubjectWindowsHook({});
        RecordWindowTest::TearDown();
    }
    // The action's state is refreshed through the router before it is read; otherwise it could
    // date from an earlier update.
    bool Enabled(UINT id) {
        QAction* action = Frame().Router().Action(id);
        Frame().Router().UpdateCommand(id);
        return action->isEnabled();
    }
    // The workform names of the database's records.
    std::set<std::string> WorkformNames() {
        std::set<std::string> names;
        DBDatabase& db = doc->GetDatabase();
        const DBRecordSet all = db.GetAllRecords();
        // GetNext(-1) gives the first id and a negative result ends the walk.
        for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
            DBRecord record;
            // The record is a local variable and must not be deleted by anyone else.
            record.m_bAutoDelete = false;
            db.LoadRecord(record, id);
            // A set, so several records with the same workform give one name, just as they give
            // one term in the index.
            names.insert(GetWorkformList().GetTitleByID(record.GetWorkformID()));
        }
        return names;
    }

    CString path;
    DBQuickSearchFrame* frame = nullptr;
    DBDocument* doc = nullptr;
    bool fieldsAnswer = true;
    int fieldsAsked = 0;
    std::set<std::string> terms;
    TextSavePrompt savePrompt;
};

// Covers the enabled state of all three commands, then cancels the fields prompt of Save.
TEST_F(SubjectCommandsTest, TheCommandsAreOnWithRecordsAndAskForTheFieldsFirst) {
    QAction* item = rectest::FindMenuItem(Frame().FindMenuBarMenu(QStringLiteral("&File")),
                                          cmd::ID_SUBJECT_BIBLIOGRAPHY_PREVIEW);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Print S&ubject Bibliography"));
    for (UINT id : {cmd::ID_SUBJECT_BIBLIOGRAPHY_PREVIEW, cmd::ID_SUBJECT_BIBLIOGRAPHY_PRINT,
                    cmd::ID_SUBJECT_BIBLIOGRAPHY_SAVE})
        EXPECT_TRUE(Enabled(id)) << id;

    fieldsAnswer = false;
    // The router reports the command as handled even though the user cancels; cancelling shows
    // only in the counters below.
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_SUBJECT_BIBLIOGRAPHY_SAVE));
    Settle();
    EXPECT_EQ(fieldsAsked, 1);
    EXPECT_EQ(savePrompt.asked, 0);
    EXPECT_EQ(CSubjectPrintView::TEST_buildCount, 0);
}

TEST_F(SubjectCommandsTest, SaveWithWorkformsAloneListsTheRecordsWorkformNames) {
    // Worked out from the records themselves before the command runs, independently of the index.
    const std::set<std::string> expected = WorkformNames();
    // With no names the loop at the end would check nothing and pass.
    ASSERT_FALSE(expected.empty());
    const CString out = dir.File("workforms.txt");
    // The save prompt takes its answer from this queue, so the path must be there before the
    // command is sent.
    savePrompt.paths.push_back(out);
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_SUBJECT_BIBLIOGRAPHY_SAVE));
    Settle();
    EXPECT_EQ(CSubjectPrintView::TEST_buildCount, 1);
    EXPECT_EQ(terms, expected);
    std::ifstream in(std::string(out), std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // Looks only for the names, leaving the layout of the written text open.
    for (const std::string& name : expected) EXPECT_NE(text.find(name), std::string::npos) << name;
}

// The preview is not returned by the command, so it is found among the top-level widgets after
// pending events have been handled.
TEST_F(SubjectCommandsTest, ThePreviewCommandOpensTheSubjectPreview) {
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_SUBJECT_BIBLIOGRAPHY_PREVIEW));
    Settle();
    CSubjectPreviewWindow* preview = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* each = dynamic_cast<CSubjectPreviewWindow*>(top)) preview = each;
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    // The terms hook selected every term, so the view must hold as many as were noted there.
    EXPECT_EQ(preview->SubjectView().GetSelection().GetCount(), static_cast<int>(terms.size()));
    EXPECT_EQ(CSubjectPrintView::TEST_buildCount, 1);
    preview->close();
    Settle();
}

}  // namespace
