/*
 * Pure functions over a command id and a snapshot of flags and counts: one says whether the id
 * belongs to a database document, the other whether it may run now. They keep no state, so the
 * caller passes a freshly filled DBCommandState each time. A new command has to be added to both
 * switches.
 */
#include "records/db_command_state.h"

bool IsDatabaseCommand(UINT id) {
    switch (id) {
    case ID_DB_NEW_RECORD:
    case ID_DB_CLEAR_MARKED:
    case ID_DB_EXCHANGE_MARKED:
    case ID_DB_COPY_MARKED:
    case ID_DB_DELETE_MARKED:
    case ID_DB_GLOBAL_EDIT:
    case ID_DB_GLOBAL_REPLACE:
    case ID_DB_GLOBAL_MOVE_FIELD:
    case ID_DB_RENUMBER:
    case ID_DB_GLOBAL_CHANGE_WORKFORM:
    case ID_DB_SEARCH:
    case ID_DB_SEARCH_DUPLICATES:
    case ID_DB_NEW_GROUP:
    case ID_DB_CONFIGURE_SORTS:
    case ID_DB_IMPORT_TEXT_FILE:
    case ID_DB_IMPORT_WEB_PAGE:
    case ID_DB_EXPORT_MARKED:
    case ID_DB_CONFIGURE_DUPLICATES:
    case ID_DB_CONFIGURE_BIBLIOGRAPHY:
    case ID_DB_CONFIGURE_SUBJECT_BIBLIOGRAPHY:
    case ID_DB_CONFIGURE_COPY_SPECIAL:
    case ID_DB_SAVE_AS: return true;
    // Both ends belong to the range: 32915 to 33014 gives 100 ids, one for each of kMaxGroups
    // groups.
    default: return id >= ID_DB_GROUP_FIRST && id <= ID_DB_GROUP_LAST;
    }
}

BOOL IsDatabaseCommandEnabled(UINT id, const DBCommandState& s) {
    const bool marked = s.markedCount > 0;
    const bool records = s.recordCount > 0;
    bool on = false;
    switch (id) {
    case ID_DB_NEW_RECORD: on = s.modifiable && s.recordEditor; break;
    case ID_DB_IMPORT_TEXT_FILE:
    case ID_DB_IMPORT_WEB_PAGE:
    case ID_DB_CONFIGURE_DUPLICATES: on = s.modifiable; break;
    case ID_DB_CLEAR_MARKED:
    case ID_DB_COPY_MARKED:
    case ID_DB_EXPORT_MARKED: on = marked; break;
    case ID_DB_EXCHANGE_MARKED:
    case ID_DB_CONFIGURE_SORTS: on = records; break;
    case ID_DB_DELETE_MARKED:
    case ID_DB_GLOBAL_EDIT:
    case ID_DB_GLOBAL_REPLACE:
    case ID_DB_GLOBAL_MOVE_FIELD:
    case ID_DB_GLOBAL_CHANGE_WORKFORM: on = s.modifiable && marked; break;
    case ID_DB_RENUMBER: on = s.modifiable && records; break;
    case ID_DB_SEARCH:
    case ID_DB_SEARCH_DUPLICATES:
    case ID_DB_CONFIGURE_BIBLIOGRAPHY:
    case ID_DB_CONFIGURE_SUBJECT_BIBLIOGRAPHY:
    case ID_DB_CONFIGURE_COPY_SPECIAL:
    case ID_DB_SAVE_AS: on = true; break;
    case ID_DB_NEW_GROUP: on = s.groupCount < kMaxGroups; break;
    // One group is enough to enable the whole range: with 3 groups the id of a fiftieth is enabled
    // too, and DBDocument::OnOpenGroup ignores it. An id outside the table also ends here and
    // stays FALSE.
    default: on = id >= ID_DB_GROUP_FIRST && id <= ID_DB_GROUP_LAST && s.groupCount > 0; break;
    }
    return on ? TRUE : FALSE;
}
