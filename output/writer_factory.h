#pragma once
// Making the file writer for a kind of saved bibliography, and the save
// dialog through which the user picks the path and the kind.
//
// The kinds a user chooses among, numbered as the profile value
// "Settings"/"Word Processor Format" stores them (frozen: profiles hold
// them). The first two write the same file; the third is the other RTF
// dialect.
//
//   0 "Microsoft Word (Rich Text Format)"   *.rtf   RTF, dialect 0
//   1 "WordPerfect (Rich Text Format)"      *.rtf   RTF, dialect 0
//   2 "WordPerfect 6.x (Rich Text Format)"  *.rtf   RTF, dialect 1
//   3 "HTML"                                *.htm   HTML
//   4 "Text Only"                           *.txt   plain text
//
// A number outside the list throws CNotSupportedException.

#include <memory>

#include "output/output_writer.h"
#include "platform/core/types.h"

enum : int {
    kWordProcessorMicrosoftWord = 0,
    kWordProcessorWordPerfect = 1,
    kWordProcessorWordPerfect6 = 2,
    kWordProcessorHtml = 3,
    kWordProcessorText = 4,
    kWordProcessorFormatCount = 5,
};

// The profile value that remembers the kind last chosen.
inline constexpr const char* kWordProcessorSection = "Settings";
inline constexpr const char* kWordProcessorEntry = "Word Processor Format";

// The save dialog's filter in the framework's form, one pair per kind in
// the order above, and the default extension of each kind.
extern const char* const kWordProcessorFilter;
const char* WordProcessorExtension(int format);

// A new writer (without a file) for a kind of the list above.
std::unique_ptr<CFileOutputWriter> CreateFileWriter(int wordProcessorFormat);

// The writer kinds the word-processor generation asks for by number:
// 0 RTF dialect 0, 1 RTF dialect 1, 2 HTML, 3 plain text. Others throw
// CNotSupportedException.
std::unique_ptr<CFileOutputWriter> CreateWriterOfKind(int kind);

// What the save dialog shows and what it answers.
struct CFormatFileRequest {
    CString title = "Save As";
    CString typeLabel = "Save File as &Type:";
    CString filter;            // framework form: "Text Only|*.txt||"
    CStringArray extensions;   // default extension of each filter, without the dot
    int filterIndex = 1;       // 1-based; the filter chosen on return
    CString path;              // the path chosen (UTF-8), on return
};

// The save dialog of saved bibliographies: asks for a new file's path and
// kind, adding the chosen kind's extension to a name typed without one,
// and asking before an existing file is replaced. Returns false when the
// user cancels.
class IFormatFilePrompt {
public:
    virtual ~IFormatFilePrompt() = default;
    virtual bool Prompt(CFormatFileRequest& request) = 0;
};

namespace ui {
// The installed save dialog; the default cancels without showing anything.
IFormatFilePrompt& FormatFilePrompt();
// Installs one (nullptr for the default); returns the one installed before.
IFormatFilePrompt* SetFormatFilePrompt(IFormatFilePrompt* impl);
}  // namespace ui

// Shows the save dialog with the kind stored under "Settings"/"Word
// Processor Format" chosen first. On OK stores the chosen kind there, makes
// its writer and opens the chosen path as the writer's owned file (as
// OpenFile does, throwing the same file exception). Returns nullptr when the
// user cancels.
std::unique_ptr<CFileOutputWriter> CreateWriterFromSaveDialog();
