/*
 * Keeps a list of font families free of duplicates and works out which tab stop gets the focus
 * next.
 */
#include "base/font_families.h"

#include <algorithm>

#include "platform/core/charset.h"

bool AddFontFamily(CStringArray& families, std::string_view name) {
    if (name.empty())
        return false;
    const bool present = std::any_of(families.begin(), families.end(), [&](const CString& f) {
        return f.size() == name.size() && charset::CompareNoCase(f, name) == 0;
    });
    if (present)
        return false;
    families.emplace_back(name);
    return true;
}

int NextTabStop(int count, int current, bool backwards) {
    if (count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return 0;
    // Both directions wrap: of 3 stops, 2 goes forward to 0 and 0 goes backwards to 2.
    if (backwards)
        return current == 0 ? count - 1 : current - 1;
    return current == count - 1 ? 0 : current + 1;
}
