#pragma once
// The two field-code tables of the template language and the rewrite that
// turns a template from one form into the other (template_parse.h has the
// forms and the table's index rule).
//
//   display -> stored (the editor saving a template): parse with the display
//     table; only when that parses without error, rewrite with the stored
//     table.
//   stored -> display (the editor showing a template): parse with the stored
//     table, rewrite with the display table (also after an error: the codes
//     found are rewritten).
//
// The style document's BuildStoredFieldTable, BuildDisplayFieldTable and
// ReplaceFieldCodes use no member of it: they are these functions.

#include "formatting/template_parse.h"

class CStyledString;
class CWorkform;

// Every entry in the four-byte stored form.
void BuildStoredFieldTable(CFieldCodeTable& table);

// Index 0 "<Record Number>"; n = 1..45 "<%02d %s>" with n and the
// workform's name of field n when the workform uses the field, else empty;
// "<Author>", "<Author-Title>", "<Title>"; "<Citation Number>" only with
// includeCitationNumber; "<Date>". Names are kept whole, however long.
void BuildDisplayFieldTable(CFieldCodeTable& table, bool includeCitationNumber, const CWorkform& workform);

// The display code of field n (1..45) named name: "<%02d %s>".
CString DisplayFieldCode(int n, const CString& name);

// Rewrites every field code of the template, from the last item to the
// first, with the table's entry for its code (the runs of each replaced
// range take the new length). An empty entry deletes the code. Returns how
// many codes were deleted, so a caller can warn before a save loses them.
int ReplaceFieldCodes(CStyledString& text, const CTemplateParse& parse, const CFieldCodeTable& table);

// The conversions above over one template, with the workform's display
// table (workform templates: no citation number; the in-text template: the
// "<Default>" workform with the citation number). parse receives the parse.
// ToStored changes the text only when it parsed without error and returns
// the error; ToDisplay returns the number of codes deleted.
int ConvertTemplateToStored(CStyledString& text, bool includeCitationNumber, const CWorkform& workform,
                            CTemplateParse& parse);
int ConvertTemplateToDisplay(CStyledString& text, bool includeCitationNumber, const CWorkform& workform,
                             CTemplateParse& parse);

// Messages of a template that does not parse, by error code (0 when none):
// the editor saving a display template (5183, 5127) or showing a stored one
// (5136, 5135).
UINT TemplateSaveErrorMessage(int error);
UINT TemplateShowErrorMessage(int error);
