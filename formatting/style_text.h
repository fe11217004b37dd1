#pragma once
// The text form of an output style: what `bxdb style dump` prints and
// `bxdb style make` reads, and the form of the standard styles in
// resources/styles/. UTF-8, one item a line, '#' starts a comment line.
//
//   bibrex-style 1
//   header title=T comments=T
//   journal-list T
//   layout KEYS
//   section in-text
//   template T
//   punctuation KEYS
//   author F KEYS  | title F case=N | journal case=N | date F KEYS
//   keywords separator=T | pages KEYS
//   section N            (each workform section, ascending; N 0..65534)
//   section default      (the "<Default>" workform's section, 0xFFFF)
//   template T ... (the same record lines, no punctuation)
//
// Keys are written in archive order (style_text.cpp lists them). Integers
// are decimal; T is a double-quoted text with the escapes \" \\ \t \r \n and
// \xHH (a byte), then, unless the text has one default run over it (or is
// empty without runs), its runs: [L/flags/size/face;...]. Templates are in
// the display form of the "<Default>" workform with <Citation Number>.
//
// Writing writes every line and key. Reading takes any subset of the lines
// (in the order above) and of each line's keys (in order); the rest keep
// their defaults. A template that does not parse is kept, its codes
// converted. A line `damaged` (what the writer puts after a section whose
// image did not read whole) is ignored.

#include <string_view>

#include "platform/core/types.h"

class COutputStyleDoc;

// The text form of doc (its section images loaded one by one).
CString WriteStyleText(COutputStyleDoc& doc);

// The first template of doc that does not parse, named ("the in-text
// template", "the template of section 2", "the default template"); "" when
// every template parses.
CString FindTemplateThatDoesNotParse(COutputStyleDoc& doc);

// Fills doc (a new style) from text. False with error set to
// "line N: what" when a line is wrong; doc is then in no particular state.
bool ReadStyleText(std::string_view text, COutputStyleDoc& doc, CString& error);
