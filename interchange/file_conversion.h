#pragma once
// Converting the previous version's files into files of this version. The
// old file is only ever read: the user is asked once (5133, or 5137 for a
// database), names the new file, and gets it open in its current form.
//
//   old file                                  new file   through
//   output style, kind 0x8005, version < 1024  ".bos"     the style's own reader
//   workform, kind 0x8004, named "*.frm"       ".bwf"     the workform's reader,
//                                                         saved unrenumbered
//   term/journal list, 0x8006/0x8007, "*.lst"  ".bjl"     the list's reader
//   database, kind 0x8002, version < 1024      ".bdt"     records/database_conversion.h
//   text list "*.lst" (no common header)       ".bjl"     ImportTextFile into a
//                                                         new or existing list
//   punctuation file "*.bnc"                   ".bos"     the punctuation reader
//                                                         (its own installer)
//
// Every paged kind but the database is converted the same way: the old file
// is opened read-only without a window, saved into a temporary file beside
// the chosen name, and only when that save succeeded is the temporary
// renamed onto the chosen name in one step. So a declined, cancelled or
// failed conversion leaves every file as it was, and a file the user agreed
// to replace is replaced whole or not at all. A chosen name that is the old
// file itself (the same file after links are followed) is refused with
// message 4138 and the name is asked again.

#include <cstdint>
#include <vector>

#include "platform/core/types.h"

class CBibrexApp;
class CDocTemplate;
class CDocument;

// TRUE when path's extension (with its dot) is ext, in any letter case.
BOOL HasExtension(const CString& path, const char* ext);
// The file name without its folder and extension.
CString GetPathTitle(const CString& path);
// Message id formatted with %1 = path, Yes and No; TRUE for Yes.
BOOL ConfirmConversion(const CString& path, UINT nMessageId);
// TRUE when the extension is ".lst".
BOOL IsOldListFile(const CString& path);

// The conversion of a previous-version paged file by its kind; nullptr when
// declined, cancelled, failed (reported) or for another kind. Exceptions of
// the conversion reach the caller.
CDocument* ConvertOldVersionFile(const CString& path, std::uint16_t kind, std::uint16_t version);
// A text list into a new or existing ".bjl" list (its entries through the
// list's text import); nullptr when declined, cancelled or failed. A list
// this conversion created is removed again when its import did not finish.
CDocument* ConvertOldListFile(const CString& path);

// The Open/Create dialog of the text list conversion (title 5238, ".bjl"); a
// name that does not exist is accepted. TRUE with the chosen path on OK.
BOOL PromptForListFileName(const CString& initialFolder, const CString& initialName, CString& path);

// The list type choice (dialog 3201 "New"): the templates' file-new names.
struct CListTypeEntry {
    CString name;
    CDocTemplate* pTemplate = nullptr;
};
// The entries of templates, in order, leaving out a template whose file-new
// name (document string 2) is empty.
std::vector<CListTypeEntry> ListTypeEntries(const std::vector<CDocTemplate*>& templates);

class IListTypePrompt {
public:
    virtual ~IListTypePrompt() = default;
    // Shows entries (two or more), the first selected; the template picked
    // on OK, nullptr on Cancel or with nothing selected.
    virtual CDocTemplate* ChooseListType(const std::vector<CListTypeEntry>& entries) = 0;
};
namespace ui {
// The installed prompt; the default cancels.
IListTypePrompt& ListTypePrompt();
IListTypePrompt* SetListTypePrompt(IListTypePrompt* impl);
}  // namespace ui

// The template the user picks among templates: none without entries, the
// only one without asking, else through the installed prompt.
CDocTemplate* ChooseListTemplate(const std::vector<CDocTemplate*>& templates);

// Gives the application the conversions of every paged kind (the database
// one through the records module's converter), of text lists and of
// punctuation files (interchange/punctuation_file.h).
void InstallFileConverters(CBibrexApp& app);

inline constexpr UINT kMsgConvertFile = 5133;
inline constexpr UINT kMsgNewNameIsOldFile = 4138;
inline constexpr UINT kOpenCreateFileTitle = 5238;
