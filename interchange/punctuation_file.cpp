/*
 * Converts a punctuation file of the old form into an output style document.
 * ConvertOldPunctuationFile asks for the new name, has ReadPunctuationFile fill a document in
 * memory, saves it and opens the result. The reader takes one line at a time, converts its
 * characters and hands it to one handler by keyword. $DASH, $DATE, $SEPS and $AUTHOR lines only
 * store settings in members, $IF chooses the workforms written to, and each other line adds an
 * element to those workforms' sections. An element uses the settings read so far, so the order of
 * lines in the file matters.
 */
#include "interchange/punctuation_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/path_parts.h"
#include "formatting/output_style_doc.h"
#include "framework/document_ptr.h"
#include "framework/file_document.h"
#include "framework/file_document_template.h"
#include "framework/open_files.h"
#include "platform/core/app_core.h"
#include "platform/core/exceptions.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "storage/db/database_copy.h"
#include "storage/db/workform.h"

namespace {

// Bytes 0x80-0xFF of both tables; 0x00-0x7F map to themselves except where
// the Macintosh table says otherwise (below).
constexpr BYTE kDosHigh[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x50, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x5F, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x5F, 0x5F, 0x5F, 0xA6, 0xA6, 0xA6, 0xA6, 0x2B, 0x2B, 0xA6, 0x88, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
    0x89, 0x2D, 0x2D, 0x2B, 0x2D, 0x2B, 0xA6, 0xA6, 0x2B, 0x2B, 0x2D, 0x2D, 0x87, 0x2D, 0x2B, 0x2D,
    0x2D, 0x2D, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x5F, 0x5F, 0xA6, 0x5F, 0x5F,
    0x5F, 0xDF, 0x5F, 0xB6, 0x5F, 0x5F, 0xB5, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F,
    0x5F, 0xB1, 0x5F, 0x5F, 0x5F, 0x5F, 0xF7, 0x5F, 0xB0, 0x95, 0xB7, 0x5F, 0x6E, 0xB2, 0x5F, 0x5F,
};
constexpr BYTE kMacHigh[128] = {
    0x41, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x86, 0xB0, 0xA2, 0xA3, 0x88, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x3D, 0xC6, 0xD8,
    0x87, 0xB1, 0x8B, 0x9B, 0xA5, 0xB5, 0x80, 0x80, 0x80, 0x80, 0x80, 0xAA, 0xBA, 0x80, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0x80, 0x83, 0x80, 0x80, 0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0x80, 0xFF, 0x9F, 0x2F, 0xA4, 0x8B, 0x9B, 0x66, 0x66,
    0x87, 0x95, 0x2C, 0x84, 0x89, 0xC5, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0x80, 0xDA, 0xDB, 0xD9, 0xB9, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
};

// Joins an identity lower half with the given upper half, so every byte value has an entry and
// ProcessLine can index without a check.
std::array<BYTE, 256> BuildTable(const BYTE (&high)[128], bool macintosh) {
    std::array<BYTE, 256> table{};
    for (int i = 0; i < 128; ++i) table[static_cast<std::size_t>(i)] = static_cast<BYTE>(i);
    for (int i = 0; i < 128; ++i) table[static_cast<std::size_t>(128 + i)] = high[i];
    if (macintosh) {
        table[0x14] = 0x0D;
        // An underscore in a Macintosh file becomes the underline toggle, which
        // ConvertStyleToggleCodes later removes from the text and turns into a style flag.
        table[0x5F] = kToggleUnderline;
    }
    return table;
}

// ReadElement looks for these after ProcessLine has converted the line, so they are the converted
// values, not the bytes of the old file.
constexpr BYTE kGroupOpen = 0xAB;   // '«'
constexpr BYTE kGroupClose = 0xBB;  // '»'
constexpr BYTE kCitationNumberCode = 251;
constexpr UINT kTitleSaveAs = 0xF001;  // "Save As"
constexpr DWORD kSaveFlags = 0x0806;   // overwrite prompt, hide read-only, path must exist

// The answer used while no prompt is installed: it declines, so ReadWorkformList abandons the
// conversion and does not guess a workform.
class CancelSelect : public ISelectWorkformPrompt {
public:
    bool SelectWorkform(const CString&, std::int16_t&) override { return false; }
};

ISelectWorkformPrompt*& SelectSlot() {
    static ISelectWorkformPrompt* slot = nullptr;
    return slot;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

// The bounded field reader of the record forms (see the header).
class FormReader {
public:
    // Keeps a view, not a copy; the text has to outlive the reader.
    explicit FormReader(std::string_view text) : m_text(text) {}

    void SkipBlanks() {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos])) ++m_pos;
    }
    // A literal part of a form: each blank of it matches any run of blanks.
    bool Literal(std::string_view form) {
        // A blank in the form also matches no blanks at all, so " $DASH @" accepts both "$DASH@"
        // and "  $DASH   @". After a mismatch the position stays where matching stopped, so a
        // caller cannot try another form from the start.
        for (char c : form) {
            if (IsBlank(c)) {
                SkipBlanks();
            } else if (m_pos < m_text.size() && m_text[m_pos] == c) {
                ++m_pos;
            } else {
                return false;
            }
        }
        return true;
    }
    // %d
    bool Int(int& value) {
        SkipBlanks();
        // The number is scanned with a separate position, and m_pos moves only on success; after a
        // failure only the blanks before it have been passed.
        std::size_t p = m_pos;
        bool negative = false;
        if (p < m_text.size() && (m_text[p] == '+' || m_text[p] == '-')) negative = m_text[p++] == '-';
        const std::size_t digits = p;
        while (p < m_text.size() && m_text[p] >= '0' && m_text[p] <= '9') ++p;
        if (p == digits) return false;
        long long v = 0;
        const auto result = std::from_chars(m_text.data() + digits, m_text.data() + p, v);
        // The magnitude may reach 2147483647, or 2147483648 behind a minus sign. A larger number
        // fails here, and one too long for 64 bits is caught by from_chars.
        if (result.ec != std::errc{} || v > 0x7FFFFFFFLL + (negative ? 1 : 0)) return false;
        value = static_cast<int>(negative ? -v : v);
        m_pos = p;
        return true;
    }
    // %[^@]
    bool Text(std::string& value) {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != '@') ++m_pos;
        // An empty text counts as a failure, so two '@' in a row end the reading of a record. On
        // success the position is at the '@' or at the end.
        if (m_pos == start) return false;
        value.assign(m_text.substr(start, m_pos - start));
        return true;
    }
    // %1c
    bool Char(char& value) {
        // Takes whatever comes next, blanks and '@' included.
        if (m_pos >= m_text.size()) return false;
        value = m_text[m_pos++];
        return true;
    }
    // %s
    bool Word(std::string& value) {
        SkipBlanks();
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && !IsBlank(m_text[m_pos])) ++m_pos;
        if (m_pos == start) return false;
        value.assign(m_text.substr(start, m_pos - start));
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// An integer as atoi reads it (0 when none).
int LeadingInt(std::string_view text) {
    FormReader reader(text);
    int value = 0;
    // A number out of int's range gives 0 as well.
    return reader.Int(value) ? value : 0;
}

CStyledString Plain(std::string_view text) {
    CStyledString s;
    s.SetText(text);
    return s;
}

// The "^" and ">" rules of leading texts and group prefixes: the text to
// append; rest gets what is left of text.
void SplitLeadingRule(const std::string& text, std::string& append, std::string& rest) {
    // With "^>In" append becomes "|", a line feed, "In|" and rest is empty; with ">In" append is
    // "|In|". With "^In" append is empty and rest is a line feed and "In". Other text goes to rest
    // unchanged.
    append.clear();
    rest = text;
    if (text.size() >= 2 && text[0] == '^' && text[1] == '>') {
        append = "|\n" + text.substr(2) + "|";
        rest.clear();
    } else if (!text.empty() && text[0] == '>') {
        append = "|" + text.substr(1) + "|";
        rest.clear();
    } else if (!text.empty() && text[0] == '^') {
        rest = "\n" + text.substr(1);
    }
}

// The components and texts of date layouts 1-15 (indexes into S1..S6: 0 S1
// day before, 1 S2 day after, 2 S3 month before, 3 S4 month after, 4 S5
// year before, 5 S6 year after).
struct DateLayout {
    std::array<int, 3> components;  // kDateComponent...
};
constexpr int M = kDateComponentMonth;
constexpr int D = kDateComponentDay;
constexpr int Y = kDateComponentYear;
constexpr int N = kDateComponentNone;
// Layout n is at index n - 1: layout 10 is month, day, year. N stands only at the end of a row, so
// a row without a second component has no third either, which ConvertDateElement relies on.
constexpr DateLayout kDateLayouts[15] = {
    {{Y, N, N}}, {{Y, M, N}}, {{Y, D, N}}, {{Y, M, D}}, {{Y, D, M}}, {{M, N, N}}, {{M, Y, N}}, {{M, D, N}},
    {{M, Y, D}}, {{M, D, Y}}, {{D, N, N}}, {{D, M, N}}, {{D, Y, N}}, {{D, Y, M}}, {{D, M, Y}},
};
// The text indexes before and after a component.
int TextBefore(int component) { return component == D ? 0 : component == M ? 2 : 4; }
// Works because the two texts of a component are neighbours: 0 and 1 for the day, 2 and 3 for the
// month, 4 and 5 for the year. N must be ruled out first, since TextBefore would treat it as the
// year.
int TextAfter(int component) { return TextBefore(component) + 1; }

}  // namespace

const std::array<BYTE, 256>& DosPunctuationTable() {
    static const std::array<BYTE, 256> table = BuildTable(kDosHigh, false);
    return table;
}

const std::array<BYTE, 256>& MacPunctuationTable() {
    static const std::array<BYTE, 256> table = BuildTable(kMacHigh, true);
    return table;
}

// Copies the text byte by byte, dropping each toggle code and flipping its state. With a bold code
// on both sides of b in "abc", the result is "abc" with only b bold. The states belong to the
// caller and are not reset here, so a style opened in one piece of text goes on in the next.
void ConvertStyleToggleCodes(CStyledString& text, int& italic, int& underline, int& bold) {
    const CString& bytes = text.GetText();
    const CStyleRunArray& runs = text.GetRuns();
    CStyledString out;
    int runIndex = 0;
    int leftInRun = runs.IsEmpty() ? 0 : runs[0].length;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        while (leftInRun <= 0 && runIndex + 1 < runs.GetSize()) leftInRun = runs[++runIndex].length;
        // Counted for toggle codes too, since they take up a place in their run; otherwise the
        // runs would drift away from the bytes after the first code.
        --leftInRun;
        const BYTE b = static_cast<BYTE>(bytes[i]);
        if (b == kToggleBold) {
            bold = !bold;
        } else if (b == kToggleItalic) {
            italic = !italic;
        } else if (b == kToggleUnderline) {
            underline = !underline;
        } else {
            CStyleRun run = runs.IsEmpty() ? CStyleRun() : runs[runIndex];
            // The three states alone decide bold, italic and underline; the run's other properties
            // are kept.
            run.flags = static_cast<std::uint16_t>(run.flags & ~(kStyleBold | kStyleItalic | kStyleUnderline));
            if (bold) run.flags |= kStyleBold;
            if (italic) run.flags |= kStyleItalic;
            if (underline) run.flags |= kStyleUnderline;
            out.AppendRun(&bytes[i], 1, run);
        }
    }
    // bytes and runs refer into text, so it may be replaced only after the loop.
    text = std::move(out);
}

ISelectWorkformPrompt& SelectWorkformPrompt() {
    static CancelSelect cancel;
    return SelectSlot() != nullptr ? *SelectSlot() : cancel;
}

// Returns the earlier prompt so that a caller can put it back.
ISelectWorkformPrompt* SetSelectWorkformPrompt(ISelectWorkformPrompt* prompt) {
    ISelectWorkformPrompt* previous = SelectSlot();
    SelectSlot() = prompt;
    return previous;
}

// ---- CPunctuationFileReader ---------------------------------------------------

CPunctuationFileReader::CPunctuationFileReader(const CString& path, COutputStyleDoc* doc)
    : m_strPath(path), m_pDoc(doc) {}

// Has to run before the first ReadRecord: it opens the file, clears the read-ahead and style
// states and gives the document its in-text template. A file that cannot be opened raises
// CFileException.
void CPunctuationFileReader::Begin() {
    CFileException error;
    if (!m_file.Open(m_strPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error))
        throw error;
    m_bEnd = 0;
    m_bUnderline = m_bBold = m_bItalic = 0;
    m_bufferPos = m_bufferLen = 0;
    if (m_pDoc != nullptr) {
        CStyledString in;
        // The same four-byte field code that AppendFieldCode writes: '<', 0x01, the field number,
        // '>'.
        const char code[4] = {'<', '\x01', static_cast<char>(kCitationNumberCode), '>'};
        in.AppendRun(code, 4, CStyleRun());
        m_pDoc->m_inTextSection.m_template = in;
        m_pDoc->SetModifiedFlag(TRUE);
    }
}

void CPunctuationFileReader::Close() {
    if (m_file.IsOpen()) m_file.Close();
}

// Reads the next block only when the last one is used up; false means that the file gave no more
// bytes.
bool CPunctuationFileReader::FillBuffer() {
    if (m_bufferPos < m_bufferLen) return true;
    m_bufferLen = m_file.Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
    m_bufferPos = 0;
    return m_bufferLen > 0;
}

// Accepts LF, CR LF and a lone CR as line ends and does not store them. FALSE means that not one
// byte was left, so an empty line still gives TRUE, and so does a last line without a line end.
BOOL CPunctuationFileReader::ReadLine(CFile& file, char* buffer, int size) {
    // The reader's own file is read through its read-ahead; another file is
    // read as it stands (the read-ahead then starts empty).
    if (&file != &m_file) m_bufferPos = m_bufferLen = 0;
    const auto next = [&](char& c) -> bool {
        if (&file == &m_file) {
            if (!FillBuffer()) return false;
            c = m_buffer[m_bufferPos++];
            return true;
        }
        return file.Read(&c, 1) == 1;
    };
    // Consumes the next byte only if it is LF. Any other byte belongs to the next line: the
    // read-ahead position is not moved, and for another file the seek steps back over it.
    const auto peekLF = [&]() -> bool {
        if (&file == &m_file) {
            if (!FillBuffer()) return false;
            if (m_buffer[m_bufferPos] != '\n') return false;
            ++m_bufferPos;
            return true;
        }
        char c = 0;
        if (file.Read(&c, 1) != 1) return false;
        if (c == '\n') return true;
        file.Seek(-1, CFile::current);
        return false;
    };
    int length = 0;
    bool readAny = false;
    char c = 0;
    while (next(c)) {
        readAny = true;
        if (c == '\n') break;
        if (c == '\r') {
            // A CR without LF marks the file as Macintosh. ProcessLine runs after this, so the
            // very line that shows it is already converted with the Macintosh table.
            if (!peekLF()) m_bMacintosh = 1;
            break;
        }
        // One place is kept for the closing NUL: a size of 10 stores at most 9 characters.
        if (length < size - 1) buffer[length++] = c;  // the rest of a longer line is dropped
    }
    if (size > 0) buffer[length] = '\0';
    return readAny ? TRUE : FALSE;
}

void CPunctuationFileReader::ReadRecord() {
    char line[kLineBytes];
    if (!ReadLine(m_file, line, kLineBytes)) {
        m_bEnd = 1;
        return;
    }
    const std::string text(line);
    // The end mark has to be the whole line. It and the '%' of a comment line are tested on the
    // bytes as read, before any conversion.
    if (text == "@@") {
        m_bEnd = 1;
        return;
    }
    const std::size_t first = text.find_first_not_of(" \t");
    if (text.empty() || (first != std::string::npos && text[first] == '%')) return;
    ProcessLine(text);
}

void CPunctuationFileReader::ProcessLine(std::string line) {
    const auto& table = m_bMacintosh ? MacPunctuationTable() : DosPunctuationTable();
    for (char& c : line) c = static_cast<char>(table[static_cast<BYTE>(c)]);
    // A keyword counts wherever it stands in the line, and the first test that fits wins. The
    // handlers then want it at the front, so "x $DATE @1" goes to ReadDate and is dropped there,
    // not read as an element.
    if (line.find("$DASH") != std::string::npos)
        ReadDash(line);
    else if (line.find("$DATE") != std::string::npos)
        ReadDate(line);
    else if (line.find("$IF") != std::string::npos)
        ReadWorkformList(line);
    else if (line.find("$SEPS") != std::string::npos)
        ReadSeparators(line);
    else if (line.find("$AUTHOR") != std::string::npos)
        ReadAuthor(line);
    else
        ReadElement(line);
}

void CPunctuationFileReader::ReadDash(std::string_view line) {
    FormReader form(line);
    char c = 0;
    if (!form.Literal(" $DASH @") || !form.Char(c)) return;
    // Bit 1 says that the flag was read, bit 2 the replacement text. "$DASH @1@---" sets both, for
    // a value of 3, with m_bSubsequentAuthor true and "---" as the text; "$DASH @0" sets only bit
    // 1 and keeps any earlier text.
    m_bDashSet |= 1;
    m_bSubsequentAuthor = c != '0';
    std::string r;
    if (form.Literal("@") && form.Text(r)) {
        m_strDash = Plain(r);
        m_bDashSet |= 2;
    }
}

void CPunctuationFileReader::ReadDate(std::string_view line) {
    FormReader form(line);
    if (!form.Literal(" $DATE ")) return;
    std::array<int, 4> numbers{};
    int count = 0;
    while (count < 4 && form.Literal("@") && form.Int(numbers[static_cast<std::size_t>(count)])) ++count;
    // Only the numbers present are overwritten. The count keeps its highest value, so a shorter
    // record later on leaves the remaining numbers of an earlier one in force.
    for (int i = 0; i < count; ++i) m_date[static_cast<std::size_t>(i)] = numbers[static_cast<std::size_t>(i)];
    m_nDateNumbers = std::max(m_nDateNumbers, count);
    if (count < 4) return;
    // The six texts and the number after them count only together: they are read into locals, and
    // a missing or empty one returns before the members are touched. The four numbers stored above
    // stay.
    std::array<std::string, 6> texts;
    for (std::string& t : texts)
        if (!form.Literal("@") || !form.Text(t)) return;
    int disabled = 0;
    if (!form.Literal("@") || !form.Int(disabled)) return;
    for (std::size_t i = 0; i < texts.size(); ++i) m_dateText[i] = Plain(texts[i]);
    m_bDateDisabled = disabled;
    m_bDateTextsSet = 1;
}

void CPunctuationFileReader::ReadWorkformList(std::string_view line) {
    if (m_pDoc == nullptr) return;
    FormReader form(line);
    if (!form.Literal(" $IF ")) return;
    // Each $IF line starts a new set of targets; the elements that follow go to these workforms
    // only.
    m_nNames = 0;
    m_targets.clear();
    std::string word;
    while (m_nNames < kMaxNames && form.Literal("@") && form.Word(word)) {
        m_names[static_cast<std::size_t>(m_nNames++)] = word;
        form.SkipBlanks();
    }
    const CWorkformList& workforms = GetWorkformList();
    for (int i = 0; i < m_nNames; ++i) {
        const CString& name = m_names[static_cast<std::size_t>(i)];
        // An overlong name is not looked up but treated as not found, so the user is asked.
        int number = name.size() > kMaxNameLength ? -1 : workforms.FindIDByName(name);
        while (number < 0) {
            AfxMessageBox(FormatMessageId(kMsgWorkformNotFound, name), MB_OK | MB_ICONEXCLAMATION);
            std::int16_t chosen = -1;
            if (!SelectWorkformPrompt().SelectWorkform(name, chosen)) {
                // Abandoned: the document is dropped and nothing more is read.
                m_pDoc = nullptr;
                m_targets.clear();
                m_bEnd = 1;
                return;
            }
            // The entry's own number, as chosen (its title is not looked up).
            number = static_cast<std::uint16_t>(chosen);
        }
        // Stores an empty section first, so the elements that follow build the workform's template
        // from nothing and are not added to an existing one.
        COutputStyleSection fresh;
        m_pDoc->StoreSection(static_cast<std::uint16_t>(number), fresh);
        m_targets.push_back(static_cast<std::uint16_t>(number));
    }
    // A style left open by the previous workforms' elements must not run on into these.
    m_bUnderline = m_bBold = m_bItalic = 0;
}

void CPunctuationFileReader::ReadSeparators(std::string_view line) {
    FormReader form(line);
    if (!form.Literal(" $SEPS ")) return;
    std::string t;
    for (std::size_t i = 0; i < m_seps.size(); ++i) {
        if (!form.Literal("@") || !form.Text(t)) return;
        m_seps[i] = Plain(t);
        // Each separator has its own bit, so a short record still counts for what it holds. "$SEPS
        // @, @ and " sets the first two and gives m_bSepsSet the value 3 if no other bit was set
        // before.
        m_bSepsSet |= 1 << i;
    }
}

void CPunctuationFileReader::ReadAuthor(std::string_view line) {
    FormReader form(line);
    if (!form.Literal(" $AUTHOR ")) return;
    // All ten numbers are needed; a shorter record changes nothing. The first is read but not
    // kept, so m_author[0][0] is the record's second number.
    std::array<int, 10> a{};
    for (int& n : a)
        if (!form.Literal("@") || !form.Int(n)) return;
    std::copy(a.begin() + 1, a.end(), m_author[5].begin());
    m_author[0] = m_author[5];
    m_bAuthorSet = 1;
}

// Splits a line into text before, field number and text after: "(@5@)" gives "(", 5 and ")".
// Without a second '@' the text after is empty, and without the first the number is 0. The element
// is then added to every section in m_targets.
void CPunctuationFileReader::ReadElement(const std::string& line) {
    if (m_pDoc == nullptr) return;
    const std::size_t at1 = line.find('@');
    std::string before = line.substr(0, at1);
    std::string after;
    int number = 0;
    if (at1 != std::string::npos) {
        const std::size_t at2 = line.find('@', at1 + 1);
        number = LeadingInt(std::string_view(line).substr(at1 + 1, at2 == std::string::npos ? std::string::npos
                                                                                             : at2 - at1 - 1));
        if (at2 != std::string::npos) after = line.substr(at2 + 1);
    }
    BYTE type = 0;
    if (m_bMacintosh) {
        // The number is cut to its low byte with no value refused: -2 becomes 254 here, while in
        // the branch below it becomes type 0.
        type = static_cast<BYTE>(number);
    } else if (number == -2) {
        type = 0;
    } else if (number >= 1 || number < -3) {
        // A number below -3 wraps to a high field code: -5 becomes 251, the value of
        // kCitationNumberCode.
        type = static_cast<BYTE>(number);
    } else {
        return;  // -3, -1 and 0 name no element
    }

    std::string prefix;
    // The opening mark is looked for only before the field and the closing one only after it. Each
    // is handled by itself, so a group may open on one line and close on a later one.
    const std::size_t open = before.find(static_cast<char>(kGroupOpen));
    const bool grouped = open != std::string::npos;
    if (grouped) {
        prefix = before.substr(0, open);
        before = before.substr(open + 1);
    }
    std::string suffix;
    const std::size_t close = after.find(static_cast<char>(kGroupClose));
    const bool closed = close != std::string::npos;
    if (closed) {
        suffix = after.substr(close + 1);
        after = after.substr(0, close);
    }

    for (const std::uint16_t target : m_targets) {
        // Cleared before loading, so nothing of the previous target's section can be carried into
        // this one.
        m_section = COutputStyleSection();
        m_pDoc->LoadSection(target, m_section);
        if (grouped) {
            // The mark is written before the prefix, so text that stood in front of it in the file
            // ends up inside the group. The suffix is moved inside in the same way, ahead of the
            // closing mark.
            AppendPlain(std::string_view("\xAB", 1));
            std::string append, rest;
            SplitLeadingRule(prefix, append, rest);
            AppendPlain(append + rest);
        }
        std::string lead, b;
        SplitLeadingRule(before, lead, b);
        AppendPlain(lead);
        bool written = false;
        if (type == 1 || type == 7 || type == 16 || type == 30) {
            // Only changes the author settings of the section and writes no text, so written stays
            // false and the general branch below adds the field. A date element writes its own
            // text when it returns true.
            ConvertAuthorElement(type, b, after);
        } else if (type == 12 || type == 20 || type == 21) {
            written = ConvertDateElement(type, b, after);
        }
        if (!written) {
            if (!b.empty()) {
                AppendPlain("|");
                AppendPlain(b);
            }
            AppendFieldCode(type);
            AppendPlain(after);
        }
        if (closed) {
            if (!suffix.empty()) AppendPlain(suffix);
            AppendPlain(std::string_view("\xBB", 1));
        }
        m_pDoc->StoreSection(target, m_section);
    }
}

std::uint16_t CPunctuationFileReader::CurrentFlags() const {
    std::uint16_t flags = 0;
    if (m_bBold) flags |= kStyleBold;
    if (m_bItalic) flags |= kStyleItalic;
    if (m_bUnderline) flags |= kStyleUnderline;
    return flags;
}

// Uses the member states, so a style opened in one element goes on into the next. Converted starts
// from zero each time, because its texts are stored as settings outside the template.
void CPunctuationFileReader::AppendText(const CStyledString& text) {
    CStyledString converted = text;
    ConvertStyleToggleCodes(converted, m_bItalic, m_bUnderline, m_bBold);
    m_section.m_template += converted;
}

void CPunctuationFileReader::AppendPlain(std::string_view text) {
    if (!text.empty()) AppendText(Plain(text));
}

void CPunctuationFileReader::AppendFieldCode(BYTE type) {
    // Type 0 is written as 255, so the code holds no NUL byte. The code itself carries the styles
    // open at this point.
    const char code[4] = {'<', '\x01', static_cast<char>(type == 0 ? 255 : type), '>'};
    m_section.m_template.AppendRun(code, 4, CStyleRun(CurrentFlags(), 0, "", 4));
}

CStyledString CPunctuationFileReader::Converted(const CStyledString& text) {
    CStyledString out = text;
    int italic = 0, underline = 0, bold = 0;
    ConvertStyleToggleCodes(out, italic, underline, bold);
    return out;
}

// Picks the sheet by the position of type in kAuthorFormatFields, then applies only what the file
// has given: each bit or flag that is not set leaves the section's own value in place.
void CPunctuationFileReader::ConvertAuthorElement(BYTE type, const std::string&, const std::string&) {
    const auto field = std::find(kAuthorFormatFields.begin(), kAuthorFormatFields.end(), type);
    if (field == kAuthorFormatFields.end()) return;
    CAuthorFormatSheet& sheet = m_section.m_authorFormat[static_cast<std::size_t>(field - kAuthorFormatFields.begin())];
    CAuthorListPage& list = sheet.m_listPage;
    CAuthorNamesPage& names = sheet.m_namesPage;
    if (m_bSepsSet & 4) list.m_strAbbreviation = Converted(m_seps[2]);
    if (m_bDashSet & 1) list.m_nRepeatedAuthors = m_bSubsequentAuthor ? kRepeatedAuthorsReplace : kRepeatedAuthorsPrint;
    if (m_bDashSet & 2) list.m_strReplacement = Converted(m_strDash);
    if (m_bSepsSet & 1) sheet.m_separatorsPage.m_strBetweenEach = Converted(m_seps[0]);
    if (m_bSepsSet & 2) sheet.m_separatorsPage.m_strBeforeLast = Converted(m_seps[1]);
    if (!m_bAuthorSet) return;
    // The one author record serves every author field.
    const std::array<int, 9>& s = m_author[0];
    const int a1 = s[0], a2 = s[1], a3 = s[2], a4 = s[3], a7 = s[6], a8 = s[7], a9 = s[8];
    // A value below 99 turns abbreviation on and serves as both limits: 3 shortens lists of at
    // least 3 authors to the first 3. From 99 on it is turned off.
    if (a1 < 99) {
        list.m_bAbbreviated = 1;
        list.m_nIfAtLeast = a1;
        list.m_nListFirst = a1;
    } else {
        list.m_bAbbreviated = 0;
    }
    // 0 means no name, 1 the first name only and 99 all names. Another value leaves the settings
    // alone.
    if (a2 == 0) {
        names.m_nFirstCapitals = 0;
        names.m_nOtherCapitals = 0;
    } else if (a2 == 1) {
        names.m_nFirstCapitals = 1;
        names.m_nOtherCapitals = 0;
    } else if (a2 == 99) {
        names.m_nFirstCapitals = 1;
        names.m_nOtherCapitals = 1;
    }
    // An a3 other than 0, 1 or 99 leaves both orders as they were, and so does a3 = 0 with an a9
    // that is none of these.
    if (a3 == 0) {
        if (a9 == 0) {
            names.m_nFirstOrder = 2;
            names.m_nOtherOrder = 2;
        } else if (a9 == 1) {
            names.m_nFirstOrder = 2;
            names.m_nOtherOrder = 1;
        } else if (a9 == 99) {
            names.m_nFirstOrder = 1;
            names.m_nOtherOrder = 1;
        }
    } else if (a3 == 1) {
        // Built as the rule reads: first 0, then a9 = 0 or 1 makes the first
        // 1, a9 = 99 makes the others 2.
        names.m_nFirstOrder = 0;
        if (a9 == 0 || a9 == 1) names.m_nFirstOrder = 1;
        else if (a9 == 99) names.m_nOtherOrder = 2;
    } else if (a3 == 99) {
        names.m_nFirstOrder = 0;
        names.m_nOtherOrder = 0;
    }
    // Turns 0, 1 and 99 into the indexes 0, 1 and 2. Anything else gives -1, which the tests below
    // refuse, so the tables are not indexed out of range.
    const auto level = [](int v) { return v == 0 ? 0 : (v == 1 ? 1 : (v == 99 ? 2 : -1)); };
    const int l7 = level(a7), l8 = level(a8);
    if (a4 == 0) {
        names.m_nFirstInitials = 0;
        names.m_nOtherInitials = 0;
    } else if (a4 == 1 && l7 >= 0 && l8 >= 0) {
        names.m_nOtherInitials = 0;
        names.m_nFirstInitials = l7 == 0 ? (l8 == 0 ? 2 : 3) : (l8 == 0 ? 4 : 5);
    } else if (a4 == 99 && l7 >= 0 && l8 >= 0) {
        // Both tables start from 2, add 2 for a7 and 1 for a8. For the first name a level of 1 or
        // 2 counts, for the others only 2. With a7 = 1 and a8 = 99 the levels are 1 and 2, so the
        // first name gets 5 and the others 3.
        static constexpr int kFirst[3][3] = {{2, 3, 3}, {4, 5, 5}, {4, 5, 5}};
        static constexpr int kOther[3][3] = {{2, 2, 3}, {2, 2, 3}, {4, 4, 5}};
        names.m_nFirstInitials = kFirst[l7][l8];
        names.m_nOtherInitials = kOther[l7][l8];
    }
}

// Returns true once the whole element is written. False means that no text was added and
// ReadElement has to write it, though the formats may already have been changed.
bool CPunctuationFileReader::ConvertDateElement(BYTE type, const std::string& before, const std::string& after) {
    const auto field = std::find(kDateFormatFields.begin(), kDateFormatFields.end(), type);
    if (field == kDateFormatFields.end()) return false;
    CDateFormatDlg& date = m_section.m_dateFormat[static_cast<std::size_t>(field - kDateFormatFields.begin())];
    if (m_bDateTextsSet) date.m_bEnabled = m_bDateDisabled == 0;
    if (m_nDateNumbers >= 2) {
        switch (m_date[1]) {
        case 1: date.m_nDayFormat = kDayFormatNumeric; break;
        // Day and month share the one padding flag: a 2 for either sets it, and no case here
        // clears it.
        case 2: date.m_nDayFormat = kDayFormatNumeric; date.m_bPadWithZeros = 1; break;
        case 3: date.m_nDayFormat = kDayFormatRoman; break;
        default: break;
        }
    }
    if (m_nDateNumbers >= 3) {
        switch (m_date[2]) {
        case 1: date.m_nMonthFormat = kMonthFormatNumeric; break;
        case 2: date.m_nMonthFormat = kMonthFormatNumeric; date.m_bPadWithZeros = 1; break;
        case 3: date.m_nMonthFormat = kMonthFormatRoman; break;
        case 4: date.m_nMonthFormat = kMonthFormatFull; break;
        case 5: date.m_nMonthFormat = kMonthFormatThreeLetters; break;
        case 6: date.m_nMonthFormat = kMonthFormatAbbreviated; break;
        default: break;
        }
    }
    if (m_nDateNumbers >= 4) {
        switch (m_date[3]) {
        case 1: date.m_nYearFormat = kYearFormatFourDigits; break;
        case 2: date.m_nYearFormat = kYearFormatTwoDigits; break;
        case 3: date.m_nYearFormat = kYearFormatRoman; break;
        default: break;
        }
    }
    const int layout = m_nDateNumbers >= 1 ? m_date[0] : 0;
    if (layout < 1 || layout > 15) return false;
    const std::array<int, 3>& c = kDateLayouts[layout - 1].components;
    date.m_nFirstComponent = c[0];
    date.m_nSecondComponent = c[1];
    date.m_nThirdComponent = c[2];
    // The text after one component and the text before the next join into one separator. For
    // layout 10 (month, day, year) the first is S4 + S1 and the second S2 + S5; S3 leads the field
    // and S6 follows it.
    if (c[1] != N) date.m_strFirstSeparator = m_dateText[TextAfter(c[0])] + m_dateText[TextBefore(c[1])];
    if (c[2] != N) date.m_strSecondSeparator = m_dateText[TextAfter(c[1])] + m_dateText[TextBefore(c[2])];
    // The last component in use: for layout 7 (month, year) the third is N, so the year is taken.
    const int last = c[2] != N ? c[2] : (c[1] != N ? c[1] : c[0]);
    const CStyledString& lead = m_dateText[TextBefore(c[0])];
    // One bar stands in front of both texts together and is left out when both are empty.
    if (!before.empty() || !lead.IsEmpty()) {
        AppendPlain("|");
        AppendPlain(before);
        AppendText(lead);
    }
    AppendFieldCode(type);
    AppendText(m_dateText[TextAfter(last)]);
    AppendPlain(after);
    return true;
}

// ---- The conversion -----------------------------------------------------------

bool ReadPunctuationFile(const CString& path, COutputStyleDoc& doc) {
    CPunctuationFileReader reader(path, &doc);
    // Stands outside the try block: when opening fails there is no open file to close, and the
    // exception goes straight to the caller.
    reader.Begin();
    try {
        while (!reader.AtEnd()) reader.ReadRecord();
    } catch (...) {
        reader.Close();
        throw;
    }
    reader.Close();
    // The document is null here when the user declined to choose a workform in ReadWorkformList;
    // the caller then drops the style.
    return reader.GetDocument() != nullptr;
}

COutputStyleDoc* ConvertOldPunctuationFile(const CString& path) {
    auto* app = dynamic_cast<CBibrexApp*>(AfxGetApp());
    if (app == nullptr) return nullptr;
    try {
        // The path is UTF-8 and message text is not, so it is converted for display only; the file
        // calls take path itself.
        if (AfxMessageBox(FormatMessageId(kMsgConvertOldFile, FromUtf8(path)), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return nullptr;
        CString dest;
        const CString proposed = CPathParts(path).m_name + ".bos";
        for (;;) {
            if (!app->PromptForFileName(dest, proposed, kTitleSaveAs, kSaveFlags, FALSE, app->m_pOutputStyleTemplate))
                return nullptr;
            // Asks again until the name is another file, since saving over the old one would
            // destroy the source of the conversion.
            if (!IsSameFile(dest, path)) break;
            AfxMessageBox(FormatMessageId(kMsgNewNameIsOldFile, FromUtf8(dest)), MB_OK | MB_ICONEXCLAMATION);
        }
        auto* style = dynamic_cast<COutputStyleDoc*>(app->OpenDocumentFileWithTemplate(nullptr, kOpenNoWindow, app->m_pOutputStyleTemplate));
        CDocumentPtr held(style);
        if (style == nullptr) return nullptr;
        // Built in memory; the chosen file is written once, at the end, by
        // the style's own save (a new file renamed into place), so Cancel or
        // a failure leaves it as it was.
        if (!ReadPunctuationFile(path, *style)) return nullptr;
        style->SetModifiedFlag(TRUE);
        if (!style->OnSaveDocument(dest)) return nullptr;
        // Lets go of the document built in memory before the saved file is opened as a document of
        // its own.
        held = CDocumentPtr();
        return dynamic_cast<COutputStyleDoc*>(app->OpenOutputStyle(dest, kOpenForWriting));
    } catch (const CException& e) {
        ReportException(e);
        return nullptr;
    }
}

// Writes styled text as printable ASCII, with a mark in braces wherever bold, italic or underline
// changes. "ab" with only b bold becomes "a{b}b", and a return to plain text is written "{}".
// Backslashes and braces of the text itself are escaped, so they cannot be taken for marks; byte
// 0xE9 becomes "\xE9".
std::string EscapeStyledText(const CStyledString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    constexpr std::uint16_t kMarks = kStyleBold | kStyleItalic | kStyleUnderline;
    std::string out;
    const CString& bytes = text.GetText();
    const CStyleRunArray& runs = text.GetRuns();
    std::size_t i = 0;
    std::uint16_t previous = 0;
    for (int r = 0; r < runs.GetSize() && i < bytes.size(); ++r) {
        const std::uint16_t flags = runs[r].flags & kMarks;
        for (int n = 0; n < runs[r].length && i < bytes.size(); ++n, ++i) {
            // Compared with the last flags written, not with the run, so neighbouring runs that
            // differ only in other properties give no mark, and text that starts plain has none in
            // front.
            if (flags != previous) {
                out += '{';
                if (flags & kStyleBold) out += 'b';
                if (flags & kStyleItalic) out += 'i';
                if (flags & kStyleUnderline) out += 'u';
                out += '}';
                previous = flags;
            }
            const BYTE b = static_cast<BYTE>(bytes[i]);
            if (b == '\\' || b == '{' || b == '}') {
                out += '\\';
                out += static_cast<char>(b);
            } else if (b >= 0x20 && b <= 0x7E) {
                out += static_cast<char>(b);
            } else {
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 15];
            }
        }
    }
    return out;
}
