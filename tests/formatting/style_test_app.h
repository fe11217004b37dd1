#pragma once
// The application of the output style document tests: a CBibrexApp whose
// output style template makes COutputStyleDoc and whose workform template
// makes CWorkformDoc, scripted message boxes and profile, File Properties
// accepted as shown, and a temporary program folder.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "formatting/output_style_doc.h"
#include "framework/file_document_prompts.h"
#include "framework/open_files.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace fmttest {

class AcceptProperties : public IFileDocumentPrompts {
public:
    AcceptProperties() : m_previous(ui::SetFileDocumentPrompts(this)) {}
    ~AcceptProperties() override { ui::SetFileDocumentPrompts(m_previous); }
    bool EditFileProperties(CFilePropertiesData&) override { return true; }
    bool RunRenameDialog(CRenameFileDlg&) override { return false; }

private:
    IFileDocumentPrompts* m_previous;
};

class StyleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Further document kinds a test's application opens.
    virtual void AddTemplateClasses(CAppTemplateClasses&) {}

    // A new untitled style without a window.
    COutputStyleDoc* NewStyle();
    // Opens path as the program opens a style for formatting (no window).
    COutputStyleDoc* Open(const CString& path, UINT flags = kOpenNoWindow);
    // Saves a new style to path and closes it.
    void SaveAndClose(COutputStyleDoc* doc, const CString& path);
    // Enters a workform using the given fields in the program's list.
    void AddWorkform(std::int16_t number, std::initializer_list<int> fields);
    CString File(const CString& name) const { return dir.File(name); }
    int OpenDocuments() const;

    bxtest::TempDir dir;
    bxtest::ScriptedUi ui;
    AcceptProperties properties;
    std::unique_ptr<CBibrexApp> app;
};

std::vector<BYTE> ReadAll(const CString& path);
void WriteAll(const CString& path, const std::vector<BYTE>& bytes);

}  // namespace fmttest
