#pragma once
// CPageWriter: the output writer behind printing and print preview. It
// gathers the pieces the formatting engine writes, hands them to its page
// composer (page_composer.h) paragraph by paragraph, and serves the composed
// pages as a page source (page_source.h): the page count, whether the
// document is complete, composing until a page is final, and drawing a page
// with its page number.
//
// Life of one print or preview run:
//
//   BeginPrinting(measurer, printer)       the text area from the margins
//     -> BeginDocument -> BeginBody -> writes ... -> EndBody -> EndDocument
//        (pages are drawn as they become final; MakePageFinal drives the
//         feed, when one is set, until they are)
//   -> EndPrinting                          the temporary page file is removed
//
// Pieces are gathered until a TAB, LF, FF or CR ends one; text after the
// last control character goes to the composer at EndBody. An LF starts
// line-break mode: the paragraph's first-line indent is 0 until the next CR,
// which restores it.

#include "output/output_writer.h"
#include "output/page_source.h"
#include "output/printer_geometry.h"
#include "output/text_measurer.h"

class CPageComposer;
class CStyledString;

class CPageWriter : public COutputWriter, public IPageSource {
    DECLARE_DYNAMIC(CPageWriter)
public:
    // Font "Times New Roman", 0, 12; empty paragraph format; default page
    // setup; not complete; nothing pending.
    CPageWriter();
    ~CPageWriter() override;
    CPageWriter(const CPageWriter&) = delete;
    CPageWriter& operator=(const CPageWriter&) = delete;

    // Sets up composition on printer with the page setup's margins, measured
    // from the paper's edges; measurer (kept by the caller until
    // EndPrinting) measures text. Throws CUserException after a message
    // naming the margins and the paper when they leave no text area, and
    // the CFileException of the temporary page file when it cannot be made.
    void BeginPrinting(ITextMeasurer& measurer, const CPrinterGeometry& printer);
    // The composer's End: the temporary page file is removed.
    void EndPrinting();
    // The feed MakePageFinal drives (kept by the caller; nullptr: none).
    void SetFeed(IPageFeed* feed) { m_feed = feed; }

    void BeginDocument() override;
    void EndDocument() override;
    void EndBody() override;
    void WriteText(const char* piece, int length) override;

    int PageCount() const override;
    BOOL IsComplete() const override { return m_bComplete; }
    bool MakePageFinal(int pageNumber) override;
    void DrawPage(int pageNumber, IPageCanvas& canvas) override { PrintPage(canvas, pageNumber); }
    RECT PaperRect() const override;

    // Draws page pageNumber (from 1) with its number; it must be stored.
    void PrintPage(IPageCanvas& canvas, int pageNumber);
    // The text area of the run, in page coordinates.
    const RECT& TextArea() const { return m_textArea; }
    // The composer, for tests and bxdb.
    CPageComposer& Composer() { return *m_composer; }

private:
    void FlushPending();
    void DrawPageNumber(IPageCanvas& canvas, int pageNumber, bool atTop);

    BOOL m_bComplete = FALSE;
    CStyledString* m_pending;
    CPageComposer* m_composer;
    ITextMeasurer* m_measurer = nullptr;
    IPageFeed* m_feed = nullptr;
    CPrinterGeometry m_printer;
    RECT m_textArea;
    BOOL m_bLineBreakMode = FALSE;
    int m_savedFirstIndent = 0;
    // The font of page numbers: made on first use, it keeps the face and
    // size of the first number drawn.
    CPageFontKey m_numberFont;
    BOOL m_bNumberFontMade = FALSE;
};
