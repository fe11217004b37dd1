#pragma once
// The fonts of composed pages on Qt: one QFont per font key (run flags,
// point size, face), made at the key's character height h in twips, with
// its metrics and the advance of every Windows-1252 character read once.
//
// A font is made with pixel size h on a device whose pixels are twips, so
// the metrics QFontMetricsF gives are twips too. Hinting is off so that the
// widths scale linearly with h and a page measures the same on every
// device it is drawn on (printer, PDF, preview at any zoom).
//
// A face that is not installed is not refused: fontconfig substitutes the
// nearest face (fonts-liberation2 gives faces metric-compatible with Times
// New Roman, Arial and Courier New), so every key gets exactly one entry and
// later lookups of the key find it.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <QFont>

#include "platform/core/types.h"

struct QtPageFont {
    // The key: run flags (1 bold, 2 italic, 4 underline, 0x100 superscript,
    // 0x200 subscript), size in points, face as asked for.
    std::uint16_t flags = 0;
    int size = 0;
    CString face;

    int h = 0;  // character height in twips (the font's pixel size)
    QFont font;
    // Metrics in twips, rounded to whole twips.
    int ascent = 0;
    int height = 0;           // ascent + descent
    int externalLeading = 0;  // never negative
    // The advance of each byte of program text, in twips (unrounded).
    std::array<double, 256> advances{};

    // The advance of text: the characters' advances added, then rounded.
    // Characters are placed one after another without kerning, so a run
    // measured in pieces is as wide as the pieces added up (to rounding).
    int Width(std::string_view text) const;
};

class QtPageFontCache {
public:
    // The font of a key, made on first use.
    const QtPageFont& Find(std::uint16_t flags, int size, std::string_view face);

    // The number of fonts made so far (one per key).
    std::size_t Count() const { return m_fonts.size(); }

    // The character height in twips of a key: 20 x size, or for superscript
    // and subscript (583 x 20 x size - 500) / 1000 (139 at 12 points).
    static int CharacterHeight(std::uint16_t flags, int size);

    // A font as the key asks for it (pixel size h, weight, slant,
    // underline, hinting off); exposed for the canvas that draws with it.
    static QFont MakeFont(std::uint16_t flags, int h, std::string_view face);

private:
    std::vector<std::unique_ptr<QtPageFont>> m_fonts;
    const QtPageFont* m_last = nullptr;  // the key asked for last: runs repeat it
};
