#pragma once
// The citing run: the citations a word-processor document holds turned into
// a reference list in a new temporary file (RTF, HTML or plain text) and one
// in-text citation per citation, with every citation's reference number and
// year letter.
//
//   GenerateCitationOutput(citations, settings, kind, formatted, fileName);
//
// Output kinds: 0 RTF, 1 RTF of the other dialect, 2 HTML, 3 plain text;
// any other throws CNotSupportedException before a file exists.
//
// The reference list's order is its settings' order read in this run's
// meaning: 0 or less citation order (each record at its first citation);
// 1-6 the sorter's orders (MakeCitationSortSpec); 7 and more by database,
// then record id. Numbers follow the list from its start value; the same
// record cited again gets the same number, records of different databases
// with equal ids are different entries.
//
// Year letters (orders 1 and up, an in-text template with a date): records
// whose normalised in-text labels are equal get 1, 2, 3 ... in the list's
// order, even when other labels lie between them; a label that is unique
// gets 0.
//
// Failures: a style that does not open, and a cited record that cannot be
// loaded (its message has been shown), throw CUserException; the reference
// list's file is then removed and fileName left empty, as on every other
// exception. A run over no citations writes the reference list's title
// only.
//
// The file is made in the per-user temporary folder (mode 0600); the caller
// owns it on success and removes it.

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

#include "citations/citation_item.h"
#include "platform/core/types.h"
#include "storage/value/styled_string_array.h"

class CBibliographySorter;
class CCitationSettings;
class CDocument;
class COutputStyleDoc;
class DBRecord;

enum : int {
    kCitationOutputRtf = 0,
    kCitationOutputRtfWordPerfect = 1,
    kCitationOutputHtml = 2,
    kCitationOutputText = 3,
};

// What a run gives one cited record.
struct CCitationOrder {
    std::int32_t referenceNumber = 0;
    std::int32_t minimumNames = 0;
    std::int32_t letterIndex = 0;
    bool operator==(const CCitationOrder&) const = default;
};

// One entry per distinct cited record, keyed by {database ordinal, record
// id}.
class CCitationOrderMap {
public:
    using Key = std::pair<std::uint32_t, std::int32_t>;
    // The value of key; all 0 when there is none.
    CCitationOrder Lookup(const Key& key) const;
    bool Contains(const Key& key) const { return m_map.count(key) != 0; }
    void Set(const Key& key, const CCitationOrder& value) { m_map[key] = value; }
    int GetCount() const { return static_cast<int>(m_map.size()); }

private:
    std::map<Key, CCitationOrder> m_map;
};

// The whole run: opens the settings' output style (and the journal list it
// names when that file exists) through the application, then
// WriteReferenceList and FormatInTextCitations.
void GenerateCitationOutput(CCitationItemArray& citations, const CCitationSettings& settings, int kind,
                            CStyledStringArray& formatted, CString& fileName);

// The reference list into a new temporary file named in fileName; writes
// each citation's reference number, minimum names and letter index.
void WriteReferenceList(CCitationItemArray& citations, const CCitationSettings& settings, COutputStyleDoc& style,
                        CDocument* journalList, int kind, CString& fileName);

// One styled string per citation by the style's in-text template: the
// numbered formatter when the template holds only citation numbers, the
// sorted one otherwise.
void FormatInTextCitations(CCitationItemArray& citations, const CCitationSettings& settings, COutputStyleDoc& style,
                           CDocument* journalList, CStyledStringArray& formatted);

// The letter indexes of the records of a filled sorter (see above) into map.
void AssignDuplicateLetters(COutputStyleDoc& style, CBibliographySorter& sorter, CCitationOrderMap& map,
                            const CCitationDatabases& databases);

// The alphanumeric words of text joined by single spaces, in lower case.
CString NormalizeLabel(std::string_view text);

// The in-text label of a record as plain text: the style's in-text template
// with the record's workform, no author hidden, no minimum names, no year
// letter; "" when the template is empty.
CString FormatCitationLabel(COutputStyleDoc& style, const DBRecord& record);

// Loads the record of a citation through its database document; a record
// that cannot be loaded has had its message shown and throws CUserException.
// The caller releases the record (DBRecordReference).
DBRecord* LoadCitedRecord(const CCitationItem& citation);
