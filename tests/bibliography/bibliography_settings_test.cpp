// The stored objects 2000-2003 byte for byte, the version-0 page layout, the
// refused images, the printed-field table and the checks on stored values.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bibliography/bibliography_settings.h"
#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"
#include "tests/formatting/record_bytes.h"

namespace {

using fmttest::Bytes;
using fmttest::Load;
using fmttest::Store;

// "00 0a ff" -> bytes; spaces and '|' are ignored.
Bytes Hex(std::string_view text) {
    Bytes out;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    // Two digits make one byte, and the bound i + 1 < size leaves out an odd digit at the end, so
    // each byte in a literal needs both its digits: "0a", not "a".
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Bytes as hex, for failure messages that show where images differ.
std::string ToHex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (BYTE b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

// Joins images end to end with nothing between them. A nested object's image therefore sits whole
// inside its owner's, which lets the tests compute offsets by adding sizes.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Loads the bytes into a fresh T and turns the outcome into a number the tables can compare: the
// cause of the archive exception, or -1 when the load finishes. An exception of another type
// passes through and fails the test.
template <class T>
int LoadCause(const Bytes& bytes) {
    T object;
    try {
        Load(bytes, object);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

// The default reference-list layout (titled "Reference List", record-number
// order ascending, numbered from 1, suffix ". ", right-aligned, single
// spacing, a single line after).
const Bytes kDefaultRefList = Hex(
    "0000 0000"
    "0e 5265666572656e6365204c697374 00 0e00"
    "00000000 01000000 01000000 01000000"
    "00 01 0000"
    "02 2e20 00 0200"
    "01000000 00000000 00000000 00000000 01000000");
// 39 bytes: two header words (4), six int32 values (24), the six-byte short-form field set, four
// bytes and one last byte. The test of refused images cuts inside the six-byte set, so it depends
// on these sizes.
const Bytes kDefaultFields = Hex(
    "0000 0000"
    "00000000 01000000 00000000 00000000 00000000 00000000"
    "000000000000"
    "00000000"
    "00");
// The second header word is 1 here, the layout version that stores nine int32 values: four
// margins, then five page-number values. Integers are little-endian, low byte first.
const Bytes kDefaultPageLayout = Hex(
    "0000 0100"
    "a0050000 a0050000 a0050000 a0050000"
    "01000000 01000000 01000000 01000000 01000000");
// The settings' own part takes 25 bytes: header 4, empty string 1, font name 16 with its length
// byte, int32 4. The three nested images follow. They must be defined above this constant, since
// namespace-scope objects of one source file that need run-time initialization are initialized in
// order of definition.
const Bytes kDefaultSettings = Cat({Hex("0000 0000 00"
                                        "0f 54696d6573204e657720526f6d616e"
                                        "0a000000"),
                                    kDefaultRefList, kDefaultFields, kDefaultPageLayout});
const Bytes kDefaultSubject = Hex(
    "0000 0000"
    "01000000 00000000 01000000 00000000 00000000 00000000 00000000"
    "00 01 0000"
    "02 0d0d 00 0200"
    "0100 00000000 0000 0000");
// Three delimiter strings, then an int32 and a fourth string. Each one-character string takes five
// bytes: length, character, a zero byte and a two-byte word.
const Bytes kDefaultCitation = Hex(
    "0000 0000 00000000 00000000"
    "01 28 00 0100 | 01 29 00 0100 | 01 3b 00 0100"
    "01000000 01 2d 00 0100");

}  // namespace

TEST(BibliographySettings, DefaultObjectsStoreTheirImagesAndReadThemBack) {
    CBibliographySettings bib;
    EXPECT_EQ(ToHex(Store(bib)), ToHex(kDefaultSettings));

    CSubjectBibliographySettings subject;
    // A derived settings object writes its own two header words first, then the complete image of
    // the base settings, then its own section.
    const Bytes subjectImage = Cat({Hex("0000 0000"), kDefaultSettings, kDefaultSubject});
    EXPECT_EQ(ToHex(Store(subject)), ToHex(subjectImage));

    // Copy Special starts in "Author/Date/Title" order (the int32 after the
    // title of the embedded layout).
    CCitationSettings copySpecial;
    Bytes citationSettings = kDefaultSettings;
    // Header 4, empty path 1, font name 16 and size 4 lead to the nested layout at 25; its header
    // 4 and title 18 put the order at 47. Writing the low byte is enough, as the other three are
    // zero. A default title of another length moves this offset.
    const std::size_t orderAt = 4 + 1 + 16 + 4 + 4 + 18;
    citationSettings[orderAt] = 2;
    EXPECT_EQ(ToHex(Store(copySpecial)), ToHex(Cat({Hex("0000 0000"), citationSettings, kDefaultCitation})));

    // A changed object reads back equal and stores the same bytes again.
    CSubjectBibliographySettings changed;
    // Values are changed in the base, in each nested section and in the subject section, so a
    // member skipped by either Store or Load shows up as a difference after the round trip.
    changed.m_strStylePath = "/styles/Harvard.bos";
    changed.m_strFontName = "Arial";
    changed.m_nFontSize = 12;
    changed.m_refList.m_title = "Works Cited";
    changed.m_fields.m_bUseShortForm = 1;
    changed.m_fields.m_shortFormFields.Add(0);
    changed.m_fields.m_shortFormFields.Add(47);
    changed.m_fields.m_strText = "kept";
    changed.m_pageLayout.m_nNumberAlignment = CPageLayoutSettings::kRight;
    changed.m_subject.m_textBefore = "Term: ";
    changed.m_subject.m_countStyle = 6;
    const Bytes image = Store(changed);
    CSubjectBibliographySettings back;
    Load(image, back);
    EXPECT_TRUE(back == changed);
    EXPECT_EQ(ToHex(Store(back)), ToHex(image));
    // Field code 47 is the highest bit of the six-byte set: 47 / 8 gives byte 5 and 47 % 8 gives
    // bit 7, hence 0x80.
    EXPECT_EQ(back.m_fields.m_shortFormFields.GetBytes()[5], 0x80);
}

TEST(BibliographySettings, AssignmentAndCopyKeepEveryMember) {
    CCitationSettings a;
    // A lost copy shows only in a member that differs from its default, so the base, the citation
    // section and a nested section each get one such value.
    a.m_strStylePath = "x.bos";
    a.m_citation.m_nSecond = 9;
    a.m_pageLayout.m_nTopMargin = 99;
    CCitationSettings b(a);
    EXPECT_TRUE(b == a);
    CCitationSettings c;
    c = a;
    EXPECT_TRUE(c == a);
    // Self-assignment has to leave the object as it was, which an assignment that clears its
    // target before copying would not do.
    c = c;
    EXPECT_TRUE(c == a);
}

TEST(BibliographySettings, VersionZeroPageLayoutKeepsThePageNumberValues) {
    // The second header word is 0, so only the four margins follow and the image ends after 20
    // bytes. The page-number values checked below come from the constructor, not from the file.
    const Bytes old = Hex("0000 0000 10000000 20000000 30000000 40000000");
    CPageLayoutSettings fresh;
    Load(old, fresh);
    EXPECT_EQ(fresh.m_nLeftMargin, 0x10);
    EXPECT_EQ(fresh.m_nTopMargin, 0x20);
    EXPECT_EQ(fresh.m_nRightMargin, 0x30);
    EXPECT_EQ(fresh.m_nBottomMargin, 0x40);
    EXPECT_EQ(fresh.m_bPageNumbers, 1);
    EXPECT_EQ(fresh.m_nFirstPageNumber, 1);
    EXPECT_EQ(fresh.m_bTitlePage, 1);
    EXPECT_EQ(fresh.m_nNumberPosition, CPageLayoutSettings::kFooter);
    EXPECT_EQ(fresh.m_nNumberAlignment, CPageLayoutSettings::kCenter);

    // Over an object already holding other values, those stay.
    CPageLayoutSettings used;
    // Loading version 0 must leave these members untouched rather than reset them. A caller that
    // wants the defaults has to load into a new object.
    used.m_bPageNumbers = 0;
    used.m_nFirstPageNumber = 5;
    Load(old, used);
    EXPECT_EQ(used.m_bPageNumbers, 0);
    EXPECT_EQ(used.m_nFirstPageNumber, 5);
    // Written again, it takes the current layout (version 1, all nine values).
    EXPECT_EQ(Store(fresh).size(), 4u + 36u);
}

TEST(BibliographySettings, ForeignSchemaAndShortFieldSectionAreRefused) {
    struct Case {
        const char* what;
        Bytes image;
        int cause;
    };
    // Takes the image by value, so the shared constants stay unchanged and each case differs from
    // a good image in one byte.
    auto withByte = [](Bytes b, std::size_t at, BYTE v) {
        b[at] = v;
        return b;
    };
    // Counted back from the end: 172 bytes in all, less 40 for the page layout gives 132, less 39
    // for the fields gives 93. Both offsets follow when the parts in front change length.
    const std::size_t fieldsAt = kDefaultSettings.size() - kDefaultPageLayout.size() - kDefaultFields.size();
    const std::size_t layoutAt = kDefaultSettings.size() - kDefaultPageLayout.size();
    // Stops after the fields header (4), the six int32 values (24) and five of the set's six
    // bytes, so the read of the set runs into the end of the file.
    const Bytes shortFields(kDefaultSettings.begin(), kDefaultSettings.begin() + fieldsAt + 4 + 24 + 5);
    // The first header word of each object is its schema and must be 0; a bad one in a nested
    // object refuses the whole load. The settings' second word is not checked, so 0x7f there still
    // loads.
    const Case cases[] = {
        {"settings schema 1", withByte(kDefaultSettings, 0, 1), CArchiveException::badSchema},
        {"layout schema 1", withByte(kDefaultSettings, 4 + 1 + 16 + 4, 1), CArchiveException::badSchema},
        {"fields schema 1", withByte(kDefaultSettings, fieldsAt, 1), CArchiveException::badSchema},
        {"page layout schema 1", withByte(kDefaultSettings, layoutAt, 1), CArchiveException::badSchema},
        {"five bytes of the short-form set", shortFields, CArchiveException::endOfFile},
        {"second word of any value", withByte(kDefaultSettings, 2, 0x7f), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(LoadCause<CBibliographySettings>(c.image), c.cause) << c.what;

    // The same rule for derived objects: first the schema of the subject section behind valid base
    // settings, then the outermost schema of the citation settings.
    const Bytes subjectBad = Cat({Hex("0000 0000"), kDefaultSettings, withByte(kDefaultSubject, 0, 1)});
    EXPECT_EQ(LoadCause<CSubjectBibliographySettings>(subjectBad), CArchiveException::badSchema);
    const Bytes citationBad = Cat({Hex("0100 0000"), kDefaultSettings, kDefaultCitation});
    EXPECT_EQ(LoadCause<CCitationSettings>(citationBad), CArchiveException::badSchema);
}

TEST(BibliographySettings, PrintedFields) {
    auto fields = [](int rn, int notes, int abs, int call, int kw, int shortForm, CFieldSet set) {
        CBibliographyFieldSettings f;
        f.m_bShowRecordNumbers = rn;
        f.m_bShowNotes = notes;
        f.m_bShowAbstract = abs;
        f.m_bShowCallNumber = call;
        f.m_bShowKeywords = kw;
        f.m_bUseShortForm = shortForm;
        f.m_shortFormFields = set;
        return f.GetPrintedFields();
    };
    CFieldSet allButOptional(CFieldSet::kAllFields);
    // These five codes are printed only when their switch is on. The cases tie 42 to the notes and
    // 43 to the abstract; notes are the only optional field on by default.
    for (int code : {0, 42, 43, 44, 45}) allButOptional.Remove(code);
    CFieldSet defaults = allButOptional;
    defaults.Add(42);
    CFieldSet shortSet;
    for (int code : {0, 1, 4, 42, 43}) shortSet.Add(code);
    // From {0, 1, 4, 42, 43} with only the abstract switched on, 0 and 42 drop out and 43 stays,
    // leaving {1, 4, 43}. The short-form set narrows the fields but never overrides a switch that
    // is off.
    CFieldSet shortPrinted;
    for (int code : {1, 4, 43}) shortPrinted.Add(code);

    struct Case {
        const char* what;
        CFieldSet got, want;
    };
    const Case cases[] = {
        {"everything off, no short form", fields(0, 0, 0, 0, 0, 0, {}), allButOptional},
        {"defaults", CBibliographyFieldSettings().GetPrintedFields(), defaults},
        {"everything on", fields(1, 1, 1, 1, 1, 0, {}), CFieldSet(CFieldSet::kAllFields)},
        {"short form, empty set", fields(1, 1, 1, 1, 1, 1, {}), CFieldSet()},
        {"short form: the set less the hidden optional fields", fields(0, 0, 1, 0, 0, 1, shortSet), shortPrinted},
        {"a short-form set kept while the short form is off", fields(0, 1, 0, 0, 0, 0, shortSet), defaults},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.got == c.want) << c.what;
}

TEST(BibliographySettings, StoredValuesOutsideTheirRangesAreBroughtIn) {
    // Two kinds of correction are covered. Measures move to the nearest limit, such as font size
    // 100 to 72 or top margin -5 to 0; choices outside their list fall back to a fixed value, such
    // as order 12 to kRecordNumber.
    CCitationSettings s;
    s.m_nFontSize = 100;
    s.m_refList.m_nStart = 0;
    s.m_refList.m_nOrder = 12;
    s.m_refList.m_nAlignment = -1;
    s.m_refList.m_nFirstIndent = -720;
    s.m_refList.m_nHangingIndent = 0x7fffffff;
    s.m_refList.m_nLineSpacing = 3;
    s.m_refList.m_nSpaceAfter = 5;
    s.m_pageLayout.m_nLeftMargin = 0x7ffffff0;
    s.m_pageLayout.m_nTopMargin = -5;
    s.m_pageLayout.m_nNumberPosition = 2;
    s.m_pageLayout.m_nNumberAlignment = 7;
    s.m_citation.m_nSortOrder = 4;
    // One call on the outer object has to reach the nested layout, page layout and citation
    // sections as well.
    s.CheckStoredValues();
    EXPECT_EQ(s.m_nFontSize, 72);
    EXPECT_EQ(s.m_refList.m_nStart, 1);
    EXPECT_EQ(s.m_refList.m_nOrder, CRefListSettings::kRecordNumber);
    EXPECT_EQ(s.m_refList.m_nAlignment, CRefListSettings::kAlignRight);
    EXPECT_EQ(s.m_refList.m_nFirstIndent, 0);
    EXPECT_EQ(s.m_refList.m_nHangingIndent, 11520);
    EXPECT_EQ(s.m_refList.m_nLineSpacing, 0);
    EXPECT_EQ(s.m_refList.m_nSpaceAfter, 1);
    EXPECT_EQ(s.m_pageLayout.m_nLeftMargin, 11520);
    EXPECT_EQ(s.m_pageLayout.m_nTopMargin, 0);
    EXPECT_EQ(s.m_pageLayout.m_nNumberPosition, CPageLayoutSettings::kFooter);
    EXPECT_EQ(s.m_pageLayout.m_nNumberAlignment, CPageLayoutSettings::kCenter);
    EXPECT_EQ(s.m_citation.m_nSortOrder, 0);

    // Values inside their ranges stay as they are.
    CSubjectBibliographySettings fine;
    fine.m_nFontSize = 2;
    fine.m_refList.m_nStart = 32767;
    // A hanging indent may be negative, unlike the first indent above, where -720 became 0.
    fine.m_refList.m_nHangingIndent = -720;
    fine.m_pageLayout.m_nRightMargin = 0;
    fine.m_subject.m_nRecordNumbersOnNextLine = 1;
    const CSubjectBibliographySettings before = fine;
    fine.CheckStoredValues();
    EXPECT_TRUE(fine == before);
    fine.m_subject.m_nRecordNumbersOnNextLine = 9;
    fine.CheckStoredValues();
    EXPECT_EQ(fine.m_subject.m_nRecordNumbersOnNextLine, 0);
}
