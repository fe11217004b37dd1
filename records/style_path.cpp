/*
 * Settles on one style path, from the current one, a recent entry or the user's pick, and assigns
 * stylePath only once that choice has succeeded.
 */
#include "records/style_path.h"

#include <string_view>

#include "base/path_parts.h"
#include "framework/file_locations.h"
#include "framework/file_locations_dialog.h"
#include "framework/file_locations_recent.h"
#include "platform/core/charset.h"
#include "platform/core/file.h"

namespace {

constexpr std::string_view kPreferredPrefix = "ANSI";

bool TitleBeginsWithPreferred(const CString& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view title =
        slash == CString::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    // The length test comes first because a title shorter than the prefix cannot match.
    // "Styles/ansi-x.ens" has the title "ansi-x.ens" and passes.
    return title.size() >= kPreferredPrefix.size() &&
           charset::CompareNoCase(title.substr(0, kPreferredPrefix.size()), kPreferredPrefix) == 0;
}

}  // namespace

BOOL ResolveOutputStylePath(CString& stylePath, const CStringArray& recent, StyleChoice choice) {
    if (!stylePath.empty() && CFile::Exists(stylePath))
        return TRUE;
    CString found;
    for (const CString& entry : recent) {
        if (entry.empty())
            continue;
        if (TitleBeginsWithPreferred(entry)) {
            found = entry;
            break;
        }
        // The first non-empty entry is only a fallback, so the loop goes on: a later entry with
        // the preferred prefix still replaces it.
        if (found.empty())
            found = entry;
    }
    // Existence is tested for the one selected entry, not during the search, so a selected file
    // that is gone leads to the dialog and not to the next entry.
    if (found.empty() || !CFile::Exists(found)) {
        if (choice == StyleChoice::kNeverAsk)
            return FALSE;
        const CString start = found.empty() ? GetDefaultStyleFolder() : found;
        CString chosen;
        if (!ChooseOutputStyleFile(start, chosen))
            return FALSE;
        found = chosen;
    }
    stylePath = found;
    return TRUE;
}

BOOL ResolveOutputStylePath(CString& stylePath) {
    return ResolveOutputStylePath(stylePath, GetRecentStyles().GetEntries());
}
