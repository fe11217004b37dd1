#pragma once
// The windows of the database layer, given to the application: the frame
// kind of the database template (resource 2: a DBQuickSearchFrame, records/
// ui/quick_search_frame.h), the workform editor (frame kind 8, records/ui/
// workform_frame.h) and the dialogs the database's core asks for
// (Go To, New Group, Configure Record List, the record list's context menu,
// and the desktop's opener of addresses).

class CBibrexWinApp;

// Registers the frame kind with the application's frame factory and
// installs the dialogs; the program calls it once, when the application
// object is made.
void InstallRecordWindows(CBibrexWinApp& app);
