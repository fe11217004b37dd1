#pragma once
// The rules of the search window's dialogs, without their windows.
//
// Saved expressions live in the profile under "Search Database Options":
// "Number of Expressions" = n and, for i = 1..n, "Expression Name"i and
// "Expression"i. A stored expression whose first character is a backslash
// or a double quote is written with one backslash in front; on reading, a
// value starting with two backslashes, or a backslash and a double quote,
// loses its first character. So every expression reads back as written.
//
// CSearchExpressionsModel is the Search Expressions dialog (3119): the
// sorted name list and the name-to-expression map read at opening; Add
// keeps a new name out of the list when an entry begins with it (the list's
// prefix search under the program's case tables: "a" after "ab" is stored,
// listed only when the dialog opens again); Edit maps the (possibly new)
// name, the old one staying listed and mapped; Delete drops the name. OK
// stores the map (surplus keys of a shorter list deleted) and gives the
// chosen name's expression; Cancel stores nothing.
//
// GetSearchFieldLines: the Search Fields list (3114): strings 5209-5217,
// then "#n\tNAME" for fields 1..45 from the default workform. The part of a
// line before its tab is a tag of the search language; a line of hyphens
// cannot be chosen.

#include <map>

#include "platform/core/types.h"

inline constexpr const char* kSearchOptionsSection = "Search Database Options";

CString EscapeSavedExpression(const CString& expression);
CString UnescapeSavedExpression(const CString& stored);

using SavedExpressions = std::map<CString, CString>;

// The saved expressions of the profile (names with their expressions) and
// their stored count.
SavedExpressions ReadSavedExpressions(int* storedCount = nullptr);
// Stores map in place of the oldCount entries stored before.
void WriteSavedExpressions(const SavedExpressions& map, int oldCount);

class CSearchExpressionsModel {
public:
    // Reads the profile (the dialog's opening).
    explicit CSearchExpressionsModel(const CString& currentExpression);

    const CStringArray& GetListedNames() const { return m_listed; }
    const SavedExpressions& GetMap() const { return m_map; }
    const CString& GetCurrentExpression() const { return m_current; }
    // The selected list entry; -1 none (Edit and Delete disabled).
    int GetSelection() const { return m_nSelection; }
    void Select(int index) { m_nSelection = index >= 0 && index < static_cast<int>(m_listed.size()) ? index : -1; }
    bool CanEditOrDelete() const { return m_nSelection >= 0; }
    CString GetSelectedName() const;
    CString GetExpressionOf(const CString& name) const;

    // After the Edit Search Expression dialog's OK.
    void Add(const CString& name, const CString& contents);
    void Edit(const CString& newName, const CString& contents);
    void DeleteSelected();
    // OK: the profile written, the selected name's expression returned.
    CString Accept();

    // The index of the first listed name that begins with text (case
    // ignored), -1 when none.
    int FindPrefix(const CString& text) const;

private:
    void InsertSorted(const CString& name);

    CString m_current;
    SavedExpressions m_map;
    CStringArray m_listed;
    int m_nStoredCount = 0;
    int m_nSelection = -1;
};

// Edit Search Expression (3118): OK only with a name; at most 63 and 1024
// characters.
inline constexpr int kMaxExpressionName = 63;
inline bool CanAcceptExpressionName(const CString& name) { return !name.empty(); }

CStringArray GetSearchFieldLines();
// OK is refused on a line that starts with '-'.
inline bool IsSearchFieldLineChoosable(const CString& line) { return !line.empty() && line[0] != '-'; }
