/*
 * Carries out the commands that change many records in one go, and holds the checks their dialogs
 * rely on. The four commands over marked records share one template: a dialog edits a copy of the
 * kept settings, the copy is written back on OK, a question is built from it, and an operation
 * then walks the set and counts its changes in those same settings. Renumbering goes its own way:
 * it stores and commits the chosen values, asks, builds the sort slot and walks the records in
 * that order. An exception during a pass is reported and the views are refreshed all the same,
 * since some records may already have changed.
 */
#include "records/global_ops_commands.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "base/string_utils.h"
#include "framework/exchange.h"
#include "platform/core/charset.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "records/db_document.h"
#include "storage/db/workform.h"

namespace {

// The installed prompt of the Renumber dialog (none: it is cancelled).
CRenumberDlg::Prompt& InstalledRenumberPrompt() {
    // Built on first use, so a prompt can be installed at any point of start-up. Until then it is
    // an empty function, which DoModal tests as false.
    static CRenumberDlg::Prompt prompt;
    return prompt;
}

// An integer typed into an edit (spaces around it allowed); none when the
// text is not one.
std::optional<std::int64_t> ParseInteger(const CString& text) {
    // The view is narrowed in place without copying the text: " +12 " becomes "+12" here and "12"
    // after the sign is dropped.
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // std::from_chars takes a minus sign but no plus, so a leading plus has to go first.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    std::int64_t value = 0;
    // The number must use up the whole text: "12a" stops at the "a" and gives none, as do an empty
    // text and a value too large for 64 bits.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// The confirmation with OK and Cancel; true on OK.
bool Confirm(const CString& text) { return AfxMessageBox(text, MB_OKCANCEL | MB_ICONQUESTION) == IDOK; }

// Steps 3 to 5 of the command frame: the pass over the marked set, the
// lists told, the count shown.
int RunMarkedPass(DBDocument& doc, DBGlobalRecordOperation& operation, const int& changed) {
    try {
        operation.Run(TRUE, kCaptionScanningDatabase);
    } catch (...) {
        ReportCurrentException();
    }
    doc.UpdateAllViews(nullptr, kHintRecordsChanged);
    // changed refers to the counter inside the settings the operation works on, so it is read here
    // after the pass and holds the final count, also when the pass ended in an exception.
    AfxMessageBox(LoadCountedString(kMsgRecordsChanged, changed), MB_OK);
    return changed;
}

}  // namespace

// ---- texts ------------------------------------------------------------------------------

CString GlobalEditConfirmation(const CGlobalEditSettings& settings) {
    const CString text = EscapeControlText(settings.text);
    switch (settings.mode) {
    case CGlobalEditSettings::kAddToBeginning:
        return FormatMessageId(kMsgConfirmAddToBeginning, text);
    case CGlobalEditSettings::kAddToEnd:
        return FormatMessageId(kMsgConfirmAddToEnd, text);
    case CGlobalEditSettings::kReplaceField:
        return FormatMessageId(kMsgConfirmReplaceField, text);
    // Clearing has no text to quote, so this question takes no argument.
    default:
        return LoadStringResource(kMsgConfirmClear);
    }
}

CString GlobalReplaceConfirmation(const CGlobalReplaceSettings& settings) {
    return FormatMessageId(kMsgConfirmReplace, EscapeControlText(settings.findText),
                           EscapeControlText(settings.replaceText));
}

CString ChangeWorkformConfirmation(const CChangeWorkformSettings& settings) {
    return FormatMessageId(kMsgConfirmChangeWorkform, GetWorkformList().FindByID(settings.workform).GetTitle());
}

CString MoveFieldConfirmation(const CMoveFieldSettings& settings) {
    // A mode that is neither of the two tested here gets the question about replacing.
    const UINT id = settings.mode == CMoveFieldSettings::kToBeginning ? kMsgConfirmMoveToBeginning
                    : settings.mode == CMoveFieldSettings::kToEnd     ? kMsgConfirmMoveToEnd
                                                                      : kMsgConfirmMoveReplace;
    // The fields are named by number: moving field 7 to field 12 puts "7" and "12" into the
    // question.
    return FormatMessageId(id, std::to_string(settings.source), std::to_string(settings.destination));
}

CStringArray GlobalFieldLines() { return GetWorkformList().GetDefault().GetFieldListLines(); }

CString FormatSelectedFieldCount(int count) { return std::to_string(count) + " Field(s) Selected"; }

// ---- dialogs ------------------------------------------------------------------------------

CStringArray CGlobalEditDlg::ModeTexts() {
    return {"Add to Beginning of Field", "Add to End of Field", "Replace Entire Field", "Clear Entire Field"};
}


CStringArray CMoveFieldDlg::ModeTexts() {
    return {"Move to Beginning of Field", "Move to End of Field", "Replace Entire Field"};
}
bool CMoveFieldDlg::IsOkEnabled() const {
    // Field numbers start at 1, so 0 fails the test and keeps OK disabled, as does moving field 3
    // to field 3.
    const auto inRange = [](int f) { return f >= 1 && f <= kRecordFieldCount; };
    return inRange(m_values.source) && inRange(m_values.destination) && m_values.source != m_values.destination;
}

CChangeWorkformDlg::CChangeWorkformDlg(const CChangeWorkformSettings& settings) : CGlobalSettingsDlg(settings) {
    const CWorkformList& list = GetWorkformList();
    for (int i = 0; i < list.GetCount(); ++i)
        m_items.push_back({list.GetAt(i).GetTitle(), list.GetAt(i).GetID()});
    // Title and number move together, so an index into the sorted list still leads to the right
    // workform. The stable sort leaves equal titles in the order of the program's list.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const Item& a, const Item& b) { return charset::CompareNoCase(a.title, b.title) < 0; });
    // The workform in the kept settings is not preselected. With an empty list the -1 fails
    // IsOkEnabled, and OnOK then returns false.
    m_nSelection = m_items.empty() ? -1 : 0;
}
bool CChangeWorkformDlg::OnOK() {
    if (!IsOkEnabled())
        return false;
    // The choice reaches the settings only through this line, so a prompt has to call OnOK before
    // it returns true; RunMarkedCommand reads Values() right after.
    m_values.workform = m_items[static_cast<std::size_t>(m_nSelection)].number;
    return true;
}

CRenumberDlg::CRenumberDlg(int sortId, LONG start, LONG increment, int recordCount)
    : m_nSortId(sortId), m_nStart(start), m_nIncrement(increment), m_nRecordCount(recordCount) {}

CString CRenumberDlg::Check(const CString& startText, const CString& incrementText) const {
    // The increment is judged with a start of 0 and a single record in place of the real ones, so
    // its verdict does not depend on what was typed as the start.
    const std::optional<std::int64_t> increment = ParseInteger(incrementText);
    // An unreadable increment is out of range as well (the range is shown).
    const CString incrementMessage = CheckRenumberValues(0, increment.value_or(-1), 1);
    if (!increment || !incrementMessage.empty()) {
        m_nFailedControl = 2091;
        return incrementMessage;
    }
    const std::optional<std::int64_t> start = ParseInteger(startText);
    // The start is judged with the accepted increment and the real record count: 100, 10 and 50
    // records are checked as one combination. An unreadable start goes in as -1.
    const CString message = CheckRenumberValues(start.value_or(-1), *increment, m_nRecordCount);
    // Zero means that no field failed. The member is mutable because this const check records it.
    m_nFailedControl = message.empty() ? 0 : 2093;
    return message;
}

bool CRenumberDlg::OnOK(int sortId, const CString& startText, const CString& incrementText) {
    const CString message = Check(startText, incrementText);
    if (!message.empty()) {
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Nothing is stored until both texts have passed, so a refused OK leaves the earlier values in
    // place. A sort id outside the list is pulled to its nearer end, 9 to 7 for instance.
    m_nSortId = std::clamp(sortId, 0, 7);
    // The parsed values are dereferenced untested, which relies on Check having turned away text
    // that is not a number.
    m_nStart = static_cast<LONG>(*ParseInteger(startText));
    m_nIncrement = static_cast<LONG>(*ParseInteger(incrementText));
    return true;
}
CRenumberDlg::Prompt CRenumberDlg::SetPrompt(Prompt prompt) {
    // The previous prompt is handed back, so a caller can put it in again later.
    return std::exchange(InstalledRenumberPrompt(), std::move(prompt));
}
int CRenumberDlg::DoModal() {
    const Prompt& prompt = InstalledRenumberPrompt();
    return prompt && prompt(*this) ? IDOK : IDCANCEL;
}

// ---- the commands -----------------------------------------------------------------------

namespace {

// Steps 1 and 2 of the command frame, then the pass: the dialog with the
// kept settings, its values kept with the count at 0, the confirmation.
template <class Dlg, class Operation, class Settings>
int RunMarkedCommand(DBDocument& doc, Settings& settings, CString (*confirmation)(const Settings&)) {
    Dlg dlg(settings);
    if (dlg.DoModal() != IDOK)
        return -1;
    // From here the new values are kept, even if the question below is answered with Cancel;
    // cancelling the dialog leaves the old ones.
    settings = dlg.Values();
    settings.changed = 0;
    if (!Confirm(confirmation(settings)))
        return -1;
    // The walk runs over a copy of the marked set, so changes to the database's own set during the
    // pass do not disturb it.
    DBRecordSet marked(doc.GetDatabase().GetMarkedRecords());
    Operation operation(&doc, &marked, &settings);
    return RunMarkedPass(doc, operation, settings.changed);
}

}  // namespace

// Here and in the three commands below, 0 means that the pass ran and changed nothing, unlike -1.
int RunGlobalEdit(DBDocument& doc) {
    return RunMarkedCommand<CGlobalEditDlg, DBGlobalEditOperation>(doc, GetGlobalEditSettings(),
                                                                   GlobalEditConfirmation);
}

int RunGlobalReplace(DBDocument& doc) {
    return RunMarkedCommand<CGlobalReplaceDlg, DBGlobalReplaceOperation>(doc, GetGlobalReplaceSettings(),
                                                                         GlobalReplaceConfirmation);
}

int RunChangeWorkform(DBDocument& doc) {
    return RunMarkedCommand<CChangeWorkformDlg, DBChangeWorkformOperation>(doc, GetChangeWorkformSettings(),
                                                                           ChangeWorkformConfirmation);
}

int RunMoveField(DBDocument& doc) {
    return RunMarkedCommand<CMoveFieldDlg, DBMoveFieldOperation>(doc, GetMoveFieldSettings(), MoveFieldConfirmation);
}

int RenumberAllRecords(DBRecordDocumentSource& source, DBSortIndex& slot, LONG start, LONG increment,
                       BOOL showProgress) {
    DBDatabase& db = source.GetOperationDatabase();
    DBRenumberOperation operation(&source, &slot, db.GetAllRecords(), start, increment);
    try {
        operation.Run(showProgress, kCaptionRenumbering);
    } catch (...) {
        // The walk passes exceptions on without its end: the records saved
        // so far are kept, committed.
        try {
            // A failure of this commit is swallowed, so that the caller gets the exception that
            // stopped the walk.
            db.Commit();
        } catch (...) {
        }
        throw;
    }
    return operation.GetRenumberedCount();
}

BOOL RunRenumberDatabase(DBDocument& doc) {
    DBDatabase& db = doc.GetDatabase();
    BOOL complete = FALSE;
    try {
        CRenumberDlg dlg(db.GetRenumberOrder(), db.GetStartingRecordNumber(), db.GetRecordNumberIncrement(),
                         db.GetAllRecords().GetCount());
        if (dlg.DoModal() != IDOK)
            return FALSE;
        // The values are the database's from now on (new records are
        // numbered from them too), also when the question is cancelled.
        db.SetRenumberOrder(static_cast<std::int16_t>(dlg.GetSortId()));
        db.SetStartingRecordNumber(dlg.GetStart());
        db.SetRecordNumberIncrement(dlg.GetIncrement());
        db.Commit();
        if (!Confirm(LoadStringResource(kMsgConfirmRenumber)))
            return FALSE;
        // The sort id is used directly as the number of the sort slot.
        const int slot = dlg.GetSortId();
        {
            // The block ends the wait cursor before the walk starts, which shows its own progress.
            CWaitCursor wait;
            if (!doc.BuildSort(slot))
                return FALSE;
            doc.StampSortUse(slot);
        }
        // Counted before the walk to tell a full run from a stopped one: 80 renumbered out of 200
        // gives FALSE.
        const int records = db.GetAllRecords().GetCount();
        complete = RenumberAllRecords(doc, db.GetSortIndex(slot), dlg.GetStart(), dlg.GetIncrement(), TRUE) ==
                           records
                       ? TRUE
                       : FALSE;
    } catch (...) {
        ReportCurrentException();
        complete = FALSE;
    }
    // Also reached after an exception. The early returns above skip it because no record has been
    // renumbered by then.
    doc.UpdateAllViews(nullptr, kHintRecordsChanged);
    return complete;
}
