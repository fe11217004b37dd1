// Any bytes as a tagged-format description (".cfg"). Must never crash, hang
// or trip a sanitizer, and a description that parses keeps its promises:
//   - an end tag, at least one field rule, every tag of the tag width;
//   - every field number 1..45 and every workform 0..32767;
//   - the end tag and the type tag are not field tags.
// The parsed description then reads the same bytes as tagged text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "interchange/tagged_format.h"
#include "interchange/tagged_reader.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CTaggedFormat format;
    try {
        format = CTaggedFormat::Parse(text, "fuzz.cfg");
    } catch (const CTaggedFormatError& e) {
        Check(!e.m_strMessage.empty());
        return 0;
    }
    const auto width = static_cast<std::size_t>(format.m_nTagWidth);
    Check(width >= 1 && width <= static_cast<std::size_t>(kMaxTaggedTagWidth));
    Check(format.m_strEndTag.size() == width && !format.m_fields.empty());
    Check(format.m_fields.count(format.m_strEndTag) == 0 && format.m_fields.count(format.m_strTypeTag) == 0);
    for (const auto& [tag, rule] : format.m_fields) Check(tag.size() == width && rule.m_nField >= 1 && rule.m_nField <= 45);
    for (const auto& [key, rule] : format.m_workformFields)
        Check(key.first >= 0 && key.second.size() == width && rule.m_nField >= 1 && rule.m_nField <= 45);
    for (const auto& [value, workform] : format.m_types) Check(workform >= 0);
    CMemoryTaggedInput input({data, size});
    CTaggedReader reader(format, input, "fuzz.txt");
    CTaggedRecord record;
    try {
        while (reader.Next(record)) {
        }
    } catch (const CTaggedFormatError&) {
    }
    return 0;
}
