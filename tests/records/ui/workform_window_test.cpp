// The workform editor as a user meets it, in the whole program on the
// offscreen platform: a new workform's 19 rows, Set Fields taking a row
// away and back with its name kept, the title's 63-character limit, Save As
// of workform 27 giving the copy a number of its own, the edit commands on
// the focused name, and saving a workform while a record editor of it holds
// unsaved text (relabelled, the text kept). Screenshot of the editor.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "base/window_placement.h"
#include "framework/file_document.h"
#include "framework/file_document_template.h"
#include "framework/ui/qt_text.h"
#include "framework/ui/select_fields_dlg.h"
#include "framework/workform_doc.h"
#include "platform/ui/styled_text_control.h"
#include "records/ui/record_edit_frame.h"
#include "records/ui/workform_frame.h"
#include "resources/commands.h"
#include "storage/db/workform.h"
#include "storage/db/workform_file.h"
#include "tests/records/ui/record_window_fixture.h"

namespace rectest {
namespace {

class WorkformWindowTest : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        StartProgram();
    }
    CWorkformFrame* FrameOf(CDocument* doc) {
        for (QMdiSubWindow* sub : Frame().MdiArea().subWindowList()) {
            auto* frame = dynamic_cast<CWorkformFrame*>(sub);
            if (frame != nullptr && frame->GetActiveDocument() == doc) return frame;
        }
        return nullptr;
    }
    // File New on the workform template, as the New dialog does it.
    CWorkformDoc* NewWorkform() {
        auto* doc = dynamic_cast<CWorkformDoc*>(app->GetDocManager()->OnFileNew(app->m_pWorkformTemplate));
        Settle();
        return doc;
    }
    // The fields Set Fields leaves selected: those of the dialog's set
    // with remove taken out and add put in.
    void ScriptSetFields(int remove, int add) {
        app->SelectFields().TEST_exec = [remove, add](CSelectFieldsDlg& dlg) {
            if (remove > 0) dlg.FieldList().item(remove - 1)->setSelected(false);
            if (add > 0) dlg.FieldList().item(add - 1)->setSelected(true);
            dlg.accept();
            return dlg.result();
        };
    }
    static void Type(QLineEdit& edit, const QString& text) {
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
    }
};

TEST_F(WorkformWindowTest, ANewWorkformShowsNineteenRowsInFieldOrder) {
    CWorkformDoc* doc = NewWorkform();
    ASSERT_NE(doc, nullptr);
    CWorkformFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    CWorkformView& view = frame->View();
    EXPECT_EQ(view.RowCount(), 19);
    for (int n = 1; n <= kWorkformFieldCount; ++n)
        EXPECT_EQ(view.NameEdit(n) != nullptr, CWorkformDoc::NewWorkformFields().Contains(n)) << n;
    EXPECT_EQ(view.NameLabel(1)->text(), QStringLiteral("(01) Author, Analytic: "));
    EXPECT_EQ(view.NameLabel(45)->text(), QStringLiteral("(45) Keywords: "));
    EXPECT_EQ(view.NameEdit(20)->text(), QStringLiteral("Date of Publication"));
    EXPECT_EQ(frame->TitleEdit().text(), QStringLiteral("Untitled Workform"));
    EXPECT_FALSE(doc->IsModified());
    // Rows stand in field order, each below the one before, the same step apart.
    const int step = view.NameEdit(2)->y() - view.NameEdit(1)->y();
    EXPECT_GT(step, 0);
    EXPECT_EQ(view.NameEdit(20)->y() - view.NameEdit(9)->y(), step);
    EXPECT_EQ(view.NameLabel(1)->x(), 8);
    EXPECT_EQ(view.NameEdit(1)->x(), 156);
    // Typing a name marks the document modified.
    Type(*view.NameEdit(4), QStringLiteral("Heading"));
    EXPECT_TRUE(doc->IsModified());
    Frame().MdiArea().setActiveSubWindow(frame);
    frame->resize(620, 520);
    Settle();
    const QString folder = apptest::BuildFolder() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(frame->grab().save(folder + QStringLiteral("/workform_editor.png")));
}

TEST_F(WorkformWindowTest, SetFieldsRemovesARowAndAddingItBackShowsTheKeptName) {
    CWorkformDoc* doc = NewWorkform();
    ASSERT_NE(doc, nullptr);
    CWorkformFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    CWorkformView& view = frame->View();
    Type(*view.NameEdit(4), QStringLiteral("Heading"));
    ScriptSetFields(4, 0);
    frame->SetFieldsButton().click();
    Settle();
    EXPECT_EQ(view.NameEdit(4), nullptr);
    EXPECT_EQ(view.RowCount(), 18);
    EXPECT_FALSE(doc->GetUsedFields().Contains(4));
    EXPECT_EQ(doc->GetFieldName(4), "Heading");  // pulled in before the dialog, kept
    ScriptSetFields(0, 4);
    frame->SetFieldsButton().click();
    Settle();
    ASSERT_NE(view.NameEdit(4), nullptr);
    EXPECT_EQ(view.NameEdit(4)->text(), QStringLiteral("Heading"));
    EXPECT_EQ(view.RowCount(), 19);
    // A field added anew gets its row in field order.
    ScriptSetFields(0, 30);
    frame->SetFieldsButton().click();
    Settle();
    ASSERT_NE(view.NameEdit(30), nullptr);
    EXPECT_GT(view.NameEdit(30)->y(), view.NameEdit(25)->y());
    EXPECT_LT(view.NameEdit(30)->y(), view.NameEdit(39)->y());
}

TEST_F(WorkformWindowTest, ATitleOfSixtyFourCharactersIsRefused) {
    CWorkformDoc* doc = NewWorkform();
    ASSERT_NE(doc, nullptr);
    CWorkformFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    const CString path = dir.File("long.bwf");
    // Typing stops at 63 characters.
    Type(frame->TitleEdit(), QString(70, 'T'));
    EXPECT_EQ(frame->TitleEdit().text().size(), 63);
    // A longer title in the edit fails the exchange, and with it the save.
    frame->TitleEdit().setText(QString(64, 'T'));
    messages.clear();
    EXPECT_FALSE(doc->DoSave(path));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Please enter no more than 63 characters."));
    EXPECT_FALSE(CFile::Exists(path));
    EXPECT_EQ(doc->GetTitleText(), "Untitled Workform");
    // 63 are taken.
    frame->TitleEdit().setText(QString(63, 'T'));
    EXPECT_TRUE(doc->DoSave(path));
    EXPECT_EQ(doc->GetTitleText(), CString(63, 'T'));
    // File properties changed: the edit shows the document's title again.
    doc->SetTitleText("Renamed");
    doc->UpdateAllViews(nullptr, kHintFilePropertiesChanged, nullptr);
    EXPECT_EQ(frame->TitleEdit().text(), QStringLiteral("Renamed"));
}

TEST_F(WorkformWindowTest, ClosingTheOnlyWindowMaximisedRemembersDefaultToMaximized) {
    SetDefaultToMaximized(false);
    CWorkformDoc* doc = NewWorkform();
    ASSERT_NE(doc, nullptr);
    CWorkformFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Frame().MdiArea().subWindowList().size(), 1);
    frame->showMaximized();
    Settle();
    frame->close();
    Settle();
    EXPECT_TRUE(GetDefaultToMaximized());
}

TEST_F(WorkformWindowTest, SaveAsOfWorkform27GivesTheCopyANewNumberAndTheFirstFileKeeps27) {
    const CString first = dir.File("w27.bwf");
    {
        CWorkformDoc* doc = NewWorkform();
        ASSERT_NE(doc, nullptr);
        doc->SetNumber(27);
        ASSERT_TRUE(doc->DoSave(first));
        EXPECT_EQ(doc->GetNumber(), 27);
        doc->OnCloseDocument();
        Settle();
    }
    auto* doc = dynamic_cast<CWorkformDoc*>(app->OpenDocumentFile(first));
    ASSERT_NE(doc, nullptr);
    Settle();
    CWorkformFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(doc->GetNumber(), 27);
    Type(*frame->View().NameEdit(9), QStringLiteral("Book"));
    const CString copy = dir.File("copy.bwf");
    ASSERT_TRUE(doc->DoSave(copy));  // what Save As does with the name chosen
    EXPECT_NE(doc->GetNumber(), 27);
    CWorkformFileData stored;
    ASSERT_TRUE(LoadWorkformFile(first, stored));
    EXPECT_EQ(stored.number, 27);
    // The copy (held open by its document) is in the list under its own number.
    EXPECT_EQ(GetWorkformList().FindByID(doc->GetNumber()).GetFieldName(9), "Book");
    EXPECT_EQ(GetWorkformList().FindByID(27).GetPathName(), first);
    EXPECT_EQ(GetWorkformList().FindByID(doc->GetNumber()).GetPathName(), copy);
}

TEST_F(WorkformWindowTest, EditCommandsActOnTheFocusedName) {
    CWorkformDoc* doc = NewWorkform();
    ASSERT_NE(doc, nullptr);
    CWorkformFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    Frame().MdiArea().setActiveSubWindow(frame);
    Settle();
    QLineEdit& edit = *frame->View().NameEdit(9);
    edit.setFocus();
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), &edit);
    EXPECT_EQ(edit.selectedText(), edit.text());  // focus selects the whole name
    CLineEditCommands& commands = frame->View().Commands();
    CCmdUI undo(cmd::ID_EDIT_UNDO);
    ASSERT_TRUE(commands.OnUpdateCommand(&undo));
    EXPECT_FALSE(undo.m_bEnabled);
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_EDIT_COPY));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Title, Monographic"));
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_EDIT_CLEAR));
    EXPECT_TRUE(edit.text().isEmpty());
    CCmdUI selectAll(cmd::ID_EDIT_SELECT_ALL);
    commands.OnUpdateCommand(&selectAll);
    EXPECT_FALSE(selectAll.m_bEnabled);  // nothing to select
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_EDIT_PASTE));
    EXPECT_EQ(edit.text(), QStringLiteral("Title, Monographic"));
    ASSERT_TRUE(commands.OnUpdateCommand(&undo));
    EXPECT_TRUE(undo.m_bEnabled);
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_EDIT_SELECT_ALL));
    EXPECT_EQ(edit.selectedText(), edit.text());
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_EDIT_CUT));
    EXPECT_TRUE(edit.text().isEmpty());
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_EDIT_UNDO));
    EXPECT_EQ(edit.text(), QStringLiteral("Title, Monographic"));
    // The context menu is 3185.
    const auto menu = resources::FindMenu(cmd::IDR_WORKFORM_CONTEXT);
    ASSERT_EQ(menu.size(), 8u);
    EXPECT_EQ(menu.back().id, unsigned(cmd::ID_FILE_PROPERTIES));
}

TEST_F(WorkformWindowTest, SavingRelabelsAnOpenRecordEditorAndKeepsItsUnsavedText) {
    CWorkformDoc* doc = NewWorkform();
    ASSERT_NE(doc, nullptr);
    CWorkformFrame* wfFrame = FrameOf(doc);
    ASSERT_NE(wfFrame, nullptr);
    ASSERT_TRUE(doc->DoSave(dir.File("mine.bwf")));
    const std::int16_t number = doc->GetNumber();
    ASSERT_TRUE(GetWorkformList().IsDefined(number));
    // A record of that workform, open in an editor.
    const CString dbPath = dir.File("labels.bdt");
    MakeDatabase(dbPath, 3);
    DBQuickSearchFrame* list = OpenWindow(dbPath);
    ASSERT_NE(list, nullptr);
    DBDocument* db = list->GetDBDocument();
    DBRecord stored;
    stored.m_bAutoDelete = false;
    stored.SetDatabase(&db->GetDatabase());
    stored.SetWorkformID(number);
    stored.SetField(4, CStyledString("Stored"));
    stored.SetRecordNumber(db->GetDatabase().GetNextRecordNumber());
    const LONG id = db->GetDatabase().GetFreeRecordNumber();
    db->GetDatabase().AddRecord(stored, id);
    db->GetDatabase().Commit();
    DBRecord* record = db->GetRecordTemplate().OpenRecord(id, TRUE);
    ASSERT_NE(record, nullptr);
    Settle();
    RecordEditFrame* editor = nullptr;
    for (QMdiSubWindow* sub : Frame().MdiArea().subWindowList()) {
        auto* each = dynamic_cast<RecordEditFrame*>(sub);
        if (each != nullptr && each->View().GetRecord() == record) editor = each;
    }
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Form().GetLabelText(4), QStringLiteral("Title, Analytic (04):"));
    // The workform's new name typed in its window ...
    Type(*wfFrame->View().NameEdit(4), QStringLiteral("Heading"));
    // ... and text typed into the editor, which stays the active window.
    Frame().MdiArea().setActiveSubWindow(editor);
    Settle();
    CStyledTextControl* edit = editor->Form().GetEdit(4);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->SetSel(0, 0);
    QTest::keyClicks(edit, "Typed ");
    ASSERT_EQ(edit->GetText(), "Typed Stored");
    // Save the workform (its window's Save) while the editor is active.
    ASSERT_TRUE(wfFrame->RouteCommand(cmd::ID_FILE_SAVE));
    Settle();
    EXPECT_EQ(GetWorkformList().FindByID(number).GetFieldName(4), "Heading");
    EXPECT_EQ(editor->Form().GetLabelText(4), QStringLiteral("Heading (04):"));
    ASSERT_NE(editor->Form().GetEdit(4), nullptr);
    EXPECT_EQ(editor->Form().GetEdit(4)->GetText(), "Typed Stored");
    EXPECT_EQ(record->GetField(4).GetText(), "Typed Stored");
    EXPECT_TRUE(record->IsModified());
    for (const QString& m : messages) ADD_FAILURE() << m.toStdString();
}

}  // namespace
}  // namespace rectest
