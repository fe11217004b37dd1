#pragma once
// The application of the file-document tests: a CBibrexApp with the six
// templates of the program, whose documents are test documents of the right
// kinds and versions where the real ones are not part of these libraries
// (the workform template has the real CWorkformDoc), a frame factory that
// gives documents fake views, and scripted dialogs.

#include <gtest/gtest.h>

#include <memory>

#include "framework/file_document.h"
#include "framework/file_document_b.h"
#include "framework/file_document_prompts.h"
#include "framework/file_document_template.h"
#include "framework/open_files.h"
#include "platform/core/doc_template.h"
#include "storage/file/b_file.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace shelltest {

// Databases: changes go to the file at once; a key file ".bdx" is renamed
// with the data file.
class TestDatabaseDoc : public CBDocument {
    DECLARE_DYNCREATE(TestDatabaseDoc)

public:
    CBFile& GetFile() override { return m_file; }
    std::uint16_t GetFileKind() const override { return 0x8002; }
    std::uint16_t GetFileVersion() const override { return 1030; }
    std::int16_t GetHeaderTag1() const override { return 0; }
    std::int16_t GetHeaderTag2() const override { return 0; }
    CStringArray GetCompanionExtensions() const override { return {".bdx"}; }

private:
    CBFile m_file;
};

// Output styles: the header, then the style's bytes kept as they are.
class TestStyleDoc : public CFileBasedDocument {
    DECLARE_DYNCREATE(TestStyleDoc)

public:
    CBFile& GetFile() override { return m_file; }
    std::uint16_t GetFileKind() const override { return 0x8005; }
    std::uint16_t GetFileVersion() const override { return 1025; }
    std::int16_t GetHeaderTag1() const override { return -1; }
    std::int16_t GetHeaderTag2() const override { return -1; }
    void Serialize(CArchive& ar) override;
    void DeleteContents() override { m_data.clear(); }

    CString m_data;

private:
    CBFile m_file;
};

class TestTermListDoc : public CBDocument {
    DECLARE_DYNCREATE(TestTermListDoc)

public:
    CBFile& GetFile() override { return m_file; }
    std::uint16_t GetFileKind() const override { return 0x8006; }
    std::uint16_t GetFileVersion() const override { return 769; }
    std::int16_t GetHeaderTag1() const override { return 0; }
    std::int16_t GetHeaderTag2() const override { return 0; }

private:
    CBFile m_file;
};

class TestJournalListDoc : public CBDocument {
    DECLARE_DYNCREATE(TestJournalListDoc)

public:
    CBFile& GetFile() override { return m_file; }
    std::uint16_t GetFileKind() const override { return 0x8007; }
    std::uint16_t GetFileVersion() const override { return 769; }
    std::int16_t GetHeaderTag1() const override { return 0; }
    std::int16_t GetHeaderTag2() const override { return 0; }

private:
    CBFile m_file;
};

// The import window's document keeps the framework's open; it only
// remembers what it was given.
class TestImportDoc : public CDocument {
    DECLARE_DYNCREATE(TestImportDoc)

public:
    BOOL OnOpenDocument(const CString& path) override {
        m_opened = path;
        return TRUE;
    }
    CString m_opened;
};

class FakeView : public CView {
public:
    void OnUpdate(CView*, long lHint, CObject*) override { hints.push_back(lHint); }
    BOOL UpdateData(BOOL) override { return acceptData ? TRUE : FALSE; }
    void ActivateFrame() override { ++activations; }
    void CloseFrame() override;
    // What the user's closing of the window does: the frame goes, and the
    // document closes with its last window.
    void UserCloses();

    std::vector<long> hints;
    int activations = 0;
    bool acceptData = true;
};

class FakeFrames : public IDocFrameFactory {
public:
    FakeFrames();
    ~FakeFrames() override;
    bool CreateNewFrame(CDocTemplate& tmpl, CDocument& doc) override;
    void InitialUpdateFrame(CDocTemplate& tmpl, CDocument& doc, bool bMakeVisible) override;

    int created = 0;
    int shown = 0;
    bool fail = false;

private:
    IDocFrameFactory* m_previous;
};

// File Properties and Rename as the user answers them.
class ScriptedDocPrompts : public IFileDocumentPrompts {
public:
    ScriptedDocPrompts();
    ~ScriptedDocPrompts() override;
    bool EditFileProperties(CFilePropertiesData& data) override;
    // Tries each queued name in turn (as a user correcting a refused one
    // would); none left, or a name "", cancels.
    bool RunRenameDialog(CRenameFileDlg& dlg) override;

    bool acceptProperties = true;
    CString newComments;          // what the user types; kept when unset
    bool setComments = false;
    int propertiesShown = 0;
    CFilePropertiesData lastProperties;
    std::vector<CString> renameNames;
    std::function<void()> afterRenameAccepted;  // runs after a name was accepted

private:
    IFileDocumentPrompts* m_previous;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies fixture name into the temporary folder; returns its path.
    CString Fixture(const CString& name, const CString& as = {});
    CString File(const CString& name) const { return dir.File(name); }

    bxtest::TempDir dir;
    bxtest::ScriptedUi ui;
    FakeFrames frames;
    ScriptedDocPrompts prompts;
    std::unique_ptr<CBibrexApp> app;
};

// The fixture folder tests/fixtures/headers.
CString FixtureFolder();
// Writes a workform file with the document class itself.
void WriteWorkform(const CString& path, std::int16_t number, const CString& title);
// Message texts shown so far.
CStringArray Texts(const bxtest::ScriptedMessageBox& box);

}  // namespace shelltest
