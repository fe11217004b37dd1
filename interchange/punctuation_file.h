#pragma once
// Punctuation files of the previous version (".bnc") made into output
// styles.
//
// A punctuation file is text: lines end at LF, CR LF or a lone CR (a lone
// CR marks the file as a Macintosh file from that line on). A line holds at
// most 255 bytes; the rest of a longer line, up to its line end, is dropped.
// A line "@@" ends the file. An empty line, or one whose first byte after
// spaces and tabs is '%', is a comment. Every other line is translated byte
// by byte through the DOS or the Macintosh table and is one record, found by
// the first of "$DASH", "$DATE", "$IF", "$SEPS", "$AUTHOR" it holds; a line
// with none of them is an element line "before@number@after". Fields are
// separated by '@':
//
//   " $DASH @%1c@%[^@]"                  subsequent-author character, text
//   " $DATE @%d@%d@%d@%d@%[^@]x6@%d@"    layout, day, month, year styles,
//                                         six texts, disabled flag
//   " $IF " + "@%s " x 26                up to 26 workform names
//   " $SEPS @%[^@]@%[^@]@%[^@]"          three separator texts
//   " $AUTHOR @%d@ x 10"                 ten author numbers
//
// The forms are matched by our own bounded reader (never sscanf): a literal
// matches itself, a blank in a form any run of blanks or none, %d an
// optional sign and digits after blanks, %[^@] one or more bytes other than
// '@', %1c one byte, %s one word after blanks. A record keeps the fields
// read before the first that fails.
//
// Inside texts (after translation) 0x87 switches bold, 0x88 italic and
// 0x89 underline on or off.
//
// Decisions kept here: a setting that no record has set yet writes nothing
// (its option keeps its default; element lines before any "$IF" have no
// target); the one "$AUTHOR" record serves the author fields 1, 7, 16 and
// 30; DOS element numbers -3, -1 and 0 skip the line; a workform name over
// 31 characters counts as not found.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formatting/output_style_section.h"
#include "interchange/file_conversion.h"
#include "platform/core/file.h"
#include "platform/core/object.h"
#include "storage/value/styled_string.h"

class COutputStyleDoc;

// The style toggle bytes of punctuation texts.
inline constexpr BYTE kToggleBold = 0x87;
inline constexpr BYTE kToggleItalic = 0x88;
inline constexpr BYTE kToggleUnderline = 0x89;

// The byte tables of both dialects (bytes 0x00-0xFF).
const std::array<BYTE, 256>& DosPunctuationTable();
const std::array<BYTE, 256>& MacPunctuationTable();

// Rebuilds text without its toggle bytes: 0x87 flips bold, 0x88 italic,
// 0x89 underline; every other character keeps its place, styled bold 1,
// italic 2, underline 4 by the states as they stand there (its size and
// face kept). The states are left as they end.
void ConvertStyleToggleCodes(CStyledString& text, int& italic, int& underline, int& bold);

// Asked when a workform name of the file is not found (after message
// 5185): workform gets the chosen entry's own number; false is Cancel. The
// window layer installs the Select Workform dialog; without one the answer
// is Cancel.
class ISelectWorkformPrompt {
public:
    virtual ~ISelectWorkformPrompt() = default;
    virtual bool SelectWorkform(const CString& name, std::int16_t& workform) = 0;
};
ISelectWorkformPrompt& SelectWorkformPrompt();
ISelectWorkformPrompt* SetSelectWorkformPrompt(ISelectWorkformPrompt* prompt);

class CPunctuationFileReader : public CObject {
public:
    static constexpr int kLineBytes = 256;  // 255 bytes and the end
    static constexpr int kMaxNames = 26;
    static constexpr std::size_t kMaxNameLength = 31;

    CPunctuationFileReader(const CString& path, COutputStyleDoc* doc);

    // Opens the file (throws its CFileException), clears the end flag and the
    // toggles, sets the in-text template to the citation number and marks
    // the document modified.
    void Begin();
    // Reads and processes one line; sets the end flag at the end or at "@@".
    void ReadRecord();
    void Close();
    bool AtEnd() const { return m_bEnd != 0; }
    // The document, or null once the user abandoned the conversion.
    COutputStyleDoc* GetDocument() const { return m_pDoc; }

    // Up to size-1 bytes of the line at the file's position, NUL-ended; the
    // rest of a longer line is skipped; the position moves past the line end
    // (both bytes of CR LF). A lone CR sets the Macintosh flag. False when
    // nothing was read.
    BOOL ReadLine(CFile& file, char* buffer, int size);

    // The operations of one element (public for the tests).
    void AppendText(const CStyledString& text);
    // Plain bytes (toggle bytes in them act as in any text).
    void AppendPlain(std::string_view text);
    void AppendFieldCode(BYTE type);
    void ConvertAuthorElement(BYTE type, const std::string& before, const std::string& after);
    // True when it wrote the element (a layout from 1 to 15).
    bool ConvertDateElement(BYTE type, const std::string& before, const std::string& after);

private:
    void ProcessLine(std::string line);
    void ReadDash(std::string_view line);
    void ReadDate(std::string_view line);
    void ReadWorkformList(std::string_view line);
    void ReadSeparators(std::string_view line);
    void ReadAuthor(std::string_view line);
    void ReadElement(const std::string& line);
    // The style of the next character by the toggle states.
    std::uint16_t CurrentFlags() const;
    // A record text with all toggles off.
    static CStyledString Converted(const CStyledString& text);
    bool FillBuffer();

    CString m_strPath;
    CFile m_file;
    COutputStyleDoc* m_pDoc;
    COutputStyleSection m_section;
    int m_bEnd = 0;
    int m_bMacintosh = 0;

    int m_bDashSet = 0;
    int m_bSubsequentAuthor = 0;
    CStyledString m_strDash;

    int m_nDateNumbers = 0;  // how many of d1..d4 a record set
    std::array<int, 4> m_date{};
    std::array<CStyledString, 6> m_dateText;
    int m_bDateTextsSet = 0;
    int m_bDateDisabled = 0;

    std::array<CString, kMaxNames> m_names;
    int m_nNames = 0;
    std::vector<std::uint16_t> m_targets;

    int m_bSepsSet = 0;
    std::array<CStyledString, 3> m_seps;
    int m_nSepsRead = 0;

    int m_bAuthorSet = 0;
    std::array<std::array<int, 9>, 6> m_author{};

    int m_bUnderline = 0;
    int m_bBold = 0;
    int m_bItalic = 0;

    // Read-ahead of the file (ReadLine reads through it).
    std::array<char, 4096> m_buffer{};
    std::size_t m_bufferPos = 0;
    std::size_t m_bufferLen = 0;
};

// Reads the punctuation file at path into doc (a new style). False when the
// user abandoned the conversion (Cancel in Select Workform): doc is then
// not to be saved. A file that cannot be opened throws its CFileException.
bool ReadPunctuationFile(const CString& path, COutputStyleDoc& doc);

// The whole conversion: asks 5133, asks for the new style's name (the old
// file's own name is refused with 4138 and asked again), builds the style in
// memory and saves it once under that name (a failure or Cancel leaves
// every file as it was), then opens it with a window for writing. Null when
// declined, cancelled or failed (reported).
COutputStyleDoc* ConvertOldPunctuationFile(const CString& path);

// Message ids of the conversion (the refusal of the old file's own name,
// kMsgNewNameIsOldFile, is the file conversions' own).
inline constexpr UINT kMsgConvertOldFile = 5133;
inline constexpr UINT kMsgWorkformNotFound = 5185;

// A styled text as one line of plain ASCII (bxdb convert-bnc and the tests):
// bytes 0x20-0x7E as they are except "\", "{" and "}" (written "\\", "\{",
// "\}"), other bytes "\xHH" (upper-case hex); before each character whose
// bold, italic or underline differs from the previous character's (none at
// the start) stands "{" + the letters of b, i, u that hold + "}".
std::string EscapeStyledText(const CStyledString& text);
