// The automation objects without the bus: the search with its 500-hit stop
// and database order, markers, the citing run's marks and its reference-list
// file, and the workform server's look-ups and refusals.
#include "interchange/automation_objects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formatting/style_text.h"
#include "platform/core/string_resource.h"
#include "storage/db/workform.h"
#include "tests/citations/citation_fixture.h"

namespace {

// The order, the brackets and the "; " separator here are the values
// DefaultLayoutsComeFromTheStyle expects back, so a change here must be made there too.
const char* const kStyle = R"style(bibrex-style 1
layout title="References" order=2 ascending=1 numbering=1 start=1 prefix="" suffix=". " alignment=2
section in-text
template "<Author> <Date>"
punctuation left="[" right="]" separator="; " ranges=0 range-separator="-" sort=1
date 20 year-format=0
section default
template "<Author>. <Date>. <Title>."
date 20 year-format=0
)style";

class AutomationObjectsTest : public citetest::CitationTest {
protected:
    // n records by "Author k" titled "Title k" of 2000 + k, all with the word
    // "shared" in their title.
    std::vector<LONG> AddRecords(DBDocument* db, int n, const std::string& author = "Author") {
        // The ids are returned in the order the records were added, so ids[k] is the record titled
        // "Title shared k" and the tests can name records by position.
        std::vector<LONG> ids;
        for (int k = 0; k < n; ++k)
            ids.push_back(AddRecord(db, {{1, author + " " + std::to_string(k)},
                                         {4, "Title shared " + std::to_string(k)},
                                         {20, std::to_string(2000 + k)}}));
        return ids;
    }
    // The style is read from kStyle into a new document, saved and closed, so callers need just
    // the returned path. A parse error fails the test with the reader's message but does not end
    // it.
    CString SaveStyle(const CString& name) {
        COutputStyleDoc* doc = NewStyle();
        CString error;
        EXPECT_TRUE(ReadStyleText(kStyle, *doc, error)) << error;
        SaveAndClose(doc, File(name));
        return File(name);
    }
    // The ids keep the order of the matches, which lets a test compare the search order as well as
    // the set.
    static std::vector<std::int32_t> Ids(const CRecordMatchList& list) {
        std::vector<std::int32_t> ids;
        for (const CRecordMatch& m : list.m_matches) ids.push_back(m.m_reference.m_id);
        return ids;
    }
};

// Gives the text an automation client would get for a failed call. The fixed text for a call that
// succeeds keeps it apart from an exception whose description is empty, which some tests expect.
// Exceptions outside CException pass through and fail the test.
template <class Call>
CString DescriptionOf(Call call) {
    try {
        call();
    } catch (const CException& e) {
        return AutomationDescription(e);
    }
    return "(no exception)";
}

TEST_F(AutomationObjectsTest, SearchStopsAtADatabaseWithMoreThan500Hits) {
    const struct {
        int hits;
        int more;
        std::size_t returned;
    } cases[] = {{500, 0, 500}, {501, 1, 0}};
    for (const auto& c : cases) {
        // The hit count is part of both file names, so the second case does not reuse the
        // databases of the first.
        const CString first = "first" + std::to_string(c.hits) + ".bdt";
        DBDocument* big = OpenDatabase(first);
        AddRecords(big, c.hits, "Big");
        DBDocument* later = OpenDatabase("later" + std::to_string(c.hits) + ".bdt");
        AddRecords(later, 2);
        CMatchCitationObject object(*app, kOpenNoWindow);
        const CRecordMatchList found = object.FindMatchingRecords("shared", big->GetPathName());
        EXPECT_EQ(found.m_more, c.more) << c.hits;
        EXPECT_EQ(found.m_matches.size(), c.returned) << c.hits;
        // An empty path searches the open databases in turn instead of a single named one.
        const CRecordMatchList all = object.FindMatchingRecords("shared", "");
        if (c.more != 0) {
            // The later database matches, but the search ended before it.
            EXPECT_EQ(all.m_more, 1);
            EXPECT_TRUE(all.m_matches.empty());
        }
        big->GetDatabase().GetMarkedRecords().RemoveAll();
        held.clear();
    }
}

TEST_F(AutomationObjectsTest, SearchGoesThroughTheOpenDatabasesInOrder) {
    DBDocument* a = OpenDatabase("a.bdt");
    DBDocument* b = OpenDatabase("b.bdt");
    // The second database is filled first, so the expected result, a's records before b's, can
    // come from the order of opening but not from the order in which records were added.
    const std::vector<LONG> idsB = AddRecords(b, 2, "Bee");
    const std::vector<LONG> idsA = AddRecords(a, 3, "Ay");
    CMatchCitationObject object(*app, kOpenNoWindow);

    const CRecordMatchList all = object.FindMatchingRecords("shared", "");
    ASSERT_EQ(all.m_matches.size(), 5u);
    EXPECT_EQ(all.m_more, 0);
    EXPECT_EQ(Ids(all), (std::vector<std::int32_t>{idsA[0], idsA[1], idsA[2], idsB[0], idsB[1]}));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(all.m_matches[i].m_reference.m_path, a->GetPathName());
    EXPECT_EQ(all.m_matches[3].m_reference.m_path, b->GetPathName());
    // The display text is author, title and year, joined by tabs.
    EXPECT_EQ(all.m_matches[0].m_display.GetText(), "Ay 0\tTitle shared 0\t2000");

    // Empty search text matches nothing, not everything. "Bee" stands in the author field alone,
    // so its two hits show that the search looks beyond titles.
    EXPECT_TRUE(object.FindMatchingRecords("", "").m_matches.empty());
    EXPECT_EQ(object.FindMatchingRecords("Bee", "").m_matches.size(), 2u);
}

TEST_F(AutomationObjectsTest, MarkersNameTheRecordAndRefuseAMissingOne) {
    DBDocument* db = OpenDatabase("m.bdt");
    // The last argument is the number that the marker shows after "#": with the author "Smith, J."
    // and the year 1997 the marker becomes {Smith 1997 #12}, without the initial.
    const LONG id = AddRecord(db, {{1, "Smith, J."}, {4, "Alpha"}, {20, "1997"}}, 12);
    CMatchCitationObject object(*app, kOpenNoWindow);
    EXPECT_EQ(object.GetUnformattedCitation(CRecordReference(id, db->GetPathName()), "").GetText(),
              "{Smith 1997 #12}");

    // The database holds one record, so id + 100 names none in it.
    const CRecordReference missing(id + 100, db->GetPathName());
    EXPECT_EQ(DescriptionOf([&] { object.GetUnformattedCitation(missing, ""); }),
              FormatMessageId(kMsgCitationNotInDatabase, db->GetPathName()));
    // The parser's message, not an empty user-exception text.
    const CString parserError =
        DescriptionOf([&] { object.GetUnformattedCitation(CRecordReference(id, db->GetPathName()), "/pt"); });
    EXPECT_NE(parserError, "(no exception)");
    EXPECT_NE(parserError, "");

    db->GetDatabase().GetMarkedRecords().Add(id);
    const CRecordReferenceList marked = CMatchCitationObject::GetMarkedRecords(db);
    ASSERT_EQ(marked.m_references.size(), 1u);
    EXPECT_EQ(marked.m_references[0], CRecordReference(id, db->GetPathName()));
    // A null document is accepted and gives an empty list.
    EXPECT_TRUE(CMatchCitationObject::GetMarkedRecords(nullptr).m_references.empty());
}

TEST_F(AutomationObjectsTest, ARunMarksExactlyTheCitedRecordsAndOwnsItsFile) {
    DBDocument* db = OpenDatabase("g.bdt");
    const std::vector<LONG> ids = AddRecords(db, 3);
    db->GetDatabase().GetMarkedRecords().Add(ids[2]);  // marked before, not cited
    CCitationSettings settings;
    settings.m_strStylePath = SaveStyle("style.bos");

    // Declared outside the block so that the path outlives the object and can be checked after its
    // destructor has run.
    CString firstFile;
    {
        CGenerateBibliographyObject object(*app, kOpenNoWindow);
        EXPECT_EQ(object.GetReferenceListFilename(), "");
        object.AddCitation(CRecordReference(ids[0], db->GetPathName()), "", FALSE);
        object.AddCitation(CRecordReference(ids[1], db->GetPathName()), "", FALSE);
        // The first record is cited a second time: three citations for two records. The count
        // below must be 3, the marks must be two, and citations 0 and 2 must read the same.
        object.AddCitation(CRecordReference(ids[0], db->GetPathName()), "", FALSE);
        // A record the database does not hold adds nothing.
        EXPECT_EQ(DescriptionOf([&] {
                      object.AddCitation(CRecordReference(ids[2] + 50, db->GetPathName()), "", FALSE);
                  }),
                  FormatMessageId(kMsgCitationNotInDatabase, db->GetPathName()));
        EXPECT_EQ(object.GetCitationCount(), 3);

        // Kind 5 is not supported: the run fails and marks nothing.
        object.SpecifyReferenceListFormat(settings, 5);
        EXPECT_NE(DescriptionOf([&] { object.GenerateCitationsAndList(); }), "(no exception)");
        // The old mark on ids[2] must survive the failed run, so marks may be replaced only once a
        // run has succeeded.
        EXPECT_TRUE(db->GetDatabase().GetMarkedRecords().Contains(ids[2]));
        EXPECT_FALSE(db->GetDatabase().GetMarkedRecords().Contains(ids[0]));

        // The same object is run again with a supported kind; its three citations are still there
        // after the failure.
        object.SpecifyReferenceListFormat(settings, 3);
        object.GenerateCitationsAndList();
        // The expected set leaves out ids[2], which was marked before: a run replaces the
        // database's marks and does not add to them.
        DBRecordSet expected;
        expected.Add(ids[0]);
        expected.Add(ids[1]);
        EXPECT_TRUE(db->GetDatabase().GetMarkedRecords() == expected);
        EXPECT_EQ(object.GetFormattedCitation(0).GetText(), object.GetFormattedCitation(2).GetText());
        // With three citations the valid positions are 0 to 2, so -1 and 3 are the nearest ones
        // outside.
        for (std::int16_t bad : {std::int16_t{-1}, std::int16_t{3}})
            EXPECT_EQ(DescriptionOf([&] { object.GetFormattedCitation(bad); }),
                      LoadStringResource(kMsgCitationOutOfRange))
                << bad;

        firstFile = object.GetReferenceListFilename();
        // The test stops here if the file is absent, because the later check that it has gone
        // would otherwise pass without proving anything.
        ASSERT_TRUE(std::filesystem::exists(firstFile));
        object.GenerateCitationsAndList();
        EXPECT_FALSE(std::filesystem::exists(firstFile)) << "a new run removes the last run's file";
        // The name is fetched again because the second run writes to a different path: the old one
        // no longer exists, yet the new one must.
        firstFile = object.GetReferenceListFilename();
        ASSERT_TRUE(std::filesystem::exists(firstFile));
    }
    EXPECT_FALSE(std::filesystem::exists(firstFile)) << "the object's end removes its file";
}

TEST_F(AutomationObjectsTest, DefaultLayoutsComeFromTheStyle) {
    const CString path = SaveStyle("layouts.bos");
    CGenerateBibliographyObject object(*app, kOpenNoWindow);
    CRefListSettings settings;
    CCitationFormat format;
    object.GetDefaultLayouts(path, settings, format);
    EXPECT_EQ(settings.m_nOrder, 2);
    EXPECT_EQ(format.m_leftDelimiter.GetText(), "[");
    EXPECT_EQ(format.m_rightDelimiter.GetText(), "]");
    EXPECT_EQ(format.m_separator.GetText(), "; ");
    EXPECT_EQ(format.m_nSecond, 0);
    // No style was saved under this name. The empty text is not the "(no exception)" one, so the
    // call does throw, with an exception that has no description.
    EXPECT_EQ(DescriptionOf([&] { object.GetDefaultLayouts(File("none.bos"), settings, format); }), "");
}

TEST_F(AutomationObjectsTest, WorkformServerLooksUpByNumberAndPosition) {
    // The new workform is given fields 1, 4 and 20. Field 2 is left out on purpose, for the checks
    // of an unused field below.
    AddWorkform(30, {1, 4, 20});
    const CWorkformList& list = GetWorkformList();
    ASSERT_GE(list.GetCount(), 1);
    // The list may already hold other workforms, so the new one is looked for at the last position
    // and not at 0. The test ends if it is not there, since the later checks by position rely on
    // n.
    const int n = list.GetCount() - 1;
    ASSERT_EQ(list.GetAt(n).GetID(), 30);

    EXPECT_TRUE(CWorkformServerObject::WorkformExists(30));
    EXPECT_FALSE(CWorkformServerObject::WorkformExists(31));
    EXPECT_FALSE(CWorkformServerObject::WorkformExists(-1));
    // Looking up an unknown number is not an error: 31 gives the default title, whereas a position
    // outside the list throws further down.
    EXPECT_EQ(CWorkformServerObject::GetWorkformTitle(31), "<Default>");
    EXPECT_EQ(CWorkformServerObject::GetWorkformFieldName(30, 2), "---");
    EXPECT_FALSE(CWorkformServerObject::FieldInWorkform(30, 2));
    EXPECT_TRUE(CWorkformServerObject::FieldInWorkform(30, 4));
    EXPECT_EQ(CWorkformServerObject::GetNthWorkformID(static_cast<std::int16_t>(n)), 30);
    EXPECT_EQ(CWorkformServerObject::GetWorkformCount(), list.GetCount());

    // The server hands out a workform as an image; reading it back and comparing a field name as
    // well as the number shows that the contents came along.
    CWorkform back;
    ReadImage(CWorkformServerObject::GetWorkform(30), back);
    EXPECT_EQ(back.GetID(), 30);
    EXPECT_EQ(back.GetFieldName(4), list.GetAt(n).GetFieldName(4));
    ReadImage(CWorkformServerObject::GetDefaultWorkform(), back);
    // The default workform carries the number -1, although WorkformExists(-1) is false above.
    EXPECT_EQ(back.GetID(), -1);

    const std::int16_t count = CWorkformServerObject::GetWorkformCount();
    const struct {
        std::int16_t n;
        std::int16_t field;
    } refused[] = {{-1, 1}, {count, 1}, {0, 0}, {0, 46}};
    for (const auto& c : refused) {
        // Caught by hand because the kind of the exception is checked too, which EXPECT_THROW
        // alone cannot do.
        try {
            CWorkformServerObject::GetNthWorkformFieldName(c.n, c.field);
            ADD_FAILURE() << c.n << " " << c.field;
        } catch (const CAutomationArgException& e) {
            EXPECT_EQ(e.m_kind, CAutomationArgException::invalidArgs);
        }
    }
    EXPECT_THROW(CWorkformServerObject::GetNthWorkform(count), CAutomationArgException);
    // Field 46 does not exist at all and is refused, unlike field 2, which is merely unused in
    // workform 30 and gives "---".
    EXPECT_THROW(CWorkformServerObject::GetWorkformFieldName(30, 46), CAutomationArgException);
}

}  // namespace
