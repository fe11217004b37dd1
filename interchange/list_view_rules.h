#pragma once
// What the term and journal list windows do to a list file, without any
// window: the edit of an entry with its key check, the delete of the
// highlighted entries by their keys, the row an entry is shown at, and the
// column widths kept in the profile.

#include <array>
#include <vector>

#include "interchange/list_entry.h"

class CListFile;

// ---- column widths ------------------------------------------------------------------------
// Three proportional widths; the third is 0 for a list of two columns.
using ListColumnWidths = std::array<int, 3>;
inline constexpr ListColumnWidths kDefaultListColumnWidths{50, 25, 25};
// The profile section of the lists' widths and font.
inline constexpr const char* kListOptionsSection = "Term List Options";

// Reads "%d,%d,%d" (text after the third number is ignored). A value that is not three integers, has a negative one
// or sums to 0 or less counts as missing: the defaults (50, 25, 25; 50, 25, 0
// for two columns).
ListColumnWidths ParseListColumnWidths(const CString& value, int columns);
CString FormatListColumnWidths(const ListColumnWidths& widths);
// The stored widths under key ("Term List Options"), or the defaults.
ListColumnWidths LoadListColumnWidths(const CString& key, int columns);
void SaveListColumnWidths(const CString& key, const ListColumnWidths& widths);
// share x client / sum, rounded to the nearest (halves away from zero) in
// 64-bit arithmetic; 0 when sum is 0 or less.
int ScaleColumnWidth(int share, int client, int sum);

// ---- the shown row ------------------------------------------------------------------------
// The row of an entry whose text 1 is text: the number of entries whose
// keys sort before text's list key, at most the last row; -1 for an empty
// list.
long ListRowOfText(CListFile& file, const CString& text);

// ---- edit ---------------------------------------------------------------------------------
enum class ListEditResult {
    Stored,     // the edited entry is in the list
    Unchanged,  // the user declined; the list is as it was
    Failed,     // the edited entry could not be stored; the old one is back
};

// Replaces old by edited. When edited's key is old's, the entry is
// rewritten in place. When it is another entry's key, 4115 is asked first:
// Yes replaces that entry, No and Cancel change nothing. A store that fails
// (FALSE or an exception, which is reported) puts the old entry back.
// Commits the file unless nothing changed.
ListEditResult EditListEntry(CListFile& file, const CListEntry& old, CListEntry& edited);

// Adds entry (CListFile::AddEntry, asking 4115 for a taken key) and
// commits; FALSE when the add was cancelled or failed.
BOOL AddListEntry(CListFile& file, CListEntry& entry);

// ---- delete -------------------------------------------------------------------------------
struct ListDeleteResult {
    long deleted = 0;       // entries deleted, in order
    bool failed = false;    // stopped at a key that could not be deleted
    CString firstText;      // text 1 of the first entry deleted
};

// The keys of rows (ascending row indexes), read before anything changes.
std::vector<CString> ListKeysOfRows(CListFile& file, const std::vector<long>& rows, CString* firstText = nullptr);
// Deletes the entries of keys in order, stops at the first that cannot be
// deleted (FALSE or an exception, which is reported) and reports it with
// its key; commits what was deleted.
ListDeleteResult DeleteListKeys(CListFile& file, const std::vector<CString>& keys);
