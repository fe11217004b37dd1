/*
 * Builds the text keys of a citation: empty, author with date, or date alone. The record is opened
 * first and held while its fields are read; author names are reduced to upper-case words and dates
 * to hex digits, and the year letter comes last. Each piece is told how much of kKeySize is left,
 * so a long author part shortens what follows it.
 */
#include "citations/citation_keys.h"

#include <algorithm>
#include <utility>

#include "base/option_settings.h"
#include "base/string_utils.h"
#include "formatting/date_element.h"
#include "platform/core/charset.h"
#include "platform/core/exceptions.h"
#include "records/db_document.h"
#include "storage/db/db_record.h"
#include "storage/value/date_value.h"
#include "storage/value/field_codes.h"
#include "storage/value/stop_list.h"
#include "storage/value/text_utils.h"

namespace {

// The record of a citation, held for the life of this object.
class CitedRecord {
public:
    explicit CitedRecord(const CCitationItem& citation)
        : m_record(citation.m_pDatabase != nullptr ? citation.m_pDatabase->OpenRecord(citation.m_nRecordID, FALSE)
                                                   : nullptr) {
        // Throwing here means operator* can dereference without a check; callers get no key for a
        // citation whose record does not open.
        if (m_record.Get() == nullptr) throw CUserException();
    }
    const DBRecord& operator*() const { return *m_record.Get(); }

private:
    DBRecordReference m_record;
};

CString FieldText(const DBRecord& record, int code) {
    return record.GetField(record.ResolveFieldCode(code)).GetText();
}

// Packs a year into 20 bits: four for the suffix, fifteen for the year, and a top bit that is
// clear for BC, which puts BC values below the others. 1990 without a suffix is 0x7C6, then 0x87C6
// with the top bit, then 0x87C60.
std::uint32_t PackedYear(const CDatePart& part) {
    std::uint32_t value = static_cast<std::uint32_t>(part.year) & 0x7FFF;
    if (part.era != kEraBC) value |= 0x8000;
    return (value << 4) | (part.suffix & 0xF);
}

// Appends at most room - 1 bytes of text (room counts the NUL).
void AppendWithin(CString& out, std::string_view text, int room) {
    if (room <= 1) return;
    out.append(text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(room - 1))));
}

}  // namespace

CCitationKeyBuilder::CCitationKeyBuilder()
    : m_authorStopList(g_AuthorStopList.Get()), m_genericStopList(g_GenericStopList.Get()) {}

CCitationKeyBuilder::CCitationKeyBuilder(CStringArray authorStopList, CStringArray genericStopList)
    : m_authorStopList(std::move(authorStopList)), m_genericStopList(std::move(genericStopList)) {}

// Gives all citations the same key and opens no record.
CString CCitationKeyBuilder::MakeEmptyKey(const CCitationItem&) const { return CString(); }

void CCitationKeyBuilder::AppendNameWords(std::string_view name, int room, CString& out) const {
    const CStringArray& stops = StopListForName(name, m_authorStopList, m_genericStopList);
    int written = 0;
    bool first = true;
    for (TextSpan word = FindFirstWord(name); !word.Empty(); word = FindFirstWord(name, word.end)) {
        const std::string_view text = name.substr(word.start, word.Length());
        // Only the first word can be dropped as a stop word; later ones stay even if listed.
        const bool skip = first && IsStopWord(text, stops);
        first = false;
        if (skip) continue;
        if (written > 0) {
            if (written >= room) break;
            out += ' ';
            ++written;
        }
        const int copy = std::min(static_cast<int>(text.size()), room - written);
        if (copy <= 0) break;
        out.append(text.substr(0, static_cast<std::size_t>(copy)));
        written += copy;
        // Stops when two bytes or fewer are left, since a space and a single letter would be all
        // that fits.
        if (written >= room - 2) break;
    }
}

CString CCitationKeyBuilder::AuthorKey(std::string_view authors) const {
    CString part;
    bool firstItem = true;
    for (TextSpan item = FindNextAuthorItem(authors); !item.Empty(); item = FindNextAuthorItem(authors, item.end)) {
        // The dot is added even if the name before it gave no words. Items Smith and Jones,
        // neither a stop word, give SMITH.JONES.
        if (!firstItem) part += '.';
        firstItem = false;
        AppendNameWords(authors.substr(item.start, item.Length()), kKeySize - static_cast<int>(part.size()) - 1,
                        part);
        if (static_cast<int>(part.size()) >= kKeySize - 3) break;
    }
    if (static_cast<int>(part.size()) > kKeySize - 1) part.resize(kKeySize - 1);
    // Case is folded after the stop words are tested, so the test sees the field's own spelling.
    charset::MakeUpper(part);
    return part;
}

CString CCitationKeyBuilder::DateKey(std::string_view date, int room) {
    const CDateValue value(date);
    if (value.Start().year == 0) return CString();
    // The shift fills the 32 bits and leaves the low twelve zero, so the start's month and day do
    // not count: any day of 1990 gives 0x87C60000.
    CString digits = FormatHex8(PackedYear(value.Start()) << 12);
    if (value.IsRange()) {
        const CDatePart& end = value.End();
        // A range's end does keep month and day: 5 March 1992 gives 0x87C80305.
        digits += FormatHex8((((PackedYear(end) << 4) | (end.month & 0xFu)) << 8) | end.day);
    }
    CString out;
    AppendWithin(out, digits, room);
    return out;
}

CString CCitationKeyBuilder::LetterSuffix(int letterIndex) { return FormatYearLetter(letterIndex); }

CString CCitationKeyBuilder::MakeAuthorDateKey(const CCitationItem& citation) const {
    const CitedRecord record(citation);
    CString key = AuthorKey(FieldText(*record, kFieldCodeAuthor));
    // The dot is written even when the author part is empty, so such a key starts with it.
    key += '.';
    key += DateKey(FieldText(*record, kFieldCodeDate), kKeySize - static_cast<int>(key.size()));
    // The letter separates works that share author and year; index 0 adds none.
    AppendWithin(key, LetterSuffix(citation.m_nLetterIndex), kKeySize - static_cast<int>(key.size()));
    return key;
}

CString CCitationKeyBuilder::MakeDateKey(const CCitationItem& citation) const {
    const CitedRecord record(citation);
    CString key = DateKey(FieldText(*record, kFieldCodeDate), kKeySize);
    AppendWithin(key, LetterSuffix(citation.m_nLetterIndex), kKeySize - static_cast<int>(key.size()));
    return key;
}
