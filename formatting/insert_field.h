#pragma once
// CInsertFieldDlg: what the "Insert Field" dialog (3129) knows apart from
// its window: the fields it offers for a workform, the line chosen, and the
// display field code that line stands for. It is not an option record and
// is not archived.
//
// The list (2248), unsorted, in this order: "Author", "Author-Title",
// "Title", "Citation Number" (only when offered), "Date", "Record Number",
// then "(%02d) %s" for each field 1..45 the workform uses, with its name.
// A double click in the list acts as OK.

#include "platform/core/types.h"

class CWorkform;

class CInsertFieldDlg {
public:
    static constexpr UINT kDialogId = 3129;
    static constexpr int kListId = 2248;

    CInsertFieldDlg(const CWorkform& workform, bool bCitationNumber)
        : m_pWorkform(&workform), m_bCitationNumber(bCitationNumber) {}

    // The list's lines.
    CStringArray GetChoices() const;
    // OK with a line chosen: it becomes m_strChosen.
    void OnOK(const CString& line) { m_strChosen = line; }
    // The display field code of the chosen line: "(04) Title" gives the
    // display table's entry of field 4 ("<04 Title>", "" when the workform
    // does not use the field), any other line "<" line ">"; "" when nothing
    // is chosen.
    CString GetDisplayCode() const;

    CString m_strChosen;  // initially empty
    const CWorkform* m_pWorkform;
    bool m_bCitationNumber;
};
