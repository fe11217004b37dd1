/*
 * The three commands share one sequence in the first RunSheet: resolve the settings, let the
 * prompt edit a copy, store the copy. They differ in the settings type, the DBDocument getter and
 * setter, and the prompt. The installed prompts live in two function-local statics, which the
 * setters exchange.
 */
#include "records/configure_bibliography.h"

#include <utility>

#include "records/db_document.h"

namespace {

// Being local, the static is made on first use, so a prompt can be installed even during static
// initialisation.
ConfigureBibliographyPrompt& Prompt() {
    static ConfigureBibliographyPrompt prompt;
    return prompt;
}

ConfigureSubjectBibliographyPrompt& SubjectPrompt() {
    static ConfigureSubjectBibliographyPrompt prompt;
    return prompt;
}

// Resolves settings with get, lets the sheet (prompt) edit a copy and
// stores it with set on OK.
template <class Settings, class Get, class Set, class Prompt>
BOOL RunSheet(DBDocument& doc, Get get, Set set, const Prompt& prompt) {
    Settings settings;
    // get must stay the left operand: resolving can itself store settings, and that happens even
    // when no prompt is installed.
    if (!(doc.*get)(settings) || !prompt) return FALSE;
    Settings edited = settings;
    if (!prompt(edited)) return FALSE;
    (doc.*set)(edited);
    return TRUE;
}

template <class Settings, class Get, class Set>
BOOL RunSheet(DBDocument& doc, BibliographySheet sheet, Get get, Set set) {
    std::function<bool(Settings&)> prompt;
    // The lambda is made only when a prompt is installed. Wrapping an empty one would pass the
    // check in RunSheet and then throw std::bad_function_call.
    if (Prompt()) prompt = [&doc, sheet](Settings& edited) { return Prompt()(doc, sheet, edited); };
    return RunSheet<Settings>(doc, get, set, prompt);
}

}  // namespace

ConfigureBibliographyPrompt SetConfigureBibliographyPrompt(ConfigureBibliographyPrompt prompt) {
    return std::exchange(Prompt(), std::move(prompt));
}

ConfigureSubjectBibliographyPrompt SetConfigureSubjectBibliographyPrompt(ConfigureSubjectBibliographyPrompt prompt) {
    return std::exchange(SubjectPrompt(), std::move(prompt));
}

BOOL RunConfigureBibliography(DBDocument& doc) {
    return RunSheet<CBibliographySettings>(doc, BibliographySheet::kConfigureBibliography,
                                           &DBDocument::GetBibliographySettings,
                                           &DBDocument::SetBibliographySettings);
}

BOOL RunConfigureCopySpecial(DBDocument& doc) {
    // The prompt takes a CBibliographySettings reference, so it edits the CCitationSettings copy
    // through that type, and the sheet value tells it which command is running.
    return RunSheet<CCitationSettings>(doc, BibliographySheet::kConfigureCopySpecial,
                                       &DBDocument::GetCopySpecialSettings, &DBDocument::SetCopySpecialSettings);
}

BOOL RunConfigureSubjectBibliography(DBDocument& doc) {
    std::function<bool(CSubjectBibliographySettings&)> prompt;
    if (SubjectPrompt())
        prompt = [&doc](CSubjectBibliographySettings& edited) { return SubjectPrompt()(doc, edited); };
    return RunSheet<CSubjectBibliographySettings>(doc, &DBDocument::GetSubjectBibliographySettings,
                                                  &DBDocument::SetSubjectBibliographySettings, prompt);
}
