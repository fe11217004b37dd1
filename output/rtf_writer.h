#pragma once
// CRTFWriter: formatted text as an RTF file a word processor opens.
//
// BeginDocument writes the header: the font table (from the installed font
// table provider, entry i is font number i + 1), the margins and the section
// start. Each paragraph is held until its CR arrives and is then written as
// one RTF paragraph: a paragraph definition ("\pard...") when its format
// changed (always in dialect 1), and each run of equal font in a character
// group of its own. File lines stay at most 80 characters: control words
// are never split, plain text is cut at the column (readers ignore the
// CR LF).
//
// Dialect 0 is written for "Microsoft Word" and "WordPerfect"; dialect 1
// ("WordPerfect 6.x") gives every paragraph its definition and writes tab
// stops relative to the left indent.
//
// Page numbers: a driver that saves a bibliography sets pageNumbersWanted
// before BeginDocument; when the page setup numbers its pages the header then
// restarts numbering at the first number and holds a header or footer group
// with the page field. Unasked (the clipboard, the citing run) no numbering
// is written, only "\titlepg" when the setup has a title page.
//
// Bytes 128-255 and the control bytes other than TAB, LF, FF and CR are
// written as "\'hh".

#include <vector>

#include "output/font_table.h"
#include "output/output_writer.h"
#include "storage/value/styled_string.h"

class CRTFWriter : public CFileOutputWriter {
    DECLARE_DYNAMIC(CRTFWriter)
public:
    // dialect 0 or 1. The font table comes from ui::FontTableProvider() when
    // fonts is nullptr.
    explicit CRTFWriter(int dialect, IFontTableProvider* fonts = nullptr);

    void BeginDocument() override;
    void EndDocument() override;
    // Writes the paragraph still held (one without CR) and closes an open
    // character group, then hands the bytes to the file.
    void EndBody() override;
    void WriteText(const char* piece, int length) override;

    // The page-number groups: the header group when the page setup puts the
    // number at the top (numberPosition 0), the footer group when at the
    // bottom (1); otherwise nothing. BeginDocument calls the one due when
    // page numbers were asked for.
    void WriteHeaderPageNumbers();
    void WriteFooterPageNumbers();

    int dialect() const { return m_dialect; }

    BOOL pageNumbersWanted = FALSE;

private:
    void LineBreak();
    void Token(const char* token, int length);
    void Token(const CString& token) { Token(token.data(), static_cast<int>(token.size())); }
    // A control word and its decimal number as one token.
    void NumberToken(const char* word, int value);
    void PlainText(const char* text, int length);
    void EscapedText(const char* text, int length);
    void WriteRun(const char* text, int length);
    void WriteParagraphDefinition();
    void OpenCharacterGroup();
    void FlushPendingText();
    void WritePageNumberGroup(const char* destination);
    // The font number of a face, 0 when the table lacks it.
    int FontNumber(const char* face) const;
    // Twice the size in points: the page font's size for super- and
    // subscript, else the current font's.
    int HalfPointSize() const;

    int m_dialect;
    IFontTableProvider* m_fonts;
    int m_budget = 80;
    BOOL m_atParagraphStart = TRUE;
    CFontSpec m_lastFont;
    CParaFormat m_lastPara;
    BOOL m_paragraphPending = TRUE;
    BOOL m_groupOpen = FALSE;
    std::vector<CFontTableEntry> m_fontTable;
    CStyledString m_pending;
    // The face FontNumber looked up last (exactly as asked) and its number.
    mutable CString m_lookedUpFace;
    mutable int m_lookedUpNumber = 0;
};
