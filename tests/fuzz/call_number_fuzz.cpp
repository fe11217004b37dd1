// Call numbers come from imported records: any bytes must give a key
// without a fault, and the key must keep its documented shape.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/value/call_number.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CString key = MakeCallNumberSortKey(text);
    Check(key.size() <= kMaxCallNumberKey);
    Check(key.empty() == text.empty());
    if (!key.empty()) Check(key[0] == 'C' || key[0] == 'D' || key[0] == 'O');

    CCallNumberTokenList list;
    TokenizeCallNumber(text, list);
    Check(list.count <= kMaxCallNumberTokens);
    Check(list.text.size() <= text.size());
    std::size_t previousEnd = 0;
    for (std::size_t i = 0; i < list.count; ++i) {
        const CCallNumberToken& t = list.tokens[i];
        Check(t.type >= kCallNumberNumber && t.type <= kCallNumberLetters);
        Check(t.first >= previousEnd && t.first <= t.last && t.last < list.text.size());
        previousEnd = t.last + 1;
    }
    // The same text always gives the same key.
    Check(MakeCallNumberSortKey(text) == key);
    return 0;
}
