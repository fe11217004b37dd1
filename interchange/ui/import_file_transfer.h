#pragma once
// The import window's Transfer once its bar has been read: a delimited
// file through the delimited import into its database, or a tagged file
// through the tagged-file transfer component (tagged_transfer_component.h).
//
// Tagged, in this order: Initialize, SetImportFile, SetImportFormat,
// SetTargetDatabase, BeginImport; a progress window "Importing Records..."
// over 0 .. GetProgressMax while ProcessFile returns TRUE, stepped to
// GetProgressValue (Cancel stops); EndImport; the imported and discarded
// counts; message 4113 when both are 0, else 4112 with the two file names
// and the counts. Then the configuration and the database are stored and put
// first in their recent lists.
//
// A step that returns FALSE is reported with the component's LastError text
// and ends the transfer (a ProcessFile FALSE is the normal end unless
// LastError says why it failed; EndImport then still runs, so the records
// added so far are committed). A CTaggedTransferError or any other
// exception is reported with its message. The component is released (its
// process ended) on every way out.

#include "interchange/import_file_settings.h"

struct CImportTransferRequest {
    CImportFileSettings settings;  // the bar's values (type, format, configuration, database)
    CString textPath;              // the file to import
    CString textTitle;             // what the messages call it (program text)
};

// Delimited: the database opened with its window (made when missing, for
// writing), the file imported with the format of the format type, then
// "Database" stored and put first in "Recent Databases". FALSE when the
// database did not open (its open reported why).
bool TransferDelimitedFile(const CImportTransferRequest& request);

// Tagged (see above). TRUE when the component ran to its end (also when it
// found no records or the user cancelled).
bool TransferTaggedFile(const CImportTransferRequest& request);

// The file name of a path as program text (the messages' file titles).
CString ImportFileTitle(const CString& path);
