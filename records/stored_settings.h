#pragma once
// How a database's stored bibliography settings (objects 2000-2003,
// bibliography/bibliography_settings.h) are resolved before use:
//
//   1. The object is loaded under its id (a damaged image throws, as the
//      database's load does); the values read are brought into their ranges
//      (CheckStoredValues). Stored, with an existing style file: done.
//   2. Otherwise the style is chosen as records/style_path.h says (the
//      "Recent Styles" list, "ANSI" first; else the "Open Output Style"
//      dialog; cancelled: FALSE).
//   3. The style is read; one that cannot be read gives FALSE. Its
//      reference-list layout replaces the settings' one; the Copy Special
//      settings (CCitationSettings) also take the in-text citation sort
//      order and punctuation (their second number keeps its value). Font,
//      fields, page layout and the subject section keep what was loaded
//      (or their defaults).
//   4. The object is stored under its id, unless storing is not allowed (a
//      database opened read-only resolves in memory only).

#include <functional>

#include "bibliography/bibliography_settings.h"
#include "platform/core/types.h"
#include "records/style_path.h"

class COutputStyleDoc;
class DBDatabase;

// What resolution takes from an output style.
struct CStyleLayout {
    CRefListSettings refList;
    CCitationFormat citation;  // sort order and punctuation of the in-text section
};
CStyleLayout LayoutOfStyle(const COutputStyleDoc& style);

// Reads the style at path into layout; false when it cannot be opened.
using StyleLayoutReader = std::function<bool(const CString& path, CStyleLayout& layout)>;

// Resolves settings (holding its class defaults on entry) from object id of
// db as described above. recent: the "Recent Styles" entries in order.
BOOL ResolveStoredSettings(DBDatabase& db, DWORD id, CBibliographySettings& settings, bool canStore,
                           const CStringArray& recent, const StyleLayoutReader& readStyle,
                           StyleChoice choice = StyleChoice::kMayAsk);
