#pragma once
// The value types every output writer holds: the font of the text written
// next (CFontSpec), the format of the paragraph written next (CParaFormat)
// and the page setup (CPageSetup: margins, page numbering, the document's
// default font and paragraph format). Lengths are twips (1440 to the inch);
// font sizes are whole points. None of them has a stored form of its own:
// the bibliography settings keep the values that are copied into them.

#include <array>

#include "platform/core/types.h"

// Style bits of a CFontSpec. Bold, italic and underline are those of a style
// run; superscript and subscript are not (a run uses 0x100 and 0x200).
enum : int {
    kFontBold = 0x01,
    kFontItalic = 0x02,
    kFontUnderline = 0x04,
    kFontSuperscript = 0x20,
    kFontSubscript = 0x40,
};

// The run flags (1 bold, 2 italic, 4 underline, 0x100 superscript, 0x200
// subscript) of a font style, for writers that turn the current font back
// into a style run: bits 0-2 stay, bits 5 and 6 move to 0x100 and 0x200.
int FontStyleToRunFlags(int style);

struct CFontSpec {
    static constexpr int kFaceSize = 32;  // NUL included

    // "Times New Roman", style 0, 12 points.
    CFontSpec();
    // Copies face (longer names are cut to 31 characters) and sets style and
    // size.
    CFontSpec(const char* faceName, int style, int size);

    // Sets the face, cut to 31 characters.
    void SetFace(const char* faceName);

    // Two fonts differ when the faces differ (without regard to letter case),
    // or the styles (low 16 bits) differ, or the sizes differ.
    bool operator==(const CFontSpec& other) const;
    bool operator!=(const CFontSpec& other) const { return !(*this == other); }

    char face[kFaceSize];
    int style;  // only the low 16 bits are read
    int size;   // points
};

struct CTabStop {
    int position = 0;  // twips from the left edge of the text area
    int type = 0;      // 0 left, 1 centred, 2 right, 3 decimal
};

struct CParaFormat {
    static constexpr int kMaxTabs = 20;

    // All six values 0, no tab stops in use, every tab entry {0, 0}.
    CParaFormat() = default;

    // Formats differ when any of the six values differ, or when a tab entry
    // below this format's tabCount differs from the other's entry at the
    // same index. The tab counts are not compared, so the comparison is not
    // symmetric: a format with fewer stops equals one whose first stops
    // match its own.
    bool operator==(const CParaFormat& other) const;
    bool operator!=(const CParaFormat& other) const { return !(*this == other); }

    int leftIndent = 0;   // twips
    int rightIndent = 0;  // twips
    int firstIndent = 0;  // twips, added to the left indent on the first line
    int alignment = 0;    // 0 left, 1 centred, 2 right, 3 justified
    int lineSpacing = 0;  // 0 single, 1 one and a half, 2 double
    int spaceAfter = 0;   // 0 none; 1, 2 or 3 steps of space after the paragraph
    int tabCount = 0;     // stops in use, 0 to 20
    // Entries at and after tabCount stay in the object but are not in use.
    std::array<CTabStop, kMaxTabs> tabs{};
};

struct CPageSetup {
    int leftMargin = 1800;    // twips
    int topMargin = 1440;
    int rightMargin = 1800;
    int bottomMargin = 1440;
    BOOL pageNumbers = FALSE;  // pages carry a page number
    int firstPageNumber = 1;   // page k (from 1) shows firstPageNumber + k - 1
    BOOL titlePage = FALSE;    // the first page shows no number
    int numberPosition = 0;    // 0 header (top margin), 1 footer (bottom margin)
    int numberAlignment = 1;   // 0 left, 1 centred, 2 right
    CFontSpec font;            // the document's default font
    CParaFormat para;          // the paragraph format in force when the body begins
};
