#pragma once
// The bibliography commands of a record list and Copy Formatted Records of
// the list and the record editor, apart from their windows.
//
//   57607-57609, 33242   Print Bibliography: the print preview
//   32770                Print Bibliography: the print dialog, then printing
//   32771                Save Bibliography: the save dialog, then saving
//   32779                Copy Formatted Records: the RTF of the records on the
//                        clipboard ("Rich Text Format")
//   32777                Copy In-text Citations: the RTF of their in-text
//                        citations on the clipboard (installed)
//
// Each reads its settings first (the bibliography settings, object 2000;
// Copy Formatted Records the Copy Special settings, 2002); when they cannot
// be resolved (no style) the command does nothing. The bibliography covers
// ChooseBibliographyRecords of the list (bibliography/record_choice.h).
// Preview and print are windows: the window layer installs them.

#include <functional>

#include "bibliography/bibliography_job.h"
#include "bibliography/bibliography_settings.h"
#include "storage/value/record_set.h"

class DBDocument;
class DBRecordListView;

// A bibliography job's document over the program's database document:
// records opened through the document (an open record's edits included),
// sort slots built with its progress.
class DBDocumentBibliography : public IBibliographyDocument {
public:
    explicit DBDocumentBibliography(DBDocument& document) : m_document(document) {}
    DBDatabase& GetOperationDatabase() override;
    DBRecord* OpenRecordDocument(LONG id) override;
    CString GetBibliographyPathName() override;
    BOOL BuildSort(int slot) override;
    DBSortIndex& GetSortIndex(int slot) override;
    DBDocument& GetDocument() { return m_document; }

private:
    DBDocument& m_document;
};

enum class BibliographyWindow { kPreview, kPrint };

// Opens the preview of, or prints, records with settings for view.
using BibliographyWindowsHook = std::function<void(DBRecordListView& view, BibliographyWindow window,
                                                   const DBRecordSet& records, const CBibliographySettings& settings)>;
// Installs hook; returns the previous one. Without one, preview and print
// are disabled.
BibliographyWindowsHook SetBibliographyWindowsHook(BibliographyWindowsHook hook);
bool HasBibliographyWindows();

// The records a bibliography of view covers.
DBRecordSet ChooseListBibliographyRecords(DBRecordListView& view);

// Commands 57607-57609, 33242, 32770 and 32771 of view.
void RunListBibliographyCommand(DBRecordListView& view, UINT id);

// Copy Formatted Records of records with the Copy Special settings; TRUE
// when the clipboard was given them.
BOOL CopyFormattedRecordsOf(DBDocument& document, const DBRecordSet& records);

// Copy In-text Citations (32777): the in-text citations of records by the
// Copy Special settings, as RTF on the clipboard. The citations library
// (above this one) installs it; without it the command is disabled.
using CopyInTextCitationsHook =
    std::function<BOOL(DBDocument& document, const DBRecordSet& records, const CCitationSettings& settings)>;
// Installs hook; returns the previous one.
CopyInTextCitationsHook SetCopyInTextCitationsHook(CopyInTextCitationsHook hook);
bool HasCopyInTextCitations();
// Copy In-text Citations of records with the Copy Special settings; TRUE
// when the clipboard was given them. Nothing happens (FALSE) when the
// settings cannot be resolved or nothing is installed.
BOOL CopyInTextCitationsOf(DBDocument& document, const DBRecordSet& records);
