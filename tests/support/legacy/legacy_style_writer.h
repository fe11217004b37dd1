#pragma once
// Writes output style files of the older versions 1022 to 1024, for tests
// of the upgrade on open (and for the converters that read older files).
//
// Differences from the current layout (1025), as the older programs wrote
// them:
//   1024  the in-text section has no sort order byte
//   1022, 1023  no sort order byte; every template section (the in-text one and
//         each section image) holds three title records (fields 4, 11, 32)
//         and then the journal record in its old form: a byte (ignored on
//         reading), the title case byte, an empty string; the file ends after
//         the section records (no layout)
// Everything else (header, journal list path, section records, the option
// records' own forms) is as in the current layout.

#include <cstdint>
#include <utility>
#include <vector>

#include "formatting/output_style_section.h"
#include "formatting/ref_list_settings.h"
#include "platform/core/types.h"

namespace legacy {

struct LegacyStyle {
    CString title;
    CString comments;
    CString journalListPath;  // written as given
    CInTextSection inText;
    // Written in this order (numbers may repeat).
    std::vector<std::pair<std::uint16_t, COutputStyleSection>> sections;
    CRefListSettings layout;  // written from 1024 on
};

// The bytes of a style file of version (1023 or 1024).
std::vector<BYTE> WriteLegacyStyle(std::uint16_t version, LegacyStyle& style);

// One section image in the layout of version.
std::vector<BYTE> WriteLegacySectionImage(std::uint16_t version, COutputStyleSection& section);

}  // namespace legacy
