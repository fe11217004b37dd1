// The document model's templates, document manager, application object and
// recent-file list, with documents that open without windows and a frame
// factory that records what the window layer was asked.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/app_core.h"
#include "platform/core/archive.h"
#include "platform/core/doc_manager.h"
#include "platform/core/doc_template.h"
#include "platform/core/document.h"
#include "platform/core/file.h"
#include "platform/core/mem_file_system.h"
#include "platform/core/recent_file_list.h"
#include "tests/support/scripted_ui.h"

namespace {

// A document whose file is one line of text.
class TextDoc : public CDocument {
    // Pairs with IMPLEMENT_DYNCREATE below, which is what lets RUNTIME_CLASS(TextDoc) be handed to
    // a template that has to create documents without naming their type. It needs a default
    // constructor.
    DECLARE_DYNCREATE(TextDoc)

public:
    // The file holds a single CString and nothing else, the same form WriteTextFile produces.
    // Change one and the other must follow, or the open tests read garbage.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) ar << m_text;
        else ar >> m_text;
    }
    void DeleteContents() override { m_text.clear(); }
    CString m_text;
};
IMPLEMENT_DYNCREATE(TextDoc, CDocument)

class FakeView : public CView {
public:
    void OnUpdate(CView*, long, CObject*) override {}
    void ActivateFrame() override { ++activations; }
    // Detaches from the document first, so that the document is not left with a pointer to a
    // deleted view; a view already without a document skips that step. The view must come from
    // new, and the caller may not touch it after this call.
    void CloseFrame() override {
        if (GetDocument() != nullptr) GetDocument()->RemoveView(this);
        delete this;
    }
    int activations = 0;
};

// Installs itself as the frame factory for as long as it lives and puts the earlier one back on
// destruction, so nested instances have to end in reverse order.
class FakeFrames : public IDocFrameFactory {
public:
    FakeFrames() : m_previous(ui::SetDocFrames(this)) {}
    ~FakeFrames() override { ui::SetDocFrames(m_previous); }
    // Counts the request before looking at fail, so created also includes refused frames. On
    // success the document gets a heap view that later frees itself in CloseFrame.
    bool CreateNewFrame(CDocTemplate&, CDocument& doc) override {
        ++created;
        if (fail) return false;
        doc.AddView(new FakeView);
        return true;
    }
    // Hidden updates are not counted, so updates tells a test that the frame was asked to show
    // itself.
    void InitialUpdateFrame(CDocTemplate&, CDocument&, bool visible) override { updates += visible ? 1 : 0; }
    int created = 0;
    int updates = 0;
    bool fail = false;

private:
    IDocFrameFactory* m_previous;
};

// Goes through an archive rather than writing raw bytes, so TextDoc::Serialize can read the
// result. The archive is closed while the file beneath it is still open, which lets it flush its
// buffer.
void WriteTextFile(const CString& path, const CString& text) {
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    ar << text;
    ar.Close();
}

// The member order matters: the file system, the scripted prompts and the frame factory are in
// place before app is built, and app is destroyed first, while they still work.
class DocManagerTest : public ::testing::Test {
protected:
    CMemFileSystem fs;
    CFileSystemScope scope{fs};
    bxtest::ScriptedUi ui;
    FakeFrames frames;
    CWinApp app;

    // The document string is a list of fields split by line breaks. "\nText\nText\nTexts
    // (*.tx)\n.tx" has an empty window title, then the document name, a second name, the filter
    // name and the extension.
    CMultiDocTemplate* AddTemplate(UINT id, const char* docString) {
        auto* tmpl = new CMultiDocTemplate(id, RUNTIME_CLASS(TextDoc));
        tmpl->SetDocString(docString);
        app.AddDocTemplate(tmpl);
        return tmpl;
    }
};

TEST(DocTemplate, DocumentStringFields) {
    CMultiDocTemplate tmpl(8, RUNTIME_CLASS(TextDoc));  // the workform template's string
    CString field;
    // An empty field is reported as false, so callers can tell it from a usable one.
    EXPECT_FALSE(tmpl.GetDocString(field, CDocTemplate::windowTitle));
    EXPECT_TRUE(tmpl.GetDocString(field, CDocTemplate::docName));
    EXPECT_EQ(field, "Untitled Workform");
    EXPECT_TRUE(tmpl.GetDocString(field, CDocTemplate::filterName));
    EXPECT_EQ(field, "Workforms (*.bwf)");
    EXPECT_TRUE(tmpl.GetDocString(field, CDocTemplate::filterExt));
    EXPECT_EQ(field, ".bwf");
    // The entry joins the filter name with a pattern made from the extension, ".bwf" becoming
    // "*.bwf", and ends each part with '|' so that entries can be strung together.
    EXPECT_EQ(GetTemplateFilterEntry(tmpl), "Workforms (*.bwf)|*.bwf|");
    CMultiDocTemplate database(2, RUNTIME_CLASS(TextDoc));
    EXPECT_FALSE(database.GetDocString(field, CDocTemplate::docName));
}

TEST_F(DocManagerTest, MatchDocTypeByOpenPathThenExtensionInAnyCase) {
    CMultiDocTemplate* tmpl = AddTemplate(100, "\nText\nText\nTexts (*.tx)\n.tx");
    CDocument* match = nullptr;
    EXPECT_EQ(tmpl->MatchDocType("/a/b.TX", match), CDocTemplate::yesAttemptNative);
    EXPECT_EQ(tmpl->MatchDocType("/a/b.tx", match), CDocTemplate::yesAttemptNative);
    // The whole extension has to match: ".txt" merely begins with ".tx", so the template offers
    // only a foreign attempt.
    EXPECT_EQ(tmpl->MatchDocType("/a/b.txt", match), CDocTemplate::yesAttemptForeign);
    // None of the matches by extension touches the document pointer; it is set only when the path
    // is already open.
    EXPECT_EQ(match, nullptr);

    WriteTextFile("/a.tx", "hello");
    CDocument* doc = app.OpenDocumentFile("/a.tx");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(tmpl->MatchDocType("/a.tx", match), CDocTemplate::yesAlreadyOpen);
    EXPECT_EQ(match, doc);
    // Another spelling is another file here.
    EXPECT_EQ(tmpl->MatchDocType("/A.tx", match), CDocTemplate::yesAttemptNative);
    app.CloseAllDocuments(FALSE);
}

TEST_F(DocManagerTest, OpenLoadsFramesAndActivatesTheOpenDocument) {
    AddTemplate(100, "\nText\nText\nTexts (*.tx)\n.tx");
    WriteTextFile("/a.tx", "hello");
    auto* doc = dynamic_cast<TextDoc*>(app.OpenDocumentFile("/a.tx"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_text, "hello");
    EXPECT_EQ(doc->GetPathName(), "/a.tx");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(frames.created, 1);
    EXPECT_EQ(frames.updates, 1);

    // Opening again activates the same document, no second frame.
    EXPECT_EQ(app.OpenDocumentFile("/a.tx"), doc);
    EXPECT_EQ(frames.created, 1);
    // The cast holds because FakeFrames adds nothing but FakeView objects. A count of one also
    // shows that the first open did not go through ActivateFrame.
    EXPECT_EQ(static_cast<FakeView*>(doc->GetViews().front())->activations, 1);

    app.CloseAllDocuments(FALSE);
    EXPECT_EQ(app.GetDocManager()->GetOpenDocumentCount(), 0);
}

TEST_F(DocManagerTest, BestTemplateWinsAndTheFirstOfEqualOnes) {
    CMultiDocTemplate* first = AddTemplate(100, "\nA\nA\nA (*.aa)\n.aa");
    CMultiDocTemplate* second = AddTemplate(101, "\nB\nB\nB (*.bb)\n.bb");
    WriteTextFile("/x.bb", "b");
    WriteTextFile("/x.zz", "z");
    CDocument* b = app.OpenDocumentFile("/x.bb");
    ASSERT_NE(b, nullptr);
    // The first template would take "/x.bb" only as foreign, so the native match wins although it
    // was added later.
    EXPECT_EQ(b->GetDocTemplate(), second);
    CDocument* z = app.OpenDocumentFile("/x.zz");
    ASSERT_NE(z, nullptr);
    // Neither extension fits ".zz", so both templates give the same foreign answer and the order
    // of adding decides.
    EXPECT_EQ(z->GetDocTemplate(), first);
    app.CloseAllDocuments(FALSE);
}

TEST_F(DocManagerTest, FailuresDeleteTheDocumentAndReport) {
    CMultiDocTemplate* tmpl = AddTemplate(100, "\nText\nText\nTexts (*.tx)\n.tx");
    // Missing file: the open's message, nothing stays.
    EXPECT_EQ(app.OpenDocumentFile("/missing.tx"), nullptr);
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_NE(ui.messages.Messages()[0].text.find("/missing.tx"), CString::npos);
    // The document made for the attempt must also leave the template's list, or that list would
    // hold a pointer to a deleted object.
    EXPECT_TRUE(tmpl->GetDocuments().empty());
    // No frame: "Could not create a new document."
    ui.messages.Clear();
    // From here the file exists and can be read, so the refused frame is the only reason left for
    // the open to fail.
    frames.fail = true;
    WriteTextFile("/a.tx", "x");
    EXPECT_EQ(app.OpenDocumentFile("/a.tx"), nullptr);
    EXPECT_EQ(ui.messages.Single().text, "Could not create a new document.");
    EXPECT_TRUE(tmpl->GetDocuments().empty());
}

TEST_F(DocManagerTest, NewDocumentsAreNumberedFromTheDocumentName) {
    CMultiDocTemplate* named = AddTemplate(100, "\nNote\nNote\nNotes (*.nt)\n.nt");
    // A null path asks for a new, empty document instead of loading one.
    CDocument* one = named->OpenDocumentFile(nullptr);
    CDocument* two = named->OpenDocumentFile(nullptr);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->GetTitle(), "Note1");
    EXPECT_EQ(two->GetTitle(), "Note2");
    // The second field, the document name, is empty here. The title then falls back to plain
    // "Untitled" with no number added.
    CMultiDocTemplate* unnamed = AddTemplate(101, "\n\nX\nX (*.x)\n.x");
    CDocument* three = unnamed->OpenDocumentFile(nullptr);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->GetTitle(), "Untitled");
    app.CloseAllDocuments(FALSE);
}

TEST_F(DocManagerTest, DestroyedDocumentLeavesItsTemplate) {
    CMultiDocTemplate* tmpl = AddTemplate(100, "\nText\nText\nTexts (*.tx)\n.tx");
    // No frame is created on this path, so the test holds the document itself and can delete it
    // directly. The destructor is what takes it off the template's list.
    CDocument* doc = tmpl->CreateNewDocument();
    ASSERT_EQ(tmpl->GetDocuments().size(), 1u);
    delete doc;
    EXPECT_TRUE(tmpl->GetDocuments().empty());
}

TEST_F(DocManagerTest, SaveAsPromptsWithTheTemplateFilterAndSaves) {
    CMultiDocTemplate* tmpl = AddTemplate(100, "\nNote\nNote\nNotes (*.nt)\n.nt");
    auto* doc = dynamic_cast<TextDoc*>(tmpl->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    doc->m_text = "saved";
    doc->SetModifiedFlag();
    // The answer has to be queued before the save: the document has no path yet, so DoFileSave
    // asks for one at once.
    ui.prompts.QueuePath("/saved.nt");
    EXPECT_TRUE(doc->DoFileSave());
    ASSERT_EQ(ui.prompts.Requests().size(), 1u);
    const FilePromptRequest& request = ui.prompts.Requests()[0];
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.title, "Save As");
    // The suggested name is the title "Note1" plus the template's extension ".nt".
    EXPECT_EQ(request.fileName, "Note1.nt");
    // The template's own entry comes first, then the entry for all files, and one more '|' closes
    // the list.
    EXPECT_EQ(request.filter, "Notes (*.nt)|*.nt|All Files (*.*)|*.*||");
    EXPECT_EQ(request.defaultExt, "nt");
    EXPECT_EQ(doc->GetPathName(), "/saved.nt");
    EXPECT_FALSE(doc->IsModified());

    TextDoc reread;
    // This document lives on the stack, so it must never be deleted by the framework.
    reread.m_bAutoDelete = false;
    ASSERT_TRUE(reread.OnOpenDocument("/saved.nt"));
    EXPECT_EQ(reread.m_text, "saved");
    app.CloseAllDocuments(FALSE);
}

TEST_F(DocManagerTest, SavePromptAnswers) {
    CMultiDocTemplate* tmpl = AddTemplate(100, "\nNote\nNote\nNotes (*.nt)\n.nt");
    CDocument* doc = tmpl->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->PromptSaveModified());  // not modified: no question
    EXPECT_TRUE(ui.messages.Messages().empty());
    doc->SetModifiedFlag();
    // Cancel returns false, which tells the caller to stop; No returns true, which lets it go on
    // without saving. Neither clears the modified flag, so the second call asks again.
    ui.messages.QueueAnswers({IDCANCEL, IDNO});
    EXPECT_FALSE(doc->PromptSaveModified());
    EXPECT_TRUE(doc->PromptSaveModified());
    EXPECT_EQ(ui.messages.Messages()[0].text, "Do you want to save the changes to Note1?");
    app.CloseAllDocuments(FALSE);
}

TEST(RecentFileList, AddMovesFirstDropsRepeatsAndKeepsTheSize) {
    CRecentFileList list(0, "Recent", "file%d", 3);
    list.Add("/a");
    list.Add("/b");
    list.Add("/c");
    list.Add("/a");
    // The repeated "/a" moves to the front instead of taking a second slot, so "/c", "/b", "/a"
    // becomes "/a", "/c", "/b". Adding "/d" then pushes out "/b", the oldest.
    EXPECT_EQ(list.GetEntries(), (CStringArray{"/a", "/c", "/b"}));
    list.Add("/d");
    EXPECT_EQ(list.GetEntries(), (CStringArray{"/d", "/a", "/c"}));
    list.Add("/D");  // another file here
    EXPECT_EQ(list.GetEntries(), (CStringArray{"/D", "/d", "/a"}));
    // Entry names count from one while indexes count from zero. An index past the end gives an
    // empty string.
    EXPECT_EQ(list.GetEntryName(0), "file1");
    EXPECT_EQ(list[5], "");
}

TEST(RecentFileList, WritesNumberedEntriesAndRemovesStaleOnes) {
    bxtest::ScriptedUi ui;
    ui.profile.WriteString("Recent", "file3", "/old");
    CRecentFileList list(0, "Recent", "file%d", 4);
    list.Add("/b");
    list.Add("/a");
    list.WriteList();
    EXPECT_EQ(ui.profile.GetString("Recent", "file1"), CString("/a"));
    EXPECT_EQ(ui.profile.GetString("Recent", "file2"), CString("/b"));
    // Only two of the four slots are filled, so the value left in slot three has to be removed, or
    // the next ReadList would bring "/old" back.
    EXPECT_FALSE(ui.profile.GetString("Recent", "file3").has_value());

    CRecentFileList reread(0, "Recent", "file%d", 4);
    reread.ReadList();
    EXPECT_EQ(reread.GetEntries(), (CStringArray{"/a", "/b"}));
}

TEST(RecentFileList, DisplayNameKeepsTheFileName) {
    CRecentFileList list(0, "Recent", "file%d", 4, 30);
    list.Add("/home/user/documents/references/projects/main.bdt");
    const CString shown = list.GetDisplayName(0);
    // The path has 49 characters against a limit of 30, so its middle gives way to dots and the
    // file name stays. The ten characters of "/short.bdt" fit and are shown unchanged.
    EXPECT_LE(shown.size(), 30u);
    EXPECT_NE(shown.find("main.bdt"), CString::npos);
    EXPECT_NE(shown.find("..."), CString::npos);
    list.Add("/short.bdt");
    EXPECT_EQ(list.GetDisplayName(0), "/short.bdt");
}

}  // namespace
