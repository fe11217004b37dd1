/*
 * Moves field texts within one record, in two steps whose order matters: field 10 is emptied
 * before field 9 moves into it, since the other way round a title from field 9 would be carried on
 * by the first move.
 */
#include "interchange/journal_field_remap.h"

#include "storage/db/db_record.h"
#include "storage/db/workform.h"

namespace {

void MoveField(DBRecord& record, int from, int to) {
    if (record.GetField(from).IsEmpty()) return;
    record.FieldAt(to) += record.GetField(from);
    record.FieldAt(from).Empty();
}

}  // namespace

void RemapJournalTitleField(DBRecord& record, const CWorkformRemapTable* table) {
    const int w = record.GetWorkformID();
    const CWorkformList& list = GetWorkformList();
    if (list.NeedsMonographicAuthorMapping(w))
        MoveField(record, 10, CWorkformList::GetMonographicAuthorField());
    bool flagged = false;
    // A null table, or a workform it lacks, counts as not flagged.
    if (table != nullptr) {
        auto it = table->find(static_cast<std::int16_t>(w));
        flagged = it != table->end() && it->second != 0;
    }
    if (list.NeedsJournalTitleMapping(w) || flagged)
        MoveField(record, 9, 10);
}
