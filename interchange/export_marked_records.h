#pragma once
// Export Marked Records (command 32783 of a database document), apart from
// its window:
//
//   1. the sheet "Export Marked Records" (string 5155, no Apply) on a
//      choice: the format type ("Database Settings"/"Export Type": 0 Comma,
//      1 Tab, 2 Custom), the custom format ("Custom Export Format") and the
//      export options ("Custom Export Options"); the window layer installs
//      it as the prompt. Cancel ends the command.
//   2. OK stores the type, the custom format and the options; the format
//      written is the effective one (what the format page's controls held,
//      whatever type the combo showed).
//   3. message 5157 (styles are dropped);
//   4. the Save As prompt ("untitled.txt", "txt", "Text File (*.txt)");
//      Cancel ends the command with the settings kept;
//   5. WriteDelimitedFile over the marked set: progress under caption
//      5154, Cancel stops after the current record, a file error ends the
//      export at once and is reported.

#include <functional>

#include "interchange/delimited_format.h"

class DBDocument;

struct ExportMarkedRecordsChoice {
    int formatType = 0;
    CDelimitedFormat customFormat;
    CDelimitedFormat effectiveFormat;
    CDelimitedExportOptions options;
};

// Format types (the format page's combo entries, the stored "Export Type").
inline constexpr int kFormatTypeComma = 0;
inline constexpr int kFormatTypeTab = 1;
inline constexpr int kFormatTypeCustom = 2;
inline constexpr const char* kExportTypeEntry = "Export Type";

inline constexpr UINT kCaptionExportMarked = 5155;
inline constexpr UINT kMsgExportDropsStyles = 5157;
inline constexpr const char* kExportFileFilter = "Text File (*.txt)|*.txt||";
inline constexpr const char* kExportFileName = "untitled.txt";

// Shows the sheet on choice; true (choice read back) on OK.
using ExportMarkedRecordsPrompt = std::function<bool(DBDocument& doc, ExportMarkedRecordsChoice& choice)>;
// Installs the prompt; returns the one installed before. Without one the
// command does nothing.
ExportMarkedRecordsPrompt SetExportMarkedRecordsPrompt(ExportMarkedRecordsPrompt prompt);

// The choice from the stored settings (a stored type outside 0..2 reads as
// Comma).
ExportMarkedRecordsChoice LoadExportMarkedRecordsChoice();
// The settings of an accepted choice.
void StoreExportMarkedRecordsChoice(ExportMarkedRecordsChoice& choice);

// The command (see the top of this file). The record lines written, or -1
// when nothing was exported (cancelled or failed).
int RunExportMarkedRecords(DBDocument& doc);

// Makes RunExportMarkedRecords the command of every database document.
void InstallExportMarkedRecords();
