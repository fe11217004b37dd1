#include "records/configure_bibliography.h"

#include <utility>

#include "records/db_document.h"

namespace {

ConfigureBibliographyPrompt& Prompt() {
    static ConfigureBibliographyPrompt prompt;
    return prompt;
}

// Resolves settings with get, lets the sheet edit a copy and stores it with
// set on OK.
template <class Settings, class Get, class Set>
BOOL RunSheet(DBDocument& doc, BibliographySheet sheet, Get get, Set set) {
    Settings settings;
    if (!(doc.*get)(settings) || !Prompt()) return FALSE;
    Settings edited = settings;
    if (!Prompt()(doc, sheet, edited)) return FALSE;
    (doc.*set)(edited);
    return TRUE;
}

}  // namespace

ConfigureBibliographyPrompt SetConfigureBibliographyPrompt(ConfigureBibliographyPrompt prompt) {
    return std::exchange(Prompt(), std::move(prompt));
}

BOOL RunConfigureBibliography(DBDocument& doc) {
    return RunSheet<CBibliographySettings>(doc, BibliographySheet::kConfigureBibliography,
                                           &DBDocument::GetBibliographySettings,
                                           &DBDocument::SetBibliographySettings);
}

BOOL RunConfigureCopySpecial(DBDocument& doc) {
    return RunSheet<CCitationSettings>(doc, BibliographySheet::kConfigureCopySpecial,
                                       &DBDocument::GetCopySpecialSettings, &DBDocument::SetCopySpecialSettings);
}
