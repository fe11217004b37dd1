#pragma once
// When the commands of a database document are enabled: one table of
// predicates over the database's state, so that the rules are the same in
// every window and can be checked without one.
//
//   command                                  enabled when
//   33069 New Record                         modifiable and a record
//                                            editor window can be made
//   33072 Clear Marked Set                   some record is marked
//   33073 Exchange Marked Set                the database has a record
//   33032 Copy Marked Records                some record is marked
//   33033 Delete Marked Records              modifiable and some marked
//   32796, 32797, 32800, 32798 the global    modifiable and some marked
//         edit, find/replace, change
//         workform and move field
//   32799 Renumber Database                  modifiable and a record
//   33078 Search, 33079 Search Duplicates    always
//   32914 New group                          fewer than 100 groups
//   32915-33014 the open-group list          at least one group
//   33217 Configure Sorts                    the database has a record
//   33022 Import Text File, 33026 Import     modifiable
//         Web Page, 33144 Configure
//         Duplicates
//   32783 Export Marked Records              some record is marked
//   33252, 33253 Configure (Subject)         always
//         Bibliography, 32778 Configure
//         Copy Special, 57604 Save As
//
// Modifiable means both files of the database are open for writing
// (DBDatabase::CanModify); a database opened read-only is not.

#include "platform/core/types.h"
#include "resources/commands.h"

// Command ids of the database document (resources/commands.h).
using cmd::ID_DB_NEW_RECORD;
using cmd::ID_DB_CLEAR_MARKED;
using cmd::ID_DB_EXCHANGE_MARKED;
using cmd::ID_DB_COPY_MARKED;
using cmd::ID_DB_DELETE_MARKED;
using cmd::ID_DB_GLOBAL_EDIT;
using cmd::ID_DB_GLOBAL_REPLACE;
using cmd::ID_DB_GLOBAL_MOVE_FIELD;
using cmd::ID_DB_RENUMBER;
using cmd::ID_DB_GLOBAL_CHANGE_WORKFORM;
using cmd::ID_DB_SEARCH;
using cmd::ID_DB_SEARCH_DUPLICATES;
using cmd::ID_DB_NEW_GROUP;
using cmd::ID_DB_GROUP_FIRST;
using cmd::ID_DB_GROUP_LAST;
using cmd::ID_DB_CONFIGURE_SORTS;
using cmd::ID_DB_IMPORT_TEXT_FILE;
using cmd::ID_DB_IMPORT_WEB_PAGE;
using cmd::ID_DB_EXPORT_MARKED;
using cmd::ID_DB_CONFIGURE_DUPLICATES;
using cmd::ID_DB_CONFIGURE_BIBLIOGRAPHY;
using cmd::ID_DB_CONFIGURE_SUBJECT_BIBLIOGRAPHY;
using cmd::ID_DB_CONFIGURE_COPY_SPECIAL;
using cmd::ID_DB_SAVE_AS;

// The help context of the Delete Marked Records question.
inline constexpr UINT kHelpDeleteMarked = 33067;
// The most groups a database holds.
inline constexpr int kMaxGroups = 100;

// What the enabling of the commands depends on.
struct DBCommandState {
    bool modifiable = false;
    int recordCount = 0;
    int markedCount = 0;
    int groupCount = 0;
    bool recordEditor = false;  // the window layer makes record editor windows
};

// TRUE when id is one of the commands of the table above.
bool IsDatabaseCommand(UINT id);
// Whether command id is enabled in state; FALSE for an id outside the table.
BOOL IsDatabaseCommandEnabled(UINT id, const DBCommandState& state);
