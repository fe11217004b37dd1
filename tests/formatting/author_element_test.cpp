// Author fields: names parsed and printed under every name order, initials
// and capitals value; lists abbreviated, separated and wrapped in their
// texts; empty and repeated author lists; the in-text element's first and
// later citations.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formatting/author_element.h"
#include "formatting/author_format.h"
#include "formatting/output_sink.h"
#include "formatting/record_formatter.h"
#include "storage/db/db_record.h"
#include "tests/formatting/recording_writer.h"

namespace {

using fmttest::RecordingWriter;
using Options = CAuthorElement::Options;

// Builds a record from pairs of field number and text. The returned pointer owns the record, so
// the record's own auto-delete flag is cleared before any field is set.
std::unique_ptr<DBRecord> MakeRecord(const std::vector<std::pair<int, std::string>>& fields) {
    auto record = std::make_unique<DBRecord>();
    record->m_bAutoDelete = false;
    for (const auto& [f, text] : fields) record->SetField(f, CStyledString(CString(text)));
    return record;
}

// A formatter writing to a recording writer, its sink made.
struct Harness {
    // The writer is handed over before the sink is made, and numbering is off, so the expected
    // strings in the tests hold no entry number.
    Harness() {
        formatter.SetWriter(&writer);
        formatter.SetNumberingFlag(FALSE);
        formatter.CreateSink();
    }
    // What element prints for record as the single field of an entry.
    std::string Run(CStyleElement& element, const DBRecord& record) {
        // Each run starts with an empty recording and with the first field still pending, so the
        // element prints as though it opened the entry. Whatever earlier runs left elsewhere in
        // the formatter stays, which the tests of repeated authors rely on.
        writer.all.clear();
        formatter.m_bFirstFieldPending = TRUE;
        // An element that reports itself empty is not formatted at all, so its before and after
        // texts do not appear either. Tests that expect an empty string depend on this check.
        if (!element.IsEmpty(record, formatter)) element.Format(formatter, record);
        formatter.GetSink().Reset();
        return writer.all;
    }
    // What a list prints as one entry.
    std::string Entry(CElementList& list, const DBRecord& record) {
        // Unlike Run, the list itself decides which of its elements are empty and how they affect
        // each other, as when a title takes the author's place. Calling this repeatedly on one
        // Harness gives consecutive entries of one bibliography.
        writer.all.clear();
        formatter.m_bFirstFieldPending = TRUE;
        list.FormatEntry(formatter, record);
        return writer.all;
    }
    // Declared before the formatter, which is given its address: members are destroyed in reverse
    // order, so the writer outlives the formatter.
    RecordingWriter writer;
    CRecordFormatter formatter;
};

// Prints field as author field 1 with a Harness and element of its own, so no previous author list
// can carry over from one case to the next.
std::string Names(const std::string& field, const Options& options) {
    Harness h;
    CAuthorElement element(1);
    element.SetOptions(options);
    return h.Run(element, *MakeRecord({{1, field}}));
}

// Gives the first and the other authors the same codes. Order: 0 first names first, 1 last name
// and comma first, 2 the same without comma, 3 last name only. Initials: 0 names as stored, 1
// middle names only, 2 periods and spaces, 3 periods, 4 spaces, 5 neither. Capitals: 0 as stored,
// 1 last name, 2 whole name. The three separators differ, so the output shows which one was
// chosen.
Options NameOptions(int order, int initials, int capitals) {
    Options o;
    o.firstOrder = o.otherOrder = order;
    o.firstInitials = o.otherInitials = initials;
    o.firstCapitals = o.otherCapitals = capitals;
    o.twoSeparator = CStyledString(" & ");
    o.separator = CStyledString(", ");
    o.lastSeparator = CStyledString(", and ");
    return o;
}

TEST(AuthorNames, EveryOrderInitialsAndCapitalsValue) {
    struct Case {
        const char* field;
        int order, initials, capitals;
        const char* out;
    };
    // A hyphenated name gives two initials only if a capital follows the hyphen: Jean-Paul becomes
    // J.-P. but Jean-paul becomes J. A stored abbreviation such as Wm. is not cut to W. A name
    // without a comma is all last name, so initials leave it alone. "=," opens a suffix, which
    // order 3 drops and only capitals 2 changes. A leading "=" marks a literal name that no option
    // alters. In these literals a hex escape swallows every hex digit after it, so a new name with
    // a letter from a to f there needs a split string.
    const std::vector<Case> cases = {
        {"Smith, John Paul", 1, 0, 0, "Smith, John Paul"},
        {"Smith, John Paul", 1, 1, 0, "Smith, John P."},
        {"Smith, John Paul", 1, 2, 0, "Smith, J. P."},
        {"Smith, John Paul", 1, 3, 0, "Smith, J.P."},
        {"Smith, John Paul", 1, 4, 0, "Smith, J P"},
        {"Smith, John Paul", 1, 5, 0, "Smith, JP"},
        {"Smith, John Paul", 0, 5, 0, "JP Smith"},
        {"Smith, John Paul", 0, 0, 1, "John Paul SMITH"},
        {"Smith, John Paul", 0, 0, 2, "JOHN PAUL SMITH"},
        {"Smith, John Paul", 2, 3, 0, "Smith J.P."},
        {"Smith, John Paul", 2, 0, 1, "SMITH John Paul"},
        {"Smith, John Paul", 3, 2, 0, "Smith"},
        {"Smith, John Paul", 3, 0, 2, "SMITH"},
        {"Dupont, Jean-Paul", 1, 0, 0, "Dupont, Jean-Paul"},
        {"Dupont, Jean-Paul", 1, 2, 0, "Dupont, J.-P."},
        {"Dupont, Jean-Paul", 1, 4, 0, "Dupont, J-P"},
        {"Dupont, Jean-Paul", 0, 3, 0, "J.-P. Dupont"},
        {"Dupont, J.-P.", 1, 0, 0, "Dupont, J.-P."},
        {"Dupont, J.-P.", 1, 2, 0, "Dupont, J.-P."},
        {"Dupont, J.-P.", 1, 5, 0, "Dupont, J-P"},
        {"Martin, Jean-paul", 1, 2, 0, "Martin, J."},
        {"Martin, Jean-paul", 1, 5, 0, "Martin, J"},
        {"Jean-paul", 0, 2, 1, "JEAN-PAUL"},
        {"Brown, William Wm. Henry", 1, 0, 0, "Brown, William Wm. Henry"},
        {"Brown, William Wm. Henry", 1, 1, 0, "Brown, William Wm. H."},
        {"Brown, William Wm. Henry", 1, 3, 0, "Brown, W.Wm.H."},
        {"Brown, William Wm. Henry", 0, 4, 0, "W Wm H Brown"},
        {"Smith, John=, Jr.", 1, 0, 0, "Smith, John, Jr."},
        {"Smith, John=, Jr.", 0, 2, 0, "J. Smith, Jr."},
        {"Smith, John=, Jr.", 2, 5, 1, "SMITH J, Jr."},
        {"Smith, John=, Jr.", 3, 0, 0, "Smith"},
        {"Smith, John=, Jr.", 0, 0, 2, "JOHN SMITH, JR."},
        {"=World Health Organization", 0, 5, 2, "World Health Organization"},
        {"=World Health Organization", 1, 2, 1, "World Health Organization"},
        {"=World Health Organization", 3, 0, 0, "World Health Organization"},
        {"M\xFCller, Hans", 0, 0, 2, "HANS M\xDCLLER"},
        {"M\xFCller, Hans", 1, 0, 2, "M\xDCLLER, HANS"},
        {"M\xFCller, Hans", 1, 0, 1, "M\xDCLLER, Hans"},
        {"M\xFCller, Hans", 1, 2, 0, "M\xFCller, H."},
        {"Dubois, \xC9lise", 1, 3, 0, "Dubois, \xC9."},
        {"Plato", 1, 2, 0, "Plato"},
        {"Plato", 0, 0, 2, "PLATO"},
        {"Smith,", 0, 2, 0, "Smith"},
        {"Smith,  -John-  Ann-.", 1, 0, 0, "Smith, John Ann."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(c.field, NameOptions(c.order, c.initials, c.capitals)), c.out)
            << c.field << " order " << c.order << " initials " << c.initials << " capitals " << c.capitals;
}

// The first author follows 1, 3, 0 and the others 0, 5, 1, so one output shows both sets: "Smith,
// J.P." and then "J-P DUPONT".
TEST(AuthorNames, TheFirstAuthorAndTheOthersFollowTheirOwnOptions) {
    Options o = NameOptions(1, 3, 0);
    o.otherOrder = 0;
    o.otherInitials = 5;
    o.otherCapitals = 1;
    // Three names use the plain separator once and the last separator before the final name. The
    // two-name list below uses only the two-name separator, and its literal second name ignores
    // capitals 1.
    EXPECT_EQ(Names("Smith, John Paul//Dupont, Jean-Paul//M\xFCller, Hans", o),
              "Smith, J.P., J-P DUPONT, and H M\xDCLLER");
    EXPECT_EQ(Names("Smith, John Paul//=World Health Organization", o), "Smith, J.P. & World Health Organization");
}

// The text before the comma is the last name, the first word after it the first name, and the
// remaining words the middle names. The suffix keeps its leading comma and space, while the hyphen
// left at the end of Henry is dropped.
TEST(AuthorNames, ParsingKeepsEachPart) {
    CAuthorName name;
    name.Parse(CStyledString("Smith, J.-P. Wm. Henry-=, III"));
    EXPECT_EQ(name.m_last.GetText(), "Smith");
    EXPECT_EQ(name.m_first.GetText(), "J.-P.");
    // Asserted rather than expected, because the next lines index the vector.
    ASSERT_EQ(name.m_middle.size(), 2u);
    EXPECT_EQ(name.m_middle[0].GetText(), "Wm.");
    EXPECT_EQ(name.m_middle[1].GetText(), "Henry");
    EXPECT_EQ(name.m_suffix.GetText(), ", III");
    EXPECT_FALSE(name.m_bLiteral);
}

// Works on a single name and leaves the period off the last initial: with periods Jean-Paul gives
// "J.-P", and even the stored period of "Wm." goes. The full names in the table above do end with
// that period.
TEST(AuthorNames, MakeInitials) {
    struct Case {
        const char* name;
        BOOL periods;
        const char* out;
    };
    // A hyphenated part that starts in lower case gives no initial, whichever side it is on:
    // Jean-paul yields J and jean-Paul yields P. A dangling hyphen, as in "Jean-", is not kept.
    const std::vector<Case> cases = {
        {"Wm.", TRUE, "Wm"},     {"John", TRUE, "J"},       {"J", TRUE, "J"},        {"", TRUE, ""},
        {"Jean-Paul", TRUE, "J.-P"}, {"Jean-Paul", FALSE, "J-P"}, {"Jean-paul", TRUE, "J"}, {"jean-Paul", TRUE, "P"},
        {"A-B-C", TRUE, "A.-B.-C"},  {"Jean-", TRUE, "J"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeInitials(CStyledString(c.name), c.periods).GetText(), c.out) << c.name << " " << c.periods;
}

// Semicolons, line breaks and double slashes all separate names, and a carriage return with its
// line feed counts once. The four slashes at the end add an et al. marker as a fifth entry. With
// the marker present, the name count is the fixed kEtAlNameCount and not the 5 entries.
TEST(AuthorLists, ParsingCountingAndComparing) {
    CAuthorList list;
    list.Parse(CStyledString("Smith, J.; Jones, K.\r\nBrown, L.//=WHO////"));
    ASSERT_EQ(list.GetSize(), 5);
    EXPECT_EQ(list.GetAt(2).m_last.GetText(), "Brown");
    EXPECT_TRUE(list.GetAt(3).m_bLiteral);
    EXPECT_TRUE(list.GetAt(4).m_bEtAl);
    EXPECT_EQ(list.GetNameCount(), kEtAlNameCount);

    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // The comparison looks at the parsed names, so the kind of separator does not matter, but
    // letter case, middle names, the literal mark and the order of the authors do.
    const std::vector<Case> cases = {
        {"Smith, J.//Jones, K.", "Smith, J.; Jones, K.", true},
        {"Smith, J.=, Jr.", "Smith, J.", true},          // suffixes are not compared
        {"Smith, J.////", "Smith, J.", false},          // the marker is an entry
        {"Smith, J.", "smith, J.", false},
        {"Smith, J. K.", "Smith, J.", false},
        {"=Smith", "Smith", false},
        {"Smith, J.//Jones, K.", "Jones, K.//Smith, J.", false},
    };
    for (const Case& c : cases) {
        CAuthorList a, b;
        a.Parse(CStyledString(c.a));
        b.Parse(CStyledString(c.b));
        EXPECT_EQ(a.IsSameAs(b) != FALSE, c.same) << c.a << " | " << c.b;
    }
    CAuthorList none;
    // Entries that hold only blanks are not counted as names, however many separators surround
    // them.
    none.Parse(CStyledString(" // ; \r\n"));
    EXPECT_EQ(none.GetNameCount(), 0);
}

TEST(AuthorLists, CorrespondingTitles) {
    // Each title field holds a different text, so a wrong pairing shows up in the result. Author
    // fields 1, 7, 16 and 30 pair with 4, 9, 11 and 32; field 2 has no pair and gives empty text.
    const auto record = MakeRecord({{4, "T4"}, {9, "T9"}, {11, "T11"}, {32, "T32"}});
    EXPECT_EQ(GetCorrespondingTitle(*record, 1).GetText(), "T4");
    EXPECT_EQ(GetCorrespondingTitle(*record, 7).GetText(), "T9");
    EXPECT_EQ(GetCorrespondingTitle(*record, 16).GetText(), "T11");
    EXPECT_EQ(GetCorrespondingTitle(*record, 30).GetText(), "T32");
    EXPECT_EQ(GetCorrespondingTitle(*record, 2).GetText(), "");
}

TEST(AuthorLists, AbbreviationSeparatorsAndTexts) {
    const char* three = "Smith, J.//Jones, K.//Brown, L.";
    const char* four = "Smith, J.//Jones, K.//Brown, L.//White, M.";
    struct Case {
        const char* field;
        int abbreviated, n, m;
        unsigned minimum;
        const char* out;
    };
    // An abbreviated list of at least N names is cut to the first M, or to the minimum if that is
    // larger: four names with M 1 and minimum 2 print two. If the raised count covers the whole
    // list, as with minimum 4, nothing is cut and the last separator returns. A list with the et
    // al. marker reaches any N here, even 99, and prints the abbreviation even when all names are
    // listed.
    const std::vector<Case> cases = {
        {three, 0, 3, 1, 0, "Smith, J., Jones, K., and Brown, L."},
        {three, 1, 3, 1, 0, "Smith, J., et al."},
        {three, 1, 4, 1, 0, "Smith, J., Jones, K., and Brown, L."},  // fewer than N
        {four, 1, 3, 2, 0, "Smith, J., Jones, K., et al."},
        {four, 1, 3, 1, 2, "Smith, J., Jones, K., et al."},          // minimum names above M
        {four, 1, 3, 1, 4, "Smith, J., Jones, K., Brown, L., and White, M."},
        {"Smith, J.//Jones, K.", 0, 3, 1, 0, "Smith, J. & Jones, K."},
        {"Smith, J.; Jones, K.\nBrown, L.", 0, 3, 1, 0, "Smith, J., Jones, K., and Brown, L."},
        {"Smith, J.//Jones, K.////", 1, 99, 1, 0, "Smith, J., et al."},
        {"Smith, J.//Jones, K.////", 1, 99, 5, 0, "Smith, J., Jones, K., et al."},
        {"Smith, J.//Jones, K.////", 0, 3, 1, 0, "Smith, J., Jones, K., et al."},
        {"Smith, J.////", 0, 3, 1, 0, "Smith, J., et al."},
        {" // ; ", 0, 3, 1, 0, ""},
    };
    for (const Case& c : cases) {
        Harness h;
        Options o = NameOptions(1, 3, 0);
        o.listAll = c.abbreviated ? FALSE : TRUE;
        o.ifAtLeast = c.n;
        o.listFirst = c.m;
        o.abbreviation = CStyledString(", et al.");
        // The minimum is state of the formatter, not one of the element's options, so it has to be
        // set on the Harness of each case.
        h.formatter.m_nMinimumNames = c.minimum;
        CAuthorElement element(1);
        element.SetOptions(o);
        EXPECT_EQ(h.Run(element, *MakeRecord({{1, c.field}})), c.out)
            << c.field << " abbreviated " << c.abbreviated << " N " << c.n << " M " << c.m << " min " << c.minimum;
    }
}

TEST(AuthorLists, TextsAroundSingleAndMultipleAuthors) {
    Options o = NameOptions(1, 3, 0);
    o.singlePreceding = CStyledString("by ");
    o.singleFollowing = CStyledString(" alone");
    o.multiplePreceding = CStyledString("with ");
    o.multipleFollowing = CStyledString(" together");
    o.abbreviation = CStyledString(" et al.");
    struct Case {
        const char* field;
        int abbreviated, n, m;
        const char* out;
    };
    // The number of authors in the record, not the number printed, selects the single or multiple
    // texts. With M 0 and exactly N names, the two texts meet around nothing, hence the double
    // space; with more names the element's own brackets vanish too.
    const std::vector<Case> cases = {
        {"Smith, J.", 0, 3, 1, "[by Smith, J. alone]"},
        {"Smith, J.//Jones, K.", 0, 3, 1, "[with Smith, J. & Jones, K. together]"},
        {"Smith, J.//Jones, K.//Brown, L.", 0, 3, 1, "[with Smith, J., Jones, K., and Brown, L. together]"},
        // Abbreviated to one name, a list stays multiple.
        {"Smith, J.//Jones, K.//Brown, L.", 1, 2, 1, "[with Smith, J. et al. together]"},
        // M = 0: up to N names the texts print without names; above, nothing.
        {"Smith, J.//Jones, K.//Brown, L.", 1, 3, 0, "[with  together]"},
        {"Smith, J.//Jones, K.//Brown, L.//White, M.", 1, 3, 0, ""},
    };
    for (const Case& c : cases) {
        Harness h;
        // A copy, so that the settings of one case do not leak into the next.
        Options with = o;
        with.listAll = c.abbreviated ? FALSE : TRUE;
        with.ifAtLeast = c.n;
        with.listFirst = c.m;
        CAuthorElement element(1);
        element.SetOptions(with);
        element.SetBefore(CStyledString("["));
        element.SetAfter(CStyledString("]"));
        EXPECT_EQ(h.Run(element, *MakeRecord({{1, c.field}})), c.out) << c.field << " M " << c.m;
    }
}

// Author (field 1) with after-text ". ", then the title (field 4).
struct AuthorTitleList {
    // The angle brackets belong to the author element and show whether it printed. The upper-case
    // default tells a title printed in its own element's case from one repeated as stored.
    explicit AuthorTitleList(const Options& options, bool titleFirst = false, int titleCase = kCaseUpper) {
        auto author = std::make_unique<CAuthorElement>(1);
        author->SetOptions(options);
        author->SetBefore(CStyledString("<"));
        author->SetAfter(CStyledString(">"));
        auto title = std::make_unique<CTitleElement>(4, titleCase);
        // The space is an element of its own, so it prints even when a neighbour is empty. That is
        // why some expected entries start or end with a space.
        auto gap = std::make_unique<CLiteralElement>();
        gap->SetText(CStyledString(" "));
        if (titleFirst) {
            list.Add(std::move(title));
            list.Add(std::move(gap));
            list.Add(std::move(author));
        } else {
            list.Add(std::move(author));
            list.Add(std::move(gap));
            list.Add(std::move(title));
        }
    }
    CElementList list;
};

// The formatter remembers the authors of the last entry, so all four entries of a case share one
// Harness. Replacing keeps the element's brackets around the dashes, while suppressing removes
// them as well.
TEST(AuthorLists, RepeatedAuthorsOverConsecutiveEntries) {
    struct Case {
        int repeated;
        const char* second;
        const char* third;
        const char* afterRestart;
    };
    const std::vector<Case> cases = {
        {kRepeatedAuthorsPrint, "<Smith, J.> two", "<Jones, K.> three", "<Jones, K.> four"},
        {kRepeatedAuthorsReplace, "<---> two", "<Jones, K.> three", "<Jones, K.> four"},
        {kRepeatedAuthorsSuppress, " two", "<Jones, K.> three", "<Jones, K.> four"},
    };
    for (const Case& c : cases) {
        Options o = NameOptions(1, 3, 0);
        o.repeated = c.repeated;
        o.replacement = CStyledString("---");
        AuthorTitleList entry(o, false, kCaseUnchanged);
        Harness h;
        EXPECT_EQ(h.Entry(entry.list, *MakeRecord({{1, "Smith, J."}, {4, "one"}})), "<Smith, J.> one");
        EXPECT_EQ(h.Entry(entry.list, *MakeRecord({{1, "Smith, J."}, {4, "two"}})), c.second) << c.repeated;
        EXPECT_EQ(h.Entry(entry.list, *MakeRecord({{1, "Jones, K."}, {4, "three"}})), c.third) << c.repeated;
        // The third and fourth entries have the same author, so without the restart the fourth
        // would be replaced or suppressed in the last two cases.
        h.formatter.Restart(FALSE);
        EXPECT_EQ(h.Entry(entry.list, *MakeRecord({{1, "Jones, K."}, {4, "four"}})), c.afterRestart) << c.repeated;
    }
}

// Both first entries carry the same author, yet the second prints the name in full, because the
// title came before it and the list was not remembered.
TEST(AuthorLists, OnlyAnAuthorListPrintedFirstIsRemembered) {
    Options o = NameOptions(1, 3, 0);
    o.repeated = kRepeatedAuthorsReplace;
    o.replacement = CStyledString("---");
    AuthorTitleList entry(o, true, kCaseUnchanged);
    Harness h;
    EXPECT_EQ(h.Entry(entry.list, *MakeRecord({{1, "Smith, J."}, {4, "one"}})), "one <Smith, J.>");
    EXPECT_EQ(h.Entry(entry.list, *MakeRecord({{1, "Smith, J."}, {4, "two"}})), "two <Smith, J.>");
    // Without the title the author prints first and is remembered.
    EXPECT_EQ(h.Entry(entry.list, *MakeRecord({{1, "Smith, J."}})), " <Smith, J.>");
    // The literal space prints ahead of the author but does not count as the first field, so the
    // entry before this one was remembered and the dashes appear.
    EXPECT_EQ(h.Entry(entry.list, *MakeRecord({{1, "Smith, J."}})), " <--->");
}

TEST(AuthorLists, AnEmptyAuthorFieldAndTheMovedTitle) {
    struct Case {
        int empty;
        bool titleFirst;
        const char* out;
    };
    const std::vector<Case> cases = {
        {kEmptyAuthorNoSubstitution, false, " THE WORK"},
        {kEmptyAuthorNoSubstitution, true, "THE WORK "},
        // The title moves to the author position in its own case and is
        // not printed again.
        {kEmptyAuthorMoveTitle, false, "<THE WORK> "},
        // A title before the author is not moved: it prints, and the author
        // position repeats it as stored.
        {kEmptyAuthorMoveTitle, true, "THE WORK <the work>"},
        {kEmptyAuthorPrintText, false, "<Anon.> THE WORK"},
        {kEmptyAuthorPrintText, true, "THE WORK <Anon.>"},
    };
    for (const Case& c : cases) {
        Options o = NameOptions(1, 3, 0);
        o.emptyAuthor = c.empty;
        o.substitute = CStyledString("Anon.");
        // These texts are set to show that they go with real names only: neither the moved title
        // nor the substitute text gets "by " in front.
        o.singlePreceding = CStyledString("by ");
        o.multiplePreceding = CStyledString("by ");
        AuthorTitleList entry(o, c.titleFirst);
        Harness h;
        EXPECT_EQ(h.Entry(entry.list, *MakeRecord({{4, "the work"}})), c.out) << c.empty << " " << c.titleFirst;
    }
    // Move-title with no title at all: the author element is empty.
    Options o = NameOptions(1, 3, 0);
    o.emptyAuthor = kEmptyAuthorMoveTitle;
    AuthorTitleList entry(o);
    Harness h;
    // Field 2 is neither author nor title here, so both elements are empty and only the space
    // between them is left.
    EXPECT_EQ(h.Entry(entry.list, *MakeRecord({{2, "other"}})), " ");
}

struct CitationCase {
    BOOL subsequent;
    unsigned minimum;
    const char* field;
    const char* out;
};

// Later citations take their own threshold, count and abbreviation, while name order and
// separators stay those of the first. Two names are below the first threshold of 3 and print in
// full, but reach the later one of 2 and become "Smith and others". The formatter's minimum raises
// the count in both: 2 prints two of three names, and 3 prints them all.
TEST(CitationAuthors, FirstAndLaterCitationsAbbreviateApart) {
    Options first = NameOptions(3, 0, 0);
    first.listAll = FALSE;
    first.ifAtLeast = 3;
    first.listFirst = 1;
    first.abbreviation = CStyledString(" et al.");
    CCitationAuthorElement::LaterOptions later;
    later.listAll = FALSE;
    later.ifAtLeast = 2;
    later.listFirst = 1;
    later.abbreviation = CStyledString(" and others");
    const char* two = "Smith, J.//Jones, K.";
    const char* three = "Smith, J.//Jones, K.//Brown, L.";
    const std::vector<CitationCase> cases = {
        {FALSE, 0, two, "Smith & Jones"},
        {TRUE, 0, two, "Smith and others"},
        {FALSE, 0, three, "Smith et al."},
        {FALSE, 2, three, "Smith, Jones et al."},
        {TRUE, 3, three, "Smith, Jones, and Brown"},
        // The marker counts as one entry in a citation.
        {FALSE, 0, "Smith, J.//Jones, K.////", "Smith et al."},
        {TRUE, 0, "Smith, J.////", "Smith and others"},
        // Separators only: the texts of a longer list without names.
        {FALSE, 0, " // ", "(with  together)"},
    };
    for (const CitationCase& c : cases) {
        Harness h;
        CCitationAuthorElement element(1);
        element.SetOptions(first, later);
        // Converted to std::string because comparing the pointers would not compare the text. Only
        // this case gets surrounding texts, since the expected strings of the others have none.
        if (std::string(c.field) == " // ") {
            Options wrapped = first;
            wrapped.multiplePreceding = CStyledString("with ");
            wrapped.multipleFollowing = CStyledString(" together");
            element.SetOptions(wrapped, later);
            element.SetBefore(CStyledString("("));
            element.SetAfter(CStyledString(")"));
        }
        h.formatter.m_bSubsequentCitation = c.subsequent;
        h.formatter.m_nMinimumNames = c.minimum;
        EXPECT_EQ(h.Run(element, *MakeRecord({{1, c.field}})), c.out) << c.field << " later " << c.subsequent;
        EXPECT_TRUE(h.formatter.m_bFirstFieldPending) << "an in-text author leaves the first field pending";
        // Nothing is remembered from a citation, so a later one with the same authors is not taken
        // for a repeated list.
        EXPECT_EQ(h.formatter.m_pPreviousAuthors, nullptr);
    }
}

// Of the names N0 to N300, the first 300 must print, ending at N299. Counts held in a single byte
// would wrap 300 to 44 and stop the list at N43.
TEST(CitationAuthors, LaterCountsAboveTwoHundredFiftyFive) {
    std::string field;
    for (int i = 0; i < 301; ++i) field += "N" + std::to_string(i) + ", A.//";
    Options first = NameOptions(3, 0, 0);
    CCitationAuthorElement::LaterOptions later;
    later.listAll = FALSE;
    later.ifAtLeast = 300;
    later.listFirst = 300;
    later.abbreviation = CStyledString(" et al.");
    Harness h;
    CCitationAuthorElement element(1);
    element.SetOptions(first, later);
    h.formatter.m_bSubsequentCitation = TRUE;
    const std::string out = h.Run(element, *MakeRecord({{1, field}}));
    EXPECT_NE(out.find("N299 et al."), std::string::npos);
    EXPECT_EQ(out.find("N300"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // output begins with the first name.
    EXPECT_EQ(out.rfind("N0, ", 0), 0u);
}

TEST(CitationAuthors, HideAuthorAndEmptyFields) {
    Options o = NameOptions(3, 0, 0);
    o.emptyAuthor = kEmptyAuthorPrintText;
    o.substitute = CStyledString("Anon.");
    CCitationAuthorElement element(1);
    element.SetOptions(o, CCitationAuthorElement::LaterOptions{});
    element.SetBefore(CStyledString("("));
    element.SetAfter(CStyledString(")"));
    Harness h;
    const auto empty = MakeRecord({{4, "title"}});
    EXPECT_EQ(h.Run(element, *empty), "(Anon.)");
    EXPECT_EQ(h.Run(element, *MakeRecord({{1, "Smith, J."}})), "(Smith)");
    // The flag stays set on this formatter, so the visible cases have to run before it. Hiding the
    // author also drops the substitute text and the parentheses, not just the names.
    h.formatter.m_bHideAuthor = TRUE;
    EXPECT_EQ(h.Run(element, *empty), "");
    EXPECT_EQ(h.Run(element, *MakeRecord({{1, "Smith, J."}})), "");
}

}  // namespace
