/*
 * Opens the format dialog that belongs to a field and keeps its result in the output style. The
 * field number selects one record of a section's formats, and the record's type decides which
 * editor runs. Workform sections are loaded, edited and stored back, while the in-text section is
 * edited in the document itself. After an accepted edit both paths end in KeepEdit, which marks
 * the document modified and notifies listeners.
 */
#include "formatting/ui/style_field_format.h"

#include <algorithm>

#include "formatting/output_style_doc.h"
#include "formatting/ui/author_format_sheet.h"
#include "formatting/ui/field_format_dialogs.h"
#include "framework/style_change_notifier.h"
#include "platform/core/exceptions.h"

namespace {

// The position found also indexes the matching record array: a field in third place gives 2 and so
// selects record 2. A field not in the list gives -1.
template <std::size_t N>
int IndexOfField(const std::array<int, N>& fields, int field) {
    const auto it = std::find(fields.begin(), fields.end(), field);
    return it == fields.end() ? -1 : static_cast<int>(it - fields.begin());
}

// Returns false both when the dialog is not accepted and when no record belongs to the field, so
// callers store nothing in either case.
template <class Sheet>
bool EditFormats(QWidget* parent, CSectionFormats<Sheet>& formats, int field) {
    if (const int i = IndexOfField(kAuthorFormatFields, field); i >= 0)
        return EditAuthorFormat(parent, formats.m_authorFormat[static_cast<std::size_t>(i)]);
    if (const int i = IndexOfField(kTitleFormatFields, field); i >= 0)
        return EditFieldFormatRecord(parent, formats.m_titleFormat[static_cast<std::size_t>(i)]);
    if (const int i = IndexOfField(kDateFormatFields, field); i >= 0)
        return EditFieldFormatRecord(parent, formats.m_dateFormat[static_cast<std::size_t>(i)]);
    if (field == kJournalFormatField) return EditFieldFormatRecord(parent, formats.m_journalFormat);
    if (field == kKeywordFormatField) return EditFieldFormatRecord(parent, formats.m_keywordFormat);
    if (field == kPageNumberFormatField) return EditFieldFormatRecord(parent, formats.m_pageNumberFormat);
    return false;
}

// The journal dialog shows the style's path; every other record ignores it.
template <class Sheet>
bool EditWithStylePath(QWidget* parent, COutputStyleDoc& doc, CSectionFormats<Sheet>& formats, int field) {
    formats.m_journalFormat.m_strJournalListPath = doc.m_strJournalListPath;
    return EditFormats(parent, formats, field);
}

// The journal list path belongs to the document, not to one section, so it is copied back only
// after a journal edit.
void KeepEdit(COutputStyleDoc& doc, const CJournalFormatDlg& journal, int field) {
    if (field == kJournalFormatField) doc.m_strJournalListPath = journal.m_strJournalListPath;
    doc.SetModifiedFlag(TRUE);
    style_change::Send(doc.GetPathName());
}

}  // namespace

bool EditSectionFormat(QWidget* parent, CSectionFormats<CAuthorFormatSheet>& formats, int field) {
    return EditFormats(parent, formats, field);
}

bool EditSectionFormat(QWidget* parent, CSectionFormats<CInTextAuthorFormatSheet>& formats, int field) {
    return EditFormats(parent, formats, field);
}

bool EditWorkformFieldFormat(QWidget* parent, COutputStyleDoc& doc, std::uint16_t workform, int field) {
    COutputStyleSection section;
    doc.LoadSection(workform, section);
    if (!EditWithStylePath(parent, doc, section, field)) return false;
    // Storing comes before KeepEdit, so a refused section leaves the document's path and modified
    // flag alone and sends no notice.
    try {
        doc.StoreSection(workform, section);
    } catch (const CUserException&) {
        // Refused with its message: the stored section stays as it was.
        return false;
    }
    KeepEdit(doc, section.m_journalFormat, field);
    return true;
}

bool EditInTextFieldFormat(QWidget* parent, COutputStyleDoc& doc, int field) {
    // This is a reference to the document's own section, so no store step follows the edit.
    CInTextSection& section = doc.m_inTextSection;
    // The dialogs edit copies: the section changes only on OK.
    if (!EditWithStylePath(parent, doc, section, field)) return false;
    KeepEdit(doc, section.m_journalFormat, field);
    return true;
}
