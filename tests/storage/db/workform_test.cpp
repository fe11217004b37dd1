// Workforms: the archive form, the ".bwf" file, the global list's lookups,
// unique numbers and loading a folder.

#include <gtest/gtest.h>

#include <set>

#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "storage/db/workform.h"
#include "storage/db/workform_file.h"
#include "tests/storage/archive_bytes.h"
#include "tests/support/temp_dir.h"

using archive_bytes::Bytes;
using archive_bytes::Concat;
using archive_bytes::Hex;
using archive_bytes::Text;

namespace {

// Each name is followed by one NUL, so an empty name still adds a byte and the position in the
// block alone tells which field a name belongs to.
Bytes NamesBlock(const CWorkformNames& names) {
    Bytes out;
    for (const CString& n : names) {
        out.insert(out.end(), n.begin(), n.end());
        out.push_back(0);
    }
    return out;
}

// Low byte first. Only 16 bits survive the casts, so the length of a block must stay below 65536.
Bytes Le16(unsigned v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }

// Every definition gets the standard names, so the tests vary only title, number and field set.
// The fields are given by number, counted from 1.
CWorkformDefinition Definition(const CString& title, std::int16_t number, std::initializer_list<int> fields) {
    CWorkformDefinition d;
    d.title = title;
    d.number = number;
    for (int f : fields) d.fields.Add(f);
    d.names = StandardFieldNames();
    return d;
}

}  // namespace

TEST(WorkformArchiveTest, BuiltInWorkformHasTheDocumentedBytes) {
    CWorkformList list;
    // Serialize both stores and loads and so is not const; the list hands out its default workform
    // as const, hence the cast.
    CWorkform& wf = const_cast<CWorkform&>(list.GetDefault());
    Bytes block = NamesBlock(StandardFieldNames());
    // FF FF is the number -1 in 16 bits. 0A 00 is the title length, 10: the nine characters of
    // "<Default>" and the NUL that follows them. The name block has its own 16-bit length in
    // front.
    Bytes expected = Concat({Hex("FF FF"), Hex("0A 00"), Text("<Default>"), Hex("00"), Le16(block.size()), block});
    EXPECT_EQ(archive_bytes::Store([&](CArchive& ar) { wf.Serialize(ar); }), expected);

    CWorkform back;
    EXPECT_EQ(archive_bytes::Load(expected, [&](CArchive& ar) { back.Serialize(ar); }), 0u);
    EXPECT_EQ(back.GetID(), -1);
    EXPECT_EQ(back.GetTitle(), "<Default>");
    // Field numbers start at 1 and the array at 0, so field 45 is compared with element 44.
    for (int n = 1; n <= 45; ++n) EXPECT_EQ(back.GetFieldName(n), kStandardFieldNames[n - 1]);
}

// Each case loads into a workform that already has a title and a number. Several cases carry a
// valid number 1 and title "A" before the damaged block, so a load that assigned members as it
// read them would fail the last two checks.
TEST(WorkformArchiveTest, DamagedFormsAreRefusedAndLeaveTheWorkformAlone) {
    CWorkformNames names = StandardFieldNames();
    Bytes good = NamesBlock(names);
    CWorkformNames fewer = names;
    Bytes only44;  // 44 names: the last NUL-terminated name is missing
    for (int i = 0; i < 44; ++i) {
        only44.insert(only44.end(), names[i].begin(), names[i].end());
        only44.push_back(0);
    }
    // The block keeps its length, so the stated size is still right and only the missing
    // terminator can cause the refusal.
    Bytes noFinalNul = good;
    noFinalNul.back() = 'x';
    // One more complete name, "y" with its NUL: the block is well formed and its length is right,
    // but it holds 46 names.
    Bytes extra = good;
    extra.push_back('y');
    extra.push_back(0);

    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The bytes are number, title length, title, block length, block. Hex 21 is 33, one more than
    // the 31 characters and NUL a title may take. "title past the data" announces 16 bytes and has
    // 2; "block past the data" announces 10 more than follow.
    const Case cases[] = {
        {"title length 0", Concat({Hex("01 00 00 00"), Le16(good.size()), good})},
        {"title length 33", Concat({Hex("01 00 21 00"), Bytes(33, 'a'), Le16(good.size()), good})},
        {"title without NUL", Concat({Hex("01 00 02 00 41 42"), Le16(good.size()), good})},
        {"title past the data", Hex("01 00 10 00 41 42")},
        {"block past the data", Concat({Hex("01 00 02 00 41 00"), Le16(good.size() + 10), good})},
        {"44 names", Concat({Hex("01 00 02 00 41 00"), Le16(only44.size()), only44})},
        {"last name without NUL", Concat({Hex("01 00 02 00 41 00"), Le16(noFinalNul.size()), noFinalNul})},
        {"46 names", Concat({Hex("01 00 02 00 41 00"), Le16(extra.size()), extra})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWorkform wf("Kept", 7, names, "");
        try {
            archive_bytes::Load(c.bytes, [&](CArchive& ar) { wf.Serialize(ar); });
            // Reached only when the load did not throw. It does not end the test, so the state
            // checks below and the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const CArchiveException& e) {
            // All these kinds of damage report the same cause, also where no data is missing, as
            // with 46 names.
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
        EXPECT_EQ(wf.GetTitle(), "Kept");
        EXPECT_EQ(wf.GetID(), 7);
    }
}

TEST(WorkformFileTest, NewWorkformFileHasTheDocumentedBytes) {
    CWorkformFileData data;
    data.title = "T";
    data.number = 5;
    data.fields.Add(1);
    data.fields.Add(4);
    data.names.fill("n");
    Bytes names;
    // Here a name is a length byte and its characters without a NUL, unlike the archive form's
    // block.
    for (int i = 0; i < 45; ++i) {
        names.push_back(0x01);
        names.push_back('n');
    }
    // The field set takes six bytes, one bit per field number: fields 1 and 4 give 2 + 16 = 18,
    // hex 12, in the first byte. Bit 0 is not a field, and 48 bits leave room for field 45.
    Bytes expected = Concat({Hex("B4 F4 5C 00 0C C1 9A 00 FF FF FF FF 04 80 00 03"), Hex("01 54 00"),
                             Hex("05 00"), Hex("12 00 00 00 00 00"), names});
    EXPECT_EQ(archive_bytes::Store([&](CArchive& ar) { WriteWorkformFile(ar, data); }), expected);

    CWorkformFileData back;
    archive_bytes::Load(expected, [&](CArchive& ar) { ReadWorkformFile(ar, back); });
    EXPECT_EQ(back.number, 5);
    EXPECT_EQ(back.title, "T");
    EXPECT_EQ(back.fields, data.fields);

    // A new workform: every field used, the standard names.
    CWorkformFileData fresh = CWorkformFileData::MakeNew("Fresh", 300);
    Bytes image = archive_bytes::Store([&](CArchive& ar) { WriteWorkformFile(ar, fresh); });
    // A separate object, so that the checks see what came out of the bytes and not what MakeNew
    // set.
    CWorkformFileData reread;
    archive_bytes::Load(image, [&](CArchive& ar) { ReadWorkformFile(ar, reread); });
    CWorkform wf(reread.ToDefinition("/x.bwf"));
    for (int n = 1; n <= 45; ++n) EXPECT_TRUE(wf.HasField(n));
    EXPECT_EQ(wf.GetFieldName(44), "Call Number");
}

TEST(WorkformFileTest, ForeignAndNewerFilesAreRefused) {
    CWorkformFileData data = CWorkformFileData::MakeNew("X", 30);
    Bytes good = archive_bytes::Store([&](CArchive& ar) { WriteWorkformFile(ar, data); });
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
        int cause;
    };
    // The offsets count into the 16 header bytes spelled out in the test above. The first two
    // cases give badSchema, while a wrong kind or a newer version gives endOfFile.
    const Case cases[] = {
        {"magic", 0, 0xB5, CArchiveException::badSchema},
        {"tag", 8, 0x00, CArchiveException::badSchema},
        {"kind", 12, 0x05, CArchiveException::endOfFile},
        {"newer version", 14, 0x01, CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied anew for each case, so that exactly one byte is wrong at a time.
        Bytes bad = good;
        bad[c.offset] = c.value;
        CWorkformFileData out;
        try {
            archive_bytes::Load(bad, [&](CArchive& ar) { ReadWorkformFile(ar, out); });
            ADD_FAILURE() << "accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
    }
    // The names come last in the file, so the cut falls inside the last one and everything before
    // it still reads well.
    Bytes cut(good.begin(), good.end() - 3);
    CWorkformFileData out;
    EXPECT_THROW(archive_bytes::Load(cut, [&](CArchive& ar) { ReadWorkformFile(ar, out); }), CArchiveException);
}

TEST(WorkformTest, FieldUseAndLines) {
    CWorkformNames names = StandardFieldNames();
    names[2] = "";  // an empty name from the name list counts as unused
    // Without a field set, the names decide which fields are used: names[2] belongs to field 3.
    CWorkform byNames("Names", 3, names, "");
    EXPECT_FALSE(byNames.HasField(3));
    EXPECT_EQ(byNames.GetFieldName(3), "---");

    CFieldSet set;
    set.Add(1);
    set.Add(45);
    set.Add(0);  // the record-number bit is no field
    CWorkform wf("A very long title that runs past thirty-one characters", 9, set, StandardFieldNames(), "/p");
    // With its NUL this makes 32 bytes, so a title cut here still fits the archive form, which
    // refuses 33.
    EXPECT_EQ(wf.GetTitle().size(), 31u);
    EXPECT_TRUE(wf.HasField(1));
    EXPECT_FALSE(wf.HasField(2));
    EXPECT_FALSE(wf.HasField(0));
    EXPECT_FALSE(wf.HasField(46));
    // A number outside 1 to 45 has an empty name, while an unused field within the range reads
    // "---".
    EXPECT_EQ(wf.GetFieldName(0), "");
    // The used numbers are packed in ascending order and a 0 ends them, so 45 used fields need 46
    // bytes.
    BYTE numbers[46];
    wf.GetFieldNumbers(numbers);
    EXPECT_EQ(numbers[0], 1);
    EXPECT_EQ(numbers[1], 45);
    EXPECT_EQ(numbers[2], 0);
    // Built separately because the workform's own set comes back without the bit 0 that was put
    // into the set above.
    CFieldSet used;
    used.Add(1);
    used.Add(45);
    EXPECT_EQ(wf.GetFieldSet(), used);
    CStringArray lines = wf.GetFieldListLines();
    ASSERT_EQ(lines.size(), 45u);
    EXPECT_EQ(lines[0], "(01) Author, Analytic");
    EXPECT_EQ(lines[1], "(02) ---");
    EXPECT_EQ(lines[44], "(45) Keywords");
}

TEST(WorkformListTest, Lookups) {
    CWorkformList list;
    ASSERT_TRUE(list.AddFromDefinition(Definition("Journal, Article", 0, {1, 4, 10, 20})));
    ASSERT_TRUE(list.AddFromDefinition(Definition("Book, Whole", 1, {7, 9})));
    ASSERT_TRUE(list.AddFromDefinition(Definition("U", 25, {1})));
    ASSERT_TRUE(list.AddFromDefinition(Definition("Letter", 8, {1, 7})));
    // The first workform loaded with a number wins.
    EXPECT_FALSE(list.AddFromDefinition(Definition("Other", 1, {1})));

    EXPECT_EQ(list.FindByTitle("journal, article").GetID(), 0);
    // A failed lookup still answers with a workform, the built-in one, whose number is -1; 0 is an
    // ordinary number here.
    EXPECT_EQ(list.FindByTitle("nothing").GetID(), -1);
    EXPECT_EQ(list.FindByID(1).GetTitle(), "Book, Whole");
    EXPECT_EQ(list.FindByID(99).GetTitle(), "<Default>");
    EXPECT_EQ(list.FindByID(65536 + 25).GetTitle(), "U");  // compared as 16-bit
    EXPECT_EQ(list.GetTitleByID(77), "<Default>");

    struct NameCase {
        const char* text;
        int id;
    };
    // A single letter counts from A as 0, so "c" is 2 and "t" is 19 though neither is loaded. "u"
    // is not 20: it finds the workform titled "U", number 25, and "v", which has no such title,
    // finds nothing.
    const NameCase names[] = {{"c", 2}, {"C", 2}, {"t", 19}, {"u", 25}, {"U", 25},
                              {"BOOK, WHOLE", 1}, {"v", -1}, {"", -1}};
    for (const NameCase& c : names) EXPECT_EQ(list.FindIDByName(c.text), c.id) << c.text;

    EXPECT_EQ(list.GetDisplayName(5), "F");  // even when not loaded
    EXPECT_EQ(list.GetDisplayName(25), "U");
    EXPECT_EQ(list.GetDisplayName(26), "<Default>");
    EXPECT_TRUE(list.IsDefined(8));
    EXPECT_FALSE(list.IsDefined(-1));
    // The name lookup above answers 2 for "c", but that does not make workform 2 a loaded one.
    EXPECT_FALSE(list.IsDefined(2));
    EXPECT_EQ(list.GetTitles(), (CStringArray{"Journal, Article", "Book, Whole", "U", "Letter"}));

    EXPECT_TRUE(list.NeedsJournalTitleMapping(0));   // 10 without 9
    EXPECT_FALSE(list.NeedsJournalTitleMapping(1));  // 9 without 10
    EXPECT_FALSE(list.NeedsJournalTitleMapping(-1)); // the built-in uses both
    // Workform 8 has field 7 without 9; workform 1 has both.
    EXPECT_TRUE(list.NeedsMonographicAuthorMapping(8));
    EXPECT_FALSE(list.NeedsMonographicAuthorMapping(1));

    // Update replaces in place.
    list.UpdateFromDefinition(Definition("Book, Revised", 1, {7}));
    EXPECT_EQ(list.GetAt(1).GetTitle(), "Book, Revised");
    // No workform has the number 400 yet, so the update appends one at the end.
    list.UpdateFromDefinition(Definition("New", 400, {1}));
    EXPECT_EQ(list.GetAt(list.GetCount() - 1).GetID(), 400);
}

TEST(WorkformListTest, UniqueNumbersAvoidLoadedReservedAndIssuedOnes) {
    CWorkformList list;
    // Takes 26 to 2999, which leaves 3000 to 32767, the largest signed 16-bit number, for the
    // draws below.
    for (int n = 26; n < 3000; ++n) {
        list.AddFromDefinition(Definition("W", static_cast<std::int16_t>(n), {1}));
    }
    std::set<int> seen;
    // The drawn numbers are not added to the list, so it has to remember by itself which ones it
    // has issued.
    for (int i = 0; i < 2000; ++i) {
        int n = list.GenerateUniqueID();
        EXPECT_FALSE(CWorkformList::IsReservedNumber(n)) << n;
        EXPECT_FALSE(list.IsDefined(n)) << n;
        EXPECT_GE(n, 3000);
        EXPECT_LE(n, 32767);
        EXPECT_TRUE(seen.insert(n).second) << "handed out twice: " << n;
    }
    // Two lists made at the same moment draw different sequences.
    CWorkformList a, b;
    // Whole sequences are compared, since two independent lists may well agree on a single number.
    std::vector<int> sa, sb;
    for (int i = 0; i < 8; ++i) {
        sa.push_back(a.GenerateUniqueID());
        sb.push_back(b.GenerateUniqueID());
    }
    EXPECT_NE(sa, sb);
}

TEST(WorkformListTest, LoadFolderTakesBwfFilesAndSkipsDamagedOnes) {
    bxtest::TempDir dir;
    SaveWorkformFile(dir.File("b.bwf"), CWorkformFileData::MakeNew("Second", 40));
    SaveWorkformFile(dir.File("A.BWF"), CWorkformFileData::MakeNew("First", 40));
    SaveWorkformFile(dir.File("c.txt"), CWorkformFileData::MakeNew("Ignored", 41));
    {
        // The inner block closes the file before LoadFolder reads the folder.
        CFile f(dir.File("d.bwf"), CFile::modeCreate | CFile::modeWrite);
        f.Write("junk", 4);
    }
    CWorkformList list;
    CStringArray skipped;
    // Two files share the number 40 and only the first one loaded counts. The second is not
    // reported as skipped, and neither is the valid workform in c.txt, which is passed over for
    // its extension.
    EXPECT_EQ(list.LoadFolder(dir.Path(), &skipped), 1);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0).GetTitle(), "First");  // name order: A.BWF before b.bwf
    EXPECT_EQ(list.GetAt(0).GetPathName(), dir.File("A.BWF"));
    EXPECT_EQ(skipped, CStringArray{dir.File("d.bwf")});
}
