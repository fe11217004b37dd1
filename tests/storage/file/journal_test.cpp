// The rollback journal: crashes and failed writes at every sync and write
// of a commit leave the state before or after it; Abort rolls back to the
// last commit byte for byte and keeps the database open; reading a clean
// database writes nothing; a torn journal is recognised.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <optional>

#include "base/option_settings.h"
#include "platform/core/fault_file_system.h"
#include "platform/core/file.h"
#include "platform/core/mem_file_system.h"
#include "storage/tree/btree_check.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/file/journal.h"
#include "storage/file/journal_format.h"
#include "tests/storage/tree_file.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;
using Bytes = std::vector<BYTE>;

const CString kData = "/db/refs.bdt";
const CString kKey = "/db/refs.bdx";
const CString kJournal = "/db/refs.bdt-journal";

enum class Phase { none, first, second };

struct Snapshot {
    Bytes data, key;
    bool operator==(const Snapshot&) const = default;
};

struct JournalFixture : ::testing::Test {
    bxtest::ScriptedUi ui;
    CMemFileSystem mem;
    CFaultFileSystem faults{mem};
    std::optional<CFileSystemScope> scope;

    JournalFixture() {
        ResetOptionSettings();
        scope.emplace(faults);
        mem.MakeFolder("/db");
    }
    ~JournalFixture() override {
        scope.reset();
        ResetOptionSettings();
    }

    Snapshot Files() const {
        Snapshot s;
        if (const Bytes* d = mem.TEST_GetBytes(kData)) s.data = *d;
        if (const Bytes* k = mem.TEST_GetBytes(kKey)) s.key = *k;
        return s;
    }

    static void AddRecords(DBDatabase& db, int n, std::uint64_t seed) {
        DBRecordGenerator gen(seed);
        for (int i = 0; i < n; ++i) {
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetDatabase(&db);
            ASSERT_TRUE(r.InitNew());
            gen.Fill(r);
            // A failed save (reported by the record) ends the work here.
            if (!r.Save(-1, 0))
                throw CUserException();
        }
    }

    static void ExpectSound(DBDatabase& db) {
        BTCheckResult data = CheckPagedFile(db, db.GetCheckTrees(false));
        BTCheckResult key = CheckPagedFile(db.GetKeyFile(), db.GetCheckTrees(true));
        for (const CString& f : data.m_faults) ADD_FAILURE() << "data: " << f;
        for (const CString& f : key.m_faults) ADD_FAILURE() << "key: " << f;
    }

    // A database with `records` committed records, closed.
    void MakeDatabase(int records) {
        DBDatabase db;
        db.SetPathName(kData);
        db.Create();
        ASSERT_TRUE(db.Open(kOpenRW));
        AddRecords(db, records, 7);
        db.Close();
    }

    // Opens (rolling back any journal), checks both files and every record,
    // and returns the record count.
    long OpenAndCount() {
        DBDatabase db;
        db.SetPathName(kData);
        EXPECT_TRUE(db.Open(kOpenRW));
        EXPECT_FALSE(CFile::Exists(kJournal));
        ExpectSound(db);
        const DBRecordSet& all = db.GetAllRecords();
        for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
            DBRecord r;
            r.m_bAutoDelete = false;
            db.LoadRecord(r, id);
        }
        const long n = all.GetCount();
        db.Close();
        return n;
    }
};

}  // namespace

// Crash at the n-th sync (the journal's, the key file's, the data file's,
// of either commit), for every n until the run goes through: after each
// crash the database opens sound with the records of a commit, never
// between, and never fewer than the last commit that returned.
TEST_F(JournalFixture, CrashAtEverySyncLeavesACommittedState) {
    MakeDatabase(40);
    const Snapshot base = Files();
    bool finished = false;
    int crashes = 0;
    for (int n = 1; !finished && n < 200; ++n) {
        mem.TEST_SetBytes(kData, base.data);
        mem.TEST_SetBytes(kKey, base.key);
        faults.Reset();
        faults.CrashAtSync(n);
        Phase reached = Phase::none;
        try {
            // A function that returns marks how far it went even when a
            // later step throws.
            DBDatabase db;
            db.SetPathName(kData);
            ASSERT_TRUE(db.Open(kOpenRW));
            AddRecords(db, 300, 11);
            db.Commit();
            reached = Phase::first;
            AddRecords(db, 5, 12);
            db.DeleteRecord(3);
            db.Commit();
            reached = Phase::second;
            db.Close();
        } catch (const CException&) {
        }
        finished = !faults.HasCrashed();
        crashes += faults.HasCrashed() ? 1 : 0;
        faults.Reset();
        const long count = OpenAndCount();
        SCOPED_TRACE("crash at sync " + std::to_string(n));
        if (reached == Phase::second)
            EXPECT_EQ(count, 344);
        else if (reached == Phase::first)
            EXPECT_TRUE(count == 340 || count == 344) << count;
        else
            EXPECT_TRUE(count == 40 || count == 340) << count;
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(crashes, 6);  // two commits of three syncs each at least
}

// A failed write (whole or torn) at every write of the same work: the
// operation fails, Abort rolls both files back to the last commit byte for
// byte, and the database goes on to add and commit.
TEST_F(JournalFixture, FailedWriteThenAbortRestoresTheLastCommit) {
    MakeDatabase(40);
    const Snapshot base = Files();
    for (bool partial : {false, true}) {
        bool finished = false;
        for (int n = 1; !finished && n < 1000; n += 13) {
            SCOPED_TRACE((partial ? "torn write " : "failed write ") + std::to_string(n));
            mem.TEST_SetBytes(kData, base.data);
            mem.TEST_SetBytes(kKey, base.key);
            faults.Reset();
            DBDatabase db;
            db.SetPathName(kData);
            ASSERT_TRUE(db.Open(kOpenRW));
            faults.FailWrite(n, EIO, partial);
            bool failed = false, inSave = true;
            try {
                AddRecords(db, 300, 11);
                inSave = false;
                db.Commit();
            } catch (const CException&) {
                failed = true;
            }
            faults.Reset();
            if (failed && inSave) {
                // The change that failed undid itself alone: the records
                // saved before it stay, and the database is sound.
                EXPECT_GE(db.GetAllRecords().GetCount(), 40);
                EXPECT_LT(db.GetAllRecords().GetCount(), 340);
                ExpectSound(db);
            }
            if (!failed) {
                finished = true;
                db.Close();
                EXPECT_EQ(OpenAndCount(), 340);
                continue;
            }
            db.Abort();
            EXPECT_TRUE(db.IsOpen());
            EXPECT_FALSE(CFile::Exists(kJournal));
            EXPECT_TRUE(Files() == base);
            EXPECT_EQ(db.GetAllRecords().GetCount(), 40);
            AddRecords(db, 3, 13);
            db.Commit();
            db.Close();
            EXPECT_EQ(OpenAndCount(), 43);
        }
        EXPECT_TRUE(finished);
    }
}

// Every write failing from the n-th on: the rollback itself fails, the
// journal stays, and the next open restores the last commit.
TEST_F(JournalFixture, JournalLeftByAFailedRollbackIsRolledBackAtOpen) {
    MakeDatabase(40);
    const Snapshot base = Files();
    for (int n : {5, 40, 90}) {
        SCOPED_TRACE(n);
        mem.TEST_SetBytes(kData, base.data);
        mem.TEST_SetBytes(kKey, base.key);
        faults.Reset();
        {
            DBDatabase db;
            db.SetPathName(kData);
            ASSERT_TRUE(db.Open(kOpenRW));
            faults.FailWrite(n, EIO, false, true);
            try {
                AddRecords(db, 300, 11);
                db.Commit();
                ADD_FAILURE() << "the work went through";
            } catch (const CException&) {
            }
            try {
                db.Abort();
            } catch (const CException&) {
            }
        }  // destroyed: nothing more is written
        faults.Reset();
        EXPECT_TRUE(Files() != base || !CFile::Exists(kJournal));
        EXPECT_EQ(OpenAndCount(), 40);
        EXPECT_TRUE(Files() == base);
    }
}

// Abort after the cache has evicted changed pages to disk: the files are
// byte-identical to the last commit, the journal is gone, marks of records
// that stay are kept, and the database goes on.
TEST_F(JournalFixture, AbortAfterEvictionsIsByteIdenticalAndKeepsTheDatabaseOpen) {
    MakeDatabase(30);
    const Snapshot base = Files();
    DBDatabase db;
    db.SetPathName(kData);
    ASSERT_TRUE(db.Open(kOpenRW));
    db.GetMarkedRecords().Add(2);
    AddRecords(db, 400, 21);
    db.DeleteRecord(5);
    db.GetMarkedRecords().Add(100);  // a record the abort takes away
    ASSERT_TRUE(CFile::Exists(kJournal));
    ASSERT_GT(db.GetJournal().GetRecordCount(), 0);
    ASSERT_FALSE(Files() == base);  // evicted pages reached the files

    db.Abort();
    EXPECT_TRUE(db.IsOpen());
    EXPECT_FALSE(CFile::Exists(kJournal));
    EXPECT_TRUE(Files() == base);
    EXPECT_EQ(db.GetAllRecords().GetCount(), 30);
    EXPECT_TRUE(db.GetMarkedRecords().Contains(2));
    EXPECT_FALSE(db.GetMarkedRecords().Contains(100));
    EXPECT_FALSE(db.GetGenericStopList().empty());
    ExpectSound(db);
    DBRecord r;
    r.m_bAutoDelete = false;
    db.LoadRecord(r, 5);  // deleted in the aborted work: back

    AddRecords(db, 10, 22);
    db.Commit();
    EXPECT_FALSE(db.GetJournal().IsActive());
    db.Close();
    EXPECT_FALSE(CFile::Exists(kJournal));
    EXPECT_EQ(OpenAndCount(), 40);
    DBDatabase again;
    again.SetPathName(kData);
    ASSERT_TRUE(again.Open(kOpenRW));
    EXPECT_TRUE(again.GetMarkedRecords().Contains(2));
    again.Close();
}

// Opening, reading every record and closing a clean database writes no
// byte and makes no journal.
TEST_F(JournalFixture, ReadingACleanDatabaseLeavesItsBytesUnchanged) {
    MakeDatabase(60);
    const Snapshot before = Files();
    const int writes = faults.GetWriteCount();
    EXPECT_EQ(OpenAndCount(), 60);
    {
        DBDatabase db;
        db.SetPathName(kData);
        ASSERT_TRUE(db.Open(kOpenRW));
        db.Commit();
        db.Abort();
        db.Close();
    }
    EXPECT_EQ(faults.GetWriteCount(), writes);
    EXPECT_TRUE(Files() == before);
    EXPECT_FALSE(CFile::Exists(kJournal));
}

// A missing key file is rebuilt as one transaction: a crash at any sync of
// the rebuild leaves either the missing key file (asked about again) or the
// rebuilt one, never a half-built one.
TEST_F(JournalFixture, CrashDuringKeyFileRebuildLeavesTheFormerState) {
    MakeDatabase(80);
    const Snapshot base = Files();
    bool finished = false;
    for (int n = 1; !finished && n < 100; ++n) {
        SCOPED_TRACE(n);
        mem.TEST_SetBytes(kData, base.data);
        mem.Remove(kKey);
        faults.Reset();
        faults.CrashAtSync(n);
        ui.messages.QueueAnswers({IDOK});
        try {
            DBDatabase db;
            db.SetPathName(kData);
            db.Open(kOpenRW);
            db.Close();
        } catch (const CException&) {
        }
        finished = !faults.HasCrashed();
        faults.Reset();
        ui.messages.Clear();
        // What the next open does first.
        ASSERT_TRUE(BTJournal::Recover(kJournal, {kData, kKey}));
        if (!CFile::Exists(kKey)) {
            EXPECT_TRUE(mem.TEST_GetBytes(kData) && *mem.TEST_GetBytes(kData) == base.data);
            EXPECT_FALSE(CFile::Exists(kJournal));
            continue;
        }
        EXPECT_EQ(OpenAndCount(), 80);
        EXPECT_TRUE(ui.messages.Messages().empty());
    }
    EXPECT_TRUE(finished);
}

// The journal is made owner-only, and its folder is synced once the new
// file is durable (before either database file changes). Each commit ends
// its transaction after both files are synced, by zeros over the journal's
// header (the file is kept for the next transaction); closing removes the
// file and syncs the folder again.
TEST_F(JournalFixture, JournalIsOwnerOnlyAndItsFolderIsSyncedAtCreationAndRemoval) {
    MakeDatabase(20);
    faults.Trace(true);
    {
        DBDatabase db;
        db.SetPathName(kData);
        ASSERT_TRUE(db.Open(kOpenRW));
        AddRecords(db, 30, 5);
        db.Commit();
        const Bytes* kept = mem.TEST_GetBytes(kJournal);
        ASSERT_NE(kept, nullptr);
        ASSERT_GE(kept->size(), std::size_t(journal::kHeaderSize));
        EXPECT_EQ(Bytes(kept->begin(), kept->begin() + journal::kHeaderSize), Bytes(journal::kHeaderSize, 0));
        AddRecords(db, 1, 6);
        db.Close();
    }
    faults.Trace(false);
    EXPECT_FALSE(CFile::Exists(kJournal));
    EXPECT_EQ(faults.GetCreateMode(kJournal), 0600u);
    const CStringArray& trace = faults.GetTrace();
    auto startsWith = [](const CString& line, const CString& head) { return line.rfind(head, 0) == 0; };
    auto touchesDatabase = [&](const CString& line) {
        for (const char* verb : {"write ", "cut "})
            for (const CString& file : {kData, kKey})
                if (startsWith(line, CString(verb) + file + " "))
                    return true;
        return false;
    };
    auto find = [&](const CString& line, std::size_t from) {
        for (std::size_t k = from; k < trace.size(); ++k)
            if (trace[k] == line)
                return k;
        return trace.size();
    };
    const std::size_t created = find("create " + kJournal, 0);
    ASSERT_LT(created, trace.size());
    EXPECT_EQ(find("create " + kJournal, created + 1), trace.size()) << "the journal file is made once";
    std::size_t k = created + 1;
    bool journalSynced = false, folderSynced = false;
    for (; k < trace.size() && !folderSynced && !touchesDatabase(trace[k]); ++k) {
        journalSynced = journalSynced || trace[k] == "sync " + kJournal;
        folderSynced = trace[k] == "syncfolder /db";
    }
    EXPECT_TRUE(folderSynced) << "the database changed before the journal's name was durable: "
                              << (k < trace.size() ? trace[k] : CString("(end)"));
    EXPECT_TRUE(journalSynced) << "the folder was synced before the journal's header";
    // Two transactions: each starts and ends with a write at the journal's
    // start; the end comes after both database files were synced.
    int ends = 0;
    for (std::size_t i = created; i < trace.size(); ++i) {
        if (trace[i] != "sync " + kData)
            continue;
        const std::size_t zeroed = find("write " + kJournal + " 0", i);
        ASSERT_LT(zeroed + 1, trace.size());
        EXPECT_EQ(trace[zeroed + 1], "sync " + kJournal);
        for (std::size_t j = i; j < zeroed; ++j) EXPECT_FALSE(touchesDatabase(trace[j])) << trace[j];
        ++ends;
    }
    EXPECT_EQ(ends, 2);
    const std::size_t removed = find("remove " + kJournal, created);
    ASSERT_LT(removed + 1, trace.size());
    EXPECT_EQ(trace[removed + 1], "syncfolder /db");
}

// A journal file that vanished during a transaction (another process, a
// user): Abort still restores the last commit, and the journal is CLEAN
// afterwards, so later aborts and commits work.
TEST_F(JournalFixture, AbortAfterTheJournalFileVanishedRestoresTheLastCommit) {
    MakeDatabase(30);
    const Snapshot base = Files();
    DBDatabase db;
    db.SetPathName(kData);
    ASSERT_TRUE(db.Open(kOpenRW));
    AddRecords(db, 400, 21);
    ASSERT_TRUE(db.GetJournal().IsActive());
    ASSERT_FALSE(Files() == base);
    mem.Remove(kJournal);  // still readable through the journal's open handle
    db.Abort();
    EXPECT_FALSE(db.GetJournal().IsActive());
    EXPECT_TRUE(Files() == base);
    db.Abort();
    AddRecords(db, 5, 22);
    db.Commit();
    db.Close();
    EXPECT_EQ(OpenAndCount(), 35);
}

// On disk: the journal gets mode 0600 even under a umask of 0, which the
// database files themselves follow (0666).
TEST(JournalOnDisk, JournalIsOwnerOnlyUnderAnOpenUmask) {
    bxtest::ScriptedUi ui;
    ResetOptionSettings();
    bxtest::TempDir dir;
    const mode_t previous = ::umask(0);
    const CString data = dir.File("modes.bdt");
    FileInfo journalInfo, dataInfo;
    {
        DBDatabase db;
        db.SetPathName(data);
        db.Create();
        ASSERT_TRUE(db.Open(kOpenRW));
        db.GetJournal().Begin();
        PosixFileSystem().Stat(db.GetJournalPathName(), journalInfo);
        PosixFileSystem().Stat(data, dataInfo);
        db.Close();
    }
    ::umask(previous);
    ResetOptionSettings();
    EXPECT_TRUE(journalInfo.bExists);
    EXPECT_EQ(journalInfo.nMode, 0600u);
    EXPECT_EQ(dataInfo.nMode, 0666u);
    EXPECT_FALSE(CFile::Exists(data + journal::kSuffix));
}

// A sync that fails, at every sync of a commit in turn (the journal's, its
// folder's, the key file's, the data file's): the commit reports it, Abort
// leaves the last commit or (the folder sync after the journal was removed)
// the new one, and the database goes on.
TEST_F(JournalFixture, FailedSyncAtEveryPointLeavesACommittedState) {
    MakeDatabase(40);
    const Snapshot base = Files();
    bool finished = false;
    for (int n = 1; !finished && n < 50; ++n) {
        SCOPED_TRACE("failed sync " + std::to_string(n));
        mem.TEST_SetBytes(kData, base.data);
        mem.TEST_SetBytes(kKey, base.key);
        faults.Reset();
        DBDatabase db;
        db.SetPathName(kData);
        ASSERT_TRUE(db.Open(kOpenRW));
        faults.FailSync(n);
        bool failed = false;
        try {
            AddRecords(db, 100, 11);
            db.Commit();
        } catch (const CException&) {
            failed = true;
        }
        faults.Reset();
        finished = !failed;
        if (failed)
            db.Abort();
        const long count = db.GetAllRecords().GetCount();
        EXPECT_TRUE(count == 40 || count == 140) << count;
        EXPECT_EQ(Files() == base, count == 40);
        AddRecords(db, 2, 13);
        db.Commit();
        db.Close();
        EXPECT_EQ(OpenAndCount(), count + 2);
    }
    EXPECT_TRUE(finished);
}

// The journal file: a damaged header is a torn journal (discarded, files
// untouched); a damaged record ends the records that are written back.
TEST(JournalFormat, TornHeaderIsDiscardedAndADamagedRecordEndsTheRollback) {
    CMemFileSystem mem;
    CFileSystemScope scope(mem);
    const CString path = "/t.bdx";
    const CString jpath = "/t.bdx-journal";
    bxtest::TreeFile f(path);
    auto journal = std::make_unique<BTJournal>();
    journal->SetPathName(jpath);
    journal->AddFile(&f);
    f.Create();
    ASSERT_TRUE(f.Open(kOpenRW));
    for (int i = 0; i < 200; ++i) {
        const Bytes e = bxtest::Entry("key" + std::to_string(1000 + i), std::string(30, 'x'));
        ASSERT_EQ(f.m_tree.Insert(e.data(), static_cast<int>(e.size())), 0);
    }
    journal->Commit();
    const Bytes committed = *mem.TEST_GetBytes(path);
    ASSERT_GT(committed.size(), 4096u);
    // Change two pages and write them: the journal saves both.
    const LONG p1 = 1024, p2 = 1024 + 2048;
    for (LONG p : {p1, p2}) {
        BTPageBuffer* b = f.GetPage(p);
        b->m_data[100] ^= 0xFF;
        b->SetDirty();
    }
    f.WritePage(f.GetPage(p1));
    f.WritePage(f.GetPage(p2));
    ASSERT_EQ(journal->GetRecordCount(), 2);
    const Bytes changed = *mem.TEST_GetBytes(path);
    const Bytes jbytes = *mem.TEST_GetBytes(jpath);
    // As a crash would leave it: the files closed, the journal on disk.
    f.Abort();
    f.SetJournal(nullptr);
    journal.reset();

    struct Case {
        const char* name;
        std::size_t flip;  // byte of the journal to damage; npos: none
        bool page1Back, page2Back;
    };
    const std::size_t record = journal::kRecordHeadSize + 2048 + journal::kRecordTailSize;
    const Case cases[] = {
        {"sound", std::string::npos, true, true},
        {"header", 30, false, false},
        {"first record", journal::kHeaderSize + 500, false, false},
        {"second record", journal::kHeaderSize + record + 500, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes j = jbytes;
        if (c.flip != std::string::npos)
            j[c.flip] ^= 0x55;
        mem.TEST_SetBytes(path, changed);
        mem.TEST_SetBytes(jpath, j);
        ASSERT_TRUE(BTJournal::Recover(jpath, {path}));
        EXPECT_FALSE(CFile::Exists(jpath));
        const Bytes after = *mem.TEST_GetBytes(path);
        auto pageIs = [&](LONG p, const Bytes& src) {
            return std::equal(after.begin() + p, after.begin() + p + 2048, src.begin() + p);
        };
        EXPECT_TRUE(pageIs(p1, c.page1Back ? committed : changed));
        EXPECT_TRUE(pageIs(p2, c.page2Back ? committed : changed));
    }
    // The checksum is CRC-32 over the salt's bytes and then the bytes.
    const char nine[] = "123456789";
    EXPECT_EQ(journal::Checksum(0x01020304, reinterpret_cast<const BYTE*>(nine), 9), 0x22000193u);
}
