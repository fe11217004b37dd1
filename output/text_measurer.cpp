/*
 * Names fonts by flags, size and face, and derives their heights and a set of fixed metrics from
 * those keys. Metrics and widths both go through PageFontHeight, so raised and lowered text
 * shrinks alike in each.
 */
#include "output/text_measurer.h"

#include <algorithm>
#include <cstring>

#include "platform/core/charset.h"

CPageFontKey::CPageFontKey(const CStyleRun& run)
    : flags(run.flags), size(run.pointSize) {
    SetFace(run.GetFace());
}

CPageFontKey::CPageFontKey(std::uint16_t runFlags, int points, std::string_view faceName)
    : flags(runFlags), size(static_cast<std::int16_t>(points)) {
    SetFace(faceName);
}

std::string_view CPageFontKey::GetFace() const {
    // The bounded search stays inside the array even when no NUL is in it.
    return std::string_view(face, ::strnlen(face, kFaceBytes));
}

void CPageFontKey::SetFace(std::string_view faceName) {
    faceName = faceName.substr(0, faceName.find('\0'));
    // One byte is held back, so the cleared array always ends in NUL.
    std::size_t n = std::min<std::size_t>(faceName.size(), kFaceBytes - 1);
    std::memset(face, 0, sizeof face);
    std::memcpy(face, faceName.data(), n);
}

CPageFontKey CPageFontKey::FullSize() const {
    CPageFontKey key = *this;
    key.flags = static_cast<std::uint16_t>(flags & ~(kStyleSuperscript | kStyleSubscript));
    return key;
}

bool CPageFontKey::operator==(const CPageFontKey& other) const {
    return flags == other.flags && size == other.size &&
           charset::CompareNoCase(GetFace(), other.GetFace()) == 0;
}

int PageFontHeight(const CPageFontKey& key) {
    int full = 20 * key.size;
    if ((key.flags & (kStyleSuperscript | kStyleSubscript)) != 0) {
        // Size 0 gives -500 / 1000, which truncates to 0.
        return (583 * full - 500) / 1000;
    }
    return full;
}

CTextMetrics CFixedTextMeasurer::GetMetrics(const CPageFontKey& key) {
    ++metricsCalls;
    int h = PageFontHeight(key);
    return CTextMetrics{h, 4 * h / 5, 0};
}

int CFixedTextMeasurer::MeasureText(const CPageFontKey& key, const char* /*text*/, int length) {
    ++measureCalls;
    if (length <= 0) return 0;
    // The half height is truncated before multiplying: at 139 it is 69, so ten characters take
    // 690, however the text is split.
    return length * (PageFontHeight(key) / 2);
}
