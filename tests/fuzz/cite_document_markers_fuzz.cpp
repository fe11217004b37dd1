// A document's text as bxcite reads it: any bytes split into markers
// without a fault. Markers lie within the text in order, each from a "{" to
// the first "}" after it, lines never go back, a joined marker starts where
// the one before ended; the options of every marker lie within its inner
// text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "citations/document_markers.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t last = 0;
    long line = 1;
    bool first = true;
    for (const CDocumentMarker& m : FindDocumentMarkers(text)) {
        Check(m.start >= last && m.end > m.start + 1 && m.end <= text.size());
        Check(text[m.start] == '{' && text[m.end - 1] == '}');
        Check(text.substr(m.start + 1, m.end - m.start - 2).find('}') == std::string_view::npos);
        Check(m.line >= line);
        Check(m.joined == (!first && m.start == last));
        const std::string_view inner = text.substr(m.start + 1, m.end - m.start - 2);
        const std::string_view options = MarkerOptionsText(inner);
        Check(options.data() >= inner.data() && options.data() + options.size() == inner.data() + inner.size());
        last = m.end;
        line = m.line;
        first = false;
    }
    return 0;
}
