#pragma once
// The journal-title field migration of one record. Earlier versions kept
// journal titles in field 9; this one keeps them in field 10. Applied to
// every record a delimited import stores (without a table) and to every
// record a conversion copies (with the user's table).

#include "records/workform_migration.h"

class DBRecord;

// For the record's workform w:
// 1. w is 8 and its workform uses field 7 but not field 11, and field 10
//    is not empty: field 10's text and runs are appended to field 7, and
//    field 10 is emptied.
// 2. The workform uses field 10 but not field 9, or table holds a non-zero
//    flag for w: a non-empty field 9 is appended to field 10 and emptied.
// The appended text follows the target's text without a separator.
void RemapJournalTitleField(DBRecord& record, const CWorkformRemapTable* table);
