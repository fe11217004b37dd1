#pragma once
// Text measurement for page composition: one interface, asked in twips, that
// composition (page_line.h) and drawing (page_canvas.h) share, so that layout
// can be tested with fixed metrics and printed with a real font engine.
//
// A font is named by CPageFontKey: the run flags of a CStyleRun (1 bold,
// 2 italic, 4 underline, 0x100 superscript, 0x200 subscript), the size in
// points and the face. Its character height h is PageFontHeight: 20 x points,
// or (583 x 20 x points - 500) / 1000 (integer division) for superscript and
// subscript (139 at 12 points), about 58 % of the size. A measurer makes the
// font with that height (|lfHeight|), bold weight 700 else 400, italic and
// underline from the flags.
//
// A face that is not installed is substituted, never refused: every key
// gives a font, so a cache of fonts holds one entry per key.

#include <cstdint>
#include <string_view>

#include "storage/value/style_run.h"

struct CPageFontKey {
    static constexpr int kFaceBytes = 32;

    CPageFontKey() = default;
    // The key of a run: its flags, point size and face.
    explicit CPageFontKey(const CStyleRun& run);
    CPageFontKey(std::uint16_t flags, int points, std::string_view face);

    std::string_view GetFace() const;
    void SetFace(std::string_view face);  // cut to 31 characters
    // The same key with the superscript and subscript bits cleared: the
    // full-size font that line metrics are measured with.
    CPageFontKey FullSize() const;

    // Equal flags, equal size and faces equal without regard to case.
    bool operator==(const CPageFontKey& other) const;
    bool operator!=(const CPageFontKey& other) const { return !(*this == other); }

    std::uint16_t flags = 0;     // kStyle... bits of style_run.h
    std::int16_t size = 0;       // points
    char face[kFaceBytes] = {};  // NUL-terminated
};

// The character height h of a key in twips (|lfHeight| of its font).
int PageFontHeight(const CPageFontKey& key);

// The vertical metrics of a font, in twips.
struct CTextMetrics {
    int height = 0;            // ascent + descent
    int ascent = 0;            // baseline below the top of the characters
    int externalLeading = 0;   // space the font asks for between lines
};

class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;
    // The metrics of the font of key.
    virtual CTextMetrics GetMetrics(const CPageFontKey& key) = 0;
    // The advance of length bytes (Windows-1252) of text in the font of key;
    // 0 for length <= 0.
    virtual int MeasureText(const CPageFontKey& key, const char* text, int length) = 0;
};

// Fixed metrics, for tests, bxdb and benchmarks: every character advances
// h / 2, ascent 4h / 5, height h, no external leading (12 points: 120 and
// 240, so a 8640-twip line holds 72 characters). It counts its calls.
class CFixedTextMeasurer : public ITextMeasurer {
public:
    CTextMetrics GetMetrics(const CPageFontKey& key) override;
    int MeasureText(const CPageFontKey& key, const char* text, int length) override;

    int metricsCalls = 0;
    int measureCalls = 0;
};
