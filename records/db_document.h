#pragma once
// DBDocument: the document of one open database (".bdt" data file with its
// ".bdx" key file). It embeds the database (DBDatabase, which is also the
// document's file), owns the templates of the database's child windows (the
// record editors through its record template, the search window, the
// duplicates window and the group windows), and handles the commands that
// act on the database as a whole: the marked-set commands, New Record, Copy
// Marked Records and Delete Marked Records, with their enabling
// (db_command_state.h). It is the host of its record documents
// (DBRecordHost) and the record source of the passes over its records
// (DBRecordDocumentSource).
//
// Life cycle:
//
//   created by the database template (or a test)
//     --OpenFile / OnNewDocument--> open: the database's files are open; the
//       read-only warning is pending
//     --OnCloseDocument--> its record documents closed (their editors
//       without asking), then the file-document close: the database
//       commits and closes once no holder is left
//
// Sort slots: 54 per database, slot 0 by record number. A slot is built on
// first use (BuildSort) and every use stamps it with the time; when more
// than 3 slots besides slot 0 are built, slots not used for more than 7
// days are emptied, then the least recently used while more than 8 stay
// built. Slot 0 and the slot in use are never emptied. Every change of the
// built slots is told to the views (hint 0x8007), so that no list keeps
// reading an emptied slot.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bibliography/bibliography_settings.h"
#include "framework/file_document_b.h"
#include "platform/core/doc_template.h"
#include "records/db_column_layout.h"
#include "records/db_command_state.h"
#include "records/db_hints.h"
#include "records/db_record_template.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/record_operation.h"

class DBGroupView;
class DBDocument : public CBDocument, public DBRecordHost, public DBRecordDocumentSource {
    DECLARE_DYNCREATE(DBDocument)
    DECLARE_MESSAGE_MAP()

public:
    DBDocument();
    ~DBDocument() override;

    // File kind and version of a database's data file.
    static constexpr std::uint16_t kFileKind = 0x8002;
    static constexpr std::uint16_t kFileVersion = 1030;
    // Resource ids of the child-window templates.
    static constexpr UINT kSearchResource = 4;
    static constexpr UINT kGroupResource = 5;
    static constexpr UINT kDuplicatesResource = 7;
    // Slots besides slot 0 kept built, and when unused slots go.
    static constexpr int kMaxBuiltSorts = 8;
    static constexpr int kStaleCheckAbove = 3;
    static constexpr std::int32_t kStaleSeconds = 604800;

    DBDatabase& GetDatabase() { return m_database; }
    DBRecordTemplate& GetRecordTemplate() { return *m_pRecordTemplate; }
    CMultiDocTemplate& GetSearchTemplate() { return m_searchTemplate; }
    CMultiDocTemplate& GetDuplicatesTemplate() { return m_dupesTemplate; }
    CMultiDocTemplate& GetGroupTemplate() { return m_groupTemplate; }

    // ---- file document ---------------------------------------------------------
    CBFile& GetFile() override { return m_database; }
    std::uint16_t GetFileKind() const override { return kFileKind; }
    std::uint16_t GetFileVersion() const override { return kFileVersion; }
    std::int16_t GetHeaderTag1() const override { return 0; }
    std::int16_t GetHeaderTag2() const override { return 0; }
    CStringArray GetCompanionExtensions() const override { return {".bdx"}; }
    // The base behaviour; with bAddToMRU the path also goes first in the
    // "Recent Databases" list.
    void SetPathName(const CString& path, BOOL bAddToMRU = TRUE) override;
    // Closes every record document first.
    void OnCloseDocument() override;
    // Each open, modified record document asks to be saved; FALSE on Cancel.
    // The database itself never needs saving.
    BOOL SaveModified() override;

    // ---- records ---------------------------------------------------------------
    // The record template's OpenRecord with no frame; -1 opens a new record.
    DBRecord* OpenRecord(LONG id, BOOL makeVisible);

    // Copies the records of set records of the database at sourcePath into
    // this one, each as a new record (new id and times; record number and
    // fields as stored); targetMarks is emptied first and then holds the new
    // ids. Each record is read afresh from its stored image into a record of
    // this database: an editor open on it in the source keeps its record,
    // times and unsaved edits. progressTextId: the progress caption. TRUE
    // when every record of the set was copied; FALSE when the source did not
    // open, this database is read-only, a record was missing or could not be
    // read or saved (each shown), or the user cancelled. What was copied
    // stays, committed, and the views are told (hint 0x8000).
    BOOL CopyRecordsFrom(const CString& sourcePath, const DBRecordSet& records, DBRecordSet& targetMarks,
                         UINT progressTextId);

    // After records were deleted: record list data of this database on the
    // clipboard keeps only the records that remain (none: the clipboard is
    // emptied). A failure is shown; the result is FALSE then.
    BOOL PruneClipboardRecords();

    // Shows message id once for a document opened read-only; returns the
    // box's answer, or 0 when nothing was shown.
    int WarnReadOnlyOnce(UINT msgId);

    // ---- sort slots ------------------------------------------------------------
    BOOL IsSortBuilt(int slot);
    // Stamps the slot's use and returns it.
    DBSortIndex& GetSortIndex(int slot);
    // Builds the slot when it is not built (progress "Sorting Database...");
    // TRUE when it is built afterwards. A build tells the views (0x8007).
    BOOL BuildSort(int slot);
    // Stamps the slot with the time and empties unused slots (see the top of
    // this file); when slots were emptied the views are told (0x8007).
    void StampSortUse(int slot);
    // The slot and direction new record lists start with.
    int GetCurrentSort() const { return m_nCurrentSort; }
    void SetCurrentSort(int slot) { m_nCurrentSort = slot; }
    BOOL IsSortAscending() const { return m_bSortAscending; }
    void SetSortAscending(BOOL ascending) { m_bSortAscending = ascending ? TRUE : FALSE; }
    // Hint 0x8007 to this document's views and to every open record document.
    void UpdateSortViews();
    // Empties the slot (its keys dropped, its built flag cleared); no hint.
    void EmptySortSlot(int slot);

    // ---- stored settings -------------------------------------------------------
    // The record lists' column layout, stored object 2004: TRUE when the
    // database holds a sound one (db_column_layout.h); otherwise layout
    // becomes the default and the result is FALSE (none stored, damaged, or
    // breaking a rule).
    BOOL GetRecordListLayout(DBColumnLayout& layout);
    // Stores layout as object 2004 and commits. Widths are kept within
    // 10..10000 (a column squeezed to nothing is stored 10 wide); a layout
    // that still breaks a rule is not stored. A read-only database, or one
    // that is not open, stores nothing. File failures throw.
    void SetRecordListLayout(const DBColumnLayout& layout);
    // The bibliography settings objects (bibliography/bibliography_settings.h):
    // 2000 bibliography, 2001 subject bibliography, 2002 Copy Special, 2003
    // the record preview pane. Each Get resolves the object as
    // records/stored_settings.h says (settings holds its class defaults on
    // entry); FALSE when no style was chosen or it could not be opened, or
    // the stored object is damaged (reported). A database opened read-only
    // resolves in memory and stores nothing. Each Set stores the object and
    // commits (nothing for a read-only database); file failures throw.
    BOOL GetBibliographySettings(CBibliographySettings& settings);
    void SetBibliographySettings(CBibliographySettings& settings);
    BOOL GetSubjectBibliographySettings(CSubjectBibliographySettings& settings);
    void SetSubjectBibliographySettings(CSubjectBibliographySettings& settings);
    BOOL GetCopySpecialSettings(CCitationSettings& settings);
    void SetCopySpecialSettings(CCitationSettings& settings);
    BOOL GetPreviewSettings(CBibliographySettings& settings);
    void SetPreviewSettings(CBibliographySettings& settings);
    // GetPreviewSettings for the preview pane: never asks for a style (the
    // stored object and the recent list only; else FALSE).
    BOOL GetPreviewSettingsQuietly(CBibliographySettings& settings);
    // TRUE when stored settings may be written (open, writable, not opened
    // read-only).
    BOOL CanStoreSettings();

    // ---- commands --------------------------------------------------------------
    DBCommandState GetCommandState();
    // TRUE when the window layer can make record editor windows (New Record
    // and Edit Record are disabled until it can).
    BOOL HasRecordEditor() const;
    void OnNewRecord();
    // Import Web Page: a new web-page record of the address the user gives.
    void OnImportWebPage();
    // Import Text File: the application's import of a text file the user
    // picks, with this database as the target.
    void OnImportTextFile();
    void OnClearMarkedSet();
    void OnExchangeMarkedSet();
    void OnCopyMarkedRecords();
    void OnDeleteMarkedRecords();
    // The global operations over the marked set and Renumber Database
    // (records/global_ops_commands.h).
    void OnGlobalEdit();
    void OnGlobalReplace();
    void OnGlobalChangeWorkform();
    void OnGlobalMoveField();
    void OnRenumberDatabase();
    // Activates the database's search (duplicates) window, or opens it.
    void OnSearch();
    void OnSearchDuplicates();
    void OnUpdateOpenWindow(CCmdUI* pCmdUI);
    void OnUpdateDatabaseCommand(CCmdUI* pCmdUI);
    // Groups: the open-group list (the item's index is the group's) and
    // New group (the group-name dialog, then the new group's window).
    void OnOpenGroup();
    void OnNewGroup();
    // Configure Sorts (records/configure_sorts.h) and Configure Duplicates
    // (records/configure_duplicates.h).
    void OnConfigureSorts();
    void OnConfigureDuplicates();
    // Configure Bibliography, Configure Copy Special and Configure Subject
    // Bibliography (records/configure_bibliography.h).
    void OnConfigureBibliography();
    void OnConfigureCopySpecial();
    void OnConfigureSubjectBibliography();
    // Export Marked Records: the installed command (the delimited export of
    // the marked set); enabled while some record is marked and a command is
    // installed.
    void OnExportMarkedRecords();
    void OnUpdateExportMarkedRecords(CCmdUI* pCmdUI);
    // Remembers the command being run (the group list's handler reads it).
    BOOL OnCommand(UINT id) override;

    // The group window showing group: an open one is activated, else a new
    // one is made from the group template (frame kind 5). Its view, or null
    // when no window could be made.
    DBGroupView* OpenGroupWindow(DBRecordSet* group);

    // ---- DBRecordHost ----------------------------------------------------------
    DBDatabase* GetHostDatabase() override { return &m_database; }
    std::vector<DBRecord*> GetOpenRecords() override;
    void OnNewRecordStored(LONG id) override;
    // Commits the database and sends hint 0x8000 to this document's views.
    // A failed commit rolls the database back to its last commit and throws.
    void CommitAfterSave() override;

    // ---- DBRecordDocumentSource ------------------------------------------------
    DBDatabase& GetOperationDatabase() override { return m_database; }
    DBRecord* OpenRecordDocument(LONG id) override { return OpenRecord(id, FALSE); }

    // Message ids.
    static constexpr UINT kMsgReadOnlyGroups = 4119;
    static constexpr UINT kMsgRecordDeleted = 4128;
    static constexpr UINT kMsgDeleteMarked = 5129;
    static constexpr UINT kCaptionCopyMarked = 5134;
    static constexpr UINT kCaptionDeleteMarked = 5149;

    // The clock of the sort stamps (seconds since 1970); tests fix it.
    void TEST_SetClock(std::function<std::int32_t()> clock) { m_clock = std::move(clock); }

private:
    std::int32_t Now() const;
    // Stamps and empties; returns the number of slots emptied.
    int StampAndEvict(int slot);
    BOOL CopyRecordsFromDocument(DBDocument& source, const DBRecordSet& records, DBRecordSet& targetMarks,
                                 UINT progressTextId);
    BOOL GetStoredSettings(DWORD id, CBibliographySettings& settings, bool mayAsk = true);
    void SetStoredSettings(DWORD id, CBibliographySettings& settings);

    DBDatabase m_database;
    UINT m_nCommand = 0;
    CMultiDocTemplate m_searchTemplate;
    CMultiDocTemplate m_dupesTemplate;
    CMultiDocTemplate m_groupTemplate;
    BOOL m_bReadOnlyWarningPending = TRUE;
    int m_nCurrentSort = 1;
    BOOL m_bSortAscending = TRUE;
    std::function<std::int32_t()> m_clock;
    // Last, so that it goes first: record documents leave before the
    // database they belong to.
    std::unique_ptr<DBURLRecordTemplate> m_pRecordTemplate;
};

// The Export Marked Records command of every database document: the module
// that writes delimited files installs it (records cannot reach it).
// Returns the command installed before.
using ExportMarkedRecordsCommand = std::function<void(DBDocument&)>;
ExportMarkedRecordsCommand SetExportMarkedRecordsCommand(ExportMarkedRecordsCommand command);

// After a workform, the editor font or the editor options changed: hint to
// every record document of every database the template holds open.
void UpdateAllRecordDocuments(CDocTemplate& databaseTemplate, CView* pSender, long lHint, CObject* pHint);
