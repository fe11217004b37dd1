#pragma once
// The short form in which dialogs show a file path, relative to a default
// folder and without the default extension, and its inverse; and the dialog
// data exchange of file-name edits built on them.
//
//   AbbreviatePath("/opt/bx/Database/Sub/x.bdt", "/opt/bx/Database/", ".bdt")
//     == "Sub/x"
//   ExpandPath("Sub/x", "/opt/bx/Database/", ".bdt")
//     == "/opt/bx/Database/Sub/x.bdt"
//
// File names are case-sensitive here, so the short form keeps what it
// needs to find the same file again: the default folder is recognised only
// in its exact spelling, and an extension is dropped only when it is the
// default one exactly (x.BDT shows as "x.BDT", and expands back to it).

#include "platform/core/types.h"

class CDataExchange;

CString AbbreviatePath(const CString& path, const CString& defaultFolder, const CString& defaultExt);
// "" for ""; an absolute text is kept, a relative one goes below the default
// folder; the default extension is appended unless the text ends in it (in
// any letter case).
CString ExpandPath(const CString& text, const CString& defaultFolder, const CString& defaultExt);

// Loading: the control shows AbbreviatePath of the path; saving: the path
// becomes ExpandPath of the control's text. The journal list's control shows
// "[None]" for an empty path, and "[None]" (exactly) is stored as "".
void DDX_DatabaseFileName(CDataExchange& dx, int id, CString& path);
void DDX_OutputStyleFileName(CDataExchange& dx, int id, CString& path);
void DDX_ConfigurationFileName(CDataExchange& dx, int id, CString& path);
void DDX_JournalListFileName(CDataExchange& dx, int id, CString& path);

// Saving only: a missing file (the journal list: a path that is not empty
// and names no file) shows 61729 with the path and fails the exchange.
void DDV_OutputStyleFileExists(CDataExchange& dx, const CString& path);
void DDV_ConfigurationFileExists(CDataExchange& dx, const CString& path);
void DDV_JournalListFileExists(CDataExchange& dx, const CString& path);

inline constexpr const char* kNoJournalListText = "[None]";
