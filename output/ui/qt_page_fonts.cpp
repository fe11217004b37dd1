/*
 * Keeps one measured font for each combination of flags, size and face. Find makes an entry on
 * first request, taking its height from CharacterHeight and its QFont from MakeFont, and reads the
 * metrics and 256 advances once. Width then only adds up table values, without asking Qt again.
 */
#include "output/ui/qt_page_fonts.h"

#include <cmath>

#include <QFontMetricsF>

#include "framework/ui/qt_text.h"
#include "platform/core/charset.h"

namespace {

constexpr std::uint16_t kBold = 0x0001;
constexpr std::uint16_t kItalic = 0x0002;
constexpr std::uint16_t kUnderline = 0x0004;
constexpr std::uint16_t kRaisedOrLowered = 0x0100 | 0x0200;

// The face is compared without regard to case, so "Arial" and "ARIAL" share one entry; the flags
// must match in full.
bool SameKey(const QtPageFont& font, std::uint16_t flags, int size, std::string_view face) {
    return font.flags == flags && font.size == size && charset::CompareNoCase(font.face, face) == 0;
}

}  // namespace

int QtPageFont::Width(std::string_view text) const {
    double sum = 0;
    // Where char is signed, bytes from 0x80 up are negative; the cast keeps the index within 0 to
    // 255.
    for (char c : text) sum += advances[static_cast<unsigned char>(c)];
    return static_cast<int>(std::lround(sum));
}

int QtPageFontCache::CharacterHeight(std::uint16_t flags, int size) {
    const int full = 20 * size;
    if ((flags & kRaisedOrLowered) == 0) return full;
    // Integer arithmetic drops the fraction. At 10 points full is 200, and (116600 - 500) / 1000
    // gives 116.
    return (583 * full - 500) / 1000;
}

QFont QtPageFontCache::MakeFont(std::uint16_t flags, int h, std::string_view face) {
    QFont font(ToQString(CString(face)));
    // Qt accepts only pixel sizes above zero, so a size of 0 points still gets a font of 1.
    font.setPixelSize(h > 0 ? h : 1);
    font.setWeight((flags & kBold) != 0 ? QFont::Bold : QFont::Normal);
    font.setItalic((flags & kItalic) != 0);
    font.setUnderline((flags & kUnderline) != 0);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    // Outlines only: a bitmap face would not scale to the printer.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferQuality));
    return font;
}

const QtPageFont& QtPageFontCache::Find(std::uint16_t flags, int size, std::string_view face) {
    if (m_last != nullptr && SameKey(*m_last, flags, size, face)) return *m_last;
    for (const auto& font : m_fonts) {
        if (SameKey(*font, flags, size, face)) {
            m_last = font.get();
            return *font;
        }
    }
    auto font = std::make_unique<QtPageFont>();
    font->flags = flags;
    font->size = size;
    font->face = CString(face);
    font->h = CharacterHeight(flags, size);
    font->font = MakeFont(flags, font->h, face);
    const QFontMetricsF metrics(font->font);
    font->ascent = static_cast<int>(std::lround(metrics.ascent()));
    // The sum is rounded, not its parts: 10.4 + 2.4 gives 13, where rounding each first would give
    // 12.
    font->height = static_cast<int>(std::lround(metrics.ascent() + metrics.descent()));
    font->externalLeading = std::max(0, static_cast<int>(std::lround(metrics.leading())));
    for (int c = 0; c < 256; ++c) {
        const QString text = ToQString(CString(1, static_cast<char>(c)));
        // A byte that converts to no text takes up no width.
        font->advances[static_cast<std::size_t>(c)] = text.isEmpty() ? 0.0 : metrics.horizontalAdvance(text);
    }
    // Entries are held by pointer, so references handed out earlier and m_last stay valid when the
    // vector grows.
    m_fonts.push_back(std::move(font));
    m_last = m_fonts.back().get();
    return *m_last;
}
