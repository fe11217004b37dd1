/*
 * Defines the output style options with their defaults, among them Times New Roman at size 10, and
 * resets them all in one call.
 */
#include "formatting/output_style_options.h"

CStringSetting g_StyleDefaultFontName(profile::kOutputStyleOptions, "Default Font Name", "Times New Roman");
constinit CIntSetting g_StyleDefaultFontSize(profile::kOutputStyleOptions, "Default Font Size", 10);
constinit CIntSetting g_StyleViewInvisibles(profile::kOutputStyleOptions, "View Invisibles", 0);

void ResetOutputStyleOptions() {
    g_StyleDefaultFontName.Reset();
    g_StyleDefaultFontSize.Reset();
    g_StyleViewInvisibles.Reset();
}
