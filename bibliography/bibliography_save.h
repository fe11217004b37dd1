#pragma once
// Saving a bibliography to a file and copying formatted records to the
// clipboard: a bibliography job driven to its end under a progress window.
//
// A save never leaves a broken file:
//   - Cancel stops the walk, and the writer's body and document are ended
//     over the entries written so far, so the file is a whole document of
//     its own kind; the user is told how many of the records it holds
//     ("n of N").
//   - A write error (or any other error while formatting) closes the file,
//     removes it and shows the error.
// RTF saves carry page numbers (the writer is asked for them).
//
// Copy Formatted Records puts the RTF of the records on the clipboard as
// "Rich Text Format"; Cancel leaves the clipboard as it was.

#include <memory>
#include <vector>

#include "platform/core/types.h"

class CBibliographySettings;
class CFileOutputWriter;
class CSubjectBibliographySettings;
class CSubjectTermIndex;
class DBRecordSet;
class IBibliographyDocument;
class ITextMeasurer;

inline constexpr UINT kCaptionSavingBibliography = 5124;
inline constexpr UINT kCaptionCopyingToClipboard = 5236;
inline constexpr UINT kCaptionSavingSubjectBibliography = 5235;
inline constexpr const char* kRichTextFormat = "Rich Text Format";

enum class SaveResult { kSaved, kCancelled, kFailed, kNotOpened };

// The text shown after a cancelled save: done of total records saved.
CString FormatPartialSaveText(int done, int total);

// Writes the bibliography into writer, which holds its own open file at
// path (as the save dialog makes it). The writer is deleted before the
// function returns (after an error the file is removed then). done, when
// given, receives the number of records the walk went through.
SaveResult SaveBibliography(IBibliographyDocument& document, const DBRecordSet& records,
                            const CBibliographySettings& settings, std::unique_ptr<CFileOutputWriter> writer,
                            const CString& path, ITextMeasurer* measurer = nullptr, int* done = nullptr);

// The text shown after a cancelled subject bibliography save: done of total
// selected terms saved.
CString FormatPartialSubjectSaveText(int done, int total);

// Writes the subject bibliography of the selected terms of index into
// writer, as SaveBibliography does (the progress window's caption 5235):
// Cancel ends body and document over the
// terms so far and says how many of the selected terms the file holds; an
// error removes the file and is shown. counts, when given, receives the
// number of selected terms whose heading was written and of the references
// formatted.
struct CSubjectSaveCounts {
    int terms = 0;
    int references = 0;
};
SaveResult SaveSubjectBibliography(IBibliographyDocument& document, CSubjectTermIndex& index,
                                   const DBRecordSet& selection, const CSubjectBibliographySettings& settings,
                                   std::unique_ptr<CFileOutputWriter> writer, const CString& path,
                                   ITextMeasurer* measurer = nullptr, CSubjectSaveCounts* counts = nullptr);

// The save dialog, then SaveBibliography; kCancelled also when the dialog
// was cancelled (nothing is written then).
SaveResult SaveBibliographyWithDialog(IBibliographyDocument& document, const DBRecordSet& records,
                                      const CBibliographySettings& settings);

// The save dialog's writer with its file open at path; nullptr when the
// dialog was cancelled (result kCancelled) or the file could not be made
// (reported; kFailed).
std::unique_ptr<CFileOutputWriter> OpenWriterFromSaveDialog(SaveResult& result, CString& path);
// Closes writer and removes its file (a save given up before writing).
void DiscardSaveFile(std::unique_ptr<CFileOutputWriter> writer, const CString& path);
// Empties the clipboard and gives it bytes as "Rich Text Format". A
// clipboard failure is shown and throws CUserException.
void PutRichTextOnClipboard(const std::vector<BYTE>& bytes);

// The RTF (dialect 0) of the records on the clipboard. TRUE when it was put
// there; FALSE when the job did not open, on Cancel, and after an error
// (reported).
BOOL CopyFormattedRecords(IBibliographyDocument& document, const DBRecordSet& records,
                          const CBibliographySettings& settings, ITextMeasurer* measurer = nullptr);
