/*
 * Turns delimited text into database records, in one pass over a byte buffer. ImportDelimitedFile
 * reads and decodes the file, then Import scans the bytes, consumes the workform definition rows
 * and loops over the records. The parsers copy no text: they move the shared cursor m_pos and fill
 * a CRecordSpans with offsets into m_bytes, which CreateRecord later cuts into fields and stores.
 * m_recordStart marks the row being read and is the place most errors are reported against. Errors
 * travel as exceptions up to Import, whose finish step commits what was stored before the error.
 */
#include "interchange/delimited_import.h"

#include <algorithm>
#include <memory>

#include "base/option_settings.h"
#include "framework/file_locations.h"
#include "framework/progress.h"
#include "framework/workform_doc.h"
#include "interchange/journal_field_remap.h"
#include "platform/core/charset.h"
#include "platform/core/file.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "records/db_document.h"
#include "storage/db/bulk_add.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"
#include "storage/tree/object_store.h"

using charset::IsDigit;
using charset::IsSpace;
using charset::ToUpper;

namespace {

constexpr char kDefinitionMarker[] = "<Workform Definition>";
// sizeof counts the closing NUL, which the file does not hold.
constexpr std::size_t kDefinitionMarkerLength = sizeof kDefinitionMarker - 1;
constexpr char kChooseWorkformLabel[] = "Map user-defined workform letter %s to:";

// Stands in when no prompt is installed, so callers of ChooseWorkformPrompt never test for null.
// Its false makes ResolveWorkform stop the import.
class CancelChooser : public IChooseWorkformPrompt {
public:
    bool ChooseWorkform(const CString&, const CStringArray&, CString&) override { return false; }
};

// Getter and setter share this one pointer. Being a function-local static it is set up on first
// use, whatever order other statics start in.
IChooseWorkformPrompt*& ChooserSlot() {
    static IChooseWorkformPrompt* slot = nullptr;
    return slot;
}

CString ToDecimal(long value) { return std::to_string(value); }

// The first folder-less part of a path.
CString FileNameOf(const CString& path) {
    // Only '/' separates folders here; a path without one is returned whole.
    const std::size_t slash = path.find_last_of('/');
    return slash == CString::npos ? path : path.substr(slash + 1);
}

// Keeps at most kWorkformTitleBytes - 1 bytes. CreateWorkformFromDefinition cuts before it looks
// the name up, so names that differ only past the cut stand for the same workform.
CString CutTitle(CString title) {
    if (title.size() > kWorkformTitleBytes - 1) title.resize(kWorkformTitleBytes - 1);
    return title;
}

// The workform a name stands for: its short form when it is the long form
// of an alias pair, then the name as it reads (the standard workforms carry
// the long titles, so the short form alone would miss them).
template <class Lookup>
auto LookUpAliased(std::string_view name, Lookup lookup) {
    if (auto shortForm = ShortAliasOf(name)) {
        auto found = lookup(*shortForm);
        // A value-initialized result means "not found": nullptr for a pointer, 0 for an int. A
        // lookup for which 0 is a valid answer has to shift its results, as ResolveWorkform does.
        if (found != decltype(found){}) return found;
    }
    return lookup(name);
}

}  // namespace

IChooseWorkformPrompt& ChooseWorkformPrompt() {
    static CancelChooser cancel;
    return ChooserSlot() != nullptr ? *ChooserSlot() : cancel;
}

// The prompt is not owned and must stay alive while installed. The previous one is returned so
// that a caller can put it back; nullptr brings back the Cancel answer.
IChooseWorkformPrompt* SetChooseWorkformPrompt(IChooseWorkformPrompt* prompt) {
    IChooseWorkformPrompt* previous = ChooserSlot();
    ChooserSlot() = prompt;
    return previous;
}

// The record is handed over without a reference, so the caller must take one, as CreateRecord
// does. Until then a plain delete is the way to drop it.
DBRecord* CDatabaseImportTarget::OpenNewRecord() {
    auto* record = new DBRecord;
    record->SetDatabase(&m_database);
    if (!record->InitNew()) {
        delete record;
        return nullptr;
    }
    return record;
}

// ---- text -----------------------------------------------------------------------

std::optional<std::vector<BYTE>> DecodeImportText(std::span<const BYTE> raw, std::size_t* badOffset) {
    const std::string_view text(reinterpret_cast<const char*>(raw.data()), raw.size());
    const bool bom = raw.size() >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF;
    // Without a byte-order mark, bytes that do not look like UTF-8 are taken as Windows-1252
    // already and copied unchanged.
    if (!bom && !LooksLikeUtf8(text)) return std::vector<BYTE>(raw.begin(), raw.end());
    std::vector<BYTE> out;
    out.reserve(raw.size());
    std::size_t i = bom ? 3 : 0;
    while (i < raw.size()) {
        const BYTE b = raw[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // n is the number of continuation bytes the lead byte announces, 0 for a byte that cannot
        // lead. E2 82 AC gives n = 2 and cp = 0x02, then 0x82, then 0x20AC, the euro sign, which
        // becomes the single byte 0x80.
        std::size_t n = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
        char32_t cp = n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
        // Checks that the whole sequence lies inside the buffer before the loop reads ahead.
        bool ok = n != 0 && raw.size() - i - 1 >= n;
        for (std::size_t k = 1; ok && k <= n; ++k) {
            if ((raw[i + k] & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (raw[i + k] & 0x3F);
        }
        // '?' serves as the mark for "no such character". A real question mark is below 0x80 and
        // was copied by the branch above, so the two cannot be confused.
        const char mapped = ok ? Cp1252FromCodePoint(cp) : '?';
        if (!ok || mapped == '?') {
            if (badOffset != nullptr) *badOffset = i;
            return std::nullopt;
        }
        out.push_back(static_cast<BYTE>(mapped));
        i += n + 1;
    }
    return out;
}

// Counts the line ends before offset; an offset past the end is clamped to the size.
long LineOfOffset(std::span<const BYTE> bytes, std::size_t offset) {
    long line = 1;
    const std::size_t end = std::min(offset, bytes.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
    }
    return line;
}

// ---- the importer -----------------------------------------------------------------

CDelimitedImporter::CDelimitedImporter() = default;
// Defined here and not in the header because unique_ptr needs the complete DBBulkAdd to destroy
// it, and the header only declares that class.
CDelimitedImporter::~CDelimitedImporter() = default;

void CDelimitedImporter::Fail(UINT id, std::size_t offset, int field) {
    m_errorPos = offset;
    FailAtLine(id, LineOfOffset(m_bytes, offset), field);
}

void CDelimitedImporter::Fail(UINT id, std::size_t offset, const CString& insert2) {
    m_errorPos = offset;
    FailWith(id, LineOfOffset(m_bytes, offset), insert2);
}

// Leaves m_errorPos alone, since the line may come from bytes other than m_bytes.
void CDelimitedImporter::FailAtLine(UINT id, long line, int field) { FailWith(id, line, ToDecimal(field)); }

// All error state is stored before the message is shown and the exception thrown. With m_bStopped
// set, the handler in Import keeps this line and does not put the record's start in its place.
void CDelimitedImporter::FailWith(UINT id, long line, const CString& insert2) {
    m_nErrorId = id;
    m_bStopped = true;
    m_nStopLine = line;
    CString text = LoadStringResource(id);
    text = AfxFormatStrings(text, {ToDecimal(line), insert2});
    m_errorText = text;
    AfxMessageBox(text, MB_OK);
    throw CUserException();
}

long CDelimitedImporter::GetStopLine() const {
    return m_bStopped ? m_nStopLine : LineOfOffset(m_bytes, m_pos);
}

// When LF is the separator it must keep that meaning, so it then does not stand for CR.
bool CDelimitedImporter::IsTerminator(BYTE c) const {
    return c == m_term || (m_term == '\r' && c == '\n' && m_sep != '\n');
}

CString CDelimitedImporter::SpanText(CByteSpan span) const {
    if (span.IsEmpty()) return {};
    return CString(reinterpret_cast<const char*>(m_bytes.data()) + span.start, static_cast<std::size_t>(span.Length()));
}

// Runs before any workform or record is made, so a refused byte leaves the database as it was.
// Bytes from 0x80 up pass. The test for m_quote != 0 matters: with quoting off m_quote is 0, and a
// NUL would otherwise pass as the quote character.
void CDelimitedImporter::CheckPrescan() {
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        const BYTE c = m_bytes[i];
        if (c >= 0x20 && c != 0x7F) continue;
        if (c == '\t' || c == '\r' || c == '\n' || c == m_sep || c == m_term || (m_quote != 0 && c == m_quote))
            continue;
        Fail(kMsgImportControlByte, i);
    }
}

// Reads one definition row at m_pos: the marker, then quoted items, the first being the workform's
// name and the rest its field names in order. TRUE leaves m_pos behind the row's line end; FALSE
// leaves it where it was, so the record parser starts at the same byte. Items are always quoted
// with '"', whatever quote character the format has, and a line break inside the quotes belongs to
// the item.
BOOL CDelimitedImporter::ReadWorkformDefinition(CRecordSpans& spans) {
    const std::size_t s = m_pos;
    if (m_bytes.size() - s < kDefinitionMarkerLength ||
        std::string_view(reinterpret_cast<const char*>(m_bytes.data()) + s, kDefinitionMarkerLength) !=
            kDefinitionMarker)
        return FALSE;
    m_recordStart = s;
    bool haveName = false;
    std::size_t i = s;
    while (i < m_bytes.size()) {
        const BYTE c = At(i);
        if (c == '"') {
            const std::size_t open = i + 1;
            std::size_t close = open;
            while (close < m_bytes.size() && At(close) != '"') ++close;
            if (close >= m_bytes.size()) {  // no closing quote: dropped
                i = close;
                break;
            }
            const CByteSpan item{static_cast<std::int32_t>(open), static_cast<std::int32_t>(close)};
            if (!haveName) {
                spans.workformSpan = item;
                haveName = true;
            } else {
                // Tested before the write, as fieldSpans has no room for a further item.
                if (spans.count >= kWorkformFieldCount) Fail(kMsgBadDefinition, s);
                spans.fieldSpans[static_cast<std::size_t>(spans.count++)] = item;
            }
            i = close + 1;
            continue;
        }
        if (c == '\r' || (m_term == '\r' && c == '\n')) {
            ++i;
            if (c == '\r' && i < m_bytes.size() && At(i) == '\n') ++i;
            m_pos = i;
            return TRUE;
        }
        ++i;
    }
    // The file ended without a line end after the row. Only a row with all its field names is
    // accepted then; a partly filled one is an error.
    if (spans.count == kWorkformFieldCount) {
        m_pos = m_bytes.size();
        return TRUE;
    }
    if (spans.count > 0) Fail(kMsgBadDefinition, s);
    m_pos = s;
    return FALSE;
}

void CDelimitedImporter::CreateWorkformFromDefinition(const CRecordSpans& spans) {
    const CString name = CutTitle(SpanText(spans.workformSpan));
    if (name.empty()) Fail(kMsgBadDefinition, m_recordStart);
    CWorkformList& list = GetWorkformList();
    const CWorkform* existing =
        LookUpAliased(name, [&](std::string_view n) { return list.FindEntryByTitle(n); });
    // A workform that already exists is kept as it is and the row's field names are ignored. It
    // does not count towards the limit tested next.
    if (existing != nullptr) return;
    if (m_nWorkformsCreated >= kMaxNewWorkformsPerImport) Fail(kMsgImportTooManyWorkforms, m_recordStart);

    auto doc = std::make_unique<CWorkformDoc>();
    // The unique_ptr owns the document, so the document must not delete itself as well.
    doc->m_bAutoDelete = false;
    if (!doc->OnNewDocument()) throw CUserException();
    doc->SetTitleText(name);
    CFieldSet fields;
    for (int n = 1; n <= kWorkformFieldCount; ++n) {
        // Item n names field n; positions past the end of the row read as empty text. An item
        // equal to kUnusedFieldName keeps its field out of the used set.
        const CString item =
            n <= spans.count ? SpanText(spans.fieldSpans[static_cast<std::size_t>(n - 1)]) : CString();
        if (item == kUnusedFieldName) continue;
        doc->SetFieldName(n, item);
        fields.Add(n);
    }
    doc->SetUsedFields(fields);
    const CString path = GetWorkformSearchPath().MakeUniqueFileName(name, ".BWF");
    if (path.empty()) throw CUserException();
    // A new workform file never takes the place of one that is there: a
    // file that appeared at the free name since it was chosen stops the
    // import.
    if (CFile::Exists(path)) Fail(kMsgImportWorkformFileAppeared, m_recordStart, path);
    if (!doc->OnSaveDocument(path)) throw CUserException();
    ++m_nWorkformsCreated;
}

// Columns come in a fixed order: workform, record number, then fields, the first two only if the
// format includes them. With both, the columns A, 12, x fill workformSpan, recordNumberSpan and
// fieldSpans[0]. Flags tell what was taken, not the spans, because an empty column still uses up
// its place.
void CDelimitedImporter::TakeColumn(CRecordSpans& spans, CByteSpan column, int& expected) {
    if (m_bIncludeWorkform && !m_workformTaken) {
        spans.workformSpan = column;
        m_workformTaken = true;
        return;
    }
    if (m_bIncludeRecordNumber && !m_numberTaken) {
        spans.recordNumberSpan = column;
        m_numberTaken = true;
        return;
    }
    // The first field column is the earliest point where the workform column has been read, so the
    // number of columns to expect is settled here, once per record. With all fields included it
    // stays at kWorkformFieldCount.
    if (spans.count == 0 && !m_bAllFields) {
        int number = 0;
        if (!ResolveWorkform(spans, number)) number = GetDefaultWorkform();
        BYTE numbers[kWorkformFieldCount + 1] = {};
        GetWorkformList().FindByID(number).GetFieldNumbers(numbers);
        // The field numbers end at the first 0, and the array's extra byte guarantees one. Used
        // fields 1, 2 and 5 give expected = 3.
        expected = static_cast<int>(std::find(numbers, numbers + kWorkformFieldCount, 0) - numbers);
        m_expectedWorkform = number;
    }
    if (spans.count == expected || spans.count >= kWorkformFieldCount) Fail(kMsgTooManyFields, m_recordStart);
    spans.fieldSpans[static_cast<std::size_t>(spans.count++)] = column;
}

// A record may be one column short if its workform has field 38; CreateRecord then shifts the
// numbering to match. For a workform with 20 fields including 38, both 20 and 19 columns pass.
// Callers ignore the result because a wrong count throws.
BOOL CDelimitedImporter::FinishRecord(const CRecordSpans& spans, int expected) {
    if (spans.count == expected) return TRUE;
    if (spans.count == expected - 1 && !m_bAllFields && GetWorkformList().FindByID(m_expectedWorkform).HasField(38))
        return TRUE;
    Fail(kMsgTooFewFields, m_recordStart);
}

// TRUE means spans hold a record, FALSE that there was nothing to make; both leave m_pos ready for
// the next call. If separator and terminator are the same character, only the count can end a
// record: with CR for both and three fields, the third CR ends it.
BOOL CDelimitedImporter::ParseUnquotedRecord(CRecordSpans& spans) {
    int expected = kWorkformFieldCount;
    m_workformTaken = m_numberTaken = false;
    m_expectedWorkform = GetDefaultWorkform();
    m_recordStart = m_pos;
    std::size_t columnStart = m_pos;
    while (!AtEnd()) {
        const std::size_t at = m_pos;
        const BYTE c = At(m_pos++);
        const bool term = IsTerminator(c);
        if (c != m_sep && !term) continue;
        // An empty line: nothing to make, reading goes on.
        if (term && at == m_recordStart && m_term != m_sep) {
            // Takes the LF of a CR LF along, which would otherwise be read as one more empty line.
            if (c == '\r' && !AtEnd() && At(m_pos) == '\n') ++m_pos;
            return FALSE;
        }
        TakeColumn(spans, {static_cast<std::int32_t>(columnStart), static_cast<std::int32_t>(at)}, expected);
        if (term && (m_term != m_sep || spans.count >= expected)) {
            FinishRecord(spans, expected);
            // Skips the LF of a CR LF so the next record does not begin with it. After an LF
            // terminator nothing is skipped, so a following LF remains an empty line of its own.
            if (!AtEnd() && At(m_pos) == '\n' && c != '\n') ++m_pos;
            return TRUE;
        }
        if (!AtEnd() && At(m_pos) == '\n' && c != '\n') ++m_pos;
        columnStart = m_pos;
    }
    // The file ended without a terminator. A column is taken only at its separator or terminator,
    // so the count has to be complete already.
    if (spans.count == expected) return TRUE;
    if (spans.count > 0) Fail(kMsgFileEnded, m_recordStart);
    return FALSE;
}

// Only quoted items become columns; bytes between them other than a terminator are passed over.
// The results mean the same as in ParseUnquotedRecord.
BOOL CDelimitedImporter::ParseQuotedRecord(CRecordSpans& spans) {
    int expected = kWorkformFieldCount;
    m_workformTaken = m_numberTaken = false;
    m_expectedWorkform = GetDefaultWorkform();
    m_recordStart = m_pos;
    bool anyItem = false;
    while (!AtEnd()) {
        const BYTE c = At(m_pos++);
        if (c == m_quote) {
            const std::size_t open = m_pos;
            std::size_t close = open;
            bool closed = false;
            for (; close < m_bytes.size(); ++close) {
                if (At(close) != m_quote) continue;
                // A quote closes the item only before a separator, a terminator or the end of the
                // bytes, so quotes inside the text need no doubling. With a comma as separator,
                // "say "hi" now", is one item: say "hi" now.
                if (close + 1 >= m_bytes.size() || At(close + 1) == m_sep || IsTerminator(At(close + 1))) {
                    closed = true;
                    break;
                }
            }
            if (!closed) {  // the item is dropped and the file has ended
                m_pos = m_bytes.size();
                break;
            }
            anyItem = true;
            TakeColumn(spans, {static_cast<std::int32_t>(open), static_cast<std::int32_t>(close)}, expected);
            // The byte after the quote is left for the outer loop, which must see it if it is the
            // terminator.
            m_pos = close + 1;
            continue;
        }
        if (IsTerminator(c) && (m_term != m_sep || spans.count >= expected)) {
            // An empty line. With CR as terminator this also disposes of the LF of a CR LF: the CR
            // ended the record in the previous call, and the LF alone makes this one return FALSE.
            if (!anyItem) return FALSE;
            FinishRecord(spans, expected);
            return TRUE;
        }
    }
    if (anyItem && spans.count == expected) return TRUE;
    if (spans.count > 0) Fail(kMsgFileEnded, m_recordStart);
    return FALSE;
}

// FALSE means the record names no workform and the default applies. TakeColumn usually calls this
// first and CreateRecord again; the second call gets the answer kept in spans.
BOOL CDelimitedImporter::ResolveWorkform(CRecordSpans& spans, int& number) {
    if (spans.resolved) {
        if (spans.workform) number = *spans.workform;
        return spans.workform.has_value() ? TRUE : FALSE;
    }
    spans.resolved = true;
    if (spans.workformSpan.IsEmpty()) return FALSE;
    CString text = SpanText(spans.workformSpan);
    if (!text.empty() && text[0] == '@') text.erase(0, 1);
    const CWorkformList& list = GetWorkformList();
    // Shifted by one because LookUpAliased takes 0 for "not found" while FindIDByName's misses are
    // below 0. Id 0 travels as 1 and comes back as 0; a miss of -1 travels as 0, so the name as
    // written is tried next.
    int id = LookUpAliased(text, [&](std::string_view n) { return list.FindIDByName(n) + 1; }) - 1;
    const BYTE letter = text.size() == 1 ? ToUpper(static_cast<BYTE>(text[0])) : 0;
    const bool userLetter = letter >= 'U' && letter <= 'Z';
    // The letter counts only after the lookup failed, so a workform really named "U" is used
    // without a question.
    if (id < 0 && userLetter) {
        {
            // U is index 0 and Z index 5. The reference writes the answer back into m_letters,
            // where later records find it.
            int& remembered = m_letters[static_cast<std::size_t>(letter - 'U')];
            if (remembered < 0) {
                CStringArray titles = list.GetTitles();
                std::stable_sort(titles.begin(), titles.end(), [](const CString& a, const CString& b) {
                    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                        using charset::ToUpper;
                        return ToUpper(static_cast<BYTE>(x)) < ToUpper(static_cast<BYTE>(y));
                    });
                });
                CString chosen = titles.empty() ? CString() : titles.front();
                const CString label = FormatPrintfMarkers(kChooseWorkformLabel, {CString(1, static_cast<char>(letter))});
                // Cancel stops the run with its position recorded but no message id, so GetErrorId
                // stays 0.
                if (!ChooseWorkformPrompt().ChooseWorkform(label, titles, chosen)) {
                    m_bStopped = true;
                    m_errorPos = m_recordStart;
                    m_nStopLine = LineOfOffset(m_bytes, m_recordStart);
                    throw CUserException();
                }
                remembered = list.FindIDByName(chosen);
            }
            id = remembered;
        }
    }
    if (id < 0 && !userLetter) Fail(kMsgBadWorkform, m_recordStart);
    spans.workform = id;
    number = id;
    return TRUE;
}

// FALSE means the file gave no number. Leading spaces and a sign are accepted and reading stops at
// the first non-digit, so " +42x" gives 42. A column without digits ends with value 0 and is
// refused like a negative number.
BOOL CDelimitedImporter::ParseRecordNumber(const CRecordSpans& spans, LONG& number) {
    if (spans.recordNumberSpan.IsEmpty()) return FALSE;
    const CString text = SpanText(spans.recordNumberSpan);
    std::size_t i = 0;
    while (i < text.size() && IsSpace(static_cast<BYTE>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // 64 bits wide so that the limit can be tested after each digit: a value that passed is at
    // most 0x7FFFFFFF, and ten times that plus 9 still fits.
    std::int64_t value = 0;
    for (; i < text.size() && IsDigit(static_cast<BYTE>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Beyond 32 bits the number would be cut: refused, not truncated.
        if (value > 0x7FFFFFFF) Fail(kMsgBadRecordNumber, m_recordStart);
    }
    if (negative || value <= 0) Fail(kMsgBadRecordNumber, m_recordStart);
    number = static_cast<LONG>(value);
    return TRUE;
}

// Returns the id of the stored record, or -1 if it was discarded as a duplicate. Any failure
// throws, and the record in hand is then not stored.
LONG CDelimitedImporter::CreateRecord(CRecordSpans& spans) {
    int workform = 0;
    const bool haveWorkform = ResolveWorkform(spans, workform) != FALSE;
    LONG recordNumber = 0;
    const bool haveNumber = ParseRecordNumber(spans, recordNumber) != FALSE;

    // Sizes are checked before the record is made.
    std::size_t total = 0;
    for (int i = 0; i < spans.count; ++i) {
        const CByteSpan& s = spans.fieldSpans[static_cast<std::size_t>(i)];
        // Empty columns are counted too, so i + 1 is the column's place among the field columns,
        // shown as %2.
        if (s.Length() > kMaxImportFieldBytes) Fail(kMsgImportFieldTooLong, m_recordStart, i + 1);
        total += static_cast<std::size_t>(std::max(0, s.Length())) + 64;
    }
    if (total + 64 > BTObjectStore::kMaxImageBytes) Fail(kMsgImportRecordTooLarge, m_recordStart);

    DBRecord* record = m_pTarget->OpenNewRecord();
    if (record == nullptr) throw CUserException();
    // The new record comes without a reference; this one holds it for the rest of the function and
    // lets go on every way out, exceptions and discarded duplicates included.
    DBRecordReference hold(record);
    if (haveWorkform) record->SetWorkformID(workform);
    if (haveNumber) record->SetRecordNumber(recordNumber);

    // Asks the record, not the local variable, since without a workform column the record keeps
    // the workform it was created with.
    const CWorkform& form = GetWorkformList().FindByID(record->GetWorkformID());
    BYTE numbers[kWorkformFieldCount + 1] = {};
    form.GetFieldNumbers(numbers);
    const int used = static_cast<int>(std::find(numbers, numbers + kWorkformFieldCount, 0) - numbers);
    if (m_bAllFields) {
        for (int n = 1; n <= kWorkformFieldCount; ++n) numbers[n - 1] = static_cast<BYTE>(n);
        numbers[kWorkformFieldCount] = 0;
    }
    // With numbers 1, 2, 38, 40 and three columns, the list becomes 1, 2, 40. When all fields are
    // included this cannot apply: the count is then kWorkformFieldCount, and used is never larger
    // than that.
    if (spans.count == used - 1) {
        // The file lacks field 38 ("Location/URL"): the columns skip it.
        BYTE* first = std::find_if(numbers, numbers + kWorkformFieldCount, [](BYTE n) { return n == 0 || n >= 38; });
        // A 0 here means the workform has no field from 38 up and nothing moves. The copy runs to
        // the end of the array so that the closing 0 moves along.
        if (*first != 0) std::copy(first + 1, numbers + kWorkformFieldCount + 1, first);
    }
    for (int i = 0; i < spans.count; ++i) {
        const CByteSpan& s = spans.fieldSpans[static_cast<std::size_t>(i)];
        // An empty column sets nothing but still uses its place, because numbers is indexed by
        // column.
        if (s.IsEmpty()) continue;
        const int n = numbers[i];
        if (n == 0) Fail(kMsgCannotProcess, m_recordStart);
        record->SetField(n, CStyledString(SpanText(s)));
    }
    // Done before the duplicate check, so the comparison sees the fields as they will be stored.
    RemapJournalTitleField(*record, nullptr);
    DBDatabase& db = m_pTarget->GetImportDatabase();
    if (m_bDiscardDuplicates && db.IsDuplicate(*record)) return -1;
    if (m_pBulk) {
        // As Save(-1, 0) stores a new record: the lowest free id, the times
        // now; the number the file gave, else the next one.
        if (haveNumber) {
            record->SetCreated(DBRecord::CurrentTime());
            // Copied from the creation time instead of reading the clock again, so the two are
            // equal.
            record->SetModified(record->GetCreated());
            const LONG id = db.GetFreeRecordNumber();
            m_pBulk->AddKeeping(*record, id);
            // Set so that the return below gives the id the record was stored under.
            record->SetRecordID(id);
        } else {
            m_pBulk->Add(*record);
        }
        return record->GetRecordID();
    }
    if (!record->Save(-1, 0)) throw CUserException();
    return record->GetRecordID();
}

// Counts, the imported set, the letter choices and the stop state are not reset here, so one
// importer object serves one run.
BOOL CDelimitedImporter::Import(IDelimitedImportTarget& target, std::span<const BYTE> bytes, const CString& fileName,
                                char separator, char terminator, char quoteChar, char /*replacementChar*/,
                                BOOL quoteFields, BOOL includeRecordNumber, BOOL allFields, BOOL includeWorkform) {
    m_pTarget = &target;
    // A view, not a copy: spans and line counts read from it, so the buffer must outlive them.
    m_bytes = bytes;
    m_pos = 0;
    m_sep = static_cast<BYTE>(separator);
    m_term = static_cast<BYTE>(terminator);
    // 0 stands for "no quoting" from here on; it also picks the parser below.
    m_quote = quoteFields ? static_cast<BYTE>(quoteChar) : 0;
    m_bIncludeRecordNumber = includeRecordNumber;
    m_bAllFields = allFields;
    m_bIncludeWorkform = includeWorkform;
    const std::size_t length = bytes.size();
    DBDatabase& db = target.GetImportDatabase();
    BOOL ran = FALSE;
    std::unique_ptr<CProgressDlg> progress;
    // Many records into an empty database, with no duplicates to look for:
    // one bulk add, the indexes built once at its end (the same database as
    // saving them one by one, in a fraction of the time). A storage failure
    // then takes back every record of this import, and the counts say so.
    m_bDiscardDuplicates = g_DiscardDuplicates.Get() != 0 && db.GetDupeCriteria().GetCount() > 0;
    // Relies on m_bDiscardDuplicates being settled just above. Without duplicate criteria there is
    // nothing to compare, so discarding counts as off even when the option is on.
    if (!m_bDiscardDuplicates && db.GetAllRecords().GetCount() == 0 && length >= kBulkImportBytes) {
        m_pBulk = std::make_unique<DBBulkAdd>(db);
        m_pBulk->Begin();
    }
    // Runs at the normal end and again from the handler, also when its own commit threw. m_pBulk
    // is therefore reset only after the commit, so a second call can still tell that the bulk add
    // is gone and clear the imported set.
    auto finish = [&] {
        if (m_pBulk && !m_pBulk->IsAdding()) m_imported.RemoveAll();  // rolled back
        // With nothing imported the marks already in the database stay as they are.
        if (m_imported.GetCount() > 0) db.GetMarkedRecords() = m_imported;
        if (m_pBulk && m_pBulk->IsAdding())
            m_pBulk->Commit();
        else
            db.Commit();
        m_pBulk.reset();
        target.OnRecordsImported();
        // Closes the progress window before the closing message appears.
        progress.reset();
    };
    try {
        CheckPrescan();
        // The test for 0 keeps length - 1 from giving -1 as the range's end for an empty file.
        progress = std::make_unique<CProgressDlg>(0, length > 0 ? static_cast<std::int64_t>(length) - 1 : 0,
                                                  kCaptionImporting);
        // Definitions go first because the records below may name the workforms they create. The
        // first row that is not a definition ends this loop for good.
        for (;;) {
            CRecordSpans spans;
            if (!ReadWorkformDefinition(spans)) break;
            CreateWorkformFromDefinition(spans);
        }
        // length is unsigned, so the test for 0 must come before length - 1. A single byte left at
        // the end is not parsed.
        while (length > 0 && m_pos < length - 1) {
            CRecordSpans spans;
            const BOOL parsed = m_quote != 0 ? ParseQuotedRecord(spans) : ParseUnquotedRecord(spans);
            if (parsed) {
                const LONG id = CreateRecord(spans);
                if (id == -1)
                    ++m_nDiscarded;
                else
                    m_imported.Add(static_cast<int>(id));
            }
            // Cancel only leaves the loop: finish still commits the records made so far and the
            // run counts as completed.
            if (!progress->Step(static_cast<std::int64_t>(m_pos))) {
                m_bCancelled = true;
                break;
            }
        }
        finish();
        ran = TRUE;
    } catch (const CException& e) {
        // Failures that did not come through Fail, such as a storage error, have no position yet
        // and get the start of the current record.
        if (!m_bStopped) {
            m_bStopped = true;
            m_errorPos = m_recordStart;
            m_nStopLine = LineOfOffset(m_bytes, m_recordStart);
        }
        // A failure while committing is reported by itself, so the error that stopped the import
        // is still reported after it.
        try {
            finish();
        } catch (const CException& commitError) {
            ReportException(commitError);
        }
        ReportException(e);
        if (m_imported.GetCount() == 0) return FALSE;
    }
    // If every record was a duplicate, the counts are shown and not the "no records" message.
    // After an error this summary still appears when something was imported, but the result is
    // FALSE.
    const CString text =
        (m_imported.GetCount() == 0 && m_nDiscarded == 0)
            ? LoadStringResource(kMsgNoRecordsFound)
            : FormatPrintfMarkers(LoadStringResource(kMsgImported), {fileName, target.GetImportTitle(),
                                                               ToDecimal(m_imported.GetCount()),
                                                               ToDecimal(m_nDiscarded)});
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    return ran;
}

// ---- the file -------------------------------------------------------------------

namespace {

// Lets the importer fill an open document; it keeps only a reference, so the document must outlive
// it.
class DocumentTarget : public IDelimitedImportTarget {
public:
    explicit DocumentTarget(DBDocument& doc) : m_doc(doc) {}
    DBDatabase& GetImportDatabase() override { return m_doc.GetDatabase(); }
    DBRecord* OpenNewRecord() override { return m_doc.OpenRecord(-1, FALSE); }
    CString GetImportTitle() override { return m_doc.GetTitle(); }
    void OnRecordsImported() override { m_doc.UpdateAllViews(nullptr, kHintRecordsChanged, nullptr); }

private:
    DBDocument& m_doc;
};

}  // namespace

void ImportDelimitedFile(IDelimitedImportTarget& target, const CString& path, const CDelimitedFormat& format,
                         CDelimitedImporter& importer) {
    std::vector<BYTE> raw;
    try {
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
        const ULONGLONG length = file.GetLength();
        // The limit keeps every offset within the 32-bit members of CByteSpan. The exception Fail
        // throws ends in the handler below.
        if (length >= static_cast<ULONGLONG>(kMaxImportFileBytes)) importer.Fail(kMsgImportFileTooLarge, 0);
        raw.resize(static_cast<std::size_t>(length));
        std::size_t got = 0;
        while (got < raw.size()) {
            // Read takes a UINT count and may return less than asked, so the file is fetched in
            // pieces of at most 1 GiB until it is complete. A file that ends early gives 0, and
            // the buffer is cut to what arrived.
            const UINT n = file.Read(raw.data() + got, static_cast<UINT>(std::min<std::size_t>(raw.size() - got, 1 << 30)));
            if (n == 0) break;
            got += n;
        }
        raw.resize(got);
    } catch (const CException& e) {
        ReportException(e);
        return;
    }
    std::size_t bad = 0;
    std::optional<std::vector<BYTE>> text = DecodeImportText(raw, &bad);
    if (!text) {
        // The line is counted in the file's own bytes.
        try {
            // The importer has no bytes yet, so Fail could not count the line. FailWith has shown
            // the message by the time the exception arrives, so nothing is left to do in the
            // handler.
            importer.FailAtLine(kMsgImportUnmappableChar, LineOfOffset(raw, bad));
        } catch (const CUserException&) {
        }
        return;
    }
    importer.Import(target, *text, FileNameOf(path), format.fieldSeparator, format.recordTerminator,
                    format.quoteChar, format.replacementChar, format.quoteFields, format.includeRecordNumber,
                    format.allFields, format.includeWorkform);
}

// document must not be null. Each call uses a fresh importer, so letter choices do not carry over
// from one file to the next.
void ImportDelimitedFile(DBDocument* document, const CString& path, const CDelimitedFormat& format) {
    DocumentTarget target(*document);
    CDelimitedImporter importer;
    ImportDelimitedFile(target, path, format, importer);
}
