/*
 * Holds the work behind a list window: column width settings, finding the row to show, and
 * editing, adding and deleting entries. Changes go to the tree first and are then committed by
 * CommitReported, even when a step failed, so that what was done reaches the file. Exceptions from
 * these changes are reported to the user here and turned into result values. For deletion,
 * ListKeysOfRows turns rows into keys and DeleteListKeys takes those keys.
 */
#include "interchange/list_view_rules.h"

#include <charconv>

#include "base/screen_metrics.h"
#include "interchange/list_file.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"

namespace {

constexpr UINT kReplaceEntryPrompt = 4115;
// "The entry "%1" could not be deleted. ..."
constexpr UINT kDeleteFailed = 4116;

// Runs store; an exception is reported and counts as FALSE.
template <class F>
BOOL Guarded(F store) {
    try {
        return store();
    } catch (const CException& e) {
        ReportException(e);
        return FALSE;
    }
}

void CommitReported(CListFile& file) {
    try {
        // A failed commit is reported but does not alter the caller's result.
        if (file.IsOpen() && file.IsWritable()) file.Commit();
    } catch (const CException& e) {
        ReportException(e);
    }
}

}  // namespace

// ---- column widths ------------------------------------------------------------------------

ListColumnWidths ParseListColumnWidths(const CString& value, int columns) {
    ListColumnWidths defaults = kDefaultListColumnWidths;
    if (columns < 3) defaults[2] = 0;
    ListColumnWidths out{};
    const char* p = value.data();
    const char* end = p + value.size();
    for (std::size_t i = 0; i < out.size(); ++i) {
        while (p < end && *p == ' ') ++p;
        // from_chars skips no spaces, hence the loops around it, and it fails on an empty or
        // overflowing number. "120, 80,0" is accepted; "120,80" gives the defaults because the
        // third width is missing.
        const auto [next, ec] = std::from_chars(p, end, out[i]);
        if (ec != std::errc()) return defaults;
        p = next;
        while (p < end && *p == ' ') ++p;
        if (i + 1 < out.size()) {
            if (p >= end || *p != ',') return defaults;
            ++p;
        }
    }
    // The wider type keeps three large widths from overflowing. A sum of 0 is refused because
    // widths are later divided by it.
    long long sum = 0;
    for (int w : out) {
        if (w < 0) return defaults;
        sum += w;
    }
    if (sum <= 0) return defaults;
    return out;
}

CString FormatListColumnWidths(const ListColumnWidths& widths) {
    return std::to_string(widths[0]) + "," + std::to_string(widths[1]) + "," + std::to_string(widths[2]);
}

ListColumnWidths LoadListColumnWidths(const CString& key, int columns) {
    const std::optional<CString> value = ui::Profile().GetString(kListOptionsSection, key);
    // A missing setting is parsed as an empty string, which yields the defaults.
    return ParseListColumnWidths(value ? *value : CString(), columns);
}

void SaveListColumnWidths(const CString& key, const ListColumnWidths& widths) {
    ui::Profile().WriteString(kListOptionsSection, key, FormatListColumnWidths(widths));
}

int ScaleColumnWidth(int share, int client, int sum) {
    if (sum <= 0) return 0;
    // For example, share 120 of a sum of 200 in a client width of 301 is 180.6, so 181.
    return MulDivRound(share, client, sum);
}

// ---- the shown row ------------------------------------------------------------------------

long ListRowOfText(CListFile& file, const CString& text) {
    BTStringKeyStore& tree = file.GetTree();
    const long rows = file.GetEntryCount();
    if (rows <= 0) return -1;
    BTreeCursor cursor(&tree);
    // The ordinal of the entry's own key: a title whose key drops a leading
    // word ("The Lancet", key "LANCET") sorts where its key does.
    const LONG before = tree.GetOrdinal(cursor, BuildListKey(text));
    if (before < 0) return -1;
    // A key that sorts after every entry gives an ordinal equal to the row count; the last row is
    // shown instead.
    return before < rows ? before : rows - 1;
}

// ---- edit and add -------------------------------------------------------------------------

ListEditResult EditListEntry(CListFile& file, const CListEntry& old, CListEntry& edited) {
    BTStringKeyStore& tree = file.GetTree();
    const CString oldKey = BuildListKey(old.m_texts[0].GetText());
    const CString newKey = BuildListKey(edited.m_texts[0].GetText());
    // With an unchanged key the entry can only meet itself, so there is nothing to ask about and
    // it is rewritten in place below.
    if (newKey != oldKey) {
        CListEntry other;
        if (tree.ReadObject(other, newKey)) {
            const CString prompt =
                FormatMessageId(kReplaceEntryPrompt, other.m_texts[0].GetText(), edited.m_texts[0].GetText());
            // No and Cancel both leave the list as it was, whereas AddEntry gives different
            // results for them.
            if (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return ListEditResult::Unchanged;
            if (!Guarded([&] { return tree.DeleteObject(newKey); })) {
                CommitReported(file);
                return ListEditResult::Failed;
            }
        }
    }
    const BOOL stored = Guarded([&]() -> BOOL {
        if (newKey == oldKey) return tree.RewriteObject(edited, newKey);
        // The result is not used, so an old entry that is already gone does not stop the new one
        // from being stored; an exception does, through Guarded.
        tree.DeleteObject(oldKey);
        return tree.WriteObject(edited, newKey);
    });
    if (!stored) {
        // The entry being edited is never lost: the old one goes back.
        CListEntry back = old;
        Guarded([&]() -> BOOL {
            CListEntry present;
            // The store may have stopped before or after the old entry was deleted, so the way
            // back depends on whether its key is still there.
            if (tree.ReadObject(present, oldKey)) return tree.RewriteObject(back, oldKey);
            return tree.WriteObject(back, oldKey);
        });
        CommitReported(file);
        return ListEditResult::Failed;
    }
    CommitReported(file);
    return ListEditResult::Stored;
}

BOOL AddListEntry(CListFile& file, CListEntry& entry) {
    // TRUE also covers a No to the replace prompt, so it does not prove that entry was stored.
    const BOOL added = Guarded([&] { return file.AddEntry(entry); });
    CommitReported(file);
    return added;
}

// ---- delete -------------------------------------------------------------------------------

std::vector<CString> ListKeysOfRows(CListFile& file, const std::vector<long>& rows, CString* firstText) {
    // Keys are gathered before anything is deleted, since each deletion shifts the numbers of the
    // rows after it while keys stay valid.
    std::vector<CString> keys;
    keys.reserve(rows.size());
    BTStringKeyStore& tree = file.GetTree();
    BTreeCursor cursor(&tree);
    long at = -1;
    for (long row : rows) {
        // Ascending rows: a near one is a few steps on, a far one a seek.
        bool reached = false;
        // For rows 3, 5 and 40, the first is sought, 5 is reached by two NextKey steps, and 40,
        // being 35 away, is sought again. A failed step also falls back to a seek.
        if (at >= 0 && row > at && row - at <= 16) {
            reached = true;
            while (at < row && reached) {
                reached = cursor.NextKey() != FALSE;
                ++at;
            }
        }
        if (!reached) {
            // A row that cannot be reached ends the search; the keys found so far are returned.
            if (!cursor.SeekOrdinal(row)) break;
            at = row;
        }
        if (firstText != nullptr && keys.empty()) {
            CListEntry entry;
            if (tree.ReadObject(entry, cursor)) *firstText = entry.m_texts[0].GetText();
        }
        keys.push_back(BTStringKeyStore::GetStringKey(cursor));
    }
    return keys;
}

ListDeleteResult DeleteListKeys(CListFile& file, const std::vector<CString>& keys) {
    ListDeleteResult result;
    BTStringKeyStore& tree = file.GetTree();
    for (const CString& key : keys) {
        bool threw = false;
        BOOL done = FALSE;
        try {
            done = tree.DeleteObject(key);
        } catch (const CException& e) {
            threw = true;
            ReportException(e);
        }
        if (!done) {
            result.failed = true;
            // An exception has already been reported above, so this message is only for a plain
            // FALSE.
            if (!threw) AfxMessageBox(FormatMessageId(kDeleteFailed, key), MB_OK | MB_ICONEXCLAMATION);
            // The first failure stops the run; earlier deletions stay, are counted in result and
            // are committed below.
            break;
        }
        ++result.deleted;
    }
    CommitReported(file);
    return result;
}
