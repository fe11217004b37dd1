/*
 * Gathers styled text pieces into one pending string, hands it to the composer when a piece ends
 * in a control character, and draws the composed pages with their numbers. BeginPrinting must come
 * before the first write, since it gives the composer its measurer and text area. While
 * MakePageFinal waits for a page it pulls the feed, whose writes come back through WriteText, so
 * the page count can grow inside that loop. The format in para is read at each hand-over, so the
 * order of flushing and indent changes matters.
 */
#include "output/page_writer.h"

#include <algorithm>
#include <string>

#include "output/page_composer.h"
#include "platform/core/exceptions.h"
#include "platform/core/ui_services.h"
#include "storage/value/styled_string.h"

IMPLEMENT_DYNAMIC(CPageWriter, COutputWriter)

CPageWriter::CPageWriter() : m_pending(new CStyledString), m_composer(new CPageComposer) {}

CPageWriter::~CPageWriter() {
    delete m_composer;
    delete m_pending;
}

void CPageWriter::BeginPrinting(ITextMeasurer& measurer, const CPrinterGeometry& printer) {
    const RECT area = printer.PrintableTwips();
    const CPrinterGaps gaps = printer.GapsTwips();
    // Margins are measured from the paper's edges, not from the printable
    // area.
    RECT text{area.left + page.leftMargin - gaps.left, area.top + page.topMargin - gaps.top,
              area.right + gaps.right - page.rightMargin, area.bottom + gaps.bottom - page.bottomMargin};
    // Margins that meet or cross empty the rectangle: on 12240 twips without gaps, left 7000 and
    // right 6000 give left 7000 and right 6240. The check precedes the member assignments, so a
    // throw leaves the run's fields as they were.
    if (text.IsEmpty()) {
        RECT paper = printer.PaperTwips();
        CString message = "The margins (left " + std::to_string(page.leftMargin) + ", right " +
                          std::to_string(page.rightMargin) + ", top " + std::to_string(page.topMargin) +
                          ", bottom " + std::to_string(page.bottomMargin) +
                          " twips) leave no room for text on the " + printer.paperName + " paper (" +
                          std::to_string(paper.Width()) + " x " + std::to_string(paper.Height()) +
                          " twips). Make the margins smaller in the page layout.";
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        throw CUserException();
    }
    m_measurer = &measurer;
    m_printer = printer;
    m_textArea = text;
    m_pending->Empty();
    m_bComplete = FALSE;
    m_bLineBreakMode = FALSE;
    m_composer->Begin(measurer, text);
}

void CPageWriter::EndPrinting() { m_composer->End(); }

void CPageWriter::BeginDocument() { m_bComplete = FALSE; }

void CPageWriter::EndDocument() { m_bComplete = TRUE; }

void CPageWriter::FlushPending() {
    if (m_pending->IsEmpty()) return;
    CStyledString text;
    // Emptied before the call, so an exception from AddText cannot leave the text behind to be
    // added twice.
    std::swap(text, *m_pending);
    m_composer->AddText(text, para);
}

void CPageWriter::EndBody() {
    FlushPending();
    m_composer->EndBody();
}

void CPageWriter::WriteText(const char* piece, int length) {
    if (length < 1) return;
    CStyleRun run(static_cast<std::uint16_t>(FontStyleToRunFlags(font.style)), font.size, font.face, length);
    m_pending->AppendRun(piece, length, run);
    // Only the last byte decides; a control character inside a piece does not flush.
    switch (piece[length - 1]) {
        case '\t':
        case '\f':
            FlushPending();
            break;
        case '\n':
            FlushPending();
            // A second LF in the paragraph must not save the indent again, or the 0 set here would
            // replace the real value. With firstIndent -720, the first LF saves -720 and the CR
            // restores it.
            if (!m_bLineBreakMode) {
                m_savedFirstIndent = para.firstIndent;
                para.firstIndent = 0;
                m_bLineBreakMode = TRUE;
            }
            break;
        case '\r':
            // Flushed before the indent is restored, so the text after the last LF still goes out
            // with indent 0.
            FlushPending();
            if (m_bLineBreakMode) {
                para.firstIndent = m_savedFirstIndent;
                m_bLineBreakMode = FALSE;
            }
            break;
        default:
            break;
    }
}

int CPageWriter::PageCount() const { return m_composer->PageCount(); }

bool CPageWriter::MakePageFinal(int pageNumber) {
    auto isFinal = [&] {
        // The last stored page can still change while the body is open: with 3 pages stored, page
        // 2 is final and page 3 is not until EndBody.
        return pageNumber < PageCount() || (m_composer->IsBodyEnded() && pageNumber <= PageCount());
    };
    while (!isFinal() && !m_bComplete && m_feed != nullptr && m_feed->Next()) {
    }
    // Page 0 would pass isFinal as soon as one page is stored, hence the lower bound.
    return pageNumber >= 1 && isFinal();
}

RECT CPageWriter::PaperRect() const { return m_printer.PaperTwips(); }

void CPageWriter::PrintPage(IPageCanvas& canvas, int pageNumber) {
    bool numbered = page.pageNumbers && (!page.titlePage || pageNumber != 1);
    if (numbered && page.numberPosition == 0) DrawPageNumber(canvas, pageNumber, true);
    const CStyledPage& stored = m_composer->GetPage(pageNumber - 1);
    stored.Draw(canvas, m_composer->Fonts());
    if (numbered && page.numberPosition == 1) DrawPageNumber(canvas, pageNumber, false);
}

void CPageWriter::DrawPageNumber(IPageCanvas& canvas, int pageNumber, bool atTop) {
    if (!m_bNumberFontMade) {
        m_numberFont = CPageFontKey(0, page.font.size, page.font.face);
        m_bNumberFontMade = TRUE;
    }
    // The height h limits the 720 twips used below: with h 276, a top margin of 1440 puts the
    // number at 720, while a margin of 800 puts it at 524, so it ends where the text area starts.
    const int h = m_composer->Fonts().Lookup(m_numberFont).metrics.height;
    const RECT area = m_printer.PrintableTwips();
    const CPrinterGaps gaps = m_printer.GapsTwips();
    // The number's top lies 720 twips below the paper's top edge, or higher
    // when the top margin leaves less room; the footer's bottom likewise.
    RECT rect{area.left + page.leftMargin - gaps.left, area.top + std::min(page.topMargin - h, 720) - gaps.top,
              area.right + gaps.right - page.rightMargin,
              area.bottom + gaps.bottom - std::min(page.bottomMargin - h, 720)};
    std::string number = std::to_string(page.firstPageNumber + pageNumber - 1);
    CPageFontKey previous = canvas.SelectFont(m_numberFont);
    canvas.DrawTextInRect(rect, number.data(), static_cast<int>(number.size()), page.numberAlignment, !atTop);
    canvas.SelectFont(previous);
}
