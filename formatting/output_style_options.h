#pragma once
// The style editor's profile settings, section "OutputStyle Options". The
// key names are FROZEN: users' profiles hold them.
//
//   "Default Font Name"  string   "Times New Roman"  face of template and
//                                 punctuation text that has none of its own;
//                                 text left in it is stored without a face
//   "Default Font Size"  integer  10                 the same for the size
//   "View Invisibles"    integer  0                  nonzero: the editor
//                                 shows invisible characters of templates

#include <string_view>

#include "base/settings.h"

namespace profile {
inline constexpr std::string_view kOutputStyleOptions = "OutputStyle Options";
}

extern CStringSetting g_StyleDefaultFontName;  // "Default Font Name", "Times New Roman"
extern CIntSetting g_StyleDefaultFontSize;     // "Default Font Size", 10 (points)
extern CIntSetting g_StyleViewInvisibles;      // "View Invisibles", 0

// Forgets the cached values above (after the profile was reset).
void ResetOutputStyleOptions();
