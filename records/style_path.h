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

// Resolves stylePath in place. FALSE (stylePath unchanged) when the user
// cancelled the dialog. recent: the "Recent Styles" entries, most recent
// first.
BOOL ResolveOutputStylePath(CString& stylePath, const CStringArray& recent);
// The same over the application's "Recent Styles" list.
BOOL ResolveOutputStylePath(CString& stylePath);
