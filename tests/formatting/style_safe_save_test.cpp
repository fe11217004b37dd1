// Saving a style over its own file never destroys the only copy: for every
// n, failing the save's n-th write or n-th sync leaves the old file byte for
// byte, no temporary beside it, and the document on its file, which a later
// save then replaces.

#include <gtest/gtest.h>

#include "formatting/output_style_doc.h"
#include "platform/core/fault_file_system.h"
#include "platform/core/mem_file_system.h"
#include "tests/formatting/style_test_app.h"

using namespace fmttest;

namespace {

const CString kFolder = "/styles";
const CString kPath = "/styles/Old.bos";

class SafeSaveTest : public StyleTest {
protected:
    // A style whose save writes more than one buffer, stored in the memory
    // file system; returns its bytes.
    std::vector<BYTE> PlantOldStyle() {
        CFileSystemScope scope(mem);
        mem.MakeFolder(kFolder);
        COutputStyleDoc doc;
        doc.m_bAutoDelete = false;
        doc.SetTitleText("Old");
        for (std::uint16_t n = 0; n < 30; ++n) {
            COutputStyleSection s;
            s.m_template.SetText("old " + std::to_string(n));
            doc.StoreSection(n, s);
        }
        EXPECT_TRUE(doc.OnSaveDocument(kPath));
        doc.OnCloseDocument();
        return *mem.TEST_GetBytes(kPath);
    }

    CMemFileSystem mem;
};

enum class Fault { write, sync };

TEST_F(SafeSaveTest, AFailedWriteOrSyncLeavesTheOldFile) {
    const std::vector<BYTE> old = PlantOldStyle();
    for (Fault fault : {Fault::write, Fault::sync}) {
        bool completed = false;
        for (int n = 1; n < 200 && !completed; ++n) {
            SCOPED_TRACE((fault == Fault::write ? "write " : "sync ") + std::to_string(n));
            mem.TEST_SetBytes(kPath, old);
            CFaultFileSystem faults(mem);
            CFileSystemScope scope(faults);
            COutputStyleDoc doc;
            doc.m_bAutoDelete = false;
            ASSERT_TRUE(doc.OpenFile(kPath, 0));
            COutputStyleSection s;
            s.m_template.SetText("new");
            doc.StoreSection(7, s);
            doc.m_inTextSection.m_template.SetText("new in-text");
            if (fault == Fault::write) faults.FailWrite(n);
            else faults.FailSync(n);
            const int before = fault == Fault::write ? faults.GetWriteCount() : faults.GetSyncCount();
            ui.messages.Clear();
            const BOOL saved = doc.OnSaveDocument(kPath);
            const int calls = (fault == Fault::write ? faults.GetWriteCount() : faults.GetSyncCount()) - before;
            faults.Reset();
            CStringArray names;
            mem.ListFolder(kFolder, names);
            EXPECT_EQ(names, CStringArray{"Old.bos"});
            if (calls < n) {
                // The fault never fired: the save is whole.
                EXPECT_TRUE(saved);
                EXPECT_NE(*mem.TEST_GetBytes(kPath), old);
                completed = true;
            } else if (!saved) {
                EXPECT_EQ(*mem.TEST_GetBytes(kPath), old);
                EXPECT_EQ(ui.messages.Messages().size(), 1u);
                // Still on its file (and holding it): the next save replaces it.
                EXPECT_TRUE(doc.GetFile().IsOpen());
                EXPECT_TRUE(doc.OnSaveDocument(kPath));
                EXPECT_NE(*mem.TEST_GetBytes(kPath), old);
            } else {
                // Only the folder's sync after the rename failed: the new file
                // is in place, complete.
                EXPECT_NE(*mem.TEST_GetBytes(kPath), old);
            }
            // The document holds its file with its share marks.
            std::unique_ptr<IFileHandle> other;
            EXPECT_NE(mem.Open(kPath, CFile::modeReadWrite | CFile::shareDenyNone, other), 0);
            doc.OnCloseDocument();
        }
        EXPECT_TRUE(completed);
    }
}

TEST_F(SafeSaveTest, TheNewFileKeepsThePermissionsAndTheTraceShowsTheOrder) {
    PlantOldStyle();
    CFaultFileSystem faults(mem);
    CFileSystemScope scope(faults);
    COutputStyleDoc doc;
    doc.m_bAutoDelete = false;
    ASSERT_TRUE(doc.OpenFile(kPath, 0));
    faults.Trace(true);
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.OnSaveDocument(kPath));
    const CStringArray& trace = faults.GetTrace();
    ASSERT_GE(trace.size(), 4u);
    // Created beside the old file, written, synced, then renamed over it and
    // the folder synced; the old file itself is never written.
    const CString temp = trace.front().substr(std::string("create ").size());
    EXPECT_EQ(trace.front().rfind("create /styles/.Old.bos.", 0), 0u) << trace.front();
    for (const CString& line : trace) EXPECT_EQ(line.find("write " + kPath), CString::npos) << line;
    const auto at = [&](const CString& line) { return std::find(trace.begin(), trace.end(), line) - trace.begin(); };
    EXPECT_LT(at("sync " + temp), at("replace " + temp + " " + kPath));
    EXPECT_LT(at("replace " + temp + " " + kPath), at("syncfolder /styles"));
    EXPECT_EQ(at("syncfolder /styles") + 1, static_cast<long>(trace.size()));
    FileInfo info;
    ASSERT_EQ(mem.Stat(kPath, info), 0);
    EXPECT_EQ(info.nMode, 0644u);
    doc.OnCloseDocument();
}

}  // namespace
