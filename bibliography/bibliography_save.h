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
class DBRecordSet;
class IBibliographyDocument;
class ITextMeasurer;

inline constexpr UINT kCaptionSavingBibliography = 5124;
inline constexpr UINT kCaptionCopyingToClipboard = 5236;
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

// The save dialog, then SaveBibliography; kCancelled also when the dialog
// was cancelled (nothing is written then).
SaveResult SaveBibliographyWithDialog(IBibliographyDocument& document, const DBRecordSet& records,
                                      const CBibliographySettings& settings);

// Empties the clipboard and gives it bytes as "Rich Text Format". A
// clipboard failure is shown and throws CUserException.
void PutRichTextOnClipboard(const std::vector<BYTE>& bytes);

// The RTF (dialect 0) of the records on the clipboard. TRUE when it was put
// there; FALSE when the job did not open, on Cancel, and after an error
// (reported).
BOOL CopyFormattedRecords(IBibliographyDocument& document, const DBRecordSet& records,
                          const CBibliographySettings& settings, ITextMeasurer* measurer = nullptr);
