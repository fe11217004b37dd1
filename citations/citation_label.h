#pragma once
// The label of an unformatted citation marker: who and when, so that a
// reader of the document can tell the citation from its marker
// "{Smith & Jones 1997 #12 /pt "see "}".
//
// The label is made of the record's Author, Title and Date fields (the
// first non-empty field of each group):
//   - last names of the authors: one name "Smith"; two "Smith & Jones", or
//     "Smith, et al." when the second entry is the et-al marker (an author
//     field ending in "////"); three or more "Smith, Jones, et al.";
//   - no author text: the title, with its runs;
//   - then the year: a date with a year from 1 to 32763 gives the year as
//     the year writer prints it with every option off; any other date text
//     (the status years such as "In Press", or no year at all) is used as
//     typed. The year follows the label after a blank, or is the label.
// The last names keep the runs of the author field; everything else is
// plain text.

#include "citations/citation_item.h"
#include "platform/core/types.h"
#include "storage/value/styled_string.h"

class DBRecord;

// The label followed by " #" and the record number.
CStyledString MakeCitationLabel(const CStyledString& author, const CStyledString& title, const CString& date,
                                long recordNumber);
// The same from a record's fields and record number.
CStyledString MakeCitationLabel(const DBRecord& record);
// "{", the label with its number, the options as FormatCitationOptions
// writes them, "}".
CStyledString MakeCitationMarker(const DBRecord& record, const CCitationOptions& options);
