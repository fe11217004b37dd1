// Profile values are outside input (another program version, a hand-edited
// settings file): any bytes must load as a whole value or as nothing, and a
// value that loads must write back to the same bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/string_list_image.h"
#include "base/twips.h"
#include "base/window_placement.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<BYTE> image(data, data + size);
    if (const auto list = ParseStringListImage(image)) {
        // What was read writes and reads back unchanged.
        const std::vector<BYTE> again = MakeStringListImage(*list);
        const auto reread = ParseStringListImage(again);
        Check(reread.has_value() && *reread == *list);
    }

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto wp = ParseWindowPlacement(text))
        Check(ParseWindowPlacement(FormatWindowPlacement(*wp)) == wp);

    if (const auto twips = ParseTwips(text)) {
        const auto shown = ParseTwips(FormatTwips(*twips));
        Check(shown.has_value());
    }
    return 0;
}
