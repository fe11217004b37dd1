#pragma once
// The update hints of a database document: the numbers its views receive in
// OnUpdate (with no sender and, except for the group hints, no hint object).
// Views tell the kinds of change apart by them, so each number keeps its one
// meaning.
//
//   0x8000 records were added, changed, deleted or renumbered: record lists
//          re-read their rows (kHintRecordsChanged, storage/db/db_record.h)
//   0x8001 the marked set changed: lists repaint their mark column
//   0x8002 the duplicate criteria changed and the duplicates set with them
//   0x8003 a group was added       (hint object: the group)
//   0x8004 a group was renamed     (hint object: the group)
//   0x8005 a group was deleted     (hint object: the group)
//   0x8006 a group's members changed (hint object: the group)
//   0x8007 the set of built sort slots changed: a list or editor whose slot
//          is no longer built falls back to slot 0; also sent to the open
//          record documents of the database
//   0x8008 the record list options (font, columns) changed
//   0x800A the record preview settings changed
//   0x8100 the file properties changed (kHintFilePropertiesChanged,
//          framework/file_document.h)

#include "storage/db/db_record.h"

inline constexpr long kHintMarkedSetChanged = 0x8001;
inline constexpr long kHintDuplicatesChanged = 0x8002;
inline constexpr long kHintGroupAdded = 0x8003;
inline constexpr long kHintGroupRenamed = 0x8004;
inline constexpr long kHintGroupDeleted = 0x8005;
inline constexpr long kHintGroupMembersChanged = 0x8006;
inline constexpr long kHintSortsChanged = 0x8007;
inline constexpr long kHintListOptionsChanged = 0x8008;
inline constexpr long kHintPreviewSettingsChanged = 0x800A;
