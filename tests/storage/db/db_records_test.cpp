// Records in a database against a model: random adds, updates and deletes
// with reopens; and the record document's save, numbering, marking and
// failure reporting.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>

#include "base/option_settings.h"
#include "platform/core/mem_file.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "storage/tree/btree_check.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<BYTE>;
constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;

// Tests compare records by these archived bytes, so a match covers whatever the record writes to
// its archive and not just a chosen list of fields.
Bytes ImageOf(DBRecord& r) { return BTObjectStore::ArchiveImage(r); }

// Empties all 45 fields, then makes one to four draws of a field and a text. A field drawn twice
// keeps the later text, so fewer fields than draws may end up filled. The draws come from the
// caller's generator: adding or removing one here shifts every later operation of the test.
void FillRandom(DBRecord& r, std::mt19937& rng) {
    for (int f = 1; f <= 45; ++f) r.FieldAt(f).Empty();
    int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i) {
        int field = 1 + static_cast<int>(rng() % 45);
        // About one text in eight may reach 900 characters, the others stop at 60. The added 1
        // keeps empty texts out.
        int len = 1 + static_cast<int>(rng() % (rng() % 8 == 0 ? 900 : 60));
        CString text;
        for (int k = 0; k < len; ++k) text += static_cast<char>('a' + rng() % 26);
        if (rng() % 3 == 0) {
            // Two runs whose lengths add up to the text length: 7 characters give 3 plain and 4
            // bold italic. A text of one character gives a first run of length 0.
            CStyleRunArray runs;
            int first = len / 2;
            runs.Add(CStyleRun(0, 0, "", first));
            runs.Add(CStyleRun(kStyleBold | kStyleItalic, 12, "Arial", len - first));
            r.SetField(field, CStyledString(text, runs));
        } else {
            r.SetField(field, CStyledString(text));
        }
    }
}

// The ids of the record store, walked object by object.
std::set<LONG> StoreIds(DBDatabase& db) {
    std::set<LONG> ids;
    BTreeCursor c(&db.GetRecordStore());
    // An empty store has root 0. That is tested first, so the cursor is not moved in a store
    // without a tree.
    if (db.GetRecordStore().GetRoot() == 0 || !c.First())
        return ids;
    do {
        ids.insert(static_cast<LONG>(BTIntKeyStore::GetIntKey(c)));
    } while (c.NextKey());
    return ids;
}

std::set<LONG> SetIds(const DBRecordSet& set) {
    std::set<LONG> ids;
    // Ids start at 0, so the walk begins from -1 and a negative result ends it.
    for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) ids.insert(id);
    return ids;
}

// Each test gets its own scripted user interface and directory. The order of members matters: path
// is built from dir. The settings are reset again in the destructor body, which runs while ui
// still exists, so values set by one test don't reach the next.
struct RecordsFixture : ::testing::Test {
    bxtest::ScriptedUi ui;
    bxtest::TempDir dir;
    std::string path = dir.File("model.bdt");

    RecordsFixture() { ResetOptionSettings(); }
    ~RecordsFixture() override { ResetOptionSettings(); }

    // Checks the data file and the key file, each with its own list of trees. Faults are added as
    // non-fatal failures, so one run lists them all.
    void ExpectSound(DBDatabase& db) {
        BTCheckResult data = CheckPagedFile(db, db.GetCheckTrees(false));
        BTCheckResult key = CheckPagedFile(db.GetKeyFile(), db.GetCheckTrees(true));
        for (const CString& f : data.m_faults) ADD_FAILURE() << "data: " << f;
        for (const CString& f : key.m_faults) ADD_FAILURE() << "key: " << f;
    }
};

}  // namespace

// 100,000 random adds, updates and deletes with a reopen every 10,000: the
// store's keys are the all-records set, ids reuse the smallest free one,
// numbers continue from the highest, and every image loads as it was saved.
TEST_F(RecordsFixture, RandomOperationsMatchTheModel) {
    // Numbers now run 7, 10, 13, unlike the 10, 20, 30 that the defaults give in a later test. The
    // settings are reset after the profile is written so that the new values are read.
    ui.profile.WriteInt("Database Settings", "Starting Record Number", 7);
    ui.profile.WriteInt("Database Settings", "Record Number Increment", 3);
    g_StartingRecordNumber.Reset();
    g_RecordNumberIncrement.Reset();

    std::mt19937 rng(20240607);
    // The model: images and numberOf have the same ids as keys, and numbers holds the values of
    // numberOf, sorted so that the highest is at hand. Every operation below must update all of
    // them together.
    std::map<LONG, Bytes> images;   // id -> image saved
    std::map<LONG, LONG> numberOf;  // id -> record number
    std::set<LONG> numbers;
    std::set<LONG> holes;           // free ids below images.size() + holes.size()

    auto db = std::make_unique<DBDatabase>();
    db->SetPathName(path);
    db->Create();
    ASSERT_TRUE(db->Open(kOpenRW));

    // Used ids and holes together fill the range from 0 without gaps. With ids 0 to 3, deleting 1
    // makes 1 the next id; once it is taken again, holes is empty and the next id is 4, the number
    // of images.
    auto smallestFree = [&]() { return holes.empty() ? static_cast<LONG>(images.size()) : *holes.begin(); };
    // Needs at least one image, since the draw is taken modulo their count. The loop below adds a
    // record whenever the model is empty.
    auto randomId = [&]() {
        auto it = images.begin();
        std::advance(it, static_cast<long>(rng() % images.size()));
        return it->first;
    };
    // Compares the ids and counts in full, then the images of some records. If count covers the
    // whole model, each record is visited once in id order; otherwise ids are drawn at random and
    // may repeat.
    auto verifySample = [&](std::size_t count) {
        ASSERT_EQ(StoreIds(*db), SetIds(db->GetAllRecords()));
        ASSERT_EQ(static_cast<std::size_t>(db->GetAllRecords().GetCount()), images.size());
        ASSERT_EQ(static_cast<std::size_t>(db->GetRecordStore().GetObjectCount()), images.size());
        for (std::size_t i = 0; i < count && !images.empty(); ++i) {
            LONG id = count >= images.size() ? std::next(images.begin(), static_cast<long>(i))->first : randomId();
            DBRecord r;
            r.m_bAutoDelete = false;
            db->LoadRecord(r, id);
            ASSERT_EQ(ImageOf(r), images[id]) << "record " << id;
            if (count >= images.size() && i + 1 >= images.size())
                break;
        }
    };

    const int kOps = 100000;
    for (int op = 1; op <= kOps; ++op) {
        // Of ten draws, five add, three update and two delete, so the database grows by about
        // three records in ten operations and ends near 30,000.
        unsigned kind = rng() % 10;
        if (images.empty() || kind < 5) {
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetDatabase(db.get());
            ASSERT_TRUE(r.InitNew());
            // The highest number still in use counts, not the highest ever given: after 7, 10, 13,
            // deleting 13 makes the next number 13 again.
            LONG expectedNumber = numbers.empty() ? 7 : *numbers.rbegin() + 3;
            ASSERT_EQ(r.GetRecordNumber(), expectedNumber);
            FillRandom(r, rng);
            LONG expectedId = smallestFree();
            ASSERT_TRUE(r.Save(-1, 0));
            ASSERT_EQ(r.GetRecordID(), expectedId);
            holes.erase(expectedId);
            // Taken after Save, so the image includes anything Save itself sets in the record.
            images[expectedId] = ImageOf(r);
            numberOf[expectedId] = r.GetRecordNumber();
            numbers.insert(r.GetRecordNumber());
        } else if (kind < 8) {
            LONG id = randomId();
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetDatabase(db.get());
            ASSERT_TRUE(r.Load(id));
            FillRandom(r, rng);
            if (rng() % 4 == 0) {
                // A new number moves the record's key in the number sort.
                LONG n = 1 + static_cast<LONG>(rng() % 1000000);
                while (numbers.count(n) != 0) ++n;
                // The old number is looked up through numberOf, so it must leave the set before
                // the entry is overwritten. A high new number also moves the series: after 500000
                // the next new record expects 500003.
                numbers.erase(numberOf[id]);
                numbers.insert(n);
                numberOf[id] = n;
                r.SetRecordNumber(n);
            }
            ASSERT_TRUE(r.Save(id, 0));
            images[id] = ImageOf(r);
        } else {
            LONG id = randomId();
            db->DeleteRecord(id);
            images.erase(id);
            // Must come before the entry in numberOf is erased; otherwise the lookup would create
            // a new entry of 0 and the old number would stay in the set.
            numbers.erase(numberOf[id]);
            numberOf.erase(id);
            holes.insert(id);
        }
        if (op % 10000 == 0) {
            verifySample(200);
            db->Close();
            // A new object has to read everything back from the files, so the second check tests
            // what was stored and not what was held in memory.
            db = std::make_unique<DBDatabase>();
            db->SetPathName(path);
            ASSERT_TRUE(db->Open(kOpenRW));
            verifySample(200);
            ASSERT_EQ(db->GetNextRecordNumber(), numbers.empty() ? 7 : *numbers.rbegin() + 3);
        }
    }
    // With count equal to the model's size, every remaining record is compared once.
    verifySample(images.size());
    ExpectSound(*db);
    db->Close();
    EXPECT_TRUE(ui.messages.Messages().empty());
}

namespace {

// A database document stand-in: the record template's open records and its
// remembered ids.
struct Host : DBRecordHost {
    DBDatabase* db = nullptr;
    std::vector<DBRecord*> open;
    std::vector<LONG> stored;
    int commits = 0;
    DBDatabase* GetHostDatabase() override { return db; }
    std::vector<DBRecord*> GetOpenRecords() override { return open; }
    void OnNewRecordStored(LONG id) override { stored.push_back(id); }
    void CommitAfterSave() override {
        ++commits;
        db->Commit();
    }
};

}  // namespace

TEST_F(RecordsFixture, NewRecordsOpenTogetherGetDifferentNumbers) {
    DBDatabase db;
    db.SetPathName(path);
    db.Create();
    ASSERT_TRUE(db.Open(kOpenRW));
    Host host;
    host.db = &db;
    // The three records share the host's list of open records, so each InitNew can take account of
    // numbers given to records not yet saved. The database itself is still empty here.
    DBRecord a, b, c;
    for (DBRecord* r : {&a, &b, &c}) {
        // The record is a local variable, so it must not delete itself.
        r->m_bAutoDelete = false;
        r->SetHost(&host);
        host.open.push_back(r);
    }
    ASSERT_TRUE(a.InitNew());
    ASSERT_TRUE(b.InitNew());
    ASSERT_TRUE(c.InitNew());
    EXPECT_EQ(a.GetRecordNumber(), 10);
    EXPECT_EQ(b.GetRecordNumber(), 20);
    EXPECT_EQ(c.GetRecordNumber(), 30);

    b.m_bMarkOnSave = TRUE;
    b.SetField(1, CStyledString("b"));
    ASSERT_TRUE(b.Save(-1, 0));
    // Ids follow the order of saving, not the record numbers: b has number 20 but is the first one
    // stored.
    EXPECT_EQ(b.GetRecordID(), 0);
    EXPECT_TRUE(db.GetMarkedRecords().Contains(0));
    EXPECT_EQ(host.stored, std::vector<LONG>{0});
    EXPECT_FALSE(b.IsModified());
    EXPECT_GT(b.GetCreated(), 0);
    EXPECT_EQ(b.GetCreated(), b.GetModified());

    // An existing record with mark on save is not marked again.
    db.GetMarkedRecords().Remove(0);
    b.SetField(1, CStyledString("b2"));
    ASSERT_TRUE(b.Save(0, 0));
    EXPECT_FALSE(db.GetMarkedRecords().Contains(0));

    // The workform of new records follows the setting.
    GetWorkformList().RemoveAll();
    EXPECT_EQ(a.GetWorkformID(), -1);
    CWorkformDefinition def;
    def.title = "Book, Whole";
    def.number = 4;
    def.names = StandardFieldNames();
    GetWorkformList().AddFromDefinition(def);
    def.title = "Journal, Article";
    def.number = 0;
    GetWorkformList().AddFromDefinition(def);
    // The result is a workform's own number, not its place in the list: the workform numbered 0
    // was added second.
    EXPECT_EQ(GetDefaultWorkform(), 0);
    ui.profile.WriteString("Edit Record Options", "Default Workform", "book, whole");
    g_DefaultWorkform.Reset();
    // The title is matched without regard to case.
    EXPECT_EQ(GetDefaultWorkform(), 4);
    ui.profile.WriteString("Edit Record Options", "Default Workform", "Nothing");
    g_DefaultWorkform.Reset();
    // A title that no workform has falls back to 0.
    EXPECT_EQ(GetDefaultWorkform(), 0);
    // The list is global, so it is emptied for the tests that follow.
    GetWorkformList().RemoveAll();
    g_DefaultWorkform.Reset();
}

TEST_F(RecordsFixture, SaveModifiedAsksAndTheSaveCommandCommits) {
    DBDatabase db;
    db.SetPathName(path);
    db.Create();
    ASSERT_TRUE(db.Open(kOpenRW));
    Host host;
    host.db = &db;
    DBRecord r;
    r.m_bAutoDelete = false;
    r.SetHost(&host);
    ASSERT_TRUE(r.InitNew());
    EXPECT_TRUE(r.SaveModified(TRUE));  // not modified: nothing asked
    EXPECT_TRUE(ui.messages.Messages().empty());

    r.SetField(4, CStyledString("title"));
    r.SetModifiedFlag(TRUE);
    ui.messages.QueueAnswers({IDCANCEL});
    EXPECT_FALSE(r.SaveModified(TRUE));
    EXPECT_EQ(ui.messages.Single().text, FormatMessageId(61699, "database record"));
    ui.messages.Clear();
    ui.messages.QueueAnswers({IDNO});
    // Answering No lets the caller go on but stores nothing. The record stays modified, which is
    // why the next call asks again and can save it.
    EXPECT_TRUE(r.SaveModified(TRUE));
    EXPECT_EQ(r.GetRecordID(), -1);
    ui.messages.QueueAnswers({IDYES});
    EXPECT_TRUE(r.SaveModified(TRUE));
    EXPECT_EQ(r.GetRecordID(), 0);
    EXPECT_EQ(host.commits, 1);

    CCmdUI update(ID_FILE_SAVE);
    EXPECT_TRUE(r.OnUpdateCommand(&update));
    EXPECT_FALSE(update.m_bEnabled);
    // Changing the number is enough to mark the record modified, with no call to SetModifiedFlag,
    // and so enables the save command.
    r.SetRecordNumber(99);
    CCmdUI update2(ID_RECORD_SAVE);
    r.OnUpdateCommand(&update2);
    EXPECT_TRUE(update2.m_bEnabled);
    EXPECT_TRUE(r.OnCommand(ID_RECORD_SAVE));
    EXPECT_EQ(host.commits, 2);
    EXPECT_FALSE(r.IsModified());
    // A second record loads the number from the database, which shows that it was stored and not
    // just kept in r.
    DBRecord back;
    back.m_bAutoDelete = false;
    back.SetDatabase(&db);
    ASSERT_TRUE(back.Load(0));
    EXPECT_EQ(back.GetRecordNumber(), 99);
    EXPECT_FALSE(r.OnCommand(12345));
}

TEST_F(RecordsFixture, ReportSaveExceptionPicksTheMessageByCause) {
    DBDatabase db;
    // The database is neither created nor opened: the messages need its path and nothing else.
    db.SetPathName(path);
    DBRecord r;
    r.m_bAutoDelete = false;
    r.SetDatabase(&db);
    struct Case {
        std::function<void()> thrower;
        bool saving;
        UINT expected;  // 0: nothing shown
    };
    const Case cases[] = {
        {[] { throw CUserException(); }, true, 0},
        {[] { throw CArchiveException(CArchiveException::endOfFile); }, false, 61728},
        {[] { throw CArchiveException(CArchiveException::badSchema); }, true, 61728},
        {[] { throw CArchiveException(CArchiveException::readOnly); }, true, 61698},
        {[] { throw CFileException(CFileException::hardIO); }, false, 61733},
        {[] { throw CFileException(CFileException::generic); }, true, 61734},
        {[] { throw CFileException(CFileException::badPath); }, true, 61729},
        {[] { throw CFileException(CFileException::accessDenied); }, false, 61731},
        {[] { throw CFileException(CFileException::accessDenied); }, true, 61732},
        {[] { throw CFileException(CFileException::diskFull); }, true, 61730},
        {[] { throw CFileException(CFileException::sharingViolation); }, false, 61697},
        {[] { throw CMemoryException(); }, true, 61698},
    };
    for (const Case& c : cases) {
        ui.messages.Clear();
        try {
            c.thrower();
        } catch (const CException& e) {
            // The last argument is the general message, used when the cause has none of its own: a
            // memory exception while saving gives 61698, a sharing violation while loading gives
            // 61697. Access denied has separate messages for loading and saving, 61731 and 61732.
            r.ReportSaveException(-1, &e, c.saving ? TRUE : FALSE, c.saving ? 61698 : 61697);
        }
        if (c.expected == 0) {
            EXPECT_TRUE(ui.messages.Messages().empty());
        } else {
            ASSERT_EQ(ui.messages.Messages().size(), 1u) << c.expected;
            EXPECT_EQ(ui.messages.Single().text, FormatMessageId(c.expected, path));
            EXPECT_EQ(ui.messages.Single().helpId, c.expected);
            EXPECT_EQ(ui.messages.Single().style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
        }
    }
}

TEST_F(RecordsFixture, FailedSaveKeepsTheRecordNewAndModified) {
    DBDatabase db;
    db.SetPathName(path);
    db.Create();
    ASSERT_TRUE(db.Open(kOpenRW));
    DBRecord first;
    first.m_bAutoDelete = false;
    first.SetDatabase(&db);
    ASSERT_TRUE(first.InitNew());
    ASSERT_TRUE(first.Save(-1, 0));
    // Make the store and the set disagree: id 1 is taken in the store only.
    DBRecord intruder;
    intruder.m_bAutoDelete = false;
    db.GetRecordStore().WriteObject(intruder, 1);

    DBRecord r;
    r.m_bAutoDelete = false;
    r.SetDatabase(&db);
    ASSERT_TRUE(r.InitNew());
    r.SetField(1, CStyledString("x"));
    r.SetModifiedFlag(TRUE);
    ui.messages.Clear();
    // The set offers 1 as the smallest free id, but the store already holds an object there, so
    // the save must fail.
    EXPECT_FALSE(r.Save(-1, 0));
    EXPECT_EQ(ui.messages.Single().text, LoadStringResource(4096));
    // Still -1, so the record counts as new and a later save would add it.
    EXPECT_EQ(r.GetRecordID(), -1);
    EXPECT_TRUE(r.IsModified());
    // The failed save must not leave its id in the set, or the set would list a record that was
    // never added.
    EXPECT_FALSE(db.GetAllRecords().Contains(1));
}
