/*
 * Builds fonts from point sizes and keeps them in the profile as a face name and a signed size.
 * Heights and points are converted with the screen's vertical resolution at 72 points to the inch,
 * so a stored size gives a matching height on a screen of another resolution.
 */
#include "base/profile_font.h"

#include <cstdint>
#include <optional>

#include "base/screen_metrics.h"
#include "platform/core/ui_services.h"

namespace {
const CString kFontName = "Font Name";
const CString kFontSize = "Font Size";
}  // namespace

// At 96 dpi, 10 points give 10 x -96 / 72 = -13.3, hence height -13.
LogFont MakeLogFont(std::string_view faceName, int points, bool bold, bool italic, bool underline) {
    LogFont font;
    font.faceName = CString(faceName.substr(0, kMaxFaceNameLength));
    // Negated inside the product, so the most negative size saturates too.
    font.height = MulDivRound(points, -GetScreenMetrics().dpiY, 72);
    font.weight = bold ? kFontWeightBold : kFontWeightNormal;
    font.italic = italic;
    font.underline = underline;
    return font;
}

LogFont GetDefaultGuiFont() { return MakeLogFont("MS Sans Serif", 8); }

int FontHeightToPoints(int height) { return MulDivRound(height, 72, GetScreenMetrics().dpiY); }

// Weight, italic and underline are not stored, so they are lost on the way through the profile.
void WriteProfileFont(std::string_view section, const LogFont& font) {
    IProfileStore& profile = ui::Profile();
    const CString s(section);
    profile.WriteString(s, kFontName, font.faceName);
    profile.WriteInt(s, kFontSize, FontHeightToPoints(font.height));
}

LogFont ReadProfileFont(std::string_view section) {
    IProfileStore& profile = ui::Profile();
    const CString s(section);
    const std::optional<CString> name = profile.GetString(s, kFontName);
    const int size = profile.GetInt(s, kFontSize).value_or(0);
    // In 64 bits: the magnitude of the smallest int does not fit an int.
    const std::int64_t points = size < 0 ? -std::int64_t(size) : std::int64_t(size);
    // A missing size was read as 0, which falls below the minimum and so selects the default font
    // too.
    if (!name || name->empty() || points < kMinFontPoints || points > kMaxFontPoints)
        return GetDefaultGuiFont();
    LogFont font;
    font.faceName = name->substr(0, kMaxFaceNameLength);
    // The signed size is used here, not its magnitude, so a stored -10 becomes height -13 at 96
    // dpi.
    font.height = MulDivRound(size, GetScreenMetrics().dpiY, 72);
    return font;
}
