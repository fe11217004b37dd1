#pragma once
// The style editor's field-format commands over a style document: each
// shows the option record of one field (author sheets, title, journal,
// date, keyword and page number dialogs) and, on OK, keeps the edit in the
// style, sets its modified flag and tells the style-changed notifier once.
// Cancel changes nothing that is kept.
//
// The journal dialog shows the style's journal list path and, on OK, sets
// it (one journal list serves every workform of a style).

#include <cstdint>

#include "formatting/output_style_section.h"

class COutputStyleDoc;
class QWidget;

// The record of field in formats (the author sheets for 1, 7, 16, 30, the
// title records for 4, 9, 11, 32, the journal record for 10, the date
// records for 12, 20, 21, the keyword record for 45, the page number
// record for 25), shown on a copy and copied back on OK. False on Cancel
// and for a field without a record.
bool EditSectionFormat(QWidget* parent, CSectionFormats<CAuthorFormatSheet>& formats, int field);
bool EditSectionFormat(QWidget* parent, CSectionFormats<CInTextAuthorFormatSheet>& formats, int field);

// The section of workform (0xFFFF the "<Default>" workform; the defaults
// when it has none): on OK the section is stored under workform, so a
// workform without a section gets one with an empty template. A section
// the format cannot hold is refused with its message and nothing changes
// (false).
bool EditWorkformFieldFormat(QWidget* parent, COutputStyleDoc& doc, std::uint16_t workform, int field);
// The style's in-text section.
bool EditInTextFieldFormat(QWidget* parent, COutputStyleDoc& doc, int field);
