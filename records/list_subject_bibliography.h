#pragma once
// The subject bibliography commands of a record list, apart from their
// windows:
//
//   33244   Print Subject Bibliography: the subject preview
//   33245   Print Subject Bibliography: printing (the print dialog)
//   33246   Save Subject Bibliography: the save dialog, then saving
//
// Each resolves the subject settings (object 2001, DBDocument::
// GetSubjectBibliographySettings; failure ends the command), then asks for
// the fields of the terms (the Subject Fields prompt of
// bibliography/subject_print_view.h) on a blank choice (no field, each
// author separately, other fields whole); Cancel ends the command. The
// records are ChooseListBibliographyRecords of the list. The index is built
// and the terms are chosen by the print view (CSubjectPrintView). Preview
// and print are windows: the window layer installs them.

#include <functional>

#include "bibliography/bibliography_settings.h"
#include "bibliography/subject_index.h"
#include "storage/value/record_set.h"

class DBRecordListView;

enum class SubjectWindow { kPreview, kPrint };

using SubjectWindowsHook = std::function<void(DBRecordListView& view, SubjectWindow window, const DBRecordSet& records,
                                              const CSubjectBibliographySettings& settings,
                                              const CSubjectFieldChoice& choice)>;
// Installs hook; returns the previous one. Without one, preview and print
// are disabled.
SubjectWindowsHook SetSubjectWindowsHook(SubjectWindowsHook hook);
bool HasSubjectWindows();

// Commands 33244-33246 of view.
void RunListSubjectBibliographyCommand(DBRecordListView& view, UINT id);
