// The output style document: the bytes of a new style and of its default
// records, round trips, the header and body refusals, the section map and
// its 16-bit limits, damaged section images, and upgrades of files of
// versions 1023 and 1024.

#include <gtest/gtest.h>

#include "formatting/citation_format.h"
#include "formatting/output_style_doc.h"
#include "formatting/output_style_options.h"
#include "framework/file_locations_recent.h"
#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "platform/core/mem_file.h"
#include "storage/db/workform.h"
#include "tests/formatting/record_bytes.h"
#include "tests/formatting/style_test_app.h"
#include "tests/support/legacy/legacy_style_writer.h"

using namespace fmttest;

namespace {

using StyleDocTest = StyleTest;

// The four arguments go in the order flags, size, face, length. The length counts characters of
// the text the run is set on, so in the tests below the lengths of a text's runs add up to the
// text: 4 + 5 for a template of nine characters.
CStyleRun StyleRun(std::uint16_t flags, int size, const char* face, int length) { return CStyleRun(flags, size, face, length); }

// A template with a stored field code of field n.
CString Code(int n) { return CString{'<', '\x01', static_cast<char>(n), '>'}; }


TEST_F(StyleDocTest, NewStyleAndItsDefaultRecordsHaveTheirExactSizes) {
    COutputStyleDoc* doc = NewStyle();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetStoredVersion(), 1025);
    EXPECT_TRUE(doc->GetSectionNumbers().empty());
    const CString path = File("new.bos");
    SaveAndClose(doc, path);
    const Bytes file = ReadAll(path);
    // 585 is the sum of the parts checked below: header 18, empty path 1, in-text section 496,
    // section count 2 and layout 68. The ASSERT also guards the fixed offsets used from here on.
    ASSERT_EQ(file.size(), 585u);
    // Header: magics, tags -1, kind 0x8005, version 1025, empty title and comments.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18),
              ByteString()({0xB4, 0xF4, 0x5C, 0x00, 0x0C, 0xC1, 0x9A, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x80, 0x01,
                            0x04, 0x00, 0x00})
                  .bytes());
    // The empty journal list path, then the in-text section.
    EXPECT_EQ(file[18], 0x00);
    // A default-constructed section is stored by itself and compared with the file's bytes from
    // offset 19, which shows that a new document writes untouched defaults and nothing between
    // path and section.
    CInTextSection inText;
    const Bytes inTextBytes = Store(inText);
    ASSERT_EQ(inTextBytes.size(), 496u);
    EXPECT_EQ(Bytes(file.begin() + 19, file.begin() + 19 + 496), inTextBytes);
    // After its empty template: "(", ")", ";", the byte 1, "-" and the byte 0.
    EXPECT_EQ(Bytes(inTextBytes.begin(), inTextBytes.begin() + 26),
              ByteString().Plain("").Plain("(").Plain(")").Plain(";")({1}).Plain("-")({0}).bytes());
    // No sections, then the layout.
    EXPECT_EQ(file[515], 0x00);
    // The count of sections is a 16-bit word, so an empty map takes two zero bytes, at 515 and
    // 516, and the layout starts at 517.
    EXPECT_EQ(file[516], 0x00);
    CRefListSettings layout;
    const Bytes layoutBytes = Store(layout);
    ASSERT_EQ(layoutBytes.size(), 68u);
    EXPECT_EQ(Bytes(file.begin() + 517, file.end()), layoutBytes);

    COutputStyleSection section;
    EXPECT_EQ(Store(section).size(), 434u);
}

TEST_F(StyleDocTest, DefaultLayoutBytes) {
    CRefListSettings layout;
    // The sizes add up to the 68 bytes of the previous test: 4 for the two leading words, 18 for
    // "Reference List", 16 for four integers, 4 for an empty string, 6 for ". " and 20 for five
    // integers. A string without runs costs four bytes plus its text.
    EXPECT_EQ(Store(layout), ByteString()({0, 0, 0, 0})
                                 .Plain("Reference List")({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})
                                 .Plain("")
                                 .Plain(". ")({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0})
                                 .bytes());
}

TEST_F(StyleDocTest, LayoutAndCitationFormatRefuseAnotherSchemaAndIgnoreTheSecondWord) {
    CRefListSettings layout;
    // A negative value shows that the indent keeps its sign through the archive.
    layout.m_nHangingIndent = -360;
    Bytes bytes = Store(layout);
    bytes[2] = 0x34;  // the ignored word
    CRefListSettings read;
    // A value unlike both the default and the stored one, so the comparison fails if loading
    // leaves the member alone.
    read.m_nStart = 9;
    Load(bytes, read);
    EXPECT_TRUE(read == layout);
    // The schema is the word at bytes 0 and 1, and a value other than 0 is refused with an
    // exception. Byte 2, changed above, belongs to the next word, which has no effect on the
    // result.
    bytes[0] = 1;
    EXPECT_THROW(Load(bytes, read), CArchiveException);

    CCitationFormat format;
    format.m_nSortOrder = 2;
    format.m_nSecond = 77;
    // The separator carries a run over both of its characters, so the round trip covers stored
    // runs as well as plain text.
    format.m_separator.Set("; ", [] {
        CStyleRunArray runs;
        runs.Add(StyleRun(kStyleItalic, 12, "Arial", 2));
        return runs;
    }());
    Bytes cf = Store(format);
    CCitationFormat back;
    Load(cf, back);
    EXPECT_TRUE(back == format);
    cf[0] = 1;
    EXPECT_THROW(Load(cf, back), CArchiveException);
}

TEST_F(StyleDocTest, SectionsAndMembersRoundTripByteForByte) {
    AddWorkform(2, {1, 4, 9, 10});
    COutputStyleDoc* doc = NewStyle();
    ASSERT_NE(doc, nullptr);
    doc->SetTitleText("Round trip");
    doc->SetComments("with runs");
    CStyleRunArray runs;
    runs.Add(StyleRun(kStyleBold, 0, "", 4));
    runs.Add(StyleRun(kStyleItalic | kStyleUnderline, 14, "Times New Roman", 5));
    // Nine characters: the code takes the first four, which the bold run covers, and "<x>, " the
    // other five, which the second run covers. The "<x>" is ordinary text in angle brackets and
    // must survive beside a real code.
    doc->m_inTextSection.m_template.Set(Code(251) + "<x>, ", runs);
    doc->m_inTextSection.m_nSortOrder = CInTextSection::kDateDescending;
    doc->m_inTextSection.m_authorFormat[2].m_listPage.m_nLaterListFirst = 7;
    doc->m_refListSettings.m_nOrder = CRefListSettings::kAuthorDateTitle;
    doc->m_refListSettings.m_prefix.SetText("[");
    doc->m_strJournalListPath = File("Lists/medicine.bjl");
    // The numbers are stored in descending order and expected back in ascending order, so the map
    // sorts them itself. 0xFFFF has to come last, which holds only if the numbers compare as
    // unsigned.
    for (std::uint16_t number : {std::uint16_t(0xFFFF), std::uint16_t(18), std::uint16_t(2), std::uint16_t(0)}) {
        COutputStyleSection s;
        s.m_template.SetText(Code(1) + ". " + Code(4) + " (" + std::to_string(number) + ")");
        s.m_dateFormat[1].m_nYearFormat = kYearFormatFourDigits;
        s.m_titleFormat[3].m_nTitleCase = kTitleCaseUppercase;
        doc->StoreSection(number, s);
    }
    EXPECT_EQ(doc->GetSectionNumbers(), (std::vector<std::uint16_t>{0, 2, 18, 0xFFFF}));
    const CString path = File("round.bos");
    SaveAndClose(doc, path);
    const Bytes first = ReadAll(path);

    COutputStyleDoc* again = Open(path);
    ASSERT_NE(again, nullptr);
    // The path lies below the program folder, so the file holds its relative form. Opening has to
    // join it to the folder again, and the caller sees the full path.
    EXPECT_EQ(again->m_strJournalListPath, File("Lists/medicine.bjl"));
    EXPECT_EQ(again->m_inTextSection.m_template.GetRuns().GetSize(), 2);
    EXPECT_EQ(again->m_inTextSection.m_nSortOrder, CInTextSection::kDateDescending);
    EXPECT_EQ(again->m_inTextSection.m_authorFormat[2].m_listPage.m_nLaterListFirst, 7);
    EXPECT_EQ(again->m_refListSettings.m_nOrder, CRefListSettings::kAuthorDateTitle);
    COutputStyleSection s18;
    EXPECT_TRUE(again->LoadSection(18, s18));
    EXPECT_EQ(s18.m_template.GetText(), Code(1) + ". " + Code(4) + " (18)");
    EXPECT_EQ(s18.m_dateFormat[1].m_nYearFormat, kYearFormatFourDigits);
    // Saved over its own file: the same bytes.
    again->SetModifiedFlag(TRUE);
    ASSERT_TRUE(again->OnSaveDocument(path));
    EXPECT_EQ(ReadAll(path), first);
    again->OnCloseDocument();
}

TEST_F(StyleDocTest, JournalListPathIsStoredRelativeOnlyBelowTheProgramFolder) {
    struct Case {
        CString path;
        CString stored;
    } cases[] = {
        {File("Lists/medicine.bjl"), "Lists/medicine.bjl"},
        {"/elsewhere/lists/law.bjl", "/elsewhere/lists/law.bjl"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        COutputStyleDoc* doc = NewStyle();
        ASSERT_NE(doc, nullptr);
        doc->m_strJournalListPath = c.path;
        const CString path = File("journal.bos");
        SaveAndClose(doc, path);
        const Bytes file = ReadAll(path);
        // Checked before the bytes are touched, since the next lines read the length byte at 18
        // and the text from 19 on. For "Lists/medicine.bjl" that byte is 18 and the text ends at
        // offset 36.
        ASSERT_GT(file.size(), 19 + c.stored.size());
        EXPECT_EQ(file[18], c.stored.size());
        EXPECT_EQ(CString(file.begin() + 19, file.begin() + 19 + static_cast<long>(c.stored.size())), c.stored);
        COutputStyleDoc* back = Open(path);
        ASSERT_NE(back, nullptr);
        // Whatever form went into the file, the reopened document gives back the path that was
        // set, the empty one included.
        EXPECT_EQ(back->m_strJournalListPath, c.path);
        back->OnCloseDocument();
    }
}

TEST_F(StyleDocTest, FilesThatDoNotLoadAreRefusedUnchangedAndNothingStaysOpen) {
    COutputStyleDoc* doc = NewStyle();
    ASSERT_NE(doc, nullptr);
    COutputStyleSection s;
    s.m_template.SetText("abc");
    doc->StoreSection(5, s);
    const CString good = File("good.bos");
    SaveAndClose(doc, good);
    const Bytes sound = ReadAll(good);
    // Where the parts are: header 18, path 1, in-text 496, count 2, record
    // header 4, the image, then the layout (68).
    const std::size_t sectionImage = 18 + 1 + 496 + 2 + 4;
    // Counted back from the end, because the image before it varies with its template. Here the
    // image is 434 + 3 = 437 bytes, so it runs from 521 to 957 and the layout starts at 958.
    const std::size_t layout = sound.size() - 68;

    // Each entry makes one change to a sound file. Numbers are little-endian, so setting byte 14
    // to 2 turns version 0x0401 into 0x0402, which is 1026. The cut in the record header leaves
    // 518 bytes: the whole count and one byte of the four that hold number and length.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"wrong magic", [](Bytes& b) { b[0] ^= 1; }},
        {"tags 0", [](Bytes& b) { b[8] = b[9] = b[10] = b[11] = 0; }},
        {"kind 0x8004", [](Bytes& b) { b[12] = 0x04; }},
        {"version 1026", [](Bytes& b) { b[14] = 0x02; }},
        {"cut in the body", [](Bytes& b) { b.resize(18 + 1 + 200); }},
        {"cut in a section record", [=](Bytes& b) { b.resize(sectionImage + 10); }},
        {"cut in a section record header", [=](Bytes& b) { b.resize(sectionImage - 3); }},
        {"layout schema 1", [=](Bytes& b) { b[layout] = 1; }},
        {"cut in the layout", [=](Bytes& b) { b.resize(layout + 30); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for every case, so that no damage carries over into the next one.
        Bytes bytes = sound;
        c.damage(bytes);
        const CString path = File("bad.bos");
        WriteAll(path, bytes);
        // Cleared each time, so the count below proves that this one failed open showed exactly
        // one message.
        ui.messages.Clear();
        EXPECT_EQ(Open(path), nullptr);
        EXPECT_EQ(ui.messages.Messages().size(), 1u);
        // A refused file must not be rewritten or repaired, and the half-loaded document must be
        // gone from the list of open ones.
        EXPECT_EQ(ReadAll(path), bytes);
        EXPECT_EQ(OpenDocuments(), 0);
    }
}

TEST_F(StyleDocTest, AStyleOpenedForAWindowIsRefusedAndClosed) {
    COutputStyleDoc* doc = NewStyle();
    const CString path = File("window.bos");
    SaveAndClose(doc, path);
    const Bytes before = ReadAll(path);
    ui.messages.Clear();
    // The file was just saved by the program itself and its contents are sound, so the refusal
    // comes from the 0 passed here. It follows the same rules as a damaged file: one message, no
    // document left open, the file untouched.
    EXPECT_EQ(Open(path, 0), nullptr);
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(OpenDocuments(), 0);
    EXPECT_EQ(ReadAll(path), before);
}

TEST_F(StyleDocTest, LaterRecordsOfANumberReplaceEarlierOnes) {
    legacy::LegacyStyle style;
    COutputStyleSection a, b;
    a.m_template.SetText("first");
    b.m_template.SetText("second");
    // Two records with the same number need the legacy writer, which takes a list. A document
    // cannot produce such a file, since it keeps one image for each number.
    style.sections = {{3, a}, {3, b}};
    const CString path = File("twice.bos");
    WriteAll(path, legacy::WriteLegacyStyle(1024, style));
    COutputStyleDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    // The number is listed once, and the image of the record read last is the one that stays.
    EXPECT_EQ(doc->GetSectionNumbers(), std::vector<std::uint16_t>{3});
    COutputStyleSection read;
    EXPECT_TRUE(doc->LoadSection(3, read));
    EXPECT_EQ(read.m_template.GetText(), "second");
}

TEST_F(StyleDocTest, LoadSectionTellsWhetherTheImageReadWhole) {
    COutputStyleDoc* doc = NewStyle();
    ASSERT_NE(doc, nullptr);
    // Nothing stored: the caller's section is left exactly as it was.
    COutputStyleSection mine;
    mine.m_template.SetText("mine");
    mine.m_keywordFormat.m_strSeparator.SetText("; ");
    // TRUE here does not mean that a section was found, only that no read failed. A caller who
    // needs to know whether number 7 is stored has to ask HasSection.
    EXPECT_TRUE(doc->LoadSection(7, mine));
    EXPECT_EQ(mine.m_template.GetText(), "mine");
    EXPECT_EQ(mine.m_keywordFormat.m_strSeparator.GetText(), "; ");

    // A cut image: what was read before the cut, defaults for the rest.
    COutputStyleSection stored;
    stored.m_template.SetText("kept");
    stored.m_authorFormat[0].m_listPage.m_nListFirst = 3;
    stored.m_pageNumberFormat.m_nRangeFormat = kPageRangeMLA;
    Bytes image;
    {
        CMemFile f;
        CArchive ar(&f, CArchive::store);
        stored.Serialize(ar);
        ar.Close();
        image = f.GetBytes();
    }
    // The 40 bytes taken off the end hold the page number format, while the template and the first
    // author format lie before the cut.
    image.resize(image.size() - 40);
    // Put the cut image in through a file of the current version.
    Bytes file = ByteString()({0xB4, 0xF4, 0x5C, 0x00, 0x0C, 0xC1, 0x9A, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x80,
                               0x01, 0x04, 0x00, 0x00, 0x00})
                     .bytes();
    CInTextSection inText;
    const Bytes inTextBytes = Store(inText);
    file.insert(file.end(), inTextBytes.begin(), inTextBytes.end());
    // The count 1, the number 9 and the image length, each with its low byte first. The length is
    // that of the cut image (434 + 4 - 40 = 398, so 0x8E, 0x01), which keeps the file itself well
    // formed. Opening it succeeds, and the damage comes to light when LoadSection reads the image.
    file.insert(file.end(), {1, 0, 9, 0, static_cast<BYTE>(image.size() & 0xFF), static_cast<BYTE>(image.size() >> 8)});
    file.insert(file.end(), image.begin(), image.end());
    CRefListSettings layout;
    const Bytes layoutBytes = Store(layout);
    file.insert(file.end(), layoutBytes.begin(), layoutBytes.end());
    const CString path = File("cut-section.bos");
    WriteAll(path, file);
    COutputStyleDoc* opened = Open(path);
    ASSERT_NE(opened, nullptr);
    COutputStyleSection read;
    EXPECT_FALSE(opened->LoadSection(9, read));
    EXPECT_EQ(read.m_template.GetText(), "kept");
    EXPECT_EQ(read.m_authorFormat[0].m_listPage.m_nListFirst, 3);
    // The MLA format was stored but lay beyond the cut, so the member has its default. LoadSection
    // returns FALSE and still hands over what it could read.
    EXPECT_EQ(read.m_pageNumberFormat.m_nRangeFormat, kPageRangeFull);
}

TEST_F(StyleDocTest, StoreSectionRefusesWhatSixteenBitsCannotHold) {
    // The workform gives number 4 a name, which the refusal message is expected to contain.
    AddWorkform(4, {1, 4});
    COutputStyleDoc* doc = NewStyle();
    ASSERT_NE(doc, nullptr);
    COutputStyleSection small;
    small.m_template.SetText("small");
    doc->StoreSection(4, small);
    const Bytes before = doc->GetSectionImage(4);

    // An image of exactly 65,535 bytes fits; one byte more does not.
    COutputStyleSection big;
    const std::size_t overhead = Store(big).size() - 4;  // less the empty template (4 bytes; one this long takes 8 + its length)
    // With an overhead of 434 - 4 = 430 bytes, the template gets 65,097 characters, and 430 + 8 +
    // 65,097 is exactly 65,535.
    big.m_template.SetText(CString(65535 - overhead - 8, 'x'));
    ASSERT_EQ(Store(big).size(), 65535u);
    doc->StoreSection(4, big);
    EXPECT_EQ(doc->GetSectionImage(4).size(), 65535u);
    // Puts the small image back, so that the comparison after the refused store has a known
    // earlier state.
    doc->StoreSection(4, small);

    big.m_template.SetText(CString(65535 - overhead - 8 + 1, 'x'));
    ui.messages.Clear();
    // The message has already been shown when the exception arrives, so a caller has to abandon
    // the store but need not report it again.
    EXPECT_THROW(doc->StoreSection(4, big), CUserException);
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_NE(ui.messages.Messages()[0].text.find("Workform 4"), CString::npos);
    // The size is checked before the map is changed: a refused store leaves the earlier image in
    // place.
    EXPECT_EQ(doc->GetSectionImage(4), before);

    // 65,535 sections fit, a 65,536th does not (replacing one still does).
    for (std::uint32_t n = 0; n < 0xFFFF; ++n) doc->StoreSection(static_cast<std::uint16_t>(n), small);
    // The loop ran from 0 to 0xFFFE. Number 4 was stored before and is merely replaced, so it does
    // not count twice.
    EXPECT_EQ(doc->GetSectionNumbers().size(), 65535u);
    doc->StoreSection(17, small);
    // 0xFFFF is the one number still free. Its section would be the 65,536th, and a 16-bit count
    // would wrap to 0 in the file.
    EXPECT_THROW(doc->StoreSection(0xFFFF, small), CUserException);
    EXPECT_FALSE(doc->HasSection(0xFFFF));
    // The limit is on the number of sections held, so removing one makes room for the number that
    // was just refused.
    doc->RemoveSection(17);
    doc->StoreSection(0xFFFF, small);
    EXPECT_TRUE(doc->HasSection(0xFFFF));
}

TEST_F(StyleDocTest, ASaveRefusesAnImageThatGrewPastSixteenBitsAndLeavesTheFile) {
    // A version 1024 image of 65,535 bytes whose records are cut short: the
    // upgrade keeps its long template and gives the rest defaults, so the
    // image in the current layout no longer fits.
    AddWorkform(6, {1, 4});
    COutputStyleSection big;
    // The template takes 8 + 65,427 bytes, which leaves 100 of the 65,535 for all the other
    // records of the old image. In the current layout those need 430 bytes, so the upgraded image
    // comes to 65,865.
    big.m_template.SetText(CString(65535 - 8 - 100, 'x'));
    Bytes image = legacy::WriteLegacySectionImage(1024, big);
    image.resize(65535);
    legacy::LegacyStyle style;
    Bytes file = legacy::WriteLegacyStyle(1024, style);
    // Put the record in by hand: the count, then number, length and image,
    // before the 68 bytes of the layout.
    const std::size_t countAt = file.size() - 68 - 2;
    // The low byte of the count is enough, as the style was written without sections and the high
    // byte is already 0.
    file[countAt] = 1;
    Bytes record = {6, 0, 0xFF, 0xFF};
    record.insert(record.end(), image.begin(), image.end());
    file.insert(file.begin() + static_cast<long>(countAt + 2), record.begin(), record.end());
    const CString path = File("grown.bos");
    WriteAll(path, file);
    COutputStyleDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    // Loading does not apply the limit: the document holds the oversized image in memory, and the
    // refusal comes when it is saved.
    EXPECT_GT(doc->GetSectionImage(6).size(), 65535u);
    ui.messages.Clear();
    doc->SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc->OnSaveDocument(path));
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_NE(ui.messages.Messages()[0].text.find("\"Workform 6\""), CString::npos) << ui.messages.Messages()[0].text;
    // The sizes have to be checked before the target is opened for writing, or the old file would
    // already be lost. For the same reason the save under a new name below leaves no file behind.
    EXPECT_EQ(ReadAll(path), file);
    const CString other = File("grown-copy.bos");
    EXPECT_FALSE(doc->OnSaveDocument(other));
    EXPECT_FALSE(CFile::Exists(other));
    // A failed save keeps the document open, so the test has to close it.
    doc->OnCloseDocument();
}

TEST_F(StyleDocTest, OlderFilesSaveAsCurrentWithTheirCodesAdjusted) {
    // Workform 2 uses field 10 and not 9; workform 8 uses 7 and 10, not 9 or
    // 11; workform 3 uses both 9 and 10.
    AddWorkform(2, {1, 4, 10});
    AddWorkform(8, {1, 4, 7, 10});
    AddWorkform(3, {1, 4, 9, 10});
    for (std::uint16_t version : {std::uint16_t(1023), std::uint16_t(1024)}) {
        SCOPED_TRACE(version);
        legacy::LegacyStyle style;
        style.title = "Old";
        style.inText.m_template.SetText(Code(9) + Code(251));
        style.inText.m_titleFormat[0].m_nTitleCase = kTitleCaseLowercase;
        style.inText.m_journalFormat.m_nTitleCase = kTitleCaseUppercase;
        style.layout.m_nStart = 5;
        // The runs cover 2 + 13 = 15 characters, the whole text below. The upgrade swaps codes of
        // equal length, so both runs must come through with their lengths unchanged.
        CStyleRunArray runs;
        runs.Add(StyleRun(kStyleBold, 0, "", 2));
        runs.Add(StyleRun(0, 9, "Arial", 13));
        auto section = [&](const CString& text) {
            COutputStyleSection s;
            s.m_template.Set(text, runs);
            s.m_journalFormat.m_nTitleCase = kTitleCaseHeadline;
            s.m_dateFormat[0].m_nFirstComponent = kDateComponentMonth;
            return s;
        };
        const CString text = "a " + Code(9) + Code(10) + Code(9) + "x";  // 15 characters
        // The same text goes into all four sections, so any difference after the upgrade comes
        // from the fields that each number's workform uses.
        style.sections = {{2, section(text)}, {8, section(text)}, {3, section(text)}, {0xFFFF, section(text)}};
        const CString path = File("old.bos");
        WriteAll(path, legacy::WriteLegacyStyle(version, style));

        COutputStyleDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        // The document reports the current version as soon as it is open, since the upgrade
        // happens during loading and not at the first save.
        EXPECT_EQ(doc->GetStoredVersion(), 1025);
        const auto templateOf = [&](std::uint16_t n) {
            COutputStyleSection s;
            EXPECT_TRUE(doc->LoadSection(n, s));
            EXPECT_EQ(s.m_template.GetRuns().GetSize(), 2);
            EXPECT_EQ(s.m_template.GetRuns()[1].length, 13);
            EXPECT_EQ(s.m_dateFormat[0].m_nFirstComponent, kDateComponentMonth);
            // From a version 1023 file, this title format takes the case that the section set in
            // its journal format. A version 1024 file has a value of its own for it, here the
            // default.
            EXPECT_EQ(s.m_titleFormat[1].m_nTitleCase, version < 1024 ? kTitleCaseHeadline : kTitleCaseUnchanged);
            return s.m_template.GetText();
        };
        EXPECT_EQ(templateOf(2), "a " + Code(10) + Code(10) + Code(10) + "x");
        // Both codes end as 7, including the 10 that this workform does have. In workform 2 above,
        // the 9s become 10 and the existing 10 stays.
        EXPECT_EQ(templateOf(8), "a " + Code(7) + Code(7) + Code(7) + "x");
        // A workform with both fields gives no reason to change a code, so the text comes back as
        // it was written.
        EXPECT_EQ(templateOf(3), text);
        EXPECT_EQ(templateOf(0xFFFF), text);  // "<Default>" uses field 9
        // The in-text template is never adjusted.
        EXPECT_EQ(doc->m_inTextSection.m_template.GetText(), Code(9) + Code(251));
        EXPECT_EQ(doc->m_inTextSection.m_nSortOrder, 0);
        EXPECT_EQ(doc->m_inTextSection.m_titleFormat[0].m_nTitleCase, kTitleCaseLowercase);
        // The same rule as for the sections, with the in-text section's own values: uppercase from
        // its journal format for 1023, its default for 1024. Entry 0 was set explicitly and keeps
        // its value from both versions.
        EXPECT_EQ(doc->m_inTextSection.m_titleFormat[1].m_nTitleCase,
                  version < 1024 ? kTitleCaseUppercase : kTitleCaseHeadline);
        // The start number 5 does not survive in a version 1023 file, and the layout comes up with
        // 1.
        EXPECT_EQ(doc->m_refListSettings.m_nStart, version < 1024 ? 1 : 5);

        // Saved, it is a file of the current version with current images.
        const CString saved = File("saved.bos");
        ASSERT_TRUE(doc->OnSaveDocument(saved));
        doc->OnCloseDocument();
        const Bytes out = ReadAll(saved);
        // Bytes 14 and 15 together read 0x0401, which is version 1025.
        EXPECT_EQ(out[14], 0x01);
        EXPECT_EQ(out[15], 0x04);
        COutputStyleDoc* reread = Open(saved);
        ASSERT_NE(reread, nullptr);
        COutputStyleSection s2;
        EXPECT_TRUE(reread->LoadSection(2, s2));
        EXPECT_EQ(s2.m_template.GetText(), "a " + Code(10) + Code(10) + Code(10) + "x");
        // Rebuilds the expected section from the same settings. The template is copied because its
        // codes were adjusted, and the one title case because it depends on the old version.
        // Comparing whole images then proves that every other byte is what a current section would
        // store.
        COutputStyleSection fresh = section("");
        fresh.m_template = s2.m_template;
        fresh.m_titleFormat[1].m_nTitleCase = s2.m_titleFormat[1].m_nTitleCase;
        EXPECT_EQ(reread->GetSectionImage(2), Store(fresh));
        reread->OnCloseDocument();
    }
}

TEST_F(StyleDocTest, ReplaceStoredFieldCodeStopsAtTheFirstNul) {
    CStyledString s;
    // The NUL is built with a count, because a string literal would end at it. The text is nine
    // characters long, with the same code on either side.
    s.SetText(Code(9) + CString(1, '\0') + Code(9));
    // The result is the number of codes replaced. The second code matches too, but it lies behind
    // the NUL and is neither counted nor changed.
    EXPECT_EQ(ReplaceStoredFieldCode(s, 9, 10), 1);
    EXPECT_EQ(s.GetText(), Code(10) + CString(1, '\0') + Code(9));
}

TEST_F(StyleDocTest, APathNamedForTheRecentListsEntersRecentStyles) {
    COutputStyleDoc* doc = NewStyle();
    ASSERT_NE(doc, nullptr);
    doc->SetPathName(File("listed.bos"), FALSE);
    // The list is shared and may hold entries from elsewhere, so the test looks at the first entry
    // and does not expect an empty list.
    EXPECT_TRUE(GetRecentStyles().GetEntries().empty() || GetRecentStyles().GetEntries()[0] != File("listed.bos"));
    doc->SetPathName(File("listed.bos"), TRUE);
    ASSERT_FALSE(GetRecentStyles().GetEntries().empty());
    // A path set with TRUE goes to the front. The title follows from the file name without its
    // extension.
    EXPECT_EQ(GetRecentStyles().GetEntries()[0], File("listed.bos"));
    EXPECT_EQ(doc->GetTitle(), "listed");
}

TEST_F(StyleDocTest, EditorSettingsDefaults) {
    // The settings are globals, so they are reset before their defaults are checked, and again at
    // the end so that the changed value does not reach another test.
    ResetOutputStyleOptions();
    EXPECT_EQ(g_StyleDefaultFontName.Get(), "Times New Roman");
    EXPECT_EQ(g_StyleDefaultFontSize.Get(), 10);
    EXPECT_EQ(g_StyleViewInvisibles.Get(), 0);
    g_StyleViewInvisibles.Set(1);
    // Set writes through to the profile at once; no separate save is needed.
    EXPECT_EQ(ui.profile.GetInt("OutputStyle Options", "View Invisibles"), 1);
    ResetOutputStyleOptions();
}

}  // namespace
