#pragma once
// Configure Bibliography (command 33252), Configure Subject Bibliography
// (33253) and Configure Copy Special (32778) of a database document, apart
// from their windows. Each resolves its
// settings object first (DBDocument::GetBibliographySettings, object 2000;
// GetCopySpecialSettings, 2002), which may already store newly resolved
// settings; when that fails (no style) the command does nothing. The sheet
// (the window layer installs it as the prompt) edits a copy: OK stores it
// under its id, Cancel stores nothing.
//
//   sheet                     caption                       pages
//   kConfigureBibliography    5178 "Configure Bibliography" Reference List,
//                                                           Fields, Page Layout
//   (subject bibliography)    5199 "Configure Subject       Reference List,
//                             Bibliography"                 Fields, Page Layout,
//                                                           Subject Bibliography
//   kConfigureCopySpecial     5221 "Configure Copy Special" the same, Page
//                                                           Layout in copy-special
//                                                           mode (margins and page
//                                                           numbers disabled, kept)

#include <functional>

#include "bibliography/bibliography_settings.h"
#include "platform/core/types.h"

class DBDocument;

enum class BibliographySheet { kConfigureBibliography, kConfigureCopySpecial };

inline constexpr UINT kCaptionConfigureBibliography = 5178;
inline constexpr UINT kCaptionConfigureCopySpecial = 5221;
inline constexpr UINT kCaptionConfigureSubjectBibliography = 5199;

// Shows the sheet on settings (the object of its kind); true (settings read
// back) on OK.
using ConfigureBibliographyPrompt =
    std::function<bool(DBDocument& doc, BibliographySheet sheet, CBibliographySettings& settings)>;
// Installs prompt; returns the previous one. Without one the commands do
// nothing after resolving.
ConfigureBibliographyPrompt SetConfigureBibliographyPrompt(ConfigureBibliographyPrompt prompt);

// The sheet of the subject bibliography's settings (object 2001).
using ConfigureSubjectBibliographyPrompt = std::function<bool(DBDocument& doc, CSubjectBibliographySettings& settings)>;
ConfigureSubjectBibliographyPrompt SetConfigureSubjectBibliographyPrompt(ConfigureSubjectBibliographyPrompt prompt);

// The commands: TRUE when the sheet was confirmed and the settings stored.
BOOL RunConfigureBibliography(DBDocument& doc);
BOOL RunConfigureCopySpecial(DBDocument& doc);
BOOL RunConfigureSubjectBibliography(DBDocument& doc);
