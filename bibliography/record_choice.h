#pragma once
// Which records a bibliography of a record list covers: the highlighted
// records when more than one is highlighted; else the database's marked set
// when the profile value "Preview"/"Displayed Records" is 1; else every
// record of the list. A single highlighted record never narrows the report
// to itself.

#include "storage/value/record_set.h"

inline constexpr const char* kPreviewSection = "Preview";
inline constexpr const char* kDisplayedRecordsEntry = "Displayed Records";

// The stored "Displayed Records" value (0 when none is stored).
int GetDisplayedRecords();
void SetDisplayedRecords(int value);

DBRecordSet ChooseBibliographyRecords(const DBRecordSet& highlighted, const DBRecordSet& marked,
                                      const DBRecordSet& listed);
