#pragma once
// CHTMLWriter: formatted text as a simple HTML page. BeginBody writes a
// fixed head, each paragraph ends with "<p>", bold, italic, underline,
// superscript and subscript become tags, centred paragraphs are put in
// <center>, and a reference list whose entries start with a tab-separated
// number column (TAB, number, TAB, text) becomes an ordered list. Fonts,
// sizes, indents and the page setup leave no mark.
//
// The list numbers its items itself, so the number piece is dropped; its
// first run of digits still decides the numbering: <ol start="N"> when the
// first entry is not 1, <li value="N"> when an entry is not the one before
// plus one (a list 1, 2, 3 is written without either).
//
// Bytes 128-255 are read as Windows-1252: "&#N;" of the character they stand
// for (0x93 "&#8220;", 0xE9 "&#233;"); the five bytes without a character
// and the control bytes other than TAB, LF, FF and CR are dropped. EndBody
// closes style tags still open before the list and the body end.

#include <cstring>

#include "output/output_writer.h"

class CHTMLWriter : public CFileOutputWriter {
    DECLARE_DYNAMIC(CHTMLWriter)
public:
    CHTMLWriter() = default;

    // Closes an owned file.
    void EndDocument() override;
    // Writes the head; forgets any list and lone TAB of an earlier document.
    void BeginBody() override;
    // Closes open style tags and the list, then writes the end.
    void EndBody() override;
    void WriteText(const char* piece, int length) override;

private:
    void Put(const char* text) { PutBytes(text, std::strlen(text)); }
    void WriteStyleChange(int style);
    void WriteEscaped(const char* piece, int length);

    CFontSpec m_lastFont;
    BOOL m_listOpen = FALSE;
    BOOL m_atParagraphStart = TRUE;
    BOOL m_tabPending = FALSE;
    int m_lastNumber = 0;     // the number of the last list entry
    BOOL m_numberKnown = FALSE;
};
