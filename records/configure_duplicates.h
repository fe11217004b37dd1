#pragma once
// Configure Duplicates (command 33144) of a database document, apart from its
// window: a sheet (caption 5228 "Configure Duplicates", no Apply) with the
// duplicates page, filled with the database's duplicate criteria and the two
// user settings "Discard Duplicates" and "Warn Duplicates" ("Database
// Settings"); the window layer installs it as the prompt. On OK the two
// settings are written back; criteria that differ from the database's
// replace them and then
//   - name at least one field: the duplicate index and the duplicates set
//     are rebuilt over all records ("Updating Duplicates...", 5237); a
//     failure or Cancel puts the database back to its last commit, the old
//     criteria with their index;
//   - name none: the index is emptied and the duplicates set cleared;
// and the views get hint 0x8002. Equal criteria change nothing and send no
// hint.

#include <functional>

#include "platform/core/types.h"
#include "storage/db/dupe_criteria.h"

class DBDocument;

struct ConfigureDuplicatesChoice {
    DBDupeCriteria criteria;
    BOOL discard = TRUE;  // "&Discard duplicates when importing"
    BOOL warn = FALSE;    // "&Warn about duplicates when saving new records"
};

// Shows the sheet on choice; true (choice read back) on OK.
using ConfigureDuplicatesPrompt = std::function<bool(DBDocument& doc, ConfigureDuplicatesChoice& choice)>;
// Installs the prompt; returns the one installed before. Without one the
// command does nothing.
ConfigureDuplicatesPrompt SetConfigureDuplicatesPrompt(ConfigureDuplicatesPrompt prompt);

ConfigureDuplicatesChoice MakeConfigureDuplicatesChoice(DBDocument& doc);
// What OK does with choice (see the top of this file).
void ApplyConfigureDuplicates(DBDocument& doc, const ConfigureDuplicatesChoice& choice);
// The command: the sheet, then ApplyConfigureDuplicates on OK. Failures are
// shown.
void RunConfigureDuplicates(DBDocument& doc);
