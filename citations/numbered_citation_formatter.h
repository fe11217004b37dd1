#pragma once
// CNumberedCitationFormatter: in-text citations of numeric styles (an
// in-text template of citation numbers only). Each citation is its
// reference number between the style's delimiters, with its preceding and
// following texts around the number; the numbers of a group are sorted
// (stably, so equal numbers keep document order) and joined by the citation
// separator, and a run of three or more consecutive numbers whose
// citations have no texts becomes a range: 5, 3, 4, 9 give "(3-5;9)", 4, 5
// give "(4;5)", 1, 1, 2, 3 give "(1;1-3)".
//
// Text is built as a styled string: separators keep their own runs, plain
// text (texts and numbers) extends the run before it, so a number after a
// bold separator is bold. The whole is appended with the default style as
// override; the delimiters without one. Everything goes through the sink's
// Append, so no punctuation is merged. Records are never loaded, and the
// hide options are not read: a numeric citation always prints.

#include "citations/citation_formatter.h"

class CNumberedCitationFormatter : public CCitationFormatter {
public:
    using CCitationFormatter::CCitationFormatter;

protected:
    int FormatGroup(const CCitationItemArray& citations, int first, const CStyleRun& style) override;
    void FormatCitation(const CCitationItem& citation, const CStyleRun& style) override;
};
