/*
 * Turns styled text and paragraph formats into RTF, wrapped at 80 columns. Token and PlainText
 * share m_budget, the columns left on the current line, and every direct PutBytes of a line break
 * must be matched by a reset of it. BeginDocument writes the header and resets the format state;
 * WriteText then gathers a paragraph until its CR, and FlushPendingText replays its runs through
 * WriteRun, which writes a definition or opens a character group only when one is due. EndBody
 * must run before EndDocument, so that the last group is closed before the document's own brace.
 */
#include "output/rtf_writer.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/charset.h"

IMPLEMENT_DYNAMIC(CRTFWriter, CFileOutputWriter)

namespace {

constexpr int kLineWidth = 80;

// Bytes written as "\'hh": 128-255 and the control bytes that are not TAB,
// LF, FF or CR.
bool NeedsHexEscape(unsigned char c) {
    return c >= 128 || (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r');
}

bool IsSpecial(unsigned char c) {
    return NeedsHexEscape(c) || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\\' ||
           c == '{' || c == '}';
}

}  // namespace

CRTFWriter::CRTFWriter(int dialectNumber, IFontTableProvider* fonts)
    : m_dialect(dialectNumber), m_fonts(fonts) {}

// RTF readers skip raw line breaks, so wrapping adds nothing to the text.
void CRTFWriter::LineBreak() {
    PutBytes("\r\n", 2);
    m_budget = kLineWidth;
}

// Joins word and digits into one token, so that no line break can part them. The longest word
// passed here, \pgnstarts, has 10 characters and an int takes at most 11, which fits the 32 bytes.
void CRTFWriter::NumberToken(const char* word, int value) {
    char text[32];
    std::size_t n = std::strlen(word);
    std::memcpy(text, word, n);
    Token(text, static_cast<int>(std::to_chars(text + n, text + sizeof text, value).ptr - text));
}

// Writes a token unsplit; length must be at least 1, as the last byte is read.
void CRTFWriter::Token(const char* token, int length) {
    // A control word keeps room for the space that may delimit it: readers
    // take a space after a line break as text, so the delimiter must stay on
    // the control word's line.
    const auto last = static_cast<unsigned char>(token[length - 1]);
    const bool controlWord = token[0] == '\\' && length > 1 && (std::isalnum(last) != 0);
    // With 5 columns left, \pard needs 6 and moves to a new line, leaving 75. A token longer than
    // a line is still written whole; the budget then goes negative and the next write breaks
    // first.
    if (m_budget < length + (controlWord ? 1 : 0)) {
        LineBreak();
        PutBytes(token, static_cast<std::size_t>(length));
        m_budget -= length;
        return;
    }
    PutBytes(token, static_cast<std::size_t>(length));
    m_budget -= length;
    if (m_budget <= 0) LineBreak();
}

// Cuts the text wherever the line is full, even inside a word: 100 bytes with 30 columns left go
// out as 30 and 70, leaving 10.
void CRTFWriter::PlainText(const char* text, int length) {
    while (length > 0) {
        int n = m_budget < length ? m_budget : length;
        if (n <= 0) {
            LineBreak();
            continue;
        }
        PutBytes(text, static_cast<std::size_t>(n));
        text += n;
        length -= n;
        m_budget -= n;
        if (m_budget <= 0) LineBreak();
    }
}

// Copies ordinary stretches through PlainText and sends each special byte as one Token, so an
// escape is never split across lines. start is the first byte not yet written; two special bytes
// in a row give an empty stretch, which writes nothing.
void CRTFWriter::EscapedText(const char* text, int length) {
    int start = 0;
    for (int i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!IsSpecial(c)) continue;
        PlainText(text + start, i - start);
        start = i + 1;
        switch (c) {
            case '\t': Token("\\tab ", 5); break;
            case '\n': Token("\\line ", 6); break;
            case '\f':
                Token("\\page ", 6);
                LineBreak();
                break;
            case '\r': Token("\\par ", 5); break;
            case '\\': Token("\\\\", 2); break;
            case '{': Token("\\{", 2); break;
            case '}': Token("\\}", 2); break;
            default: {
                char hex[8];
                // Two digits are required after \', so the width is fixed: byte 233 becomes \'e9.
                std::snprintf(hex, sizeof hex, "\\'%02x", c);
                Token(hex, 4);
                break;
            }
        }
    }
    PlainText(text + start, length - start);
}

// Returns the face's place in the font table counted from 1, ignoring case, or 0 when it is
// absent; callers then leave out the font control word. A miss is remembered as well as a hit.
int CRTFWriter::FontNumber(const char* face) const {
    // Runs mostly repeat the face looked up last.
    if (m_lookedUpFace == face) return m_lookedUpNumber;
    m_lookedUpFace = face;
    m_lookedUpNumber = 0;
    for (std::size_t i = 0; i < m_fontTable.size(); ++i) {
        if (charset::CompareNoCase(m_fontTable[i].face.c_str(), face) == 0) {
            m_lookedUpNumber = static_cast<int>(i) + 1;
            break;
        }
    }
    return m_lookedUpNumber;
}

int CRTFWriter::HalfPointSize() const {
    // \fs counts half points, so 12 points give 24. Shifted text takes the page font's size,
    // because \super and \sub already make the reader shrink it: with a page size of 12 and a run
    // size of 8, 24 is written, not 16.
    bool shifted = (font.style & (kFontSuperscript | kFontSubscript)) != 0;
    return 2 * (shifted ? page.font.size : font.size);
}

void CRTFWriter::BeginDocument() {
    m_budget = kLineWidth;
    // The remembered number belongs to the previous font table and must go before the first
    // FontNumber call below.
    m_lookedUpFace.clear();
    m_lookedUpNumber = 0;
    m_fontTable = (m_fonts != nullptr ? *m_fonts : ui::FontTableProvider()).ListFonts(page);

    Token("{", 1);
    Token("\\rtf1", 5);
    Token("\\ansi", 5);
    if (int deff = FontNumber(page.font.face); deff != 0) NumberToken("\\deff", deff);
    Token("\\deflang1033", 12);
    Token("{\\fonttbl", 9);
    static const char* const kFamilies[8] = {"\\fnil",  "\\froman", "\\fswiss", "\\fmodern",
                                             "\\fscript", "\\fdecor", "\\ftech",  "\\fbidi"};
    for (std::size_t i = 0; i < m_fontTable.size(); ++i) {
        // Numbered as FontNumber counts, from 1; the two must agree or runs would refer to the
        // wrong face.
        NumberToken("{\\f", static_cast<int>(i) + 1);
        Token(kFamilies[m_fontTable[i].Family()]);
        Token(" ", 1);
        const CString& face = m_fontTable[i].face;
        EscapedText(face.data(), static_cast<int>(face.size()));
        Token(";}", 2);
    }
    Token("}", 1);
    PutBytes("\r\n\r\n", 4);
    m_budget = kLineWidth;

    NumberToken("\\margl", page.leftMargin);
    NumberToken("\\margr", page.rightMargin);
    NumberToken("\\margt", page.topMargin);
    NumberToken("\\margb", page.bottomMargin);
    Token("\\sectd", 6);
    if (page.titlePage) Token("\\titlepg", 8);
    if (pageNumbersWanted && page.pageNumbers) {
        if (page.firstPageNumber != 1) {
            NumberToken("\\pgnstarts", page.firstPageNumber);
            Token("\\pgnrestart", 11);
        }
        WriteHeaderPageNumbers();
        WriteFooterPageNumbers();
    }
    PutBytes("\r\n", 2);

    // Forces a definition for the first paragraph even when its format equals page.para, stored
    // below as the last one.
    m_paragraphPending = TRUE;
    m_atParagraphStart = TRUE;
    m_budget = kLineWidth;
    m_lastPara = page.para;
    m_lastFont = font;
    m_groupOpen = FALSE;
}

void CRTFWriter::WritePageNumberGroup(const char* destination) {
    static const char* const kAlignments[3] = {"", "\\qc", "\\qr"};
    int alignment = page.numberAlignment;
    // Built as a single string so that Token keeps the whole group on one line. An alignment
    // outside 0 to 2 adds no control word.
    CString group = CString("{") + destination + " \\pard" +
                    (alignment >= 0 && alignment <= 2 ? kAlignments[alignment] : "") +
                    "\\li0\\ri0\\fi0";
    if (int number = FontNumber(page.font.face); number != 0) group += CString("\\f") + std::to_string(number);
    group += "\\fs" + std::to_string(2 * page.font.size);
    group += "{\\field{\\*\\fldinst PAGE}}\\par }";
    Token(group);
    LineBreak();
}

void CRTFWriter::WriteHeaderPageNumbers() {
    if (page.pageNumbers && page.numberPosition == 0) WritePageNumberGroup("\\header");
}

void CRTFWriter::WriteFooterPageNumbers() {
    if (page.pageNumbers && page.numberPosition == 1) WritePageNumberGroup("\\footer");
}

void CRTFWriter::WriteText(const char* piece, int length) {
    if (length <= 0) return;
    CStyleRun run(static_cast<std::uint16_t>(font.style & 0xFFFF), font.size, font.face, length);
    m_pending.AppendRun(piece, length, run);
    // The paragraph is held until its CR, so the values para has at that moment apply to all of
    // its runs.
    if (piece[length - 1] == '\r') FlushPendingText();
}

void CRTFWriter::FlushPendingText() {
    if (m_pending.IsEmpty()) return;
    const CString& text = m_pending.GetText();
    const CStyleRunArray& runs = m_pending.GetRuns();
    int offset = 0;
    for (int i = 0; i < runs.GetSize(); ++i) {
        const CStyleRun& run = runs[i];
        CString face(run.GetFace());
        // WriteRun and its helpers read the format from font, so each run's style is loaded there
        // first; font is left holding that of the last run.
        font.SetFace(face.c_str());
        font.style = run.flags;
        font.size = run.pointSize;
        WriteRun(text.data() + offset, run.length);
        offset += run.length;
    }
    m_pending.Empty();
}

void CRTFWriter::WriteRun(const char* text, int length) {
    if (length <= 0) return;
    bool fontChanged = font != m_lastFont;
    // Dialect 1 repeats the definition at each paragraph; otherwise an unchanged format carries
    // over from the paragraph before.
    bool definitionDue =
        m_paragraphPending ||
        (m_atParagraphStart && (para != m_lastPara || para.tabCount != m_lastPara.tabCount ||
                                m_dialect == 1));
    // The old group is closed before the definition is written: RTF drops settings made inside a
    // group at its closing brace, so \pard has to stand outside. With the group gone, a new one is
    // needed even if the font is the same.
    if (m_atParagraphStart) {
        if (m_groupOpen) {
            Token("}", 1);
            m_groupOpen = FALSE;
        }
        LineBreak();
        fontChanged = true;
    }
    if (definitionDue) {
        WriteParagraphDefinition();
        m_lastPara = para;
        m_paragraphPending = FALSE;
    }
    if (fontChanged) {
        OpenCharacterGroup();
        m_lastFont = font;
    }
    // Ends the last control word; the reader swallows this one space, so a space that begins the
    // text survives.
    if (definitionDue || fontChanged) Token(" ", 1);
    EscapedText(text, length);
    m_atParagraphStart = text[length - 1] == '\r' ? TRUE : FALSE;
}

void CRTFWriter::WriteParagraphDefinition() {
    Token("\\pard", 5);
    if (para.alignment == 1) Token("\\qc", 3);
    if (para.alignment == 2) Token("\\qr", 3);
    if (para.alignment == 3) Token("\\qj", 3);
    NumberToken("\\li", para.leftIndent);
    NumberToken("\\ri", para.rightIndent);
    NumberToken("\\fi", para.firstIndent);
    if (para.lineSpacing == 1 || para.lineSpacing == 2) {
        // With \slmult1 the value is a multiple of 240 for a single line: 360 is one and a half
        // lines, 480 is double.
        NumberToken("\\sl", para.lineSpacing == 1 ? 360 : 480);
        Token("\\slmult1", 8);
    }
    if (para.spaceAfter >= 1 && para.spaceAfter <= 3) {
        // Values 1, 2 and 3 give 240, 360 and 480 twips.
        NumberToken("\\sa", (para.spaceAfter + 1) * 120);
    }
    // Clamped so that the loop stays inside the tabs array.
    int tabs = para.tabCount < 0 ? 0 : (para.tabCount > CParaFormat::kMaxTabs ? CParaFormat::kMaxTabs
                                                                              : para.tabCount);
    for (int i = 0; i < tabs; ++i) {
        const CTabStop& stop = para.tabs[static_cast<std::size_t>(i)];
        // The type word applies to the \tx that follows it, so it has to come first.
        if (stop.type == 1) Token("\\tqc", 4);
        if (stop.type == 2) Token("\\tqr", 4);
        if (stop.type == 3) Token("\\tqdec", 6);
        // Dialect 1 takes positions from the left indent: with leftIndent 720, a stop at 2160 is
        // written as \tx1440.
        NumberToken("\\tx", m_dialect == 1 ? stop.position - para.leftIndent : stop.position);
    }
    if (int number = FontNumber(font.face); number != 0) NumberToken("\\f", number);
    NumberToken("\\fs", HalfPointSize());
    LineBreak();
}

void CRTFWriter::OpenCharacterGroup() {
    // Closing the old group ends its bold, italic and other settings, so no words to switch them
    // off are needed. If both shift flags are set, superscript wins.
    if (m_groupOpen) Token("}", 1);
    Token("{", 1);
    m_groupOpen = TRUE;
    if (int number = FontNumber(font.face); number != 0) NumberToken("\\f", number);
    NumberToken("\\fs", HalfPointSize());
    if (font.style & kFontBold) Token("\\b", 2);
    if (font.style & kFontItalic) Token("\\i", 2);
    if (font.style & kFontUnderline) Token("\\ul", 3);
    if (font.style & kFontSuperscript) {
        Token("\\super", 6);
    } else if (font.style & kFontSubscript) {
        Token("\\sub", 4);
    }
}

void CRTFWriter::EndBody() {
    // Flushing comes first because it can open a group, which is then closed here.
    FlushPendingText();
    if (m_groupOpen) {
        Token("}", 1);
        m_groupOpen = FALSE;
    }
    CFileOutputWriter::EndBody();
}

void CRTFWriter::EndDocument() {
    // Matches the brace BeginDocument opened, and must be written before the file is closed.
    Token("}", 1);
    CloseOwnedFile();
}
