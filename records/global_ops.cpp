/*
 * Changes fields, workforms or record numbers across many records, one record per step. A pass
 * calls ProcessRecord, which has Apply edit the record in memory, then SaveInPlace shows the
 * change, stores it and lets the pacer decide on a commit. The Apply functions do no saving, so
 * they work without a pass. The settings are program-wide objects: operations point into them and
 * add their counts there. Renumbering walks a sort index instead, and swaps in a copied index when
 * its own saves would reorder the one being read.
 */
#include "records/global_ops.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "base/file_utils.h"
#include "platform/core/exceptions.h"
#include "platform/core/string_resource.h"
#include "storage/db/db_database.h"
#include "storage/db/db_header_format.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"
#include "storage/file/paged_file.h"
#include "storage/value/text_utils.h"

namespace {

constexpr UINT kMsgIntegerRange = 61714;  // "Please enter an integer between %1 and %2."

bool IsAuthorField(int field) { return field == 1 || field == 7 || field == 16 || field == 30; }
constexpr int kKeywordsField = 45;

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}
// The length test must come first: with a suffix longer than s the unsigned subtraction would wrap
// and substr would throw.
bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Saves a changed record in place: hint 0 to its views first (an editor
// open on it shows the change), then the record's own save, no duplicate
// test.
BOOL SaveInPlace(DBRecord& record, CPassCommitPacer& pacer) {
    record.UpdateAllViews(nullptr, 0);
    // A failed save returns before the pacer runs, so it never triggers a commit itself.
    if (!record.Save(record.GetRecordID(), 0))
        return FALSE;
    pacer.AfterSave(*record.GetDatabase());
    return TRUE;
}

const CWorkform& WorkformOf(const DBRecord& record) { return GetWorkformList().FindByID(record.GetWorkformID()); }

}  // namespace

namespace {
// One value shared by every pacer; a change takes effect at the next AfterSave, even in a pass
// under way.
std::chrono::milliseconds g_commitInterval{1000};
}  // namespace

std::chrono::milliseconds CPassCommitPacer::GetInterval() { return g_commitInterval; }
void CPassCommitPacer::SetInterval(std::chrono::milliseconds interval) { g_commitInterval = interval; }

// Commits happen only on the back of a save, so saves made since the last one stay uncommitted
// when the pass ends, and its caller has to commit them.
void CPassCommitPacer::AfterSave(DBDatabase& db) {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_last >= g_commitInterval) {
        db.Commit();
        // The clock is read again so that the commit's own duration does not count. With 1000 ms
        // and a commit taking 300 ms, the next is due 1300 ms after this one began.
        m_last = std::chrono::steady_clock::now();
    }
}

// ---- separators and text search ---------------------------------------------------------

std::string_view GetFieldSeparator(int field) {
    if (IsAuthorField(field))
        return "//";
    if (field == kKeywordsField)
        return "/";
    return " ";
}

bool NeedsFieldSeparator(std::string_view field, std::string_view text, std::string_view separator, int mode) {
    if (field.empty())
        return false;
    // Mode 0 puts text on the left, so its end meets the field's beginning: "Jones" before "Smith"
    // in an author field needs "//", but "Jones//" does not.
    if (mode == 0)
        return !EndsWith(text, separator) && !StartsWith(field, separator);
    return !StartsWith(text, separator) && !EndsWith(field, separator);
}

bool NeedsMoveSeparator(std::string_view source, std::string_view destination, std::string_view separator,
                        int mode) {
    if (destination.empty())
        return false;
    // In mode 0 source is the left piece, in mode 1 destination is; either way the two edges that
    // will touch are tested.
    if (mode == 0)
        return !EndsWith(source, separator) && !StartsWith(destination, separator);
    return !EndsWith(destination, separator) && !StartsWith(source, separator);
}

std::optional<FoundText> FindFieldText(std::string_view text, std::string_view pattern, bool wholeWords,
                                       bool matchCase) {
    if (pattern.empty() || text.empty())
        return std::nullopt;
    std::string hay(text);
    std::string needle(pattern);
    if (!matchCase) {
        // Lower-casing works in place and keeps the length, so offsets found in hay also hold for
        // the caller's text.
        LowerCaseBuffer(hay.data(), hay.size());
        LowerCaseBuffer(needle.data(), needle.size());
    }
    // A rejected candidate moves the search on by one byte, not by the pattern's length, so
    // overlapping candidates are still tried.
    for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) {
        const std::size_t end = at + needle.size();
        if (wholeWords) {
            // For "cat" in "concat cat", the hit at 3 fails because 'n' precedes it; the hit at 7
            // follows a space and ends the text, so the result is 7 to 10.
            const bool leftFree = at == 0 || !IsAlphaNumericChar(hay[at - 1]) || !IsAlphaNumericChar(hay[at]);
            const bool rightFree =
                end == hay.size() || !IsAlphaNumericChar(hay[end]) || !IsAlphaNumericChar(hay[end - 1]);
            if (!leftFree || !rightFree)
                continue;
        }
        return FoundText{static_cast<int>(at), static_cast<int>(end)};
    }
    return std::nullopt;
}

// ---- settings ---------------------------------------------------------------------------

CGlobalEditSettings& GetGlobalEditSettings() {
    // Made on the first call and never moved, so pointers that operations keep to it stay valid,
    // also across a reset, which assigns in place.
    static CGlobalEditSettings settings;
    return settings;
}
CGlobalReplaceSettings& GetGlobalReplaceSettings() {
    static CGlobalReplaceSettings settings;
    return settings;
}
CMoveFieldSettings& GetMoveFieldSettings() {
    static CMoveFieldSettings settings;
    return settings;
}
CChangeWorkformSettings& GetChangeWorkformSettings() {
    static CChangeWorkformSettings settings;
    return settings;
}
void ResetGlobalOperationSettings() {
    GetGlobalEditSettings() = {};
    GetGlobalReplaceSettings() = {};
    GetMoveFieldSettings() = {};
    GetChangeWorkformSettings() = {};
}

// ---- the per-record changes -------------------------------------------------------------

bool ApplyGlobalEdit(DBRecord& record, const CWorkform& workform, const CGlobalEditSettings& settings) {
    bool changed = false;
    const std::string_view text = settings.text;
    for (int field = 1; field <= kRecordFieldCount; ++field) {
        if (!settings.fields.Contains(field))
            continue;
        // Clearing reaches fields the record's workform lacks; the other modes skip them, so no
        // text is put where the workform has no field.
        if (settings.mode != CGlobalEditSettings::kClearField && !workform.HasField(field))
            continue;
        // Set without comparing values: a record counts as changed once one chosen field passes
        // the tests, even if its text ends up the same.
        changed = true;
        CStyledString& value = record.FieldAt(field);
        const std::string_view separator = GetFieldSeparator(field);
        switch (settings.mode) {
        case CGlobalEditSettings::kAddToBeginning: {
            // The new text comes first, so the result is built in a separate string and moved
            // back; value must stay untouched until it has been appended.
            CStyledString edited{CString(text)};
            if (NeedsFieldSeparator(value.GetText(), text, separator, 0))
                edited += CStyledString(CString(separator));
            edited += value;
            value = std::move(edited);
            break;
        }
        case CGlobalEditSettings::kAddToEnd:
            if (NeedsFieldSeparator(value.GetText(), text, separator, 1))
                value.AppendText(separator);
            value.AppendText(text);
            break;
        case CGlobalEditSettings::kReplaceField:
            value.SetText(text);
            break;
        default:
            value.Empty();
            break;
        }
    }
    if (changed)
        record.SetModifiedFlag(TRUE);
    return changed;
}

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Widens [start, end) of an occurrence that is deleted so that no doubled or
// dangling separator stays. Only text from from on is looked at (the search
// position counts as the start of the text).
void WidenDeletion(std::string_view text, int from, int field, int& start, int& end) {
    const int len = static_cast<int>(text.size());
    // Outside the range both helpers give '\0', which matches none of the characters tested, so
    // the steps below need no bounds checks.
    auto before = [&](int n) { return start - n >= from ? text[static_cast<std::size_t>(start - n)] : '\0'; };
    auto after = [&](int n) { return end + n < len ? text[static_cast<std::size_t>(end + n)] : '\0'; };
    auto precededBy = [&](std::string_view s) {
        const int n = static_cast<int>(s.size());
        return start - n >= from && text.substr(static_cast<std::size_t>(start - n), s.size()) == s;
    };
    auto followedBy = [&](std::string_view s) {
        return end + static_cast<int>(s.size()) <= len && text.substr(static_cast<std::size_t>(end), s.size()) == s;
    };

    // Spaces: "a b c" less "b" keeps one space.
    const bool atStart = start == from;
    const char b = before(1);
    if (atStart || b == ' ' || IsLineEnd(b) || b == '/') {
        // At most one space goes: the one behind if there is one, else the one in front when
        // nothing but an end or separator follows. "a b" less "b" leaves "a".
        const char a = after(0);
        if (a == ' ')
            ++end;
        else if (b == ' ' && (IsLineEnd(a) || a == '/' || end == len))
            --start;
    }
    // Names of an author field, one a line or joined by "//".
    if (IsAuthorField(field)) {
        // Worked out afresh, since the space step may have moved start. "Smith//Jones//Brown" less
        // "Jones" takes the "//" behind it and leaves "Smith//Brown"; less "Brown" takes the "//"
        // in front and leaves "Smith//Jones".
        const bool first = start == from;
        if (first || IsLineEnd(before(1)) || precededBy("//")) {
            if (IsLineEnd(after(0)))
                ++end;
            else if (followedBy("//"))
                end += 2;
            else if (end == len) {
                if (!first && IsLineEnd(before(1)))
                    --start;
                else if (precededBy("//"))
                    start -= 2;
            }
        }
    }
    // Keywords, one a line or joined by "/".
    if (field == kKeywordsField) {
        // "red/green/blue" less "green" drops the "/" behind it and gives "red/blue"; less "blue",
        // with nothing behind, it drops the one in front and gives "red/green".
        const bool first = start == from;
        const char pb = before(1);
        if (first || IsLineEnd(pb) || pb == '/') {
            const char a = after(0);
            if (IsLineEnd(a) || a == '/')
                ++end;
            else if (end == len && !first && (IsLineEnd(pb) || pb == '/'))
                --start;
        }
    }
}

}  // namespace

int ReplaceInField(CStyledString& value, int field, const CGlobalReplaceSettings& settings) {
    const std::string_view find = settings.findText;
    const std::string_view replacement = settings.replaceText;
    int replaced = 0;
    int pos = 0;
    while (pos < value.GetLength()) {
        // Fetched anew each round, because ReplaceText below changes the string this view points
        // into.
        const std::string_view text = value.GetText();
        const std::optional<FoundText> found = FindFieldText(text.substr(static_cast<std::size_t>(pos)), find,
                                                             settings.wholeWords != FALSE, settings.matchCase != FALSE);
        if (!found)
            break;
        int start = pos + found->start;
        int end = pos + found->end;
        if (replacement.empty())
            WidenDeletion(text, pos, field, start, end);
        value.ReplaceText(start, end, replacement.data(), static_cast<int>(replacement.size()));
        ++replaced;
        // The search goes on behind the replacement, so inserted text is never searched and the
        // loop ends. Replacing "a" by "aa" in "aba" gives "aaba" with pos 2, then "aabaa" with pos
        // 5, and returns 2.
        pos = start + static_cast<int>(replacement.size());
    }
    return replaced;
}

bool ApplyGlobalReplace(DBRecord& record, const CGlobalReplaceSettings& settings) {
    bool changed = false;
    for (int field = 1; field <= kRecordFieldCount; ++field) {
        // The workform is not consulted here: text in a chosen field is searched even if the
        // workform lacks that field.
        if (!settings.fields.Contains(field) || record.GetField(field).IsEmpty())
            continue;
        if (ReplaceInField(record.FieldAt(field), field, settings) > 0)
            changed = true;
    }
    if (changed)
        record.SetModifiedFlag(TRUE);
    return changed;
}

bool ApplyMoveField(DBRecord& record, const CWorkform& workform, const CMoveFieldSettings& settings) {
    const int from = settings.source;
    const int to = settings.destination;
    // The dialog never offers one field as both; moving a field onto itself
    // would only empty it.
    if (from < 1 || from > kRecordFieldCount || to < 1 || to > kRecordFieldCount || from == to)
        return false;
    // Only the destination has to be in the workform; text can be moved out of a field that the
    // workform lacks.
    if (!workform.HasField(to))
        return false;
    CStyledString source = record.GetField(from);
    // When replacing, an empty source goes on: it empties the destination and the record counts as
    // changed.
    if (settings.mode != CMoveFieldSettings::kReplaceDestination && source.IsEmpty())
        return false;
    CStyledString& destination = record.FieldAt(to);
    // The field receiving the text decides: keywords added to the end of author field 1 are joined
    // by "//", not "/".
    const std::string_view separator = GetFieldSeparator(to);
    switch (settings.mode) {
    case CMoveFieldSettings::kToBeginning: {
        CStyledString moved = source;
        if (NeedsMoveSeparator(source.GetText(), destination.GetText(), separator, 0))
            moved.AppendText(separator);
        moved += destination;
        destination = std::move(moved);
        break;
    }
    case CMoveFieldSettings::kToEnd: {
        if (NeedsMoveSeparator(source.GetText(), destination.GetText(), separator, 1))
            destination.AppendText(separator);
        const char* bytes = source.GetText().data();
        int at = 0;
        // Each run is appended with its own style, and at is the byte offset where it begins. Runs
        // of 3 and 4 in a 9-byte text append bytes 0 to 2 and 3 to 6, leaving 2 bytes for the step
        // below.
        for (int i = 0; i < source.GetRuns().GetSize(); ++i) {
            const CStyleRun& run = source.GetRuns()[i];
            destination.AppendRun(bytes + at, run.length, run);
            at += run.length;
        }
        // Text past the runs (a string without runs) as plain text.
        if (at < source.GetLength())
            destination.AppendText(std::string_view(source.GetText()).substr(static_cast<std::size_t>(at)));
        break;
    }
    default:
        destination = source;
        break;
    }
    // Emptied last, once the text is in the destination; the from == to test above keeps this from
    // wiping the result.
    record.FieldAt(from).Empty();
    record.SetModifiedFlag(TRUE);
    return true;
}

// ---- the operations ---------------------------------------------------------------------

BOOL DBGlobalRecordOperation::ProcessRecord(DBRecord* record) {
    // TRUE lets the pass go on, so a null or unchanged record is passed over without a save.
    if (record == nullptr || !Apply(*record))
        return TRUE;
    // Counted once stored: a record whose save failed is not among the
    // records the count message says were changed.
    if (!SaveInPlace(*record, m_pacer)) {
        m_bSaveFailed = TRUE;
        return FALSE;
    }
    // Adds to whatever the settings already hold; the count is not zeroed here, so a new pass must
    // start with it cleared.
    ++*m_pChanged;
    return TRUE;
}

// The workform is looked up for each record, as marked records can differ in theirs.
bool DBGlobalEditOperation::Apply(DBRecord& record) { return ApplyGlobalEdit(record, WorkformOf(record), *m_pSettings); }

bool DBChangeWorkformOperation::Apply(DBRecord& record) {
    // Set without comparing, so records that already have this workform are saved and counted too;
    // no field text is touched.
    record.SetWorkformID(m_pSettings->workform);
    record.SetModifiedFlag(TRUE);
    return true;
}

bool DBMoveFieldOperation::Apply(DBRecord& record) { return ApplyMoveField(record, WorkformOf(record), *m_pSettings); }

// ---- Renumber ---------------------------------------------------------------------------

bool SortSpecHasRecordNumber(const DBSortSpec& spec) {
    // Clamped so that a key count out of range cannot lead the loop past the keys array.
    const int count = std::clamp(spec.keyCount, 0, DBSortSpec::kMaxKeys);
    for (int i = 0; i < count; ++i)
        if (spec.keys[static_cast<std::size_t>(i)].code == kSortCodeRecordNumber)
            return true;
    return false;
}

DBRenumberOperation::DBRenumberOperation(DBRecordDocumentSource* document, DBSortIndex* slot,
                                         const DBRecordSet& records, LONG start, LONG increment)
    : DBSortedRecordOperation(document, slot, records, TRUE), m_nNext(start), m_nIncrement(increment) {
    // The base class already holds the slot; MakeSnapshot then points the walk at the copy
    // instead. Without a record-number key the slot is read directly.
    if (slot != nullptr && SortSpecHasRecordNumber(slot->GetSortSpec()))
        MakeSnapshot(*slot);
}

DBRenumberOperation::~DBRenumberOperation() { RemoveSnapshot(); }

void DBRenumberOperation::MakeSnapshot(DBSortIndex& slot) {
    // Stored before anything else is made, so that RemoveSnapshot knows which file to delete if a
    // later step throws.
    m_tempPath = MakeTempFileName();  // 0600, in this user's temporary folder
    try {
        m_pTempFile = std::make_unique<BTPagedFile>(dbformat::kKindScratch, dbformat::kVersionScratch);
        m_pTempFile->SetPathName(m_tempPath);
        m_pTempFile->Create();
        CFileException error;
        if (!m_pTempFile->Open(CFile::modeReadWrite | CFile::shareExclusive, &error)) {
            error.m_strFileName = m_tempPath;
            throw error;
        }
        m_pCopy = std::make_unique<DBSortIndex>();
        m_pCopy->Attach(m_pTempFile.get(), slot.GetDatabase());
        m_pCopy->CopySortSpec(slot);
        // A refused copy becomes a file exception carrying the path, so all failures here leave
        // through the same handler.
        if (!slot.CopyKeysTo(*m_pCopy))
            throw CFileException(CFileException::generic, -1, m_tempPath);
    } catch (...) {
        // Needed here because the destructor does not run when the constructor throws.
        RemoveSnapshot();
        throw;
    }
    // Switched only when the copy is complete, so the walk never reads a partly filled index.
    m_pSortIndex = m_pCopy.get();
}

void DBRenumberOperation::RemoveSnapshot() noexcept {
    // The order matters: the copy is attached to the file, so it goes first, then the file object,
    // then the file on disk. Each step clears its member, so a second call does nothing.
    m_pCopy.reset();
    if (m_pTempFile) {
        // Exceptions are swallowed because one leaving a noexcept function would end the program;
        // a failed step also must not keep the later ones from running.
        try {
            m_pTempFile->Abort();
        } catch (...) {
        }
        m_pTempFile.reset();
    }
    if (!m_tempPath.empty()) {
        try {
            CFile::Remove(m_tempPath);
        } catch (...) {
        }
        m_tempPath.clear();
    }
}

BOOL DBRenumberOperation::ProcessRecord(DBRecord* record) {
    if (record == nullptr)
        return TRUE;
    // The cast keeps the value only if start and increment passed CheckRenumberValues for at least
    // this many records.
    record->SetRecordNumber(static_cast<LONG>(m_nNext));
    // Kept in 64 bits because it runs one step past the last record: start 2147483647 with
    // increment 1 leaves 2147483648 here after a single record. An increment of 0 gives every
    // record the same number.
    m_nNext += m_nIncrement;
    record->SetModifiedFlag(TRUE);
    if (!SaveInPlace(*record, m_pacer)) {
        m_bSaveFailed = TRUE;
        return FALSE;
    }
    ++m_nRenumbered;
    return TRUE;
}

std::int64_t MaxRenumberStart(std::int64_t increment, int recordCount) {
    // The first record takes start itself, so n records add only n - 1 increments: 5 records by 10
    // allow a start up to 2147483607. A count of 0 is treated as 1, and 65540 records by 32767
    // give -32766.
    const std::int64_t last = std::max(recordCount, 1) - 1;
    return std::int64_t{2147483647} - increment * last;
}

CString CheckRenumberValues(std::int64_t start, std::int64_t increment, int recordCount) {
    // The increment must be checked first, since the bound for start is computed from it.
    if (increment < 0 || increment > kMaxRenumberIncrement)
        return FormatMessageId(kMsgIntegerRange, "0", std::to_string(kMaxRenumberIncrement));
    const std::int64_t bound = MaxRenumberStart(increment, recordCount);
    if (start < 0 || start > bound)
        return FormatMessageId(kMsgIntegerRange, "0", std::to_string(bound));
    return {};
}
