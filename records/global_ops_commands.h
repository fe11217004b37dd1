#pragma once
// The database commands that change many records at once: Global Edit
// (32796), Global Find/Replace (32797), Global Move Field (32798), Global
// Change Workform (32800) over the marked set, and Renumber Database
// (32799) over every record. The dialogs' checks live here, apart from any
// window; the window layer shows them through the installed prompts
// (records/ui/global_ops_dialogs.h), and without a prompt a dialog is
// cancelled.
//
// The command frame of the four global commands:
//   dialog (the command's kept settings) --OK--> the values become the
//   settings, their count 0 --confirmation, OK--> the pass over the marked
//   set under "Scanning Database..." (Cancel stops after the current record;
//   a failed save stops the pass; what was changed stays, committed) -->
//   hint 0x8000 to the database's views --> "One record changed." /
//   "%ld records changed."
//
// Renumber: dialog (the database's start, increment and sort; on OK they
// are stored in the database) --"OK to renumber the database?"--> the sort
// slot built when it is not --> the walk under "Renumbering Database..."
// --> hint 0x8000. No count is shown.

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/types.h"
#include "records/global_ops.h"

class DBDocument;
class DBDatabase;

inline constexpr UINT kCaptionScanningDatabase = 5162;
inline constexpr UINT kMsgRecordsChanged = 5163;
inline constexpr UINT kCaptionRenumbering = 5138;
inline constexpr UINT kMsgConfirmChangeWorkform = 5303;
inline constexpr UINT kMsgConfirmReplace = 5304;
inline constexpr UINT kMsgConfirmAddToBeginning = 5305;
inline constexpr UINT kMsgConfirmClear = 5306;
inline constexpr UINT kMsgConfirmAddToEnd = 5307;
inline constexpr UINT kMsgConfirmReplaceField = 5308;
inline constexpr UINT kMsgConfirmMoveToBeginning = 5309;
inline constexpr UINT kMsgConfirmMoveToEnd = 5310;
inline constexpr UINT kMsgConfirmMoveReplace = 5311;
inline constexpr UINT kMsgConfirmRenumber = 5313;

// The confirmation question of each command (texts with tab, CR and LF shown
// as "^t", "^p", "^l").
CString GlobalEditConfirmation(const CGlobalEditSettings& settings);
CString GlobalReplaceConfirmation(const CGlobalReplaceSettings& settings);
CString ChangeWorkformConfirmation(const CChangeWorkformSettings& settings);
CString MoveFieldConfirmation(const CMoveFieldSettings& settings);

// The lines of the field lists and combos: "(%02d) %s" for fields 1..45 of
// the "<Default>" workform.
CStringArray GlobalFieldLines();
// The static under the field list: "%d Field(s) Selected".
CString FormatSelectedFieldCount(int count);

// ---- the dialogs' models -----------------------------------------------------------------

// What the dialogs of the four commands share: a copy of the command's
// settings that the dialog edits, and the installed prompt that shows it
// (true for OK). DoModal gives IDOK or IDCANCEL (also with no prompt).
template <class Dlg, class Settings>
class CGlobalSettingsDlg {
public:
    explicit CGlobalSettingsDlg(const Settings& settings) : m_values(settings) {}
    Settings& Values() { return m_values; }
    const Settings& Values() const { return m_values; }

    using Prompt = std::function<bool(Dlg&)>;
    static Prompt SetPrompt(Prompt prompt) { return std::exchange(Installed(), std::move(prompt)); }
    int DoModal() {
        const Prompt& prompt = Installed();
        return prompt && prompt(static_cast<Dlg&>(*this)) ? IDOK : IDCANCEL;
    }

protected:
    Settings m_values;

private:
    static Prompt& Installed() {
        static Prompt prompt;
        return prompt;
    }
};

// Global Edit (dialog 3085).
class CGlobalEditDlg : public CGlobalSettingsDlg<CGlobalEditDlg, CGlobalEditSettings> {
public:
    static constexpr UINT kDialogId = 3085;
    static constexpr const char* kCaption = "Global Edit";
    // The texts of the mode combo, index = mode.
    static CStringArray ModeTexts();

    using CGlobalSettingsDlg::CGlobalSettingsDlg;
    // OK: at least one field selected.
    bool IsOkEnabled() const { return !m_values.fields.IsEmpty(); }
};

// Global Find/Replace (dialog 3086).
class CGlobalReplaceDlg : public CGlobalSettingsDlg<CGlobalReplaceDlg, CGlobalReplaceSettings> {
public:
    static constexpr UINT kDialogId = 3086;
    static constexpr const char* kCaption = "Global Find/Replace";

    using CGlobalSettingsDlg::CGlobalSettingsDlg;
    // OK: at least one field selected and a text to find.
    bool IsOkEnabled() const { return !m_values.fields.IsEmpty() && !m_values.findText.empty(); }
};

// Global Move Field (dialog 3087).
class CMoveFieldDlg : public CGlobalSettingsDlg<CMoveFieldDlg, CMoveFieldSettings> {
public:
    static constexpr UINT kDialogId = 3087;
    static constexpr const char* kCaption = "Global Move Field";
    static CStringArray ModeTexts();

    using CGlobalSettingsDlg::CGlobalSettingsDlg;
    // OK: both fields chosen (1..45) and different.
    bool IsOkEnabled() const;
};

// Global Change Workform (dialog 3089): every workform of the program's list
// by title, sorted without regard to case; each item keeps its workform's
// number, so that a title of one letter or two workforms of one title give
// the workform the user picked.
class CChangeWorkformDlg : public CGlobalSettingsDlg<CChangeWorkformDlg, CChangeWorkformSettings> {
public:
    static constexpr UINT kDialogId = 3089;
    static constexpr const char* kCaption = "Global Change Workform";

    struct Item {
        CString title;
        std::int16_t number = 0;
    };

    explicit CChangeWorkformDlg(const CChangeWorkformSettings& settings);
    const std::vector<Item>& Items() const { return m_items; }
    // The chosen item (the first one at the start; -1 with no items).
    int GetSelection() const { return m_nSelection; }
    void SetSelection(int index) { m_nSelection = index; }
    bool IsOkEnabled() const { return m_nSelection >= 0 && m_nSelection < static_cast<int>(m_items.size()); }
    // OK: the chosen item's number becomes the value. False with no choice.
    bool OnOK();

private:
    std::vector<Item> m_items;
    int m_nSelection = -1;
};

// Renumber Database (dialog 3088): sort order, starting number, increment.
class CRenumberDlg {
public:
    static constexpr UINT kDialogId = 3088;
    static constexpr const char* kCaption = "Renumber Database";

    // The database's values; recordCount bounds the starting number.
    CRenumberDlg(int sortId, LONG start, LONG increment, int recordCount);

    int GetSortId() const { return m_nSortId; }
    LONG GetStart() const { return m_nStart; }
    LONG GetIncrement() const { return m_nIncrement; }
    int GetRecordCount() const { return m_nRecordCount; }

    // OK with the typed texts: the increment is checked first, then the
    // start; a value out of range (or not a number) shows the range message
    // and gives false (the dialog stays open). True takes the values.
    bool OnOK(int sortId, const CString& startText, const CString& incrementText);
    // The check without a message box: the message, or "" when accepted.
    CString Check(const CString& startText, const CString& incrementText) const;
    // Which field the failed check was about (2093 start, 2091 increment).
    int GetFailedControl() const { return m_nFailedControl; }

    using Prompt = std::function<bool(CRenumberDlg&)>;
    static Prompt SetPrompt(Prompt prompt);
    int DoModal();

private:
    int m_nSortId;
    LONG m_nStart;
    LONG m_nIncrement;
    int m_nRecordCount;
    mutable int m_nFailedControl = 0;
};

// ---- the commands ---------------------------------------------------------------------------

// Each runs its command on doc as the frame above describes. The result is
// the number of records changed, or -1 when the command ended before the
// pass (a dialog or the confirmation cancelled).
int RunGlobalEdit(DBDocument& doc);
int RunGlobalReplace(DBDocument& doc);
int RunChangeWorkform(DBDocument& doc);
int RunMoveField(DBDocument& doc);
// TRUE when the walk ran to its end.
BOOL RunRenumberDatabase(DBDocument& doc);

// The renumber walk over every record of the database in slot's order
// (built), as Renumber runs it; the number of records renumbered. Throws
// the file exception of a temporary file that cannot be made, before any
// record changed.
int RenumberAllRecords(DBRecordDocumentSource& source, DBSortIndex& slot, LONG start, LONG increment,
                       BOOL showProgress);
