// Sort keys, the comparison, sort-slot upkeep and cursors: the key examples
// byte for byte, every default slot over 20,000 generated records against an
// independent sort of the same keys, descending walks, seeks by row and by
// text against brute force, and the range scans of slot 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "base/option_settings.h"
#include "base/string_utils.h"
#include "platform/core/charset.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/db/index_check.h"
#include "storage/file/paged_file_format.h"
#include "storage/db/sort_cursor.h"
#include "storage/db/workform.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;
using Key = std::vector<BYTE>;

// The parts of a key as texts (independent of the index's own parsing).
std::vector<std::string> Parts(const Key& k) {
    // A key is a length byte, the parts, each closed by a zero byte, and the id in the last four
    // bytes. The loop starts after the length byte and stops before the id, whose own zero bytes
    // would otherwise make extra parts. For the 14-byte key of the byte test below, i runs from 1
    // to 9 and the zero at 9 closes the part 0000001A.
    std::vector<std::string> parts;
    std::string cur;
    for (std::size_t i = 1; i + 4 < k.size(); ++i) {
        if (k[i] == 0) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += static_cast<char>(k[i]);
        }
    }
    return parts;
}

std::int32_t IdOf(const Key& k) { return pagedfile::GetS32(k.data() + k.size() - 4); }

// The order a sort definition asks for, written from the rules, over keys
// split into their parts beforehand.
struct SplitKey {
    std::vector<std::string> parts;
    std::int32_t id;
    const Key* key;
};

bool ModelLess(const DBSortSpec& spec, const SplitKey& a, const SplitKey& b) {
    for (std::size_t i = 0; i < a.parts.size() && i < b.parts.size(); ++i) {
        const std::string& x = a.parts[i];
        const std::string& y = b.parts[i];
        // When just one part is empty, emptyValuesFirst alone decides and the key's direction is
        // ignored. With the flag off and x filled, both sides of the == are false, so the result
        // is true and a comes first.
        if (x.empty() != y.empty())
            return x.empty() == (spec.emptyValuesFirst != 0);
        int c = charset::Collate(x, y);
        if (c != 0) {
            bool descending = static_cast<int>(i) < spec.keyCount && spec.keys[i].ascending == 0;
            return descending ? c > 0 : c < 0;
        }
    }
    // Equal parts fall back to the lower id, in descending definitions as well. Ids differ between
    // records, so no two keys tie and there is just one sorted order to compare with the tree.
    return a.id < b.id;
}

std::string KeyText(const BYTE* k, int n) { return std::string(reinterpret_cast<const char*>(k), static_cast<std::size_t>(n)); }

// Each test gets a new database in its own directory. Members are destroyed in reverse order, so
// the database object goes before the directory that holds its file and before the scripted UI.
struct SortFixture : ::testing::Test {
    bxtest::ScriptedUi ui;
    bxtest::TempDir dir;
    std::unique_ptr<DBDatabase> db;

    SortFixture() {
        ResetOptionSettings();
        db = std::make_unique<DBDatabase>();
        db->SetPathName(dir.File("sort.bdt"));
        db->Create();
        EXPECT_TRUE(db->Open(kOpenRW));
    }
    ~SortFixture() override {
        db->Close();
        ResetOptionSettings();
    }

    // Replaces the record held by the fixture, so a reference from an earlier call is dead after
    // the next one; make the key of one record before asking for another. The default number 26 is
    // 1A in hexadecimal, as the byte test expects.
    DBRecord& Record(std::initializer_list<std::pair<int, const char*>> fields, LONG id = 7, LONG number = 26) {
        m_record = std::make_unique<DBRecord>();
        m_record->m_bAutoDelete = false;
        for (const auto& [n, text] : fields) m_record->SetField(n, CStyledString(text));
        m_record->SetRecordID(id);
        m_record->SetRecordNumber(number);
        return *m_record;
    }
    std::string Part0(DBSortIndex& index, DBRecord& r) {
        BYTE key[kSortKeyMaxLength];
        int n = index.MakeSortKey(r, key);
        return std::string(DBSortIndex::FirstPart(key, n));
    }
    std::unique_ptr<DBRecord> m_record;
};

// One length byte, eight hexadecimal digits, a zero and the four id bytes make 14. The length byte
// leaves itself out and so holds 0D, which is 13, and id 7 is stored lowest byte first.
TEST_F(SortFixture, RecordNumberKeyBytes) {
    BYTE key[kSortKeyMaxLength];
    int n = db->GetSortIndex(0).MakeSortKey(Record({}), key);
    const BYTE expected[] = {0x0D, '0', '0', '0', '0', '0', '0', '1', 'A', 0x00, 0x07, 0x00, 0x00, 0x00};
    ASSERT_EQ(n, 14);
    EXPECT_EQ(KeyText(key, n), KeyText(expected, 14));
}

TEST_F(SortFixture, PartsOfEachKind) {
    struct Case {
        std::vector<int> codes;
        int options;  // 1 first author only, 2 surname only, 4 year only
        std::pair<int, const char*> field;
        const char* part;
    };
    // The date parts can be followed in hexadecimal: 1990 is 07C6 and is stored with 8000 added as
    // 87C6, then comes one byte each for month and day, so June 12 gives 060C. 50 B.C. gives 0032
    // without the 8000 and so sorts before the years that have it. With yearOnly the month and day
    // are 0, and a range puts both years in a row.
    const Case cases[] = {
        {{255}, 0, {1, "Smith, John // Doe, A."}, "SMITH JOHN.DOE A"},
        {{255}, 2, {1, "Smith, John // Doe, A."}, "SMITH.DOE"},
        {{255}, 1, {1, "Smith, John // Doe, A."}, "SMITH JOHN"},
        {{255}, 2, {1, "=The Beatles, Band"}, "BEATLES BAND"},
        {{255}, 0, {7, "Roe; Poe/Bar"}, "ROE.POE BAR"},
        {{254}, 0, {4, "The Art of War"}, "ART OF WAR"},
        {{254}, 0, {4, "Of the Art"}, "OF THE ART"},
        {{254}, 0, {11, "Series Title"}, "SERIES TITLE"},
        {{253}, 0, {20, "1990"}, "87C60000"},
        {{253}, 0, {20, "1990a"}, "87C61000"},
        {{253}, 0, {20, "June 12, 1990"}, "87C6060C"},
        {{253}, 4, {20, "June 12, 1990"}, "87C60000"},
        {{253}, 4, {21, "1990-1992"}, "87C6000087C80000"},
        {{253}, 0, {20, "50 B.C."}, "00320000"},
        {{253}, 0, {20, "n.d."}, "N D"},
        {{44}, 0, {44, "QA76.9 .C55 1990"}, "CQA007690000000 C55000000 1990"},
        {{252}, 0, {4, "x"}, "DEFAULT"},
        {{30}, 0, {30, "Ed, One"}, "ED ONE"},
        {{45}, 0, {45, "the keywords/here"}, "KEYWORDS HERE"},
    };
    for (const Case& c : cases) {
        DBSortSpec spec;
        for (int code : c.codes) spec.AddSortKey(code);
        spec.firstAuthorOnly = (c.options & 1) != 0;
        spec.surnameOnly = (c.options & 2) != 0;
        spec.yearOnly = (c.options & 4) != 0;
        DBSortIndex& slot = db->GetSortIndex(20);
        slot.SetSortSpec(spec);
        EXPECT_EQ(Part0(slot, Record({c.field})), c.part) << c.field.second;
    }
}

TEST_F(SortFixture, PartsStayWithinTheBudget) {
    DBSortSpec spec;
    for (int i = 0; i < 6; ++i) spec.AddSortKey(i % 2 ? 254 : 255);
    DBSortIndex& slot = db->GetSortIndex(20);
    slot.SetSortSpec(spec);
    CString names;
    for (int i = 0; i < 40; ++i) names += "Longname, Firstname Middle//";
    BYTE key[kSortKeyMaxLength];
    int n = slot.MakeSortKey(Record({{1, names.c_str()}, {4, CString(400, 'w').c_str()}}), key);
    EXPECT_LE(n, kSortKeyMaxLength);
    // Six long parts do not fit whole, and the cut must come out of the texts, not the tail: the
    // length byte still agrees with the returned length, and the last four bytes still give id 7.
    EXPECT_EQ(key[0] + 1, n);
    EXPECT_EQ(IdOf(Key(key, key + n)), 7);
}

TEST_F(SortFixture, ComparisonRules) {
    DBSortSpec spec;
    spec.AddSortKey(254, false);
    DBSortIndex& slot = db->GetSortIndex(20);
    slot.SetSortSpec(spec);
    BYTE empty[kSortKeyMaxLength], zebra[kSortKeyMaxLength], apple[kSortKeyMaxLength], apple2[kSortKeyMaxLength];
    int ne = slot.MakeSortKey(Record({}, 5), empty);
    int nz = slot.MakeSortKey(Record({{4, "Zebra"}}, 6), zebra);
    int na = slot.MakeSortKey(Record({{4, "Apple"}}, 9), apple);
    // The same title but for case, with id 3 against 9. The two have to count as equal parts, so
    // that the id decides and apple2 comes first.
    int na2 = slot.MakeSortKey(Record({{4, "apple"}}, 3), apple2);
    // Empty first even when the key is descending; descending otherwise.
    EXPECT_LT(slot.CompareKeys(empty, ne, zebra, nz), 0);
    EXPECT_LT(slot.CompareKeys(zebra, nz, apple, na), 0);
    // Equal parts: lower id first, in a descending definition too.
    EXPECT_LT(slot.CompareKeys(apple2, na2, apple, na), 0);
    // Only the definition changes here; the key bytes are the ones made before. The place of empty
    // values is thus a matter of the comparison, and entries already sorted under the old setting
    // would be out of order under the new one.
    spec.emptyValuesFirst = FALSE;
    slot.SetSortSpec(spec);
    EXPECT_GT(slot.CompareKeys(empty, ne, zebra, nz), 0);
}

TEST_F(SortFixture, DefinitionsNamesAndComboPositions) {
    DBSortIndex& built = db->GetSortIndex(1);
    DBSortIndex& other = db->GetSortIndex(30);
    ASSERT_TRUE(built.IsBuilt());
    // Copying takes over the definition but not the built state, so slot 30 stays unbuilt. Copying
    // the equal definition back into slot 1 leaves that slot built.
    other.CopySortSpec(built);
    EXPECT_FALSE(other.IsBuilt());
    EXPECT_TRUE(other.IsSameSortSpec(built));
    built.CopySortSpec(other);
    EXPECT_TRUE(built.IsBuilt());

    DBSortSpec spec;
    spec.AddSortKey(255);
    spec.AddSortKey(253, false);
    spec.AddSortKey(4);
    EXPECT_EQ(GetSortSpecName(spec), "Author/Date (Descending)/" + CString(kStandardFieldNames[3]));
    EXPECT_EQ(GetSortFieldName(0), "Record Number");
    EXPECT_EQ(GetSortFieldName(250), "Author-Title");
    EXPECT_EQ(GetSortFieldName(251), "");

    // Indexed by sort order: order 0 is shown at position 6, orders 1 to 6 at positions 0 to 5,
    // and 7 stays. The loop checks that the two functions undo each other; positions off the list,
    // -1 and 8, fall back to order 1.
    const int positions[8] = {6, 0, 1, 2, 3, 4, 5, 7};
    for (int id = 0; id < 8; ++id) {
        EXPECT_EQ(SortOrderToComboPosition(id), positions[id]);
        EXPECT_EQ(ComboPositionToSortOrder(positions[id]), id);
    }
    EXPECT_EQ(ComboPositionToSortOrder(-1), 1);
    EXPECT_EQ(ComboPositionToSortOrder(8), 1);
}

// ---- 20,000 generated records ------------------------------------------------------------

class GeneratedSlots : public ::testing::Test {
protected:
    // The records are loaded once and the database is shared by the tests of this suite, so a test
    // that changes a slot must leave it usable for the next one, either filled or marked as not
    // built.
    static void SetUpTestSuite() {
        s_ui = std::make_unique<bxtest::ScriptedUi>();
        ResetOptionSettings();
        s_dir = std::make_unique<bxtest::TempDir>();
        s_db = std::make_unique<DBDatabase>();
        s_db->SetPathName(s_dir->File("gen.bdt"));
        s_db->Create();
        ASSERT_TRUE(s_db->Open(kOpenRW));
        // The sort slots are under test here: the field indexes stay out of
        // the load (the upkeep test covers them).
        for (int i = 0; i < DBDatabase::kFieldIndexCount; ++i)
            s_db->SetFieldIndex(static_cast<DBDatabase::FieldIndex>(i), nullptr);
        DBRecordGenerator gen(11);
        std::mt19937 rng(5);
        for (int i = 0; i < 20000; ++i) {
            DBRecord r;
            r.m_bAutoDelete = false;
            gen.Fill(r);
            // Call numbers, empty titles and B.C. dates now and then.
            if (rng() % 3 == 0)
                r.SetField(44, CStyledString(rng() % 2 ? "QA76." + IntToString(static_cast<long>(rng() % 99)) + " .C5"
                                                       : IntToString(static_cast<long>(rng() % 999)) + ".2 SMI"));
            if (rng() % 50 == 0)
                r.SetField(rng() % 2 ? 4 : 9, CStyledString(""));
            if (rng() % 40 == 0)
                r.SetField(20, CStyledString(IntToString(static_cast<long>(rng() % 500)) + " B.C."));
            // Record numbers go up by 10 from 10, so 20,000 records end at 200000; the limits of
            // the range scan test fit these numbers.
            r.SetRecordNumber(s_db->GetNextRecordNumber());
            s_db->AddRecord(r, s_db->GetFreeRecordNumber());
        }
    }
    static void TearDownTestSuite() {
        s_db->Close();
        s_db.reset();
        s_dir.reset();
        ResetOptionSettings();
        s_ui.reset();
    }

    // The keys of the slot as a walk of the tree gives them.
    static std::vector<Key> Walk(DBSortIndex& slot) {
        std::vector<Key> keys;
        BTreeCursor c(&slot);
        // A root of 0 means there is no tree to walk, and this is tested before First is called.
        // Below, the entry is read before each move, so the loop also takes in the last one, after
        // which NextEntry returns false.
        if (slot.GetRoot() == 0 || !c.First())
            return keys;
        do keys.push_back(c.GetEntry());
        while (slot.NextEntry(c));
        return keys;
    }

    static std::unique_ptr<bxtest::ScriptedUi> s_ui;
    static std::unique_ptr<bxtest::TempDir> s_dir;
    static std::unique_ptr<DBDatabase> s_db;
};

std::unique_ptr<bxtest::ScriptedUi> GeneratedSlots::s_ui;
std::unique_ptr<bxtest::TempDir> GeneratedSlots::s_dir;
std::unique_ptr<DBDatabase> GeneratedSlots::s_db;

// Every default slot equals an independent sort of the keys of its records,
// and the slots built at creation are complete and verified.
TEST_F(GeneratedSlots, EveryDefaultSlotEqualsAnIndependentSort) {
    const DBRecordSet& all = s_db->GetAllRecords();
    std::vector<std::unique_ptr<DBRecord>> records;
    for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
        auto r = std::make_unique<DBRecord>();
        r->m_bAutoDelete = false;
        s_db->LoadRecord(*r, id);
        records.push_back(std::move(r));
    }
    for (int s = 0; s < kSortSlotCount; ++s) {
        SCOPED_TRACE(s);
        DBSortIndex& slot = s_db->GetSortIndex(s);
        if (!slot.IsBuilt())
            FillSortSlot(*s_db, s);
        std::vector<Key> expected;
        BYTE buf[kSortKeyMaxLength];
        for (auto& r : records) {
            int n = slot.MakeSortKey(*r, buf);
            expected.emplace_back(buf, buf + n);
        }
        DBSortSpec spec = slot.GetSortSpec();
        std::vector<SplitKey> split;
        split.reserve(expected.size());
        // Splitting waits until the last key was added: each split key keeps the address of its
        // key in expected, and a growing vector would move the keys away.
        for (const Key& k : expected) split.push_back({Parts(k), IdOf(k), &k});
        std::sort(split.begin(), split.end(), [&](const SplitKey& a, const SplitKey& b) { return ModelLess(spec, a, b); });
        std::vector<Key> walked = Walk(slot);
        ASSERT_EQ(walked.size(), split.size());
        for (std::size_t i = 0; i < walked.size(); ++i)
            ASSERT_EQ(walked[i], *split[i].key) << "entry " << i;
        if (s >= 2) {
            // Slots 0 and 1 are left as they are. The others are emptied, and the built flag goes
            // with the entries: a later test that found the flag still set would skip FillSortSlot
            // and walk an empty tree.
            slot.RemoveAllKeys();
            slot.SetBuilt(FALSE);
        }
    }
}

// Rows of a set in both directions, with one cursor jumping about and
// stepping, equal positions in a filtered copy of the walk; descending walks
// are the exact reverse.
TEST_F(GeneratedSlots, RowSeeksAndTextSeeksEqualBruteForce) {
    std::mt19937 rng(99);
    for (int s : {0, 1, 4, 5, 6}) {
        SCOPED_TRACE(s);
        DBSortIndex& slot = s_db->GetSortIndex(s);
        if (!slot.IsBuilt())
            FillSortSlot(*s_db, s);
        std::vector<Key> keys = Walk(slot);
        DBRecordSet set;
        std::vector<Key> members;
        for (const Key& k : keys)
            if (rng() % 10 < 3) {
                set.Add(IdOf(k));
                members.push_back(k);
            }
        const LONG count = static_cast<LONG>(members.size());
        for (bool ascending : {true, false}) {
            // The brute-force answer for row n. The members are kept in slot order, so ascending
            // rows read the list from the front and descending rows from the end: with 5 members,
            // descending row 0 is members[4].
            auto memberAt = [&](LONG n) { return ascending ? members[static_cast<std::size_t>(n)]
                                                           : members[static_cast<std::size_t>(count - 1 - n)]; };
            DBSortCursor cursor(&slot);
            // A descending walk by MoveNext is the exact reverse.
            std::vector<LONG> walk;
            for (LONG id = cursor.MoveNext(set, ascending); id >= 0; id = cursor.MoveNext(set, ascending)) walk.push_back(id);
            ASSERT_EQ(static_cast<LONG>(walk.size()), count);
            for (LONG i = 0; i < count; ++i) ASSERT_EQ(walk[static_cast<std::size_t>(i)], IdOf(memberAt(i)));
            // Every third row is drawn from the whole set and up to count + 4, past the end, where
            // -1 is expected. The others come from a window of 60 rows whose start moves on by 37
            // with each k, so one cursor makes short hops as well as long jumps.
            for (int k = 0; k < 400; ++k) {
                LONG n = k % 3 == 0 ? static_cast<LONG>(rng() % static_cast<unsigned>(count + 5))
                                    : std::max<LONG>(0, std::min<LONG>(count + 1, static_cast<LONG>(rng() % 60) + (k * 37) % count));
                LONG id = cursor.SeekRow(n, set, ascending);
                ASSERT_EQ(id, n < count ? IdOf(memberAt(n)) : -1) << "row " << n;
                if (id >= 0 && n + 1 < count) {
                    ASSERT_EQ(cursor.MoveNext(set, ascending), IdOf(memberAt(n + 1)));
                }
            }
            EXPECT_GT(cursor.TEST_MarkCount(), 0u);

            // Typed text: brute force over the filtered walk.
            for (int k = 0; k < 60; ++k) {
                std::string part(DBSortIndex::FirstPart(members[rng() % members.size()].data(),
                                                       static_cast<int>(members[0].size())));
                // The probe comes from all keys and not just the members, so the text can point at
                // an entry that is not in the set. It is cut to a beginning of at least one
                // character; the max keeps the modulus from being 0 for an empty part.
                const Key& probe = keys[rng() % keys.size()];
                std::string text(DBSortIndex::FirstPart(probe.data(), static_cast<int>(probe.size())));
                text = text.substr(0, 1 + rng() % std::max<std::size_t>(1, text.size()));
                if (k % 7 == 0)
                    text = "zz";
                if (s == 0)
                    text = IntToString(static_cast<long>(rng() % 210000));
                (void)part;
                BYTE search[kSortKeyMaxLength];
                DBSortCursor probeCursor(&slot);
                slot.SeekText(text, ascending, probeCursor, search);
                Key searchKey(search, search + search[0] + 1);
                // The place: first key not less; for descending, the last key
                // whose first part begins with the search part.
                std::size_t pos = static_cast<std::size_t>(
                    std::lower_bound(keys.begin(), keys.end(), searchKey, [&](const Key& a, const Key& b) {
                        return slot.CompareKeys(a.data(), static_cast<int>(a.size()), b.data(),
                                                static_cast<int>(b.size())) < 0;
                    }) - keys.begin());
                std::string sp(DBSortIndex::FirstPart(searchKey.data(), static_cast<int>(searchKey.size())));
                auto begins = [&](std::size_t i) {
                    std::string p(DBSortIndex::FirstPart(keys[i].data(), static_cast<int>(keys[i].size())));
                    return p.compare(0, sp.size(), sp) == 0 && p.size() >= sp.size();
                };
                // A descending walk meets the matches from their upper end, so the place is the
                // last key that begins with the text. With first parts AA, AB, AC, B and the text
                // A, the lower bound is 0 and this moves it to 2. If the key at the lower bound
                // does not begin with the text, the place stays.
                if (!ascending && pos < keys.size() && begins(pos))
                    while (pos + 1 < keys.size() && begins(pos + 1)) ++pos;
                LONG expectedRow = 0;
                LONG expectedId = -1;
                // Members before the place are rows passed, and the first one at or after it is
                // the record. With no member left the row equals count and the id stays -1, in
                // which case only the row is checked.
                if (ascending) {
                    for (std::size_t i = 0; i < keys.size(); ++i) {
                        if (!set.Contains(IdOf(keys[i]))) continue;
                        if (i < pos) ++expectedRow;
                        else if (expectedId < 0) expectedId = IdOf(keys[i]);
                    }
                } else if (pos >= keys.size()) {
                    for (std::size_t i = keys.size(); i-- > 0;)
                        if (set.Contains(IdOf(keys[i]))) { expectedId = IdOf(keys[i]); break; }
                } else {
                    // Members above the place come earlier in descending order and make up the
                    // row. With members at 0, 2 and 3 and the place at 2, entry 3 brings the row
                    // to 1 and entry 2 is the expected record.
                    for (std::size_t i = keys.size(); i-- > 0;) {
                        if (!set.Contains(IdOf(keys[i]))) continue;
                        if (i > pos) ++expectedRow;
                        else if (expectedId < 0) expectedId = IdOf(keys[i]);
                    }
                }
                LONG row = cursor.FindRowOfText(text, set, ascending);
                EXPECT_EQ(row, expectedRow) << "text " << text;
                if (expectedId >= 0) {
                    EXPECT_EQ(cursor.GetRecordID(), expectedId) << "text " << text;
                    EXPECT_EQ(cursor.SeekRow(row, set, ascending), expectedId);
                }
                // FindText: forward from the place, else backward.
                LONG found = cursor.FindText(text, set, ascending);
                // FindText turns back when no member lies ahead, so with a set that is not empty
                // it has a member to return for whatever text is typed.
                EXPECT_GE(found, 0);
                EXPECT_TRUE(set.Contains(found));
            }
        }
    }
}

// Slot 0's range scans are exact record-number comparisons.
TEST_F(GeneratedSlots, RecordNumberRangeScans) {
    DBSortIndex& slot = s_db->GetSortIndex(0);
    std::map<LONG, LONG> numberOf;
    for (const Key& k : Walk(slot)) {
        std::string hex(DBSortIndex::FirstPart(k.data(), static_cast<int>(k.size())));
        numberOf[IdOf(k)] = static_cast<LONG>(ParseHex8(hex));
    }
    // The limits lie below all numbers (0), on the first (10), between two (15), inside the range,
    // on the last (200000) and above it. For 15 the equal set is empty, and less and less-or-equal
    // both hold the one record with number 10.
    for (LONG q : {0L, 10L, 15L, 12340L, 100000L, 199990L, 200000L, 500000L}) {
        std::set<int> eq, lt, le, gt, ge;
        for (const auto& [id, number] : numberOf) {
            if (number == q) eq.insert(id);
            if (number < q) lt.insert(id);
            if (number <= q) le.insert(id);
            if (number > q) gt.insert(id);
            if (number >= q) ge.insert(id);
        }
        auto run = [&](void (DBSortCursor::*collect)(std::string_view, DBRecordSet&)) {
            DBSortCursor c(&slot);
            DBRecordSet out;
            (c.*collect)(IntToString(q), out);
            std::set<int> ids;
            for (int id = out.GetNext(-1); id >= 0; id = out.GetNext(id)) ids.insert(id);
            return ids;
        };
        EXPECT_EQ(run(&DBSortCursor::CollectEqual), eq) << q;
        EXPECT_EQ(run(&DBSortCursor::CollectLess), lt) << q;
        EXPECT_EQ(run(&DBSortCursor::CollectLessOrEqual), le) << q;
        EXPECT_EQ(run(&DBSortCursor::CollectGreater), gt) << q;
        EXPECT_EQ(run(&DBSortCursor::CollectGreaterOrEqual), ge) << q;
    }
}

// A cursor kept across record changes re-seeks its key: it continues from
// where it stood, also when its own entry was deleted.
TEST_F(SortFixture, CursorSurvivesChanges) {
    std::vector<LONG> ids;
    for (int i = 0; i < 300; ++i) {
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetRecordNumber(db->GetNextRecordNumber());
        LONG id = db->GetFreeRecordNumber();
        db->AddRecord(r, id);
        ids.push_back(id);
    }
    DBSortIndex& slot = db->GetSortIndex(0);
    // A copy from before the deletions, so it still contains ids[100] and ids[101]. MoveNext must
    // get past them because their entries are gone from the slot, not because the set leaves them
    // out.
    const DBRecordSet all = db->GetAllRecords();
    DBSortCursor cursor(&slot);
    ASSERT_EQ(cursor.SeekRow(100, all, true), ids[100]);
    db->DeleteRecord(ids[100]);
    db->DeleteRecord(ids[101]);
    EXPECT_EQ(cursor.MoveNext(all, true), ids[102]);
    // Rows count from 0, and in the new set ids[0] to ids[99] fill rows 0 to 99, so row 100 is now
    // ids[102]. The next number is still 3010, as deleting these records does not give their
    // numbers back.
    EXPECT_EQ(cursor.SeekRow(100, db->GetAllRecords(), true), ids[102]);
    EXPECT_EQ(db->GetNextRecordNumber(), 10 + 300 * 10);
}

}  // namespace
