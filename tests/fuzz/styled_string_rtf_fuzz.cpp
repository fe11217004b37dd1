// Reads arbitrary bytes as RTF and checks that whatever is read keeps the run
// invariant and valid styles, and that writing it and reading it back gives
// the same string (the empty default face keeps faces the reader left empty).

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/value/styled_string_rtf.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The fuzzer's inputs rarely begin with the signature; read them both as
    // they are and as the body of a document.
    for (const CString& rtf : {CString(input), CString("{\\rtf1 ") + CString(input)}) {
        CStyledString s;
        if (ReadStyledStringRtf(rtf, s) != RtfReadStatus::kOk) {
            Check(s.IsEmpty());
            continue;
        }
        Check(s.GetRuns().GetTotalLength() == s.GetLength());
        for (int i = 0; i < s.GetRuns().GetSize(); ++i) {
            const CStyleRun& run = s.GetRuns()[i];
            Check(run.HasValidStyle() && run.length > 0 && run.pointSize >= 1);
            Check((run.flags & (kStyleSuperscript | kStyleSubscript)) != (kStyleSuperscript | kStyleSubscript));
        }
        CStyledString back;
        Check(ReadStyledStringRtf(WriteStyledStringRtf(s, "", 12), back) == RtfReadStatus::kOk);
        Check(back == s);
    }
    return 0;
}
