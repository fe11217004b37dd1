#pragma once
// The whole program with the database windows (records/ui/record_windows.h)
// on the offscreen platform: databases made with generated records, opened
// through the application as a user opens them, and their main windows.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QHeaderView>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <vector>

#include "formatting/output_style_doc.h"
#include "framework/ui/grid_list_window.h"
#include "records/db_document.h"
#include "records/record_list_view.h"
#include "records/ui/quick_search_frame.h"
#include "records/ui/record_windows.h"
#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "platform/core/report.h"
#include "platform/ui/command_routing.h"
#include "storage/db/bulk_add.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "tests/framework/ui/app_test_fixture.h"

namespace rectest {

// The action of command id in menu or one of its submenus.
inline QAction* FindMenuItem(QMenu* menu, UINT id) {
    if (menu == nullptr) return nullptr;
    for (QAction* action : menu->actions()) {
        if (CCommandRouter::CommandId(action) == id) return action;
        if (QAction* inner = FindMenuItem(action->menu(), id)) return inner;
    }
    return nullptr;
}

// Saves what window shows as <build>/screenshots/name.
inline void SaveShot(QWidget& window, const char* name) {
    const QString folder = apptest::BuildFolder() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    ASSERT_TRUE(window.grab().save(folder + QStringLiteral("/") + QString::fromLatin1(name)));
}

// How far a generated database repeats itself (storage/
// db_record_generator.h: without pools a million generated records need a
// key file past its 2 GB), and whether it keeps duplicate keys.
struct GeneratedPools {
    std::size_t authors = 0;
    std::size_t titles = 0;
    std::size_t titleWords = 0;
    bool duplicateDetection = true;  // false: no duplicate criteria, no keys
};

// Makes a database at path with count generated records (seed) without
// their abstracts, adding them as one bulk transaction, as `bxdb gen
// --bulk --no-abstracts` with the same pools does.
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
    DBRecordGenerator generator(seed, DBGeneratorPools{pools.authors, pools.titles, pools.titleWords, false});
    DBBulkAdd adder(db);
    adder.Begin();
    for (long i = 0; i < count; ++i) {
        DBRecord record;
        record.m_bAutoDelete = false;
        record.SetDatabase(&db);
        if (!record.InitNew()) throw CUserException();
        generator.Fill(record);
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
        options.adjustTemplateClasses = [more = moreClasses](CAppTemplateClasses& classes) {
            classes.database = RUNTIME_CLASS(DBDocument);
            // The stored bibliography settings open their output styles.
            classes.outputStyle = RUNTIME_CLASS(COutputStyleDoc);
            if (more) more(classes);
        };
        options.updateRecordDocuments = [](CDocTemplate& databaseTemplate, CView* pSender, long lHint,
                                           CObject* pHint) {
            UpdateAllRecordDocuments(databaseTemplate, pSender, lHint, pHint);
        };
        options.installWindows = [more = moreWindows](CBibrexWinApp& a) {
            InstallRecordWindows(a);
            if (more) more(a);
        };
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

    // What a test adds to the program StartProgram makes: more document
    // classes and their windows.
    std::function<void(CAppTemplateClasses&)> moreClasses;
    std::function<void(CBibrexWinApp&)> moreWindows;

    // Starts the program with a database of count generated records at
    // dir/name and opens its main window, made the active one.
    DBQuickSearchFrame* StartWithDatabase(const char* name, long count, CString& pathOut) {
        StartProgram();
        pathOut = dir.File(name);
        MakeDatabase(pathOut, count);
        DBQuickSearchFrame* frame = OpenWindow(pathOut);
        if (frame != nullptr) Frame().MdiArea().setActiveSubWindow(frame);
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
