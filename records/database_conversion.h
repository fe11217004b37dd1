#pragma once
// Making a new database from another one: Rebuild Database (every readable
// record of a damaged database copied into a new one), the conversion of a
// database of an earlier paged version (the same copy with the workform
// steps of workform_migration.h) and the conversion of a database of the
// older non-paged format (storage/db/legacy_database.h).
//
// Each asks for the new database's name in a save dialog of the database
// template (proposed: the old name with ".bdt"), creates it without a
// window (open flags 19, replacing a file there), fills it under a progress
// dialog, commits it and shows it in a window of its own. The destination
// is refused, before anything is made, when it is the source itself or its
// key file (same device and inode), or a database open in the program:
// creating it would cut the file short.
//
// After a rebuild, when fewer records were copied than the source's record
// store counts, the user is told how many could not be recovered (message
// 4135); a cancelled copy says nothing.

#include <cstdint>

#include "platform/core/types.h"

class CBibrexApp;
class CException;
class CDocument;
class DBDocument;

// The copy (see above). captionId: the progress caption (5189 rebuilding,
// 5132 converting); convertWorkforms: run the workform steps. Null when the
// source could not be opened (reported: 61697), the user cancelled, the
// destination was refused or could not be made. A source that is not a
// database throws its CArchiveException before anything is asked; an
// exception while copying goes to the caller, with the new database closed
// unseen.
DBDocument* CopyToNewDatabase(const CString& path, UINT captionId, BOOL convertWorkforms);

// Rebuild Database on a chosen file (the copy with caption 5189).
DBDocument* RebuildDatabase(const CString& path);

// A database of an earlier paged version: asks 5137 and on Yes converts it
// by copying with caption 5132. Other kinds: null.
CDocument* ConvertOldVersionDatabase(const CString& path, std::uint16_t kind, std::uint16_t version);

// A database of the non-paged format: asks 5137, reads every record into a
// new database (new ids), with the user workforms of its ".BMT" mapped to
// workforms of this version. Null when declined, cancelled or refused.
DBDocument* ConvertLegacyDatabase(const CString& path);

// Shows the message for an error met while converting (61728, 61729,
// 61730, 61731, 61733 by the exception's cause, else defaultId), with the
// path; nothing for CUserException.
void ReportConversionError(const CString& path, const CException& e, UINT defaultId);

// Gives the application its Rebuild Database command and, while a workform
// migration is installed, the conversions of both older kinds (the old
// version converter, the non-paged recogniser and converter, and the
// answer Yes to 5137 when a database of an earlier version is opened).
void InstallDatabaseConverters(CBibrexApp& app);

inline constexpr UINT kMsgRecordsNotRecovered = 4135;
inline constexpr UINT kMsgCopyOntoSource = 4136;
inline constexpr UINT kMsgCopyOntoOpenDatabase = 4137;
inline constexpr UINT kCaptionRebuilding = 5189;
inline constexpr UINT kCaptionConverting = 5132;
