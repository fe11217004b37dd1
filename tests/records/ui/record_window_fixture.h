#pragma once
// The whole program with the database windows (records/ui/record_windows.h)
// on the offscreen platform: databases made with generated records, opened
// through the application as a user opens them, and their main windows.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <vector>

#include "framework/ui/grid_list_window.h"
#include "records/db_document.h"
#include "records/record_list_view.h"
#include "records/ui/quick_search_frame.h"
#include "records/ui/record_windows.h"
#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "platform/core/report.h"
#include "storage/bulk_add.h"
#include "storage/db_database.h"
#include "storage/db_record.h"
#include "storage/db_record_generator.h"
#include "tests/framework/ui/app_test_fixture.h"

namespace rectest {

// How far a generated database repeats itself (0: not at all). A million
// records as varied as the generator makes them need a key file past its
// 2 GB: every distinct name, title and duplicate key keeps a record set,
// and a set is stored with four bytes for each empty block (1024 ids)
// before its members, so a set of one record near id 1,000,000 takes 4 KB
// and a million such sets fill the key file.
struct GeneratedPools {
    std::size_t authors = 0;     // names: the first this many authors met
    std::size_t titles = 0;      // titles: the first this many titles met
    std::size_t titleWords = 0;  // at most this many words of a pooled title
    bool duplicateDetection = true;  // false: no duplicate criteria, no keys
};

// Makes a database at path with count generated records (seed) without
// their abstracts, adding them as one bulk transaction. With pools, each
// record's authors are one to three pooled names and its title a pooled
// title, picked by a fixed sequence.
inline void MakeDatabaseOrThrow(const CString& path, long count, std::uint64_t seed, GeneratedPools pools = {}) {
    {
        DBDatabase fresh;
        fresh.SetPathName(path);
        fresh.Create();
    }
    DBDatabase db;
    db.SetPathName(path);
    CFileException error;
    if (!db.Open(CFile::modeReadWrite | CFile::shareExclusive, &error)) throw error;
    if (!pools.duplicateDetection) db.GetDupeCriteria().RemoveAll();
    DBRecordGenerator generator(seed);
    DBBulkAdd adder(db);
    adder.Begin();
    std::vector<CString> names;
    std::vector<CString> titles;
    std::uint64_t pick = seed;
    auto next = [&pick](std::size_t n) {
        pick = pick * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>((pick >> 33) % n);
    };
    for (long i = 0; i < count; ++i) {
        DBRecord record;
        record.m_bAutoDelete = false;
        record.SetDatabase(&db);
        if (!record.InitNew()) throw CUserException();
        generator.Fill(record);
        // The abstracts (field 43, a few KB in one record of ten) would take
        // a million records past the files' 2 GB; no list shows them.
        record.SetField(43, CStyledString());
        const bool book = record.GetField(1).GetText().empty();
        if (pools.authors > 0) {
            const int field = book ? 7 : 1;
            const CString authors = record.GetField(field).GetText();
            for (std::size_t at = 0; names.size() < pools.authors && at < authors.size();) {
                const std::size_t end = std::min(authors.find("//", at), authors.size());
                names.push_back(authors.substr(at, end - at));
                at = end + 2;
            }
            if (names.size() >= pools.authors) {
                CString pooled;
                for (std::size_t k = 0, n = 1 + next(3); k < n; ++k) {
                    if (k > 0) pooled += "//";
                    pooled += names[next(names.size())];
                }
                record.SetField(field, CStyledString(pooled));
            }
        }
        if (pools.titles > 0) {
            const int field = book ? 9 : 4;
            if (titles.size() < pools.titles) {
                CString title = record.GetField(field).GetText();
                std::size_t words = 0;
                for (std::size_t at = 0; at <= title.size(); ++at) {
                    if (at == title.size() || title[at] == ' ') {
                        if (pools.titleWords > 0 && ++words == pools.titleWords) {
                            title.resize(at);
                            break;
                        }
                    }
                }
                titles.push_back(title);
            }
            record.SetField(field, CStyledString(titles[titles.size() < pools.titles ? titles.size() - 1
                                                                                      : next(titles.size())]));
        }
        adder.Add(record);
    }
    adder.Commit();
    db.Close();
}

inline void MakeDatabase(const CString& path, long count, std::uint64_t seed = 7, GeneratedPools pools = {}) {
    try {
        MakeDatabaseOrThrow(path, count, seed, pools);
    } catch (const CException& e) {
        FAIL() << "cannot make " << path << ": " << GetReportText(e);
    }
}

class RecordWindowTest : public apptest::AppTest {
protected:
    // Starts the program with the database windows.
    // The program as app/main.cpp makes it: the database document and its
    // windows.
    void StartProgram() {
        app.reset();
        ResetOptionSettings();
        CAppStartOptions options = apptest::TestOptions(dir, &shift);
        options.adjustTemplateClasses = [](CAppTemplateClasses& classes) {
            classes.database = RUNTIME_CLASS(DBDocument);
        };
        options.updateRecordDocuments = [](CDocTemplate& databaseTemplate, CView* pSender, long lHint,
                                           CObject* pHint) {
            UpdateAllRecordDocuments(databaseTemplate, pSender, lHint, pHint);
        };
        options.installWindows = [](CBibrexWinApp& a) { InstallRecordWindows(a); };
        app = std::make_unique<CBibrexWinApp>(std::move(options));
        apptest::Unattended(*app, &messages, &openPrompts);
        ASSERT_TRUE(app->InitInstance({}));
        QCoreApplication::processEvents();
        Frame().resize(1000, 700);
    }

    // Opens path as the user does (or as a database with flags) and returns
    // its main window once it shows all records (the mode the window posts
    // itself when it opens).
    DBQuickSearchFrame* OpenWindow(const CString& path, UINT flags = 0) {
        CDocument* doc = flags == 0 ? app->OpenDocumentFile(path) : app->OpenDatabase(path, flags);
        EXPECT_NE(doc, nullptr);
        if (doc == nullptr) return nullptr;
        DBQuickSearchFrame* frame = nullptr;
        for (QMdiSubWindow* sub : Frame().MdiArea().subWindowList()) {
            auto* each = dynamic_cast<DBQuickSearchFrame*>(sub);
            if (each != nullptr && each->GetDBDocument() == doc) frame = each;
        }
        EXPECT_NE(frame, nullptr);
        if (frame == nullptr) return nullptr;
        EXPECT_TRUE(apptest::WaitFor([frame]() {
            return frame->GetListView() != nullptr && frame->GetListView()->GetRecordSet() != nullptr;
        }));
        Settle();
        return frame;
    }

    // Lets the event loop run its pending work (layouts, posted commands,
    // delayed bar shows, idle passes, windows closed by deleteLater).
    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    static CGridListWindow* ListWindow(DBQuickSearchFrame& frame) { return frame.GetListWindow(); }
    static QString PaneText(DBQuickSearchFrame& frame, UINT id) {
        frame.UpdateFrameCommandUI();
        QLabel* pane = frame.GetPane(id);
        return pane != nullptr ? pane->text() : QString();
    }
};

}  // namespace rectest
