#pragma once
// The program's string table: message and caption texts by id, as
// Windows-1252 bytes. The texts are in string_table.inc, one line per id,
// kept in ascending id order.

#include <optional>
#include <string_view>

namespace resources {

// The text of string id, or nothing when the table has no such id.
std::optional<std::string_view> FindString(unsigned id);

}  // namespace resources
