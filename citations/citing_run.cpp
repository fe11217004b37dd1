/*
 * Turns a list of citations into a reference-list file and a set of in-text strings.
 * GenerateCitationOutput opens the style and then runs WriteReferenceList before
 * FormatInTextCitations, because the second step reads the reference numbers and letters that the
 * first one stores in the citation items. Inside WriteReferenceList a CCitationOrderMap carries
 * each record's values from the writing pass back to every citation of that record. Failures
 * travel as exceptions, and a CTempFileGuard covers each of the two steps until it has run to its
 * end.
 */
#include "citations/citing_run.h"

#include <memory>
#include <vector>

#include "base/file_utils.h"
#include "bibliography/bibliography_job.h"
#include "bibliography/bibliography_settings.h"
#include "citations/bibliography_sorter.h"
#include "citations/citation_formatter.h"
#include "citations/numbered_citation_formatter.h"
#include "citations/sorted_citation_formatter.h"
#include "formatting/output_sink.h"
#include "formatting/output_style_doc.h"
#include "formatting/record_formatter.h"
#include "formatting/template_field_table.h"
#include "formatting/template_parse.h"
#include "framework/document_ptr.h"
#include "framework/file_document.h"
#include "framework/open_files.h"
#include "output/styled_string_writer.h"
#include "output/writer_factory.h"
#include "platform/core/app_core.h"
#include "platform/core/charset.h"
#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "records/db_document.h"
#include "records/list_bibliography.h"
#include "storage/db/db_record.h"
#include "storage/value/field_codes.h"
#include "storage/value/text_utils.h"

namespace {

constexpr UINT kRunOpenFlags = kOpenNoWindow | kOpenReadOnly;

// Null when there is no application object or it is of another type; GenerateCitationOutput treats
// that like a style that does not open.
CBibrexApp* Application() { return dynamic_cast<CBibrexApp*>(AfxGetApp()); }

// Removes the reference-list file on every way out but success.
class CTempFileGuard {
public:
    // Keeps a reference to the caller's string, not a copy, so that the destructor can empty it
    // too; the string must outlive the guard.
    explicit CTempFileGuard(CString& path) : m_path(path) {}
    ~CTempFileGuard() {
        if (m_bKept || m_path.empty())
            return;
        // An exception leaving a destructor ends the program, and this one often runs while
        // another exception is already unwinding, so a failed removal is swallowed.
        try {
            CFile::Remove(m_path);
        } catch (const CException&) {
            // Left in the per-user folder.
        }
        m_path.clear();
    }
    CTempFileGuard(const CTempFileGuard&) = delete;
    CTempFileGuard& operator=(const CTempFileGuard&) = delete;
    void Keep() { m_bKept = true; }

private:
    CString& m_path;
    bool m_bKept = false;
};

// Record ids repeat between databases, so record 12 of two databases must give two keys; they
// differ in the ordinal.
CCitationOrderMap::Key KeyOf(const CCitationDatabases& databases, const CCitationItem& citation) {
    return {databases.OrdinalOf(citation.m_pDatabase), citation.m_nRecordID};
}

// The style's in-text template parsed in its stored form.
CTemplateParse ParseInTextTemplate(COutputStyleDoc& style) {
    // Built on the first call and shared by all later ones, since the field table does not depend
    // on the style.
    static const CFieldCodeTable table = [] {
        CFieldCodeTable t;
        BuildStoredFieldTable(t);
        return t;
    }();
    CTemplateParse parse;
    ParseTemplate(table, style.m_inTextSection.m_template.GetText(), parse);
    return parse;
}

// Decides whether year letters are worked out for a sorted list; a single date field anywhere in
// the template is enough.
bool TemplateHoldsDate(COutputStyleDoc& style) {
    const CTemplateParse parse = ParseInTextTemplate(style);
    for (const CTemplateItem& item : parse.GetItems())
        if (item.kind == kItemField && item.code == kFieldCodeDate)
            return true;
    return false;
}

// One record's in-text label at a time: the in-text formatter on the style
// (collector without a default font) with no author hidden, no minimum
// names and no year letter.
class CCitationLabeler {
public:
    explicit CCitationLabeler(COutputStyleDoc& style)
        : m_formatter(style, FALSE), m_template(style), m_bEmpty(style.m_inTextSection.m_template.IsEmpty()) {}

    CString Label(const DBRecord& record) {
        if (m_bEmpty)
            return {};
        CStyledStringWriter& collector = m_formatter.GetCollector();
        // The collector gathers whatever the formatter writes, so it is emptied for each record;
        // otherwise a label would begin with the text of the record before.
        collector.result = CStyledString();
        if (std::unique_ptr<CElementList> list = m_template.BuildElementList(record, FALSE)) {
            // Labels are compared to find out who needs a letter, so they must not contain one
            // already, and settings left from another record must not make equal labels differ.
            m_formatter.m_bHideAuthor = FALSE;
            m_formatter.m_nMinimumNames = 0;
            m_formatter.m_nYearLetter = 0;
            list->FormatEntry(m_formatter, record);
        }
        // What the sink holds back belongs to the label.
        m_formatter.GetSink().Reset();
        // Only the characters are returned, so labels that differ just in their styling count as
        // equal.
        return collector.result.GetText();
    }

private:
    CInTextRecordFormatter m_formatter;
    CCitationTemplate m_template;
    bool m_bEmpty;
};

}  // namespace

// Does not insert a missing key. For a sorted list without year letters the zeros are the normal
// answer, and the caller then fills in the number.
CCitationOrder CCitationOrderMap::Lookup(const Key& key) const {
    auto it = m_map.find(key);
    return it != m_map.end() ? it->second : CCitationOrder{};
}

// Makes labels comparable despite punctuation, spacing and case: "(Smith, 1999)" and "SMITH 1999"
// both become "smith 1999". Text without a word gives "".
CString NormalizeLabel(std::string_view text) {
    CString out;
    std::size_t pos = 0;
    for (;;) {
        TextSpan w = FindFirstWord(text, pos);
        if (w.Empty())
            break;
        if (!out.empty())
            out += ' ';
        out.append(text.substr(w.start, w.Length()));
        // A word that was found is not empty, so going on from its end moves forward each time and
        // the loop finishes.
        pos = w.end;
    }
    charset::MakeLower(out);
    return out;
}

CString FormatCitationLabel(COutputStyleDoc& style, const DBRecord& record) {
    CCitationLabeler labeler(style);
    return labeler.Label(record);
}

DBRecord* LoadCitedRecord(const CCitationItem& citation) {
    // The record document of the database: an open record's edits count.
    DBRecord* record = citation.m_pDatabase != nullptr ? citation.m_pDatabase->OpenRecord(citation.m_nRecordID, FALSE)
                                                       : nullptr;
    // A citation without a database and a record that does not open end the same way, so callers
    // can use the result without a null test.
    if (record == nullptr)
        throw CUserException();
    return record;
}

// Works in two passes: the first makes and counts the labels, the second hands out letters. Labels
// "smith 1999", "jones 2001", "smith 1999" give 1, 0, 2. The sorter is left at its end, so the
// caller has to rewind it before reading it again.
void AssignDuplicateLetters(COutputStyleDoc& style, CBibliographySorter& sorter, CCitationOrderMap& map,
                            const CCitationDatabases& databases) {
    CCitationLabeler labeler(style);
    // Letters go by label over the whole list: equal labels count up in the
    // list's order even when other labels lie between them.
    std::vector<std::pair<CCitationOrderMap::Key, CString>> labels;
    std::map<CString, int> counts;
    sorter.Rewind();
    std::uint32_t ordinal = 0;
    LONG id = 0;
    while (sorter.NextEntry(ordinal, id)) {
        CCitationItem cited;
        cited.m_pDatabase = databases.DatabaseOf(ordinal);
        cited.m_nRecordID = id;
        DBRecordReference hold(LoadCitedRecord(cited));
        CString label = NormalizeLabel(labeler.Label(*hold.Get()));
        ++counts[label];
        labels.emplace_back(CCitationOrderMap::Key{ordinal, id}, std::move(label));
    }
    std::map<CString, int> next;
    for (const auto& [key, label] : labels) {
        // Needs the final counts: during the first pass the first of two equal labels would still
        // have looked unique and got 0.
        const int letter = counts[label] > 1 ? ++next[label] : 0;
        // Replaces the whole entry with number 0, so this has to run before the reference numbers
        // are stored in the map.
        map.Set(key, CCitationOrder{0, 0, letter});
    }
}

void WriteReferenceList(CCitationItemArray& citations, const CCitationSettings& settings, COutputStyleDoc& style,
                        CDocument* journalList, int kind, CString& fileName) {
    // An unknown kind throws here, before any file exists.
    std::unique_ptr<CFileOutputWriter> writer = CreateWriterOfKind(kind);
    // The size passed counts citations, repeats included, so it is not less than the number of
    // entries written.
    ApplyPageLayout(*writer, settings, static_cast<int>(citations.size()), NumberColumnMeasurer());
    fileName = MakeTempFileName();  // mkstemp, mode 0600, per-user folder
    CTempFileGuard guard(fileName);
    writer->OpenFile(fileName.c_str());

    CBibliographyFormatter formatter(&style, journalList, settings.m_refList.m_nStart);
    SetFormatterSettings(formatter, settings);
    formatter.SetWriter(writer.get());

    const CCitationDatabases databases(citations);
    CCitationOrderMap map;
    // Empty when there are no citations or the first has no database; front() is reached only
    // after the empty test.
    const CString firstPath = citations.empty() || citations.front().m_pDatabase == nullptr
                                  ? CString()
                                  : citations.front().m_pDatabase->GetDatabase().GetPathName();
    const int order = settings.m_refList.m_nOrder;
    // Citation order needs no sorter: entries are written as their citations come up, and a record
    // already in the map is skipped.
    if (order <= 0) {
        formatter.Begin(firstPath);
        WriteCentredTitle(formatter, settings.m_refList.m_title);
        for (const CCitationItem& citation : citations) {
            const auto key = KeyOf(databases, citation);
            if (map.Contains(key))
                continue;
            // Stored before the record is formatted, while the counter still holds this entry's
            // number. With start 1, citations A, B, A give A 1 and B 2, and the third is stopped
            // by the Contains test.
            map.Set(key, CCitationOrder{formatter.m_nEntryCounter, 0, 0});
            DBRecordReference hold(LoadCitedRecord(citation));
            formatter.FormatRecord(*hold.Get());
        }
        formatter.End();
    } else {
        CBibliographySorter sorter;
        sorter.SetSortSpec(MakeCitationSortSpec(order));
        // All records are loaded before the title is written, so one that cannot be loaded ends
        // the run here.
        for (const CCitationItem& citation : citations) {
            DBRecordReference hold(LoadCitedRecord(citation));
            sorter.AddRecord(*hold.Get(), databases.OrdinalOf(citation.m_pDatabase));
        }
        formatter.Begin(firstPath);
        WriteCentredTitle(formatter, settings.m_refList.m_title);
        // Letters depend on the whole list, so they are settled before the first entry is
        // formatted.
        if (TemplateHoldsDate(style))
            AssignDuplicateLetters(style, sorter, map, databases);
        // AssignDuplicateLetters may have read the sorter to its end.
        sorter.Rewind();
        std::uint32_t ordinal = 0;
        LONG id = 0;
        while (sorter.NextEntry(ordinal, id)) {
            const CCitationOrderMap::Key key{ordinal, id};
            CCitationOrder value = map.Lookup(key);
            // Set for each entry even when the value is 0, so that the letter of one entry does
            // not stay on for the next.
            formatter.m_nMinimumNames = static_cast<UINT>(value.minimumNames);
            formatter.m_nYearLetter = value.letterIndex;
            value.referenceNumber = formatter.m_nEntryCounter;
            // The looked-up value is amended and stored back as a whole, which keeps the letter
            // beside the new number.
            map.Set(key, value);
            CCitationItem cited;
            cited.m_pDatabase = databases.DatabaseOf(ordinal);
            cited.m_nRecordID = id;
            DBRecordReference hold(LoadCitedRecord(cited));
            formatter.FormatRecord(*hold.Get());
        }
        formatter.End();
    }
    // Runs over all citations, not over the entries, so a record cited three times gives its
    // values to three items. In citation order the minimum names and letters are 0.
    for (CCitationItem& citation : citations) {
        const CCitationOrder value = map.Lookup(KeyOf(databases, citation));
        citation.m_nReferenceNumber = value.referenceNumber;
        citation.m_nMinimumNames = value.minimumNames;
        citation.m_nLetterIndex = value.letterIndex;
    }
    // Closes the file: what the writer still holds reaches it now, and a
    // failure there is the run's.
    writer.reset();
    guard.Keep();
}

void GenerateCitationOutput(CCitationItemArray& citations, const CCitationSettings& settings, int kind,
                            CStyledStringArray& formatted, CString& fileName) {
    CBibrexApp* app = Application();
    CDocumentPtr styleRef(app != nullptr ? app->OpenOutputStyle(settings.m_strStylePath, kRunOpenFlags) : nullptr);
    auto* style = styleRef.As<COutputStyleDoc>();
    if (style == nullptr)
        throw CUserException();
    CDocumentPtr journals;
    CFileStatus status;
    // A journal list that is named but not there is no failure; the run goes on with a null list.
    // The application pointer is not null here, as without it there would be no style.
    if (!style->m_strJournalListPath.empty() && CFile::GetStatus(style->m_strJournalListPath, status))
        journals = CDocumentPtr(app->OpenJournalList(style->m_strJournalListPath, kRunOpenFlags));
    WriteReferenceList(citations, settings, *style, journals.Get(), kind, fileName);
    // The guard inside WriteReferenceList has let go by now. This one removes the finished list
    // when the in-text step throws, so the caller does not get one result without the other.
    CTempFileGuard guard(fileName);
    FormatInTextCitations(citations, settings, *style, journals.Get(), formatted);
    guard.Keep();
}

void FormatInTextCitations(CCitationItemArray& citations, const CCitationSettings& settings, COutputStyleDoc& style,
                           CDocument* /*journalList: in-text templates print no journal names*/,
                           CStyledStringArray& formatted) {
    const CTemplateParse parse = ParseInTextTemplate(style);
    // An empty template has no item that could clear the flag, so it has to start as false to
    // reach the sorted formatter.
    bool numbersOnly = parse.GetSize() > 0;
    for (const CTemplateItem& item : parse.GetItems())
        if (item.kind != kItemField || item.code != kFieldCodeCitationNumber)
            numbersOnly = false;
    std::unique_ptr<CCitationFormatter> formatter;
    if (numbersOnly)
        formatter = std::make_unique<CNumberedCitationFormatter>(style, settings);
    else
        formatter = std::make_unique<CSortedCitationFormatter>(style, settings);
    formatter->Begin();
    formatter->FormatCitations(citations, formatted);
    formatter->End();
}
