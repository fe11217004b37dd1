#pragma once
// What the record editor's Insert Term and Insert Previous commands need to
// know of a field, and how a term joins the text around it, without a
// window.
//
// Term sources by field (the profile keys are in "Edit Record Options"):
//
//   fields          key            default source   separator
//   1, 7, 16, 30    "AuthorList"   "Authors"        "//"
//   4, 9, 11, 32    "TitleList"    "Titles"         none
//   10              "JournalList"  "Journals"       none
//   45              "KeywordList"  "Keywords"       "/ "
//   any other       "GenericList"  "Authors"        none
//
// A term of a field with a separator of length L takes the separator before
// it when at least L characters precede the selection and they are not the
// separator, and after it when at least L characters follow the selection
// and they are not the separator. So a name typed into an empty author
// field goes in alone, one after an earlier name gets "//" in front, and a
// "//" already there is not doubled.

#include <string_view>

#include "platform/core/types.h"
#include "storage/value/styled_string.h"

struct TermSource {
    std::string_view profileKey;
    std::string_view defaultSource;
    std::string_view separator;  // "" for none
};

// The term source and separator of field n (1..45; any other n: generic).
const TermSource& TermSourceForField(int field);

// The separator Insert Previous puts between existing text and the
// previous record's (the same as Insert Term's): "//" for the author
// fields, "/ " for keywords, "" for the others.
std::string_view FieldSeparator(int field);

// The styled text that replaces the selection [selStart, selEnd) of text
// when term is inserted there with separator (the separators are plain).
CStyledString ComposeInsertedTerm(std::string_view text, int selStart, int selEnd, const CStyledString& term,
                                  std::string_view separator);

// The last term source the user chose for field (the profile key of its
// group), else the group's default.
CString GetTermSourceSetting(int field);
void SetTermSourceSetting(int field, const CString& source);
