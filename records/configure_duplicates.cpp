/*
 * RunConfigureDuplicates collects the current values into a choice, lets the prompt edit it and
 * applies it on OK. The two flags are global options, while the criteria belong to the database,
 * and only a change of criteria touches the index and the views. Exceptions pass through
 * ApplyConfigureDuplicates and are reported in the command.
 */
#include "records/configure_duplicates.h"

#include <utility>

#include "base/option_settings.h"
#include "platform/core/app_core.h"
#include "platform/core/report.h"
#include "platform/core/ui_services.h"
#include "records/db_document.h"
#include "storage/db/duplicate_index.h"

namespace {

ConfigureDuplicatesPrompt& InstalledPrompt() {
    static ConfigureDuplicatesPrompt prompt;
    return prompt;
}

}  // namespace

ConfigureDuplicatesPrompt SetConfigureDuplicatesPrompt(ConfigureDuplicatesPrompt prompt) {
    return std::exchange(InstalledPrompt(), std::move(prompt));
}

ConfigureDuplicatesChoice MakeConfigureDuplicatesChoice(DBDocument& doc) {
    ConfigureDuplicatesChoice choice;
    choice.criteria = doc.GetDatabase().GetDupeCriteria();
    choice.discard = g_DiscardDuplicates.Get() != 0 ? TRUE : FALSE;
    choice.warn = g_WarnDuplicates.Get() != 0 ? TRUE : FALSE;
    return choice;
}

void ApplyConfigureDuplicates(DBDocument& doc, const ConfigureDuplicatesChoice& choice) {
    // Both options are written before the criteria are compared, so they stay changed even when
    // the criteria are equal or applying them throws.
    g_DiscardDuplicates.Set(choice.discard != FALSE ? 1 : 0);
    g_WarnDuplicates.Set(choice.warn != FALSE ? 1 : 0);
    DBDatabase& db = doc.GetDatabase();
    if (!(db.GetDupeCriteria() != choice.criteria))
        return;
    try {
        CWaitCursor wait;
        ApplyDupeCriteria(db, choice.criteria);
    } catch (...) {
        // Whatever the database holds now, the windows show it.
        doc.UpdateAllViews(nullptr, kHintDuplicatesChanged);
        // Rethrown after the views are updated, so that the caller still learns of the failure.
        throw;
    }
    doc.UpdateAllViews(nullptr, kHintDuplicatesChanged);
}

void RunConfigureDuplicates(DBDocument& doc) {
    const ConfigureDuplicatesPrompt& prompt = InstalledPrompt();
    if (!prompt)
        return;
    try {
        ConfigureDuplicatesChoice choice = MakeConfigureDuplicatesChoice(doc);
        if (!prompt(doc, choice))
            return;
        ApplyConfigureDuplicates(doc, choice);
    } catch (...) {
        // Also covers exceptions from reading the values and from the prompt itself.
        ReportCurrentException();
    }
}
