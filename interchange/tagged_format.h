#pragma once
// A tagged-format description (".cfg", ours): how the tagged-file transfer
// component turns the lines of a tagged text file into records.
//
// A tagged text file holds records as tag lines, e.g.
//
//   TY  - JOUR
//   AU  - Smith, J.
//   AU  - Jones, K.
//   TI  - A long title that goes on
//     onto a second line
//   ER  -
//
// The ".cfg" file. A text file, one directive a line; blank lines and lines
// whose first non-blank character is '#' are ignored. A directive is words
// separated by spaces or tabs; a word in double quotes may hold spaces, with
// \" for a quote and \\ for a backslash inside it; outside quotes a word
// starting with '#' begins a comment to the end of the line. A line over
// 64 KiB, or a
// file over 1 MiB, is refused.
//
//   tag-width N            tags are N characters (1-8; default 2)
//   separator "TEXT"       what follows the tag on a tag line (default "  - ")
//   type-tag TAG           the tag whose value names the record's type
//   type VALUE NUMBER      type value -> workform number (0-32767)
//   default-workform NUMBER
//                          workform of a record whose type is missing or
//                          not listed (default 19, "Generic")
//   end-tag TAG            the tag that ends a record (required)
//   field TAG NUMBER ["JOINER"]
//                          the tag's value goes into field NUMBER (1-45);
//                          when the field already holds text (from this tag
//                          or another one mapped to the same field), JOINER
//                          goes between (default: nothing)
//   workform-field WORKFORM TAG NUMBER ["JOINER"]
//                          in records of workform WORKFORM the tag goes into
//                          field NUMBER instead (a book's authors in field 7,
//                          say); the record's type tag must come before the
//                          tag (it is the first line in the usual files)
//   continuation "JOINER"  put between a value and a continuation line
//                          (default " ")
//
// Tag lines. A line is a tag line when its first tag-width characters are
// letters or digits (ASCII) and the separator follows them; a line that
// ends inside the separator's trailing spaces ("ER  -") is a tag line with
// an empty value. The value is the rest of the line without its trailing
// spaces and tabs. Tags compare exactly (case matters), type values too.
//
// Records. A record is open from its first tag line to the end tag (or the
// end of the file). A tag line whose tag is not listed is passed over, with
// its continuation lines. Any other line inside a record that is not blank
// continues the value of the last listed tag: it is trimmed of spaces and
// tabs at both ends and appended after the continuation joiner. Lines
// outside a record, and blank lines, are ignored. A record without any field
// text is passed over.
//
// Worked example (Config/Tagged.cfg): with "field AU 1 "//"" and
// "field SP 25", "field EP 25 "-"", the record above with SP 12 and EP 19
// gets field 1 "Smith, J.//Jones, K." and field 25 "12-19".
//
// Errors name the line: "Line 7 of Tagged.cfg: ...".

#include <cstdint>
#include <map>
#include <string_view>

#include "platform/core/exceptions.h"
#include "platform/core/types.h"

// A format description or a tagged text that cannot be read (and, in the
// component, a call to the program that failed); the message is the whole
// explanation (program text).
class CTaggedFormatError : public CException {
public:
    explicit CTaggedFormatError(CString message) : m_strMessage(std::move(message)) {}
    bool GetErrorMessage(CString& text) const override {
        text = m_strMessage;
        return true;
    }
    CString m_strMessage;
};

inline constexpr std::size_t kMaxTaggedLineBytes = std::size_t{64} << 10;
inline constexpr std::size_t kMaxTaggedConfigBytes = std::size_t{1} << 20;
inline constexpr int kMaxTaggedTagWidth = 8;

struct CTaggedFieldRule {
    int m_nField = 0;  // 1..45
    CString m_strJoiner;
};

class CTaggedFormat {
public:
    // The description in text (the file's bytes); name is the file's name
    // for messages. Throws CTaggedFormatError.
    static CTaggedFormat Parse(std::string_view text, const CString& name);
    // Reads and parses the file at path through the file layer. Throws
    // CTaggedFormatError (a file that cannot be read too).
    static CTaggedFormat ReadFile(const CString& path);

    // When line is a tag line: true, with its tag and value (see above).
    bool SplitTagLine(std::string_view line, std::string_view& tag, std::string_view& value) const;
    // The workform of a type value.
    std::int16_t WorkformOfType(std::string_view value) const;
    // The rule of a tag in a record of workform, nullptr when the tag is not
    // listed.
    const CTaggedFieldRule* FieldRule(std::string_view tag, std::int16_t workform) const;

    int m_nTagWidth = 2;
    CString m_strSeparator = "  - ";
    CString m_strTypeTag;
    CString m_strEndTag;
    std::int16_t m_nDefaultWorkform = 19;
    CString m_strContinuationJoiner = " ";
    std::map<CString, std::int16_t, std::less<>> m_types;
    std::map<CString, CTaggedFieldRule, std::less<>> m_fields;
    std::map<std::pair<std::int16_t, CString>, CTaggedFieldRule> m_workformFields;
};
