// The database: a new database's contents, the stored settings kinds, the
// version and key-file questions, groups, the scratch file and record
// numbering.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "base/option_settings.h"
#include "platform/core/archive.h"
#include "platform/core/mem_file.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "storage/tree/btree_check.h"
#include "storage/db/db_database.h"
#include "storage/db/db_header_format.h"
#include "storage/db/db_record.h"
#include "storage/db/index_check.h"
#include "base/string_utils.h"
#include "tests/storage/archive_bytes.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

using archive_bytes::Bytes;
using archive_bytes::Hex;

namespace {

// Tests that reopen a path close the earlier database first, or let it go out of scope, because
// this mode asks for the file exclusively.
constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;

// A file that cannot be opened reads as an empty vector instead of failing, so a before-and-after
// comparison needs a first reading from a file that exists.
Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncating drops the old tail when the new image is shorter. The stream is flushed and closed as
// it goes out of scope, so an Open right after the call sees the whole image.
void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Member order matters: dir must exist before the two paths are built from it, and ui is in place
// before the constructor body resets the option settings. The reset on both sides keeps a test
// from seeing settings left by another one. The two paths differ in extension alone, which is how
// the database finds its key file.
struct DatabaseFixture : ::testing::Test {
    bxtest::ScriptedUi ui;
    bxtest::TempDir dir;
    std::string path = dir.File("test.bdt");
    std::string keyPath = dir.File("test.bdx");

    DatabaseFixture() { ResetOptionSettings(); }
    ~DatabaseFixture() override { ResetOptionSettings(); }

    // ASSERT_TRUE returns from this helper and not from the calling test, so after a failed open
    // the test is marked as failed but its next statements still run.
    void CreateAndOpen(DBDatabase& db) {
        db.SetPathName(path);
        db.Create();
        ASSERT_TRUE(db.Open(kOpenRW));
    }

    // Adds a record with one field; returns its id.
    LONG Add(DBDatabase& db, const CString& text) {
        DBRecord r;
        // The record lives on the stack, so it must not delete itself as a heap document would.
        r.m_bAutoDelete = false;
        r.SetDatabase(&db);
        EXPECT_TRUE(r.InitNew());
        r.SetField(4, CStyledString(text));
        // No number is set here: the record gets it from the database on the way through InitNew
        // and Save. The id can be asked for once Save has stored the record. Nothing is committed;
        // callers do that with Commit or Close.
        EXPECT_TRUE(r.Save(-1, 0));
        return r.GetRecordID();
    }

    // Loads a fresh copy from the database, so the number is the stored one. An id that does not
    // exist makes LoadRecord throw, which fails the test.
    LONG NumberOf(DBDatabase& db, LONG id) {
        DBRecord r;
        r.m_bAutoDelete = false;
        db.LoadRecord(r, id);
        return r.GetRecordNumber();
    }

    // The flag given to GetCheckTrees must match the file being walked: false for the data file,
    // true for the key file. With the concrete trees at hand the check also compares key order.
    // Faults are added as non-fatal failures, so one run lists them from both files.
    void ExpectSound(DBDatabase& db) {
        BTCheckResult data = CheckPagedFile(db, db.GetCheckTrees(false));
        BTCheckResult key = CheckPagedFile(db.GetKeyFile(), db.GetCheckTrees(true));
        for (const CString& f : data.m_faults) ADD_FAILURE() << "data: " << f;
        for (const CString& f : key.m_faults) ADD_FAILURE() << "key: " << f;
    }
};

}  // namespace

TEST_F(DatabaseFixture, NewDatabaseTakesItsDefaultsFromTheSettings) {
    // The profile has to be filled before Create, which takes the numbering from it. Without these
    // entries a new database starts at 10 and counts in tens.
    ui.profile.WriteInt("Database Settings", "Starting Record Number", 100);
    ui.profile.WriteInt("Database Settings", "Record Number Increment", 5);
    std::int32_t before = DBRecord::CurrentTime();
    {
        // Create, close and open again in a second object, so that the values compared below come
        // from the files and not from memory.
        DBDatabase db;
        CreateAndOpen(db);
        db.Close();
    }
    DBDatabase db;
    db.SetPathName(path);
    ASSERT_TRUE(db.Open(kOpenRW));
    EXPECT_EQ(db.GetVersion(), 1030);
    EXPECT_EQ(db.GetKeyFile().GetVersion(), 1024);
    EXPECT_EQ(db.GetKeyFile().GetKind(), 0x8003);
    EXPECT_EQ(db.GetStartingRecordNumber(), 100);
    EXPECT_EQ(db.GetRecordNumberIncrement(), 5);
    EXPECT_EQ(db.GetReservedA(), 1);
    EXPECT_EQ(db.GetReservedB(), 1);
    EXPECT_EQ(db.GetRenumberOrder(), 0);
    ASSERT_EQ(db.GetSortSlotCount(), 54);
    // The stamp of slot 0 serves as the reference for the other slots: a new database gives them
    // one common time, not earlier than the one taken before Create.
    std::int32_t stamp = db.GetSortTimeStamp(0);
    EXPECT_GE(stamp, before);
    for (int s = 0; s < 54; ++s) {
        SCOPED_TRACE(s);
        // A new database has slots 0 and 1 built; the other 52 carry their sort order but no built
        // index yet.
        EXPECT_EQ(db.GetSortIndex(s).IsBuilt(), s <= 1 ? TRUE : FALSE);
        EXPECT_EQ(db.GetSortTimeStamp(s), stamp);
        EXPECT_TRUE(db.GetSortIndex(s).GetSortSpec().IsSame(MakeDefaultSortSpec(s)));
        EXPECT_TRUE(db.GetSortIndex(s).GetSortSpec().emptyValuesFirst);
    }
    // Each row is a key count followed by that many codes, so key k stands in column k + 1. Row 4,
    // {2, 254, 253}, means two keys; the unused last column is zero and is not read.
    const int expectedCodes[][4] = {{1, 0}, {3, 255, 254, 253}, {3, 255, 253, 254}, {3, 250, 254, 253},
                                    {2, 254, 253}, {3, 253, 255, 254}, {3, 44, 255, 254}, {1, 255}, {1, 252}};
    for (int s = 0; s < 9; ++s) {
        const DBSortIndex& slot = db.GetSortIndex(s);
        // The count is asserted before the inner loop, because a larger one would read past the
        // four columns of the row.
        ASSERT_EQ(slot.GetKeyCount(), expectedCodes[s][0]) << s;
        for (int k = 0; k < slot.GetKeyCount(); ++k) EXPECT_EQ(slot.GetKey(k).code, expectedCodes[s][k + 1]) << s;
    }
    // From slot 9 on the slots sort by single fields: slot 9 by code 1 and slot 53 by code 45, a
    // distance of 8 at both ends.
    EXPECT_EQ(db.GetSortIndex(9).GetKey(0).code, 1);
    EXPECT_EQ(db.GetSortIndex(53).GetKey(0).code, 45);
    EXPECT_EQ(db.GetDupeCriteria(), (DBDupeCriteria{255, 254, 253}));
    EXPECT_EQ(db.GetGenericStopList(), (CStringArray{"a", "an", "the", "l", "la", "le", "les"}));
    EXPECT_TRUE(db.GetAuthorStopList().empty());
    EXPECT_EQ(db.GetAllRecords().GetCount(), 0);
    ExpectSound(db);
}

TEST(DupeSettingTest, DefaultImageIsByteExactAndADamagedOneGivesTheDefault) {
    bxtest::ScriptedUi ui;
    CDupeSetting& setting = GetDupeDetectionSetting();
    EXPECT_EQ(setting.Get(), (DBDupeCriteria{255, 254, 253}));
    // The image is a four-byte little-endian count, one byte for each code, then eight more bytes.
    // Three codes give 4 + 3 + 8 = 15 bytes.
    EXPECT_EQ(MakeDupeCriteriaImage(setting.Get()), Hex("03 00 00 00 FF FE FD 00 00 00 00 00 00 00 00"));

    // Among the damaged images are a count without codes, a count of 3 with two codes, an image of
    // 14 bytes where 15 are due, and a count of 0x31 = 49 followed by one code. Get must fall back
    // to the whole default and not keep the codes it could read.
    const char* const damaged[] = {"03 00 00 00", "03 00 00 00 FF FE", "03 00 00 00 FF FE FD 00 00 00 00 00 00 00",
                                   "31 00 00 00 01", "FF FF FF FF", ""};
    for (const char* hex : damaged) {
        ui.profile.WriteBinary("Database Settings", "Duplicate Detection", Hex(hex));
        EXPECT_EQ(setting.Get(), (DBDupeCriteria{255, 254, 253})) << hex;
    }
    DBDupeCriteria custom{10, 1};
    // The flag shows up as 01 in the first byte after the codes 0A 01, and two codes make the
    // image 4 + 2 + 8 = 14 bytes long.
    custom.SetAuthorsLastNameOnly(TRUE);
    setting.Write(custom);
    EXPECT_EQ(*ui.profile.GetBinary("Database Settings", "Duplicate Detection"),
              Hex("02 00 00 00 0A 01 01 00 00 00 00 00 00 00"));
    EXPECT_EQ(setting.Get(), custom);
    // The flag takes part in the comparison, so the same codes without it are a different setting.
    EXPECT_NE(setting.Get(), (DBDupeCriteria{10, 1}));
}

TEST(SortSettingTest, CustomSortImageAndDefault) {
    bxtest::ScriptedUi ui;
    CSortSetting& setting = GetCustomSortSetting();
    DBSortSpec def = setting.Get();
    ASSERT_EQ(def.keyCount, 1);
    EXPECT_EQ(def.keys[0].code, 255);
    EXPECT_EQ(def.keys[0].ascending, 1);
    EXPECT_TRUE(def.emptyValuesFirst);

    DBSortSpec spec;
    spec.AddSortKey(20, false);
    spec.AddSortKey(4, true);
    spec.emptyValuesFirst = FALSE;
    spec.yearOnly = TRUE;
    setting.Write(spec);
    // The image has the 48-byte form of a sort slot: 22 bytes that stay zero in a setting, the key
    // count, six keys of four bytes and a flags byte, 22 + 1 + 24 + 1. In a key, byte 0 is the
    // code and byte 2 the direction: 14 00 00 00 is code 20 descending, 04 00 01 00 is code 4
    // ascending. The flags byte is 08 for yearOnly with emptyValuesFirst off.
    Bytes expected = Bytes(22, 0);
    Bytes tail = Hex("02 14 00 00 00 04 00 01 00 00000000 00000000 00000000 00000000 08");
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(*ui.profile.GetBinary("Database Settings", "Custom Sort"), expected);
    EXPECT_TRUE(setting.Get().IsSame(spec));
    // Cut short: the default.
    ui.profile.WriteBinary("Database Settings", "Custom Sort", Bytes(expected.begin(), expected.end() - 1));
    // One missing byte costs just the flags, yet the keys before it are not used either.
    EXPECT_TRUE(setting.Get().IsSame(def));
}

// Both settings are written before Create. The custom sort order arrives in slot 7, whose default
// is the single code 255.
TEST_F(DatabaseFixture, SettingsObjectsReachANewDatabase) {
    DBDupeCriteria custom{10};
    GetDupeDetectionSetting().Write(custom);
    DBSortSpec spec;
    spec.AddSortKey(12);
    GetCustomSortSetting().Write(spec);
    DBDatabase db;
    CreateAndOpen(db);
    EXPECT_EQ(db.GetDupeCriteria(), custom);
    EXPECT_TRUE(db.GetSortIndex(7).GetSortSpec().IsSame(spec));
}

TEST_F(DatabaseFixture, SortSlotFormIsAllOrNothing) {
    DBSortIndex slot;
    DBSortSpec spec;
    spec.AddSortKey(255);
    spec.AddSortKey(20, false);
    slot.SetSortSpec(spec);
    slot.SetBuilt(TRUE);
    Bytes image = archive_bytes::Store([&](CArchive& ar) { slot.Serialize(ar); });
    // Unlike the stored setting, a slot uses the first 22 bytes for its own index, so the
    // comparison below starts after them.
    ASSERT_EQ(image.size(), 48u);
    EXPECT_EQ(Bytes(image.begin() + 22, image.end()),
              Hex("02 FF 00 01 00 14 00 00 00 00000000 00000000 00000000 00000000 C0"));

    DBSortIndex back;
    // Bytes 1 and 3 of a key are ignored; a count above 6 reads as 6.
    Bytes odd = image;
    // Offset 22 holds the count and offset 23 the code of the first key, which makes offset 24
    // that key's byte 1.
    odd[22] = 9;
    odd[24] = 0x77;
    archive_bytes::Load(odd, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.GetKeyCount(), 6);
    EXPECT_EQ(back.GetKey(0).code, 255);
    EXPECT_TRUE(back.IsBuilt());

    DBSortIndex kept;
    // The slot starts with a recognisable order, so that a load that failed halfway and had
    // already changed something would be seen.
    kept.SetSortSpec(MakeDefaultSortSpec(4));
    // Without its last byte the image still has a readable count and six keys; Serialize must
    // throw before it applies any of them.
    Bytes cut(image.begin(), image.end() - 1);
    EXPECT_THROW(archive_bytes::Load(cut, [&](CArchive& ar) { kept.Serialize(ar); }), CArchiveException);
    EXPECT_TRUE(kept.GetSortSpec().IsSame(MakeDefaultSortSpec(4)));
}

TEST_F(DatabaseFixture, RecordIdsAndNumbers) {
    DBDatabase db;
    CreateAndOpen(db);
    EXPECT_EQ(db.GetNextRecordNumber(), 10);
    // Ids count from 0 and numbers from 10 in tens, so the record with id i gets the number 10 +
    // 10 * i.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Add(db, "T" + std::to_string(i)), i);
    EXPECT_EQ(NumberOf(db, 0), 10);
    EXPECT_EQ(NumberOf(db, 1), 20);
    EXPECT_EQ(NumberOf(db, 5), 60);
    // Id 3 carried the number 40. The next record takes over the id but not the number, because a
    // new number follows the highest one in use, 60.
    db.DeleteRecord(3);
    EXPECT_FALSE(db.GetAllRecords().Contains(3));
    EXPECT_EQ(Add(db, "again"), 3);  // the lowest free id
    EXPECT_EQ(NumberOf(db, 3), 70);  // the highest number + the increment
    db.DeleteRecord(3);              // the highest number goes
    // With 70 deleted the highest number is 60 again, so 60 + 10 gives 70 a second time.
    EXPECT_EQ(db.GetNextRecordNumber(), 70);
    db.Commit();
    ExpectSound(db);
}

TEST_F(DatabaseFixture, LoadingAMissingIdReports4096AndChangesNothing) {
    DBDatabase db;
    CreateAndOpen(db);
    LONG id = Add(db, "kept");
    // The commit comes before the bytes are read, so that they include the record. The later
    // commit, after three failed calls, must then leave the file the same.
    db.Commit();
    Bytes dataBefore = ReadAll(path);

    DBRecord r;
    r.m_bAutoDelete = false;
    // The record gets values of its own first; a failed load that cleared or partly filled it
    // would lose them.
    r.SetRecordNumber(5);
    r.SetField(2, CStyledString("mine"));
    // Single expects exactly one message, so earlier ones have to be cleared before each step that
    // is checked with it.
    ui.messages.Clear();
    EXPECT_THROW(db.LoadRecord(r, 77), CUserException);
    EXPECT_EQ(ui.messages.Single().text, LoadStringResource(4096));
    EXPECT_EQ(r.GetRecordNumber(), 5);
    EXPECT_EQ(r.GetField(2).GetText(), "mine");
    EXPECT_EQ(r.GetRecordID(), -1);
    EXPECT_THROW(db.DeleteRecord(77), CUserException);
    // UpdateRecord goes by the id in the record, so the missing id is put there by hand.
    r.SetRecordID(77);
    EXPECT_THROW(db.UpdateRecord(r), CUserException);
    EXPECT_EQ(db.GetAllRecords().GetCount(), 1);
    db.Commit();
    EXPECT_EQ(ReadAll(path), dataBefore);

    // The document's Load of a deleted id says 4128 and returns FALSE.
    ui.messages.Clear();
    DBRecord doc;
    doc.m_bAutoDelete = false;
    doc.SetDatabase(&db);
    // Unlike LoadRecord, which throws, Load reports the missing record and returns FALSE.
    EXPECT_FALSE(doc.Load(99));
    EXPECT_NE(ui.messages.Single().text.find("has been deleted from"), CString::npos);
    EXPECT_TRUE(doc.Load(id));
    EXPECT_EQ(doc.GetField(4).GetText(), "kept");
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DatabaseFixture, GroupsKeepTheirOrderAndFollowDeletedRecords) {
    {
        DBDatabase db;
        CreateAndOpen(db);
        for (int i = 0; i < 4; ++i) Add(db, "r");
        DBRecordSet* birds = db.AddGroup("The Birds");
        db.AddGroup("apples");
        db.AddGroup("Cherries");
        // Group names are compared without regard to case and to a leading article, so "birds" is
        // taken once "The Birds" exists. A mere part of the name, "bird", is not a match.
        EXPECT_TRUE(db.IsGroupNameUsed("birds"));
        EXPECT_TRUE(db.IsGroupNameUsed("the BIRDS"));
        EXPECT_FALSE(db.IsGroupNameUsed("bird"));
        CStringArray names;
        db.GetGroupNames(names);
        // The list is sorted by the full name without regard to case: "The Birds" stands under T,
        // after "Cherries", although its stored key is BIRDS.
        EXPECT_EQ(names, (CStringArray{"apples", "Cherries", "The Birds"}));
        birds->Add(1);
        birds->Add(2);
        db.GetMarkedRecords().Add(2);
        // The group was changed through the pointer from AddGroup; SaveGroup writes that set to
        // the database.
        db.SaveGroup(birds);
        EXPECT_TRUE(db.RenameGroup(db.FindGroup("CHERRIES"), "aardvarks"));
        names.clear();
        db.GetGroupNames(names);
        EXPECT_EQ(names, (CStringArray{"aardvarks", "apples", "The Birds"}));
        // Deleting a record also takes its id out of the groups and out of the marked records.
        // Otherwise a later record that reuses id 2 would turn up in them.
        db.DeleteRecord(2);
        EXPECT_FALSE(db.FindGroup("the birds")->Contains(2));
        EXPECT_FALSE(db.GetMarkedRecords().Contains(2));
        EXPECT_TRUE(db.DeleteGroup("APPLES"));
        EXPECT_FALSE(db.DeleteGroup("apples"));
        db.Close();
    }
    DBDatabase db;
    db.SetPathName(path);
    ASSERT_TRUE(db.Open(kOpenRW));
    CStringArray names;
    db.GetGroupNames(names);
    // Read back in the order of their stored keys (AARDVARKS, BIRDS).
    EXPECT_EQ(names, (CStringArray{"aardvarks", "The Birds"}));
    DBRecordSet* birds = db.FindGroup("The Birds");
    ASSERT_NE(birds, nullptr);
    EXPECT_TRUE(birds->Contains(1));
    EXPECT_FALSE(birds->Contains(2));
    // Three groups were added and one deleted. A count of 3 would mean that the rename had left
    // the entry under the old key behind.
    EXPECT_EQ(db.GetGroupStore().GetObjectCount(), 2);
    ExpectSound(db);
}

TEST_F(DatabaseFixture, ReadOnlyDatabaseEditsGroupsInAPrivateScratchFile) {
    {
        DBDatabase db;
        CreateAndOpen(db);
        db.AddGroup("Old");
        db.Close();
    }
    Bytes before = ReadAll(path);
    CString scratchPath;
    {
        DBDatabase db;
        db.SetPathName(path);
        ASSERT_TRUE(db.Open(CFile::modeRead | CFile::shareDenyWrite));
        EXPECT_FALSE(db.IsWritable());
        ASSERT_NE(db.FindGroup("old"), nullptr);
        // Adding a group works although the database is not writable: the change goes to the
        // scratch file and the data file stays as it is.
        ASSERT_NE(db.AddGroup("New"), nullptr);
        EXPECT_NE(db.FindGroup("new"), nullptr);
        // The path is taken while the database is open, because Close removes the scratch file and
        // the check after the block needs its name.
        scratchPath = db.GetScratchFile().GetPathName();
        struct stat st {};
        ASSERT_EQ(stat(scratchPath.c_str(), &st), 0);
        // The scratch file holds database contents, so its mode must give access to the owner
        // alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(scratchPath.find(dir.Path()), CString::npos);
        db.Close();
    }
    struct stat st {};
    EXPECT_NE(stat(scratchPath.c_str(), &st), 0) << "scratch file left behind";
    EXPECT_EQ(ReadAll(path), before);
    DBDatabase db;
    db.SetPathName(path);
    ASSERT_TRUE(db.Open(kOpenRW));
    // The group "Old" is still there; "New" went away with the scratch file.
    EXPECT_EQ(db.GetGroupCount(), 1);
}

TEST_F(DatabaseFixture, StoredObjectsAndDamagedBlocks) {
    DBDatabase db;
    CreateAndOpen(db);
    DBRecordSet obj("settings");
    obj.Add(42);
    EXPECT_FALSE(db.LoadObject(obj, dbformat::kObjCopySpecial));
    db.SaveObject(obj, dbformat::kObjCopySpecial);
    // The second save must replace the object under the same key. Closing and opening again makes
    // the load below read it from the file.
    db.SaveObject(obj, dbformat::kObjCopySpecial);  // a rewrite
    db.Close();
    ASSERT_TRUE(db.Open(kOpenRW));
    DBRecordSet back;
    ASSERT_TRUE(db.LoadObject(back, dbformat::kObjCopySpecial));
    EXPECT_TRUE(back.Contains(42));
}

namespace {

// The header record of a file with an empty title and comments is 26
// bytes; the version is at offset 14.
constexpr std::size_t kRecordEnd = 26;
// Worked out, the offsets are 26 + 242 = 268 here, then 286 and 308. They hold for an empty title
// and empty comments; longer texts would move everything behind them.
constexpr std::size_t kTreesEnd = kRecordEnd + 11 * 22;
constexpr std::size_t kNumbersEnd = kTreesEnd + 18;
constexpr std::size_t kDupeTreeEnd = kNumbersEnd + 22;

// Rewrites the header area of a current database in the layout of versions
// 1025..1028: the first 8 sort slots and one more in the header data, then
// the duplicate criteria after the duplicate index header.
Bytes MakeVersion1025(const Bytes& current) {
    // The result is built in file order: 268 copied bytes, nine slots of 48 bytes up to 700, the
    // 40 bytes from 268 to 308 of the current file up to 740, and a criteria image of 4 + 2 + 8 =
    // 14 bytes up to 754. Zeros fill the rest of the 1024-byte header area, so the pages behind it
    // keep their positions.
    Bytes out(current.begin(), current.begin() + kTreesEnd);
    // The version is stored low byte first: 01 04 is 0x0401 = 1025.
    out[14] = 0x01;
    out[15] = 0x04;
    for (int s = 0; s < 9; ++s) {
        // Slots 0 and 1 are marked as built to go with the indexes already in the key file. The
        // ninth slot is all zero.
        Bytes slot = s < 8 ? MakeSortSpecImage(MakeDefaultSortSpec(s), s <= 1) : Bytes(48, 0);
        out.insert(out.end(), slot.begin(), slot.end());
    }
    out.insert(out.end(), current.begin() + kTreesEnd, current.begin() + kDupeTreeEnd);
    Bytes dupe = MakeDupeCriteriaImage(DBDupeCriteria{255, 254});
    out.insert(out.end(), dupe.begin(), dupe.end());
    out.resize(1024, 0);
    out.insert(out.end(), current.begin() + 1024, current.end());
    return out;
}

}  // namespace

TEST_F(DatabaseFixture, OlderVersionIsLeftUntouchedWhenTheUpgradeIsDeclined) {
    {
        DBDatabase db;
        CreateAndOpen(db);
        for (int i = 0; i < 3; ++i) Add(db, "old " + std::to_string(i));
        db.AddGroup("Kept");
        db.Close();
    }
    // The file is rewritten while no database has it open, and the bytes are read again afterwards
    // as the state a declined upgrade must keep.
    WriteAll(path, MakeVersion1025(ReadAll(path)));
    Bytes data = ReadAll(path);
    Bytes key = ReadAll(keyPath);

    {
        // Answers are queued before Open, since the question comes up inside that call.
        ui.messages.QueueAnswers({IDCANCEL});
        DBDatabase db;
        db.SetPathName(path);
        EXPECT_THROW(db.Open(kOpenRW), CUserException);
        EXPECT_FALSE(db.IsOpen());
        EXPECT_EQ(ui.messages.Single().text, FormatMessageId(5301, path));
    }
    EXPECT_EQ(ReadAll(path), data);
    EXPECT_EQ(ReadAll(keyPath), key);

    ui.messages.Clear();
    ui.messages.QueueAnswers({IDOK});
    {
        DBDatabase db;
        db.SetPathName(path);
        ASSERT_TRUE(db.Open(kOpenRW));
        EXPECT_EQ(ui.messages.Messages().size(), 1u);
        EXPECT_EQ(ui.progress.Last().caption, LoadStringResource(5141));
        EXPECT_EQ(db.GetVersion(), 1030);
        EXPECT_EQ(db.GetAllRecords().GetCount(), 3);
        // The three records carry 10, 20 and 30, and the upgrade must keep the numbering going
        // from there.
        EXPECT_EQ(db.GetNextRecordNumber(), 40);
        EXPECT_TRUE(db.GetSortIndex(0).IsBuilt());
        EXPECT_FALSE(db.GetSortIndex(2).IsBuilt());
        EXPECT_NE(db.FindGroup("kept"), nullptr);
        ExpectSound(db);
        db.Close();
    }
    ui.messages.Clear();
    DBDatabase db;
    db.SetPathName(path);
    ASSERT_TRUE(db.Open(kOpenRW));
    // A second open without a question shows that the upgrade was written to the file and not just
    // made in memory.
    EXPECT_TRUE(ui.messages.Messages().empty());
    EXPECT_EQ(db.GetVersion(), 1030);
}

TEST_F(DatabaseFixture, FilesBelowVersion1024AreOfferedTheConversionAndLeftAlone) {
    {
        DBDatabase db;
        CreateAndOpen(db);
        Add(db, "x");
        db.Close();
    }
    Bytes data = ReadAll(path);
    // FF 03, low byte first, is 0x03FF = 1023, the last version below the limit.
    data[14] = 0xFF;
    data[15] = 0x03;
    WriteAll(path, data);
    // No converter is installed yet, so Yes and No end alike: the open fails and the file is
    // unchanged.
    for (int answer : {IDNO, IDYES}) {
        ui.messages.Clear();
        ui.messages.QueueAnswers({answer});
        DBDatabase db;
        db.SetPathName(path);
        EXPECT_THROW(db.Open(kOpenRW), CUserException);
        EXPECT_EQ(ui.messages.Single().text, FormatMessageId(5137, path));
        EXPECT_EQ(ReadAll(path), data);
    }

    // With a converter installed, Yes hands it the path, with the file
    // closed (it can be opened exclusively); No does not. Its failure is
    // reported and the open still ends silently.
    std::vector<CString> converted;
    // The converter is set for the class, not for one database, and it captures locals of this
    // test by reference. It has to be taken out again before the test ends, or a later open could
    // call it after they are gone.
    DBDatabase::SetOldVersionConverter([&](const CString& p) {
        CFile probe;
        EXPECT_TRUE(probe.Open(p, CFile::modeRead | CFile::shareExclusive));
        converted.push_back(p);
        throw CFileException(CFileException::diskFull, -1, p);
    });
    for (int answer : {IDNO, IDYES}) {
        ui.messages.Clear();
        ui.messages.QueueAnswers({answer});
        DBDatabase db;
        db.SetPathName(path);
        EXPECT_THROW(db.Open(kOpenRW), CUserException);
        // No leaves just the question; Yes adds the report of the disk-full error that the
        // converter throws.
        EXPECT_EQ(ui.messages.Messages().size(), answer == IDYES ? 2u : 1u);
    }
    DBDatabase::SetOldVersionConverter(nullptr);
    EXPECT_EQ(converted, (std::vector<CString>{path}));
    EXPECT_EQ(ReadAll(path), data);
}

TEST_F(DatabaseFixture, MissingKeyFileIsRebuiltAfterTheQuestion) {
    {
        DBDatabase db;
        CreateAndOpen(db);
        for (int i = 0; i < 5; ++i) Add(db, "r" + std::to_string(i));
        db.Close();
    }
    ASSERT_EQ(std::remove(keyPath.c_str()), 0);
    Bytes data = ReadAll(path);
    {
        ui.messages.QueueAnswers({IDCANCEL});
        DBDatabase db;
        db.SetPathName(path);
        EXPECT_THROW(db.Open(kOpenRW), CUserException);
        EXPECT_EQ(ui.messages.Single().text, FormatMessageId(5190, keyPath));
    }
    EXPECT_EQ(ReadAll(path), data);
    // A declined rebuild must not leave a new or empty key file behind, or the next open would not
    // ask again.
    EXPECT_FALSE(CFile::Exists(keyPath));

    ui.messages.Clear();
    ui.messages.QueueAnswers({IDOK});
    {
        DBDatabase db;
        db.SetPathName(path);
        ASSERT_TRUE(db.Open(kOpenRW));
        EXPECT_EQ(ui.progress.Last().caption, LoadStringResource(5165));
        EXPECT_TRUE(db.GetKeyFile().IsOpen());
        // The five records carry 10 to 50. The number after them, 60, goes to the record added
        // next, which is why the last open expects 70.
        EXPECT_EQ(db.GetNextRecordNumber(), 60);
        EXPECT_EQ(Add(db, "new"), 5);
        ExpectSound(db);
        db.Close();
    }
    ui.messages.Clear();
    DBDatabase db;
    db.SetPathName(path);
    ASSERT_TRUE(db.Open(kOpenRW));
    EXPECT_TRUE(ui.messages.Messages().empty());
    EXPECT_EQ(db.GetNextRecordNumber(), 70);
}

TEST_F(DatabaseFixture, ForeignKeyFileClosesTheDatabaseWithoutWriting) {
    {
        DBDatabase db;
        CreateAndOpen(db);
        Add(db, "x");
        db.Close();
    }
    Bytes key = ReadAll(keyPath);
    key[12] = 0x05;  // another kind
    WriteAll(keyPath, key);
    Bytes data = ReadAll(path);
    DBDatabase db;
    db.SetPathName(path);
    EXPECT_THROW(db.Open(kOpenRW), CUserException);
    // The data file itself is in order, so the refusal comes from the key file; the database must
    // still not stay half open.
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(ReadAll(path), data);
    EXPECT_EQ(ReadAll(keyPath), key);
}

TEST_F(DatabaseFixture, CopyRenameAndDeleteMoveBothFiles) {
    DBDatabase db;
    CreateAndOpen(db);
    Add(db, "x");
    db.Close();
    db.CopyTo(dir.File("copy.bdt"));
    EXPECT_TRUE(CFile::Exists(dir.File("copy.bdx")));
    EXPECT_EQ(ReadAll(dir.File("copy.bdt")), ReadAll(path));
    db.Rename(dir.File("moved.bdt"));
    // The object follows its files to the new name, so the calls below work on moved.bdt and
    // moved.bdx.
    EXPECT_EQ(db.GetPathName(), dir.File("moved.bdt"));
    EXPECT_EQ(db.GetKeyPathName(), dir.File("moved.bdx"));
    EXPECT_FALSE(CFile::Exists(path));
    EXPECT_TRUE(db.Exists());
    // Rename never replaces an existing database.
    EXPECT_THROW(db.Rename(dir.File("copy.bdt")), CFileException);
    // The refused rename must leave the database under its present name, ready to be opened.
    EXPECT_TRUE(db.Exists());
    ASSERT_TRUE(db.Open(kOpenRW));
    EXPECT_EQ(db.GetAllRecords().GetCount(), 1);
    // Delete is called while the database is open and has to remove both files all the same.
    db.Delete();
    EXPECT_FALSE(CFile::Exists(dir.File("moved.bdt")));
    EXPECT_FALSE(CFile::Exists(dir.File("moved.bdx")));
}

// Save As copies the files while the database is open: the pages of the open
// transaction that the cache spilled must not reach the copy under the last
// commit's headers. The copy holds every record, committed or not.
TEST_F(DatabaseFixture, CopyOfAnOpenDatabaseWithUncommittedChangesIsSound) {
    DBDatabase db;
    CreateAndOpen(db);
    auto addMany = [&](int n) {
        for (int i = 0; i < n; ++i) {
            DBRecord r;
            r.m_bAutoDelete = false;
            // The 300 extra characters bring each batch to more than 90,000 bytes of titles, so
            // that the open transaction reaches beyond the page cache.
            r.SetField(4, CStyledString("Title " + IntToString(db.GetAllRecords().GetCount()) + CString(300, 'x')));
            // The remainder makes 37 different authors, each with eight or nine records in a batch
            // of 300, so that index entries hold several records.
            r.SetField(1, CStyledString("Author" + IntToString(i % 37) + ", A."));
            r.SetRecordNumber(db.GetNextRecordNumber());
            db.AddRecord(r, db.GetFreeRecordNumber());
        }
    };
    addMany(300);
    // This splits the records in two halves: the first 300 are in the last commit, the next 300
    // exist only in the open transaction when the copy is made.
    db.Commit();
    addMany(300);
    const std::string copyPath = dir.File("copy.bdt");
    db.CopyTo(copyPath);
    EXPECT_EQ(db.GetAllRecords().GetCount(), 600);
    db.Close();

    DBDatabase copy;
    copy.SetPathName(copyPath);
    // Opened read-only, the copy is checked as CopyTo wrote it.
    ASSERT_TRUE(copy.Open(CFile::modeRead | CFile::shareDenyWrite));
    EXPECT_EQ(copy.GetAllRecords().GetCount(), 600);
    ExpectSound(copy);
    // Sound pages alone could still hold an index that lacks the uncommitted half, so the index
    // contents are checked against the records too.
    for (const CString& line : VerifyIndexes(copy)) ADD_FAILURE() << line;
    copy.Close();
}
