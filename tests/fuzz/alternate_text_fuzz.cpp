// Feeds arbitrary bytes to the alternate-text parser. Every entry it makes
// must be trimmed to alphanumerics at both ends, with a non-empty key.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/value/alternate_text.h"
#include "storage/value/text_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AlternateTextMap map;
    ParseAlternateText(std::string_view(reinterpret_cast<const char*>(data), size), map);
    for (const auto& [key, value] : map) {
        if (key.empty() || TrimToAlnum(key) != key || TrimToAlnum(value) != value) std::abort();
        if (key.size() + value.size() > 2047) std::abort();
    }
    return 0;
}
