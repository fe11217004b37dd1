#pragma once
// Which output style a database's stored settings (bibliography, subject
// bibliography, Copy Special, preview) use when the style they name is gone.
//
//   1. The style path of the settings, when it names an existing file.
//   2. Else the "Recent Styles" list, in order, empty entries skipped: the
//      first entry whose file title (the name without its folder) begins
//      with "ANSI", letter case ignored; failing that, its first entry.
//   3. When that still names no existing file, the user picks one in the
//      "Open Output Style" dialog, starting in the folder of the path found
//      so far, else in the default style folder.

#include "platform/core/types.h"

// Whether step 3 may ask the user (a window that resolves on its own, from a
// timer, must not: it would ask again at every turn once cancelled).
enum class StyleChoice { kMayAsk, kNeverAsk };

// Resolves stylePath in place. FALSE (stylePath unchanged) when the user
// cancelled the dialog, or when the dialog was needed but choice forbids
// it. recent: the "Recent Styles" entries, most recent first.
BOOL ResolveOutputStylePath(CString& stylePath, const CStringArray& recent,
                            StyleChoice choice = StyleChoice::kMayAsk);
// The same over the application's "Recent Styles" list.
BOOL ResolveOutputStylePath(CString& stylePath);
