// Reads arbitrary bytes as a styled string (and as a styled-string array) and
// checks that whatever is accepted keeps the run invariant and round-trips.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"
#include "storage/value/styled_string.h"
#include "storage/value/styled_string_array.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The archive is closed before the bytes are taken, because CArchive buffers its output and Close
// flushes it; without that the result could lack its end.
std::vector<BYTE> WriteBack(const CStyledString& s) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    WriteStyledString(ar, s);
    ar.Close();
    return file.GetBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<BYTE> input(data, data + size);
    try {
        // The file gets a copy, because the array pass below moves input and needs it whole.
        CMemFile file{std::vector<BYTE>(input)};
        CArchive ar(&file, CArchive::load);
        CStyledString s;
        ReadStyledString(ar, s);
        Check(s.GetRuns().GetTotalLength() == s.GetLength());
        for (int i = 0; i < s.GetRuns().GetSize(); ++i) Check(s.GetRuns()[i].HasValidStyle());

        // The second write is compared with the first and not with the input, so bytes left over
        // after the string in the input do not matter.
        std::vector<BYTE> bytes = WriteBack(s);
        CMemFile again{std::vector<BYTE>(bytes)};
        CArchive ar2(&again, CArchive::load);
        CStyledString back;
        ReadStyledString(ar2, back);
        Check(back == s);
        Check(WriteBack(back) == bytes);
    } catch (const CArchiveException&) {
    }

    // This pass starts again at byte 0 in a try block of its own, so the array reader runs even
    // when the same bytes were refused as a single string.
    try {
        CMemFile file{std::move(input)};
        CArchive ar(&file, CArchive::load);
        CStyledStringArray array;
        array.Serialize(ar);
        for (int i = 0; i < array.GetSize(); ++i) {
            Check(array[i].GetRuns().GetTotalLength() == array[i].GetLength());
        }
    } catch (const CArchiveException&) {
    }
    return 0;
}
