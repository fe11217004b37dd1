/*
 * Copies and compares the font and paragraph formats that writers hold, and turns a font's style
 * bits into style-run flags. Both font constructors end in SetFace, so the face is cut to fit and
 * NUL-ended from the start. The comparisons leave out what is not in use: style bits above the low
 * 16, and tab entries past the count.
 */
#include "output/font_spec.h"

#include <cstring>

#include "platform/core/charset.h"

int FontStyleToRunFlags(int style) {
    // Style 0x41 (bold, subscript) gives 0x201: 0x41 >> 5 is 2, moved up to 0x200. The mask drops
    // bits from 7 up.
    return (style & 7) | (((style >> 5) << 8) & 0x300);
}

CFontSpec::CFontSpec() : CFontSpec("Times New Roman", 0, 12) {}

CFontSpec::CFontSpec(const char* faceName, int styleBits, int points)
    : face{}, style(styleBits), size(points) {
    SetFace(faceName);
}

void CFontSpec::SetFace(const char* faceName) {
    std::size_t n = faceName != nullptr ? std::strlen(faceName) : 0;
    if (n > kFaceSize - 1) n = kFaceSize - 1;
    // faceName may be this object's own face: memmove copes with the overlap.
    std::memmove(face, faceName, n);
    face[n] = '\0';
}

bool CFontSpec::operator==(const CFontSpec& other) const {
    return charset::CompareNoCase(face, other.face) == 0 && (style & 0xFFFF) == (other.style & 0xFFFF) &&
           size == other.size;
}

bool CParaFormat::operator==(const CParaFormat& other) const {
    if (leftIndent != other.leftIndent || rightIndent != other.rightIndent ||
        firstIndent != other.firstIndent || alignment != other.alignment ||
        lineSpacing != other.lineSpacing || spaceAfter != other.spaceAfter) {
        return false;
    }
    // A count out of range is read as far as the entries go.
    int count = tabCount < 0 ? 0 : (tabCount > kMaxTabs ? kMaxTabs : tabCount);
    for (int i = 0; i < count; ++i) {
        if (tabs[i].position != other.tabs[i].position || tabs[i].type != other.tabs[i].type) {
            return false;
        }
    }
    return true;
}
