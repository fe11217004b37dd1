#pragma once
// Text measurement on Qt: one QFont per font key (run flags, point size,
// face), made at the key's character height h (PageFontHeight) in twips,
// with its metrics and the advance of every Windows-1252 character read
// once when the font is made.
//
// A font is made with pixel size h, so on a surface whose units are twips
// its metrics are twips too. Hinting is off so that widths scale linearly
// with h and a page measures the same on every device it is drawn on
// (printer, PDF, preview at any zoom). Characters are placed one after
// another without kerning: the width of a text is its characters' advances
// added, rounded once.
//
// A face that is not installed is not refused: fontconfig substitutes the
// nearest face (fonts-liberation2 gives faces metric-compatible with Times
// New Roman, Arial and Courier New), so every key gets exactly one entry and
// later lookups of the key find it.

#include <array>
#include <memory>
#include <vector>

#include <QFont>

#include "output/text_measurer.h"

struct QtPageFont {
    CPageFontKey key;
    int h = 0;  // character height in twips: the font's pixel size
    QFont font;
    CTextMetrics metrics;  // rounded to whole twips
    // The advance of each byte of program text, in twips (unrounded).
    std::array<double, 256> advances{};

    int Width(const char* text, int length) const;
};

class QtTextMeasurer : public ITextMeasurer {
public:
    CTextMetrics GetMetrics(const CPageFontKey& key) override { return Find(key).metrics; }
    int MeasureText(const CPageFontKey& key, const char* text, int length) override {
        return Find(key).Width(text, length);
    }

    // The font of a key, made on first use.
    const QtPageFont& Find(const CPageFontKey& key);
    // The number of fonts made so far (one per key).
    std::size_t Count() const { return m_fonts.size(); }

    // A font as key asks for it at height h: pixel size h, bold weight or
    // normal, italic and underline from the flags, hinting and kerning off.
    static QFont MakeFont(const CPageFontKey& key, int h);

private:
    std::vector<std::unique_ptr<QtPageFont>> m_fonts;
    const QtPageFont* m_last = nullptr;  // runs of a text mostly repeat the key asked last
};
