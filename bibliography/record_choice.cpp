/*
 * Chooses the record set for a bibliography, reading the profile value afresh each time so that a
 * changed setting applies to the next choice.
 */
#include "bibliography/record_choice.h"

#include "platform/core/ui_services.h"

int GetDisplayedRecords() { return ui::Profile().GetInt(kPreviewSection, kDisplayedRecordsEntry).value_or(0); }

void SetDisplayedRecords(int value) { ui::Profile().WriteInt(kPreviewSection, kDisplayedRecordsEntry, value); }

DBRecordSet ChooseBibliographyRecords(const DBRecordSet& highlighted, const DBRecordSet& marked,
                                      const DBRecordSet& listed) {
    if (highlighted.GetCount() > 1)
        return highlighted;
    // Zero, or another stored value, falls through to the list.
    if (GetDisplayedRecords() == 1)
        return marked;
    return listed;
}
