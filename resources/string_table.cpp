#include "resources/string_table.h"

#include <algorithm>
#include <iterator>

namespace resources {
namespace {

struct Entry {
    unsigned id;
    std::string_view text;
};

// Each line of the .inc file is BX_STRING(id, "text"); non-ASCII bytes are
// written as octal escapes of their Windows-1252 codes.
#define BX_STRING(id, text) {id, std::string_view(text, sizeof(text) - 1)},
constexpr Entry kTable[] = {
#include "resources/string_table.inc"
};
#undef BX_STRING

constexpr bool Sorted() {
    for (std::size_t i = 1; i < std::size(kTable); ++i)
        if (kTable[i - 1].id >= kTable[i].id) return false;
    return true;
}
static_assert(Sorted(), "string_table.inc must list each id once, in ascending order");

}  // namespace

std::optional<std::string_view> FindString(unsigned id) {
    auto it = std::lower_bound(std::begin(kTable), std::end(kTable), id,
                               [](const Entry& e, unsigned v) { return e.id < v; });
    if (it == std::end(kTable) || it->id != id) return std::nullopt;
    return it->text;
}

}  // namespace resources
