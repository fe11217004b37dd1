/*
 * Turns the pieces that Write cuts into HTML, keeping just enough state between pieces to tell
 * list entries from plain paragraphs. WriteText decides about lists first, then lets
 * WriteStyleChange bring the tags to the current font, and last passes the text to WriteEscaped.
 * WriteEscaped in turn marks the start of a paragraph when it meets CR or FF, which the next
 * WriteText call reads. Output gathers in the base class until its limit is reached or the body
 * ends.
 */
#include "output/html_writer.h"

#include <string>

IMPLEMENT_DYNAMIC(CHTMLWriter, CFileOutputWriter)

namespace {

// The characters Windows-1252 puts at 0x80-0x9F; 0 for the five bytes that
// stand for none.
constexpr int kCp1252High[32] = {
    8364, 0,    8218, 402,  8222, 8230, 8224, 8225, 710,  8240, 352,  8249, 338,  0,    381,  0,
    0,    8216, 8217, 8220, 8221, 8226, 8211, 8212, 732,  8482, 353,  8250, 339,  0,    382,  376};

// The first run of digits in text, or -1 when it has none (or too many).
int FirstNumber(const char* text, int length) {
    // A piece "12a4" gives 12: digits after the first run are not read.
    int i = 0;
    while (i < length && (text[i] < '0' || text[i] > '9')) ++i;
    if (i == length) return -1;
    long long value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so a long run of digits cannot overflow value, and the result
        // plus one still fits an int.
        if (value > 1000000000) return -1;
    }
    return static_cast<int>(value);
}

}  // namespace

void CHTMLWriter::EndDocument() { CloseOwnedFile(); }

void CHTMLWriter::BeginBody() {
    m_listOpen = FALSE;
    m_tabPending = FALSE;
    m_numberKnown = FALSE;
    Put("<html>\r\n");
    Put("\r\n<title>");
    Put("Title");
    Put("</title>\r\n");
    Put("\r\n<body>\r\n");
}

void CHTMLWriter::EndBody() {
    WriteStyleChange(0);
    if (m_listOpen) {
        Put("\r\n</ol>\r\n");
        m_listOpen = FALSE;
    }
    Put("</body>\r\n");
    Put("</html>\r\n");
    // Comes last because the base class hands the gathered bytes to the file here, the closing
    // tags among them.
    CFileOutputWriter::EndBody();
}

void CHTMLWriter::WriteStyleChange(int style) {
    int last = m_lastFont.style & 0xFFFF;
    style &= 0xFFFF;
    if (last == style) return;
    // Only the difference is written: from bold (1) to bold italic (3) nothing closes and "<i>"
    // opens; from italic (2) to bold (1) "</i>" is followed by "<b>".
    int closing = last & ~style;
    if (closing & kFontBold) Put("</b>");
    if (closing & kFontItalic) Put("</i>");
    if (closing & kFontUnderline) Put("</u>");
    if (closing & kFontSuperscript) {
        Put("</sup>");
    } else if (closing & kFontSubscript) {
        Put("</sub>");
    }
    int opening = style & ~last;
    if (opening & kFontBold) Put("<b>");
    if (opening & kFontItalic) Put("<i>");
    if (opening & kFontUnderline) Put("<u>");
    if (opening & kFontSuperscript) {
        Put("<sup>");
    } else if (opening & kFontSubscript) {
        Put("<sub>");
    }
    m_lastFont.style = style;
}

void CHTMLWriter::WriteText(const char* piece, int length) {
    if (length <= 0) return;
    bool startedParagraph = m_atParagraphStart != FALSE;
    char last = piece[length - 1];
    // A TAB alone at a paragraph's start is held back, since only the next piece tells whether a
    // number column follows. The paragraph still counts as not begun, so that piece comes through
    // the same tests.
    if (m_atParagraphStart && length == 1 && last == '\t') {
        m_tabPending = TRUE;
        return;
    }
    bool listOpened = false;
    if (m_atParagraphStart) {
        if (para.alignment == 1) Put("<center>");
        m_atParagraphStart = FALSE;
        // A held TAB followed by a piece without a closing TAB is no list entry and ends the list.
        // A paragraph with no leading TAB leaves the list open.
        if (m_listOpen && m_tabPending && last != '\t') {
            Put("\r\n</ol>\r\n");
            m_listOpen = FALSE;
        }
        if (!m_listOpen && m_tabPending && last == '\t') {
            listOpened = true;
            m_listOpen = TRUE;
        }
    }
    m_tabPending = FALSE;
    // Uses the saved flag, because m_atParagraphStart has been cleared by now. Once a list is
    // open, the leading TAB is no longer asked for.
    bool entryNumber = m_listOpen && startedParagraph && last == '\t';
    int number = entryNumber ? FirstNumber(piece, length) : -1;
    if (listOpened) {
        if (number >= 0 && number != 1) {
            Put(("\r\n<ol start=\"" + std::to_string(number) + "\">").c_str());
        } else {
            Put("\r\n<ol>");
        }
        m_numberKnown = FALSE;
    }
    WriteStyleChange(font.style);
    if (entryNumber) {
        // After entry 3, a 4 gets a plain "<li>" and a 7 gets value="7".
        if (number >= 0 && m_numberKnown && number != m_lastNumber + 1) {
            Put(("\r\n<li value=\"" + std::to_string(number) + "\">").c_str());
        } else {
            Put("\r\n<li>");
        }
        if (number >= 0) {
            m_lastNumber = number;
            m_numberKnown = TRUE;
        } else if (m_numberKnown) {
            // An entry without digits still counts as one item: after 3 it stands for 4, so a
            // following 5 needs no value.
            ++m_lastNumber;
        }
        return;
    }
    WriteEscaped(piece, length);
}

void CHTMLWriter::WriteEscaped(const char* piece, int length) {
    int start = 0;
    auto flush = [&](int end) {
        if (end > start) PutBytes(piece + start, static_cast<std::size_t>(end - start));
    };
    for (int i = 0; i < length; ++i) {
        // Unsigned, so that bytes from 0x80 up compare as 128 to 255 and can index the table.
        auto c = static_cast<unsigned char>(piece[i]);
        bool ordinary = (c >= 0x20 && c < 0x80 && c != '"' && c != '&' && c != '<' && c != '>') ||
                        c == '\t';
        if (ordinary) continue;
        // Writes the ordinary bytes gathered so far, then moves start past this byte, so that it
        // reaches the page only through its case below.
        flush(i);
        start = i + 1;
        switch (c) {
            case '\n': Put("<br>\r\n"); break;
            case '\f':
                Put("<hr>\r\n");
                m_atParagraphStart = TRUE;
                break;
            case '\r':
                if (para.alignment == 1) Put("</center><p>\r\n");
                Put("<p>\r\n");
                if (para.spaceAfter == 2 || para.spaceAfter == 3) Put("<p>\r\n");
                m_atParagraphStart = TRUE;
                break;
            case '"': Put("&quot;"); break;
            case '&': Put("&amp;"); break;
            case '<': Put("&lt;"); break;
            case '>': Put("&gt;"); break;
            default:
                if (c >= 0x80) {
                    int code = c < 0xA0 ? kCp1252High[c - 0x80] : c;
                    if (code != 0) Put(("&#" + std::to_string(code) + ";").c_str());
                }
                // Other control bytes have no place in HTML text: dropped.
                break;
        }
    }
    flush(length);
}
