#pragma once
// Copy In-text Citations of the database window: one citation per record
// of a set, in ascending record-id order, numbered from the settings'
// reference-list start upward, every citation but the first joined to the
// one before (one in-text citation for them all); formatted by the settings'
// output style (opened without a window, read-only) and put on the
// clipboard as "Rich Text Format": an RTF writer laid out by the settings'
// page layout, each citation written run by run (WriteStyledRuns).
//
// An empty set, or a style that does not open, does nothing. A record that
// cannot be loaded has been reported and abandons the command; any other
// exception is reported. Cancel is not offered: nothing here runs long.

#include "platform/core/types.h"

class CCitationSettings;
class DBDocument;
class DBRecordSet;

// TRUE when the clipboard was given the citations.
BOOL CopyInTextCitations(DBDocument& document, const DBRecordSet& records, const CCitationSettings& settings);

// Makes CopyInTextCitations the database window's Copy In-text Citations
// (records/list_bibliography.h); the program does this at start-up.
void InstallCopyInTextCitations();
