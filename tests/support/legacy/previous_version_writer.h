#pragma once
// Writers of the previous version's workform files (".frm") and its
// settings file ("Bibrex3.ini"), for tests only. They build the bytes
// themselves, so a test that reads them checks the program's readers.
//
// A ".frm" file is a workform file at an earlier version: the common
// header (magic numbers 6091956 and 10141964 as int32, tags -1 and -1,
// kind 0x8004, the version, then title and comments as archive strings),
// the workform number (int16), the used-field set (6 bytes, bit n field n)
// and the names of fields 1..45 as archive strings; little-endian.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace legacytest {

struct PreviousWorkform {
    std::string title;
    std::int16_t number = 0;
    std::vector<int> fields;                  // used fields
    std::array<std::string, 45> names{};      // "" becomes "Field <n>"
    std::uint16_t version = 0x0200;
};

std::vector<std::uint8_t> WritePreviousWorkform(const PreviousWorkform& form);

// "Bibrex3.ini" with "[Application Options]" "Application Pathname" and
// "[Directories]" "Workform File Path" (a value left empty is left out),
// CR LF lines as the old program wrote them.
std::string WritePreviousSettings(const std::string& applicationPathname, const std::string& workformFilePath);

}  // namespace legacytest
