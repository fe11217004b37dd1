#pragma once
// Texts from the program's string table (resources/string_table.inc) and the
// two-insert formatting every message uses: "%1".."%9" in a text are
// replaced by the inserts given; a marker without an insert becomes empty,
// and every other '%' (the printf-style "%ld" and "%s" of some texts) is
// left as it is.

#include <initializer_list>

#include "platform/core/types.h"

// The text of string id; false (text emptied) when the table has no such id.
bool AfxLoadString(UINT id, CString& text);

// The text of string id, or "" when the table has no such id.
CString LoadStringResource(UINT id);

// Replaces "%1".."%9" in pattern by inserts[0]..inserts[8]; a marker past
// the inserts given becomes empty.
CString AfxFormatStrings(const CString& pattern, std::initializer_list<CString> inserts);

// The string id's text with "%1" replaced by insert1 (and "%2" by insert2);
// a missing id gives "".
void AfxFormatString1(CString& out, UINT id, const CString& insert1);
void AfxFormatString2(CString& out, UINT id, const CString& insert1, const CString& insert2);

// The same as values.
CString FormatMessageId(UINT id, const CString& insert1 = {}, const CString& insert2 = {});

// Replaces the printf-style markers "%s" and "%ld" of pattern, in order, by
// the inserts (numbers already written out); markers past the inserts stay.
CString FormatPrintfMarkers(const CString& pattern, std::initializer_list<CString> inserts);
