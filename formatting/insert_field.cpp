/*
 * Builds the lines of the field list and turns the chosen line into a display code. The two halves
 * meet only in the line's text: GetDisplayCode reads the field number back from the "(nn) "
 * prefix, so that prefix must keep its form.
 */
#include "formatting/insert_field.h"

#include "formatting/template_field_table.h"
#include "storage/db/workform.h"

CStringArray CInsertFieldDlg::GetChoices() const {
    CStringArray lines = {"Author", "Author-Title", "Title"};
    if (m_bCitationNumber) lines.push_back("Citation Number");
    lines.push_back("Date");
    lines.push_back("Record Number");
    const CStringArray fieldLines = m_pWorkform->GetFieldListLines();
    for (int n = 1; n <= kMaxTemplateField; ++n) {
        if (m_pWorkform->HasField(n)) lines.push_back(fieldLines.at(static_cast<std::size_t>(n - 1)));
    }
    return lines;
}

CString CInsertFieldDlg::GetDisplayCode() const {
    if (m_strChosen.empty()) return {};
    // "(nn) name": the display table's own entry for field nn, so the code
    // inserted is the one the template's parse looks for.
    const CString& line = m_strChosen;
    // The length test comes first, so a short line is never indexed past its end. "(04) Title"
    // gives 0 * 10 + 4 = 4.
    if (line.size() >= 5 && line[0] == '(' && line[3] == ')' && line[4] == ' ' && line[1] >= '0' &&
        line[1] <= '9' && line[2] >= '0' && line[2] <= '9') {
        const int n = (line[1] - '0') * 10 + (line[2] - '0');
        if (n < 1 || n > kMaxTemplateField) return {};
        CFieldCodeTable table;
        BuildDisplayFieldTable(table, m_bCitationNumber, *m_pWorkform);
        return table[static_cast<std::size_t>(n)];
    }
    return "<" + line + ">";
}
