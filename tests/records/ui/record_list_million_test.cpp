// A database of a million generated records in its main window: the first
// page costs at most two screens of rows, End reaches the last page without
// walking the list, and a screenshot shows what the user sees.
//
// The database is generated once per build folder (build*/test-data: the
// records of storage/db/db_record_generator.h with seed 7, without their
// abstracts, their authors and titles drawn from pools, without duplicate
// detection) and opened
// read-only, so later runs find it unchanged.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLockFile>
#include <QPixmap>
#include <QTest>
#include <cstdio>

#include "framework/file_document.h"
#include "framework/ui/qt_text.h"
#include "framework/ui/main_frame.h"
#include "records/db_hints.h"
#include "resources/commands.h"
#include "tests/records/ui/record_window_fixture.h"

namespace {

using rectest::RecordWindowTest;

constexpr long kRecords = 1000000;
constexpr std::uint64_t kSeed = 7;
// Authors from 500 names, titles from 5000 titles of at most five words and
// no duplicate detection (see GeneratedPools): what keeps a million records
// inside 2 GB files; `bxdb gen --bulk --author-pool 500 --title-pool 5000
// --title-words 5 --no-abstracts --no-duplicates` makes the same database.
constexpr rectest::GeneratedPools kPools{500, 5000, 5, false};

// The database of this build folder, made when missing: generated under a
// temporary name, renamed, and only then marked complete, so that an
// interrupted or failed run leaves nothing that looks finished.
CString MakeMillionDatabase() {
    const QString folder = apptest::BuildFolder() + QStringLiteral("/test-data");
    QDir().mkpath(folder);
    const QString base = folder + QStringLiteral("/records-1000000-seed7-pools2");
    const CString path = FromQString(base + QStringLiteral(".bdt"));
    const QString complete = base + QStringLiteral(".complete");
    if (QFile::exists(complete)) return path;
    // Test programs running at once make it once: the others wait here and
    // then find it complete. A lock whose program died is taken over.
    QLockFile lock(folder + QStringLiteral("/generate.lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) return {};
    if (QFile::exists(complete)) return path;
    const QString partial = folder + QStringLiteral("/records-partial");
    for (const char* ext : {".bdt", ".bdx", ".bdt-journal"}) QFile::remove(partial + QString::fromLatin1(ext));
    QElapsedTimer clock;
    clock.start();
    rectest::MakeDatabase(FromQString(partial + QStringLiteral(".bdt")), kRecords, kSeed, kPools);
    if (::testing::Test::HasFatalFailure()) return {};
    std::printf("[   INFO   ] generated %ld records in %.1f s\n", kRecords, clock.elapsed() / 1000.0);
    for (const char* ext : {".bdt", ".bdx", ".bdt-journal"}) QFile::remove(base + QString::fromLatin1(ext));
    if (!QFile::rename(partial + QStringLiteral(".bdx"), base + QStringLiteral(".bdx")) ||
        !QFile::rename(partial + QStringLiteral(".bdt"), base + QStringLiteral(".bdt")))
        return {};
    QFile marker(complete);
    if (!marker.open(QIODevice::WriteOnly)) return {};
    return path;
}

// Made (or found) once per test program.
CString MillionDatabase() {
    static const CString path = MakeMillionDatabase();
    return path;
}

class MillionRecordsTest : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        if (IsSkipped()) return;
        StartProgram();
        path = MillionDatabase();
        ASSERT_FALSE(path.empty());
        Frame().resize(1100, 720);
        QElapsedTimer clock;
        clock.start();
        frame = OpenWindow(path, kOpenReadOnly);
        ASSERT_NE(frame, nullptr);
        frame->showMaximized();
        Settle();
        std::printf("[   INFO   ] window open in %lld ms\n", static_cast<long long>(clock.elapsed()));
    }

    CRecordGridListBox& Grid() { return frame->GetListView()->GetGrid(); }
    CGridListWindow& Window() { return *frame->GetListWindow(); }
    // Paints the window as the screen would.
    QPixmap Paint() { return Frame().grab(); }

    CString path;
    DBQuickSearchFrame* frame = nullptr;
};

TEST_F(MillionRecordsTest, TheFirstPageCostsAtMostTwoScreensAndEndDoesNotWalkTheList) {
    ASSERT_EQ(Grid().GetListCount(), kRecords);
    Paint();
    const int page = Window().GetRowsPerPage();
    ASSERT_GT(page, 10);
    const CRecordGridListBox::Counters first = Grid().GetCounters();
    EXPECT_GE(first.fills, page);  // the visible rows were read
    EXPECT_LE(first.fills, 2 * page + 2);
    EXPECT_LE(first.steps + first.seeks, 2 * page + 2);
    EXPECT_FALSE(Grid().GetRow(0).texts[0].empty());

    // End: the last page, found from the far end.
    Grid().ResetCounters();
    QWidget* table = Window().GetView();
    table->setFocus();
    QTest::keyClick(table, Qt::Key_End);
    Settle();
    Paint();
    EXPECT_EQ(Window().GetCurrentRow(), kRecords - 1);
    EXPECT_GE(Window().GetTopRow(), kRecords - page - 1);
    const CRecordGridListBox::Counters end = Grid().GetCounters();
    EXPECT_LE(end.fills, 2 * page + 2);
    EXPECT_LE(end.steps, 2 * page + 2);
    EXPECT_LE(end.seeks, 4);
    EXPECT_EQ(PaneText(*frame, 33138), QStringLiteral("1000000 Records in List"));

    // The last row is the record the descending list starts with.
    const LONG last = Grid().GetRow(kRecords - 1).recordId;
    ASSERT_GE(last, 0);
    Frame().MdiArea().setActiveSubWindow(frame);
    ASSERT_TRUE(Frame().Router().OnCommand(cmd::ID_RECORD_SORT_DESCENDING));
    EXPECT_EQ(Grid().GetRow(0).recordId, last);
    EXPECT_EQ(PaneText(*frame, 33141), QStringLiteral("Author/Title/Date (Descending)"));
}

TEST_F(MillionRecordsTest, ScreenshotOfTheList) {
    // Some records of the first page are marked, two rows highlighted.
    DBDatabase& db = frame->GetDBDocument()->GetDatabase();
    Paint();
    for (long row : {1L, 2L, 5L, 9L, 10L, 14L}) db.GetMarkedRecords().Add(Grid().GetRow(row).recordId);
    frame->GetDBDocument()->UpdateAllViews(nullptr, kHintMarkedSetChanged);
    Window().SetCurrentRow(3);
    Grid().AddRow(4);
    Settle();
    frame->UpdateFrameCommandUI();
    const QPixmap shot = Paint();
    const QString folder = apptest::BuildFolder() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/record_list.png")));
    EXPECT_EQ(PaneText(*frame, 33139), QStringLiteral("6 Records Marked"));
    EXPECT_EQ(PaneText(*frame, 33140), QStringLiteral("1000000 Records in Database"));
    EXPECT_EQ(Grid().GetSelectedCount(), 2);
}

}  // namespace
