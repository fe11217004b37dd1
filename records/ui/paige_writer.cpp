/*
 * Appends formatted text to a styled-text control, piece by piece, always at its end.
 * BeginDocument takes the page setup's font; after that the writer's font and para settings are
 * read at each write, so a caller sets them before calling WriteText. One flag, m_bParagraphStart,
 * links the calls: it makes the next piece apply the paragraph format first.
 */
#include "records/ui/paige_writer.h"

#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextOption>
#include <string_view>

#include "base/screen_metrics.h"
#include "platform/ui/styled_text_control.h"

IMPLEMENT_DYNAMIC(CPaigeWriter, COutputWriter)

CPaigeWriter::CPaigeWriter(CStyledTextControl& control) : m_control(control) {}

unsigned CPaigeWriter::EngineStyleOf(int fontStyle) {
    unsigned word = static_cast<unsigned>(fontStyle) & (kFontBold | kFontItalic | kFontUnderline);
    if ((fontStyle & kFontSuperscript) != 0) word |= kEngineSuperscript;
    if ((fontStyle & kFontSubscript) != 0) word |= kEngineSubscript;
    return word;
}

int CPaigeWriter::TwipsToPixels(int twips) {
    // Multiplies in 64 bits so that a large length cannot overflow before the division. At 96 dpi
    // 720 twips give 48 pixels, and 10 twips give 0.
    return static_cast<int>(static_cast<long long>(twips) * GetScreenMetrics().dpiX / 1440);
}

void CPaigeWriter::BeginDocument() {
    m_control.DeleteRange(0, m_control.GetTextLength());
    m_control.SetInsertionFormat(m_control.StyleFormat(page.font.face, page.font.size, 0));
    m_bParagraphStart = true;
}

void CPaigeWriter::ApplyParagraphFormat() {
    QTextCursor cursor(m_control.document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat format;
    const int first = TwipsToPixels(para.firstIndent);
    format.setLeftMargin(TwipsToPixels(para.leftIndent));
    format.setRightMargin(TwipsToPixels(para.rightIndent));
    // The first-line indent counts from the left margin: at 96 dpi, a left indent of 720 and a
    // first indent of -360 start the first line at 24 pixels and the rest at 48.
    format.setTextIndent(first);
    switch (para.alignment) {
    case 1: format.setAlignment(Qt::AlignHCenter); break;
    case 2: format.setAlignment(Qt::AlignRight); break;
    default: format.setAlignment(Qt::AlignLeft); break;
    }
    // Qt takes a percentage: code 0 gives 100, code 1 gives 150, code 2 gives 200.
    format.setLineHeight(100.0 * (para.lineSpacing + 2) / 2, QTextBlockFormat::ProportionalHeight);
    format.setBottomMargin(para.spaceAfter > 0 ? TwipsToPixels(para.spaceAfter * 120) : 0);
    QList<QTextOption::Tab> tabs;
    for (int i = 0; i < para.tabCount && i < CParaFormat::kMaxTabs; ++i) {
        const CTabStop& stop = para.tabs[static_cast<std::size_t>(i)];
        QTextOption::TabType type = QTextOption::LeftTab;
        if (stop.type == 1) type = QTextOption::CenterTab;
        else if (stop.type == 2) type = QTextOption::RightTab;
        else if (stop.type == 3) type = QTextOption::DelimiterTab;
        tabs.append(QTextOption::Tab(TwipsToPixels(stop.position), type, stop.type == 3 ? QChar('.') : QChar()));
    }
    format.setTabPositions(tabs);
    cursor.setBlockFormat(format);
}

void CPaigeWriter::WriteText(const char* piece, int length) {
    if (length <= 0) return;
    if (m_bParagraphStart) ApplyParagraphFormat();
    // Taken before the insertion, because the style must cover just the new piece.
    const long start = m_control.GetTextLength();
    m_control.InsertText(std::string_view(piece, static_cast<std::size_t>(length)), start);
    m_control.SetRangeStyle(start, start + length, font.face, font.size, EngineStyleOf(font.style));
    m_bParagraphStart = piece[length - 1] == '\r';
}

void CPaigeWriter::EndDocument() {
    m_control.horizontalScrollBar()->setValue(0);
    m_control.verticalScrollBar()->setValue(0);
    m_control.SetSel(0, 0, true);
    m_control.viewport()->update();
}
