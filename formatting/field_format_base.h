#pragma once
// What every field-format option record shares: the check of its exchange
// limits, the small archive forms its members use, and the style version
// an archive reads.
//
// An option record (author, title, journal, date, keyword and page number
// formatting) is the object its dialog edits: it holds the options as
// public members, writes and reads them (Serialize), and says which member
// breaks the limits that the dialog's data exchange enforces (Validate).
// Sections of an output style embed the records by value; they are plain
// values, copied and assigned freely.
//
// Archive forms of a member (little-endian, no schema or version word):
//   byte    the low 8 bits of an int member; zero-extended on reading
//   uint16  the low 16 bits of an int member; zero-extended on reading
//   styled  the styled string archive form (storage/value/styled_string.cpp)
//
// Which layout a record reads comes from the stored version of the style
// that owns the archive (the archive's document). Versions are FROZEN: files
// hold them.

#include <cstdint>
#include <optional>

#include "platform/core/types.h"

class CArchive;
class CStyledString;

// Versions of the output style file whose layouts the records read.
inline constexpr std::uint16_t kFieldFormatVersionCurrent = 1025;
// From this version on the journal record has its current form (before it
// an extra leading byte).
inline constexpr std::uint16_t kFieldFormatVersionJournalCurrent = 1024;

// The stored version of the style the archive's document is: its stored
// version when the document is a file document that has read or written a
// header, else the current version (an archive without a document, or a new
// document, reads and writes the current layout).
std::uint16_t GetArchiveStyleVersion(const CArchive& ar);

// The framework's standard data-exchange messages the limits use.
enum : UINT {
    kMsgIntegerRange = 61714,   // "Please enter an integer between %1 and %2."
    kMsgStringTooLong = 61716,  // "Please enter no more than %1 characters."
};

// What a record's Validate reports for the first member outside its limit,
// in the order the dialog exchanges its members.
struct CFieldFormatError {
    UINT pageId = 0;     // dialog id of the page holding the member (a dialog: its own id)
    int controlId = 0;   // the control that shows the member
    CString member;      // the member's name, e.g. "m_nListFirst"
    UINT messageId = 0;  // kMsgIntegerRange or kMsgStringTooLong
    CString message;     // the message text with its limits filled in
};

using CFieldFormatCheck = std::optional<CFieldFormatError>;

// Limits of the exchange. Counts are unsigned; texts count characters.
inline constexpr int kMaxReferenceCount = 32768;
inline constexpr int kMaxInTextCount = 32000;
inline constexpr int kMaxListText = 255;
inline constexpr int kMaxShortText = 63;

// A count outside [0, maxValue]: the range message with 0 and maxValue.
CFieldFormatCheck CheckCount(int value, int maxValue, UINT pageId, int controlId, const char* member);
// A text longer than maxChars: the length message with maxChars.
CFieldFormatCheck CheckText(const CStyledString& value, int maxChars, UINT pageId, int controlId,
                            const char* member);

// The first failure among checks (callables giving a CFieldFormatCheck),
// run in order until one fails.
template <class... Checks>
CFieldFormatCheck FirstFailure(const Checks&... checks) {
    CFieldFormatCheck result;
    ((result.has_value() ? void() : void(result = checks())), ...);
    return result;
}

// The member archive forms (store or load by the archive's direction).
void ArchiveByte(CArchive& ar, int& value);
void ArchiveWord(CArchive& ar, int& value);
void ArchiveStyled(CArchive& ar, CStyledString& value);
