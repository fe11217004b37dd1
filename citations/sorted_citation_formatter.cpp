/*
 * Prints citations by formatting each cited record through the in-text template. Single citations
 * and groups both pass through Prepare, which keeps track of what was cited, and then Write, which
 * loads the record and sends it to the sink. The cited numbers and the last alternate-text folder
 * stay in the object between calls, so the output depends on the order in which citations arrive.
 */
#include "citations/sorted_citation_formatter.h"

#include <algorithm>
#include <vector>

#include "base/path_parts.h"
#include "formatting/output_sink.h"
#include "formatting/output_style_section.h"
#include "platform/core/exceptions.h"
#include "records/db_document.h"
#include "storage/db/db_record.h"

namespace {

struct CKeyedCitationItem {
    // Points into the caller's array, which has to stay unchanged while the list is in use.
    const CCitationItem* citation;
    CString key;
};

bool KeyLess(const CString& a, const CString& b) {
    // std::string compares through char_traits<char>, which orders as
    // unsigned bytes.
    return a.compare(b) < 0;
}

// A plain text in one default run, appended with the default style.
void AppendText(COutputSink& sink, const CString& text, const CStyleRun& style) {
    if (text.empty()) return;
    sink.Append(CStyledString(text), &style);
}

}  // namespace

CSortedCitationFormatter::CSortedCitationFormatter(COutputStyleDoc& style, const CCitationSettings& settings)
    : CCitationFormatter(style, settings), m_template(style) {}

// Both date orders share one key and differ only in direction. Without a sort order the keys do
// not tell citations apart, and the stable sort leaves them as they were.
CCitationKeyFunction CSortedCitationFormatter::KeyFunctionOf(int sortOrder, bool* descending) {
    *descending = sortOrder == CInTextSection::kDateDescending;
    switch (sortOrder) {
        case CInTextSection::kAuthorDate: return &CCitationKeyBuilder::MakeAuthorDateKey;
        case CInTextSection::kDateAscending:
        case CInTextSection::kDateDescending: return &CCitationKeyBuilder::MakeDateKey;
        default: *descending = false; return &CCitationKeyBuilder::MakeEmptyKey;
    }
}

bool CSortedCitationFormatter::Prepare(const CCitationItem& citation) {
    // insert reports false for a number already in the set, so the first citation of a number
    // gives FALSE and later ones TRUE.
    m_formatter.m_bSubsequentCitation = m_cited.insert(citation.m_nReferenceNumber).second ? FALSE : TRUE;
    m_formatter.m_nEntryCounter = citation.m_nReferenceNumber;
    // Tested after the updates, so a hidden citation of number 4 still makes the next one of 4 a
    // subsequent citation.
    return citation.m_options.m_bHideAll == 0;
}

void CSortedCitationFormatter::Write(const CCitationItem& citation, const CStyleRun& style,
                                     const CStyledString* opening, const CStyleRun* openingStyle,
                                     const CStyledString* closing) {
    DBRecord* loaded = citation.m_pDatabase != nullptr ? citation.m_pDatabase->OpenRecord(citation.m_nRecordID, FALSE)
                                                       : nullptr;
    // Thrown before anything of this citation reaches the sink, so no opening delimiter is left
    // behind.
    if (loaded == nullptr) throw CUserException();
    const DBRecordReference hold(loaded);
    const DBRecord& record = *loaded;

    const CString path = citation.m_pDatabase->GetPathName();
    const CString folder = CPathParts(path).GetFolder();
    // The flag is needed beside the comparison, because a first path without a folder would equal
    // the initial empty string.
    if (!m_bAlternateLoaded || folder != m_strAlternateFolder) {
        m_formatter.LoadAlternateTexts(path);
        m_strAlternateFolder = folder;
        m_bAlternateLoaded = true;
        ++m_nAlternateLoads;
    }

    COutputSink& sink = Sink();
    if (opening != nullptr) sink.Append(*opening, openingStyle);
    AppendText(sink, citation.m_options.m_strPreceding, style);
    if (std::unique_ptr<CElementList> list = m_template.BuildElementList(record, citation.m_options.m_bHideAuthor)) {
        m_formatter.m_bHideAuthor = citation.m_options.m_bHideAuthor;
        // A negative value would turn into a huge one in the unsigned type, so it is raised to 0
        // first.
        m_formatter.m_nMinimumNames = static_cast<UINT>(std::max(0, citation.m_nMinimumNames));
        m_formatter.m_nYearLetter = citation.m_nLetterIndex;
        list->FormatEntry(m_formatter, record);
        m_formatter.m_bHideAuthor = FALSE;
        m_formatter.m_nMinimumNames = 0;
        m_formatter.m_nYearLetter = 0;
    }
    AppendText(sink, citation.m_options.m_strFollowing, style);
    if (closing != nullptr) sink.Append(*closing, nullptr);
}

void CSortedCitationFormatter::FormatCitation(const CCitationItem& citation, const CStyleRun& style) {
    if (!Prepare(citation)) return;
    Write(citation, style, &Punctuation().m_left, nullptr, &Punctuation().m_right);
}

int CSortedCitationFormatter::FormatGroup(const CCitationItemArray& citations, int first, const CStyleRun& style) {
    const int size = CitationGroupSize(citations, first);
    bool descending = false;
    const CCitationKeyFunction keyOf = KeyFunctionOf(m_settings.m_citation.m_nSortOrder, &descending);
    std::vector<CKeyedCitationItem> list;
    list.reserve(static_cast<std::size_t>(size));
    for (int i = first; i < first + size; ++i) {
        const CCitationItem& c = citations[static_cast<std::size_t>(i)];
        // Each key is made once here and not again in every comparison of the sort.
        list.push_back({&c, (m_keys.*keyOf)(c)});
    }
    std::stable_sort(list.begin(), list.end(), [descending](const CKeyedCitationItem& a, const CKeyedCitationItem& b) {
        // Swapping the operands, instead of reversing the sorted list, keeps equal keys in
        // document order when descending too.
        return descending ? KeyLess(b.key, a.key) : KeyLess(a.key, b.key);
    });
    bool nothingWritten = true;
    for (const CKeyedCitationItem& e : list) {
        // Called in sorted order, so which citation counts as subsequent follows the printed
        // order.
        if (!Prepare(*e.citation)) continue;
        // Asks what was written, not which item this is: when the first citation is hidden, the
        // second gets the left delimiter and no separator.
        if (nothingWritten)
            Write(*e.citation, style, &Punctuation().m_left, nullptr, nullptr);
        else
            Write(*e.citation, style, &Punctuation().m_separator, &style, nullptr);
        nothingWritten = false;
    }
    if (!nothingWritten) Sink().Append(Punctuation().m_right, nullptr);
    return size;
}
