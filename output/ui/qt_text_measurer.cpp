/*
 * Measures text from tables filled once for each font key. GetMetrics and MeasureText both go
 * through Find, which makes the font on first request, and QtPageCanvas draws with the same
 * entries, so composed and drawn widths agree.
 */
#include "output/ui/qt_text_measurer.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

#include "framework/ui/qt_text.h"

// Rounding happens once, after adding: three advances of 100.4 give 301, not 300. A length of zero
// or less gives 0.
int QtPageFont::Width(const char* text, int length) const {
    double sum = 0;
    for (int i = 0; i < length; ++i) sum += advances[static_cast<unsigned char>(text[i])];
    return static_cast<int>(std::lround(sum));
}

QFont QtTextMeasurer::MakeFont(const CPageFontKey& key, int h) {
    QFont font(ToQString(CString(key.GetFace())));
    // Qt accepts only pixel sizes above zero.
    font.setPixelSize(std::max(h, 1));
    font.setWeight((key.flags & kStyleBold) != 0 ? QFont::Bold : QFont::Normal);
    font.setItalic((key.flags & kStyleItalic) != 0);
    font.setUnderline((key.flags & kStyleUnderline) != 0);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    // Outlines only: a bitmap face would not scale to the printer.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferQuality));
    return font;
}

const QtPageFont& QtTextMeasurer::Find(const CPageFontKey& key) {
    // Checking the last key first spares the linear search while a run of text keeps its font.
    if (m_last != nullptr && m_last->key == key) return *m_last;
    for (const auto& font : m_fonts) {
        if (font->key == key) {
            m_last = font.get();
            return *font;
        }
    }
    auto font = std::make_unique<QtPageFont>();
    font->key = key;
    font->h = PageFontHeight(key);
    font->font = MakeFont(key, font->h);
    const QFontMetricsF metrics(font->font);
    font->metrics.ascent = static_cast<int>(std::lround(metrics.ascent()));
    font->metrics.height = static_cast<int>(std::lround(metrics.ascent() + metrics.descent()));
    // A font may report negative leading; it counts as none.
    font->metrics.externalLeading = std::max(0, static_cast<int>(std::lround(metrics.leading())));
    for (int c = 0; c < 256; ++c) {
        const QString text = ToQString(CString(1, static_cast<char>(c)));
        font->advances[static_cast<std::size_t>(c)] = text.isEmpty() ? 0.0 : metrics.horizontalAdvance(text);
    }
    // After the move the local pointer is null, so m_last is taken from the vector. The font
    // itself does not move, which keeps earlier references valid.
    m_fonts.push_back(std::move(font));
    m_last = m_fonts.back().get();
    return *m_last;
}
