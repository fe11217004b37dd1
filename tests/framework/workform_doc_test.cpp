// The workform document: a new workform, saving (the list and the database
// windows follow), Save As giving a new number, and Set Fields.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "framework/document_ptr.h"
#include "framework/workform_doc.h"
#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "storage/db/workform.h"
#include "storage/db/workform_file.h"
#include "tests/framework/shell_test_app.h"

using namespace shelltest;

namespace {

// Answers the Set Fields prompt without a dialog. It installs itself while it lives and then puts
// back the prompt it replaced, so nested instances must be destroyed in reverse order.
class ScriptedSelectFields : public ISelectFieldsPrompt {
public:
    ScriptedSelectFields() : m_previous(ui::SetSelectFieldsPrompt(this)) {}
    ~ScriptedSelectFields() override { ui::SetSelectFieldsPrompt(m_previous); }
    // Records the set that was offered before answering. On a cancel the caller's set stays
    // untouched; otherwise it is overwritten with the answer.
    bool SelectFields(CFieldSet& fields) override {
        shown = fields;
        if (!accept) return false;
        fields = answer;
        return true;
    }
    bool accept = true;
    CFieldSet answer;
    CFieldSet shown;

private:
    ISelectFieldsPrompt* m_previous;
};

using WorkformDocTest = ShellTest;

TEST_F(WorkformDocTest, NewWorkformDefaults) {
    // The null path asks for a new document. If the call fails or gives another type, the cast
    // yields null and the next check stops the test.
    auto* doc = dynamic_cast<CWorkformDoc*>(app->m_pWorkformTemplate->OpenDocumentFile(nullptr, 0));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitleText(), "Untitled Workform");
    // The window title has a running number added to it, while the workform's own title does not.
    EXPECT_EQ(doc->GetTitle(), "Untitled Workform1");
    EXPECT_EQ(doc->GetUsedFields().GetCount(), 19);
    for (int n : {1, 9, 20, 22, 24, 25, 39, 40, 42, 45}) EXPECT_TRUE(doc->GetUsedFields().Contains(n)) << n;
    for (int n : {10, 11, 21, 41}) EXPECT_FALSE(doc->GetUsedFields().Contains(n)) << n;
    // Field 10 is not among the used fields, yet it has a name: names exist independently of use.
    EXPECT_EQ(doc->GetFieldName(10), "Journal Title");
    EXPECT_FALSE(CWorkformList::IsReservedNumber(doc->GetNumber()));
}

TEST_F(WorkformDocTest, SaveWritesTheFileTheListAndTellsDatabaseWindows) {
    // The database is opened before the workform is saved, so that its view is there to be told.
    CDocument* db = app->OpenDatabase(Fixture("database.bdt"), 0);
    ASSERT_NE(db, nullptr);
    auto* dbView = static_cast<FakeView*>(db->GetViews().front());

    auto* doc = dynamic_cast<CWorkformDoc*>(app->m_pWorkformTemplate->OpenDocumentFile(nullptr, 0));
    ASSERT_NE(doc, nullptr);
    doc->SetTitleText("Report, Technical");
    doc->SetFieldName(23, "Report Number");
    CFieldSet fields = doc->GetUsedFields();
    fields.Add(23);
    doc->SetUsedFields(fields);
    const CString path = File("report.bwf");
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_EQ(prompts.propertiesShown, 0);  // it has a title: no properties asked

    const CWorkform& listed = GetWorkformList().FindByID(doc->GetNumber());
    EXPECT_EQ(listed.GetTitle(), "Report, Technical");
    EXPECT_EQ(listed.GetFieldName(23), "Report Number");
    EXPECT_EQ(listed.GetPathName(), path);
    // Exactly one update reached the database view, although title, name and fields were all
    // changed before the save.
    EXPECT_EQ(dbView->hints, (std::vector<long>{0}));

    // What the storage reader sees in the file.
    CWorkformFileData data;
    // Closed before reading, so the data can come only from the file; doc is not used after this.
    doc->OnCloseDocument();
    ASSERT_TRUE(LoadWorkformFile(path, data));
    EXPECT_EQ(data.title, "Report, Technical");
    EXPECT_TRUE(data.fields.Contains(23));
    // Field numbers start at 1 and this array at 0, so field 23 is at index 22.
    EXPECT_EQ(data.names[22], "Report Number");
}

TEST_F(WorkformDocTest, SaveAsGivesANewNumberAndKeepsTheFirstFile) {
    const CString path = File("w27.bwf");
    WriteWorkform(path, 27, "Twenty-seven");
    auto* doc = app->OpenWorkform(path, 0);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag();
    ASSERT_TRUE(doc->OnSaveDocument(path));  // same path: same number
    EXPECT_EQ(doc->GetNumber(), 27);
    const CString copy = File("copy.bwf");
    // A different path makes this a Save As: the document continues as a new workform, and the
    // list finds the copy under the new number.
    ASSERT_TRUE(doc->OnSaveDocument(copy));
    EXPECT_NE(doc->GetNumber(), 27);
    EXPECT_EQ(GetWorkformList().FindByID(doc->GetNumber()).GetPathName(), copy);
    CWorkformFileData first;
    // The first file has to keep number 27, or two workforms would be mixed up in the list.
    ASSERT_TRUE(LoadWorkformFile(path, first));
    EXPECT_EQ(first.number, 27);
}

TEST_F(WorkformDocTest, SetFieldsTakesAChangedSetAndKeepsNames) {
    ScriptedSelectFields select;
    auto* doc = app->OpenWorkform(Fixture("workform.bwf"), 0);
    ASSERT_NE(doc, nullptr);
    auto* view = static_cast<FakeView*>(doc->GetViews().front());
    // The prompt is accepted with the very set it was offered, which must count as no change: no
    // modified flag and no view update.
    select.answer = doc->GetUsedFields();
    doc->OnCommand(ID_WORKFORM_SET_FIELDS);  // unchanged
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(view->hints.empty());
    EXPECT_EQ(select.shown, doc->GetUsedFields());

    select.answer.Remove(10);
    doc->OnCommand(ID_WORKFORM_SET_FIELDS);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(doc->GetUsedFields().Contains(10));
    EXPECT_EQ(doc->GetFieldName(10), "Journal Title");  // kept for when it comes back
    // One update after two commands: the unchanged answer added none.
    EXPECT_EQ(view->hints, (std::vector<long>{0}));
}

TEST_F(WorkformDocTest, AFailedSaveKeepsTheNumber) {
    const CString path = File("w27.bwf");
    WriteWorkform(path, 27, "Twenty-seven");
    auto* doc = app->OpenWorkform(path, 0);
    ASSERT_NE(doc, nullptr);
    // The folder does not exist, so the file cannot be written. The new path would have called for
    // a new number, but the document has to keep 27 when the save fails.
    EXPECT_FALSE(doc->OnSaveDocument(File("no/such/folder/x.bwf")));
    EXPECT_EQ(doc->GetNumber(), 27);
    // The failure is reported to the user once, not by several layers in turn.
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
}

}  // namespace
