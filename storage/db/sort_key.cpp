// The sort key of a record in a sort slot: how each kind of field becomes
// one text part of the key (sort_index_def.h gives the key's byte layout).
//
// The parts share a budget of 123 bytes, NULs included; each part is given
// what is left as its limit. By the field a key's code resolves to
// (DBRecord::ResolveFieldCode: author 1, 7; title 4, 9, 10, 11; date 20,
// 21; author-title 1, 4, 7, 9, 10, 11):
//
//   0            record number, 8 upper-case hex digits (fewer when the
//                budget is smaller)                      26 -> "0000001A"
//   1 7 16 30    author part: the names, each its words joined by one
//                space, names joined by '.'; the first word of a name is
//                dropped when in the author stop list (for a name written
//                with '=', the generic list); "first author only" keeps
//                one name, "surname only" stops a name (not an '=' name)
//                after its first word followed by a comma
//                "Smith, John // Doe, A." -> "SMITH JOHN.DOE A"
//   12 20 21     date part: the start date packed in 32 bits as 8 hex
//                digits (bit 31 set unless B.C., bits 16-30 year, 12-15
//                letter, 8-11 month, 0-7 day; "year only" clears 0-11),
//                and for a range the end date (month and day always) as 8
//                more; a text without a year gives its text part instead
//                "June 1990" -> "87C60600";  "n.d." -> "N D"
//   44           the call-number key (call_number.h), cut to the budget
//   252          the text part of the workform's title ("<Default>" for
//                an unknown workform)
//   other        the text part: the words joined by one space, a first
//                word of the generic stop list dropped
//                "The Art of War" -> "ART OF WAR"
//
// Every text part is upper-cased with the program's case table. A text
// part stops at its limit less 3 characters, an author part starts no
// further name once it holds limit less 3 and a name stops at limit less 2;
// a date or call-number part is cut to limit less 1. Every part ends with a
// NUL.
//
// FROZEN: these rules decide the order of stored sort slots.

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/string_utils.h"
#include "platform/core/charset.h"
#include "storage/value/call_number.h"
#include "storage/value/date_value.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/file/paged_file_format.h"
#include "storage/db/sort_index_def.h"
#include "storage/value/text_utils.h"
#include "storage/db/workform.h"

namespace {

const CStringArray& EmptyStops() {
    static const CStringArray empty;
    return empty;
}

bool IsNameField(int code) { return code == 1 || code == 7 || code == 16 || code == 30; }
bool IsDateField(int code) { return code == 12 || code == 20 || code == 21; }

// Appends the words of text to out (one space between them) while out holds
// fewer than max characters; drops the first word when it is in stops.
// Stops after the first word directly followed by a comma when surnameOnly.
void AppendWords(std::string_view text, const CStringArray& stops, bool surnameOnly, std::size_t max,
                 CString& out) {
    std::size_t pos = 0;
    bool first = true;
    bool wrote = false;
    for (;;) {
        TextSpan w = FindFirstWord(text, pos);
        if (w.Empty())
            return;
        pos = w.end;
        std::string_view word = text.substr(w.start, w.Length());
        if (first) {
            first = false;
            if (FindStringNoCase(word, word.size(), stops) >= 0)
                continue;
        }
        if (out.size() >= max)
            return;
        if (wrote) {
            // A space only when a character can follow it.
            if (out.size() + 1 >= max)
                return;
            out += ' ';
        }
        out.append(word.substr(0, max - out.size()));
        wrote = true;
        if (surnameOnly && w.end < text.size() && text[w.end] == ',')
            return;
    }
}

int Finish(CString& part, int limit, char* out) {
    if (limit <= 0)
        return 0;
    if (static_cast<int>(part.size()) > limit - 1)
        part.resize(static_cast<std::size_t>(limit - 1));
    charset::MakeUpper(part);
    std::memcpy(out, part.data(), part.size());
    out[part.size()] = 0;
    return static_cast<int>(part.size()) + 1;
}

std::size_t Cap(int limit, int less) { return limit > less ? static_cast<std::size_t>(limit - less) : 0; }

// The typed number as atol reads it: leading spaces, a sign, digits.
long ReadLeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && charset::IsSpace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = static_cast<long>(static_cast<unsigned long>(value) * 10u + static_cast<unsigned long>(text[i] - '0'));
    return negative ? -value : value;
}


}  // namespace

DWORD PackSortDate(const CDatePart& part, bool withDay) {
    DWORD v = 0;
    if (part.era != kEraBC)
        v |= 0x80000000u;
    v |= (static_cast<DWORD>(static_cast<std::uint16_t>(part.year)) & 0x7FFFu) << 16;
    if (withDay) {
        v |= (static_cast<DWORD>(part.suffix) & 0xFu) << 12;
        v |= (static_cast<DWORD>(part.month) & 0xFu) << 8;
        v |= static_cast<DWORD>(part.day) & 0xFFu;
    } else {
        v |= (static_cast<DWORD>(part.suffix) & 0xFu) << 12;
    }
    return v;
}

const CStringArray& DBSortIndex::AuthorStops() const {
    return m_pDatabase != nullptr ? m_pDatabase->GetAuthorStopList() : EmptyStops();
}

const CStringArray& DBSortIndex::GenericStops() const {
    return m_pDatabase != nullptr ? m_pDatabase->GetGenericStopList() : EmptyStops();
}

int DBSortKeyBuilder::MakeTextKey(std::string_view text, int limit, char* out) const {
    CString part;
    AppendWords(text, m_genericStops, false, Cap(limit, 3), part);
    return Finish(part, limit, out);
}

int DBSortKeyBuilder::MakeNameKey(std::string_view name, int limit, char* out) const {
    bool asWritten = !name.empty() && name[0] == '=';
    CString part;
    AppendWords(name, asWritten ? m_genericStops : m_authorStops, m_spec.surnameOnly != 0 && !asWritten,
                Cap(limit, 2), part);
    return Finish(part, limit, out);
}

int DBSortKeyBuilder::MakeAuthorKey(std::string_view text, int limit, char* out) const {
    CString part;
    const std::size_t cap = Cap(limit, 3);
    std::size_t pos = 0;
    bool first = true;
    for (;;) {
        TextSpan item = FindNextAuthorItem(text, pos);
        if (item.Empty())
            break;
        pos = item.end;
        if (part.size() >= cap)
            break;
        if (!first) {
            part += '.';
        }
        // The name writes into what is left of the part.
        char name[kSortKeyMaxLength];
        int room = limit - static_cast<int>(part.size());
        int n = MakeNameKey(text.substr(item.start, item.Length()), std::min(room, kSortKeyMaxLength), name);
        if (n > 1)
            part.append(name, static_cast<std::size_t>(n - 1));
        if (part.size() > cap)
            part.resize(cap);
        first = false;
        if (m_spec.firstAuthorOnly)
            break;
    }
    return Finish(part, limit, out);
}

int DBSortKeyBuilder::MakeDateKey(std::string_view text, int limit, char* out) const {
    CDateValue value(text);
    if (value.Start().year == 0)
        return MakeTextKey(text, limit, out);
    DWORD start = PackSortDate(value.Start(), m_spec.yearOnly == 0);
    CString part = FormatHex8(start);
    if (value.IsRange())
        part += FormatHex8(PackSortDate(value.End(), true));
    return Finish(part, limit, out);
}

int DBSortKeyBuilder::MakeKeyParts(const DBRecord& record, int budget, BYTE* out) const {
    int length = 0;
    for (int i = 0; i < m_spec.keyCount && budget > 1; ++i) {
        int code = record.ResolveFieldCode(m_spec.keys[static_cast<std::size_t>(i)].code);
        char* part = reinterpret_cast<char*>(out + length);
        int n = 0;
        if (code == kSortCodeRecordNumber) {
            char hex[9];
            FormatHex8(static_cast<DWORD>(record.GetRecordNumber()), hex);
            int digits = std::min(budget - 1, 8);
            std::memcpy(part, hex, static_cast<std::size_t>(digits));
            part[digits] = 0;
            n = digits + 1;
        } else if (IsNameField(code)) {
            n = MakeAuthorKey(record.GetField(code).GetText(), budget, part);
        } else if (IsDateField(code)) {
            n = MakeDateKey(record.GetField(code).GetText(), budget, part);
        } else if (code == 44) {
            CString cn = MakeCallNumberSortKey(record.GetField(44).GetText());
            n = Finish(cn, budget, part);
        } else if (code == kSortCodeWorkform) {
            n = MakeTextKey(GetWorkformList().GetTitleByID(record.GetWorkformID()), budget, part);
        } else {
            n = MakeTextKey(record.GetField(code).GetText(), budget, part);
        }
        length += n;
        budget -= n;
    }
    return length;
}

int DBSortIndex::MakeTextKey(std::string_view text, int limit, char* out) const {
    return KeyBuilder().MakeTextKey(text, limit, out);
}

int DBSortIndex::MakeNameKey(std::string_view name, int limit, char* out) const {
    return KeyBuilder().MakeNameKey(name, limit, out);
}

int DBSortIndex::MakeAuthorKey(std::string_view text, int limit, char* out) const {
    return KeyBuilder().MakeAuthorKey(text, limit, out);
}

int DBSortIndex::MakeDateKey(std::string_view text, int limit, char* out) const {
    return KeyBuilder().MakeDateKey(text, limit, out);
}

int DBSortIndex::MakeSortKey(const DBRecord& record, BYTE* out) const {
    // Parts of at most 123 bytes in all, then the record id.
    int length = KeyBuilder().MakeKeyParts(record, 123, out + 1);
    pagedfile::Put32(out + 1 + length, static_cast<std::uint32_t>(record.GetRecordID()));
    length += 4;
    out[0] = static_cast<BYTE>(length);
    return length + 1;
}

int DBSortIndex::MakeSearchKey(std::string_view text, BYTE* out) const {
    const int limit = 123;
    const int code = m_spec.keyCount > 0 ? m_spec.keys[0].code : kSortCodeRecordNumber;
    char* part = reinterpret_cast<char*>(out + 1);
    int n = 0;
    if (code == kSortCodeRecordNumber) {
        char hex[9];
        FormatHex8(static_cast<DWORD>(ReadLeadingNumber(text)), hex);
        std::memcpy(part, hex, 9);
        n = 9;
    } else if (IsNameField(code) || code == kSortCodeAuthor || code == kSortCodeAuthorTitle) {
        n = MakeAuthorKey(text, limit, part);
    } else if (IsDateField(code) || code == kSortCodeDate) {
        n = MakeDateKey(text, limit, part);
    } else if (code == 44) {
        CString cn = MakeCallNumberSortKey(text);
        if (cn.size() > 122)
            cn.resize(122);
        n = Finish(cn, limit, part);
    } else {
        n = MakeTextKey(text, limit, part);
    }
    pagedfile::Put32(out + 1 + n, 0);
    out[0] = static_cast<BYTE>(n + 4);
    return n + 5;
}
