#pragma once
// The windows of the term and journal lists, given to the application: the
// frame kinds of the journal list template (resource 10) and the term list
// template (resource 11), so that opening or creating a ".bjl" shows its
// window (interchange/ui/list_frame.h).

class CBibrexWinApp;

// Registers both frame kinds with the application's frame factory; the
// program calls it once, when the application object is made.
void InstallListWindows(CBibrexWinApp& app);
