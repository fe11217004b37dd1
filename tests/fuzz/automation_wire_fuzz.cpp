// Images from other programs arrive over the bus: any bytes must be read as
// each exchanged object without a fault. A refused image leaves the target
// as it was; an accepted one written back and read again gives the same
// object.
#include <cstddef>
#include <cstdint>
#include <span>

#include "interchange/automation_wire.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

template <class T>
void Exercise(std::span<const BYTE> image, const T& sentinel) {
    T target = sentinel;
    try {
        ReadImage(image, target);
    } catch (const CException&) {
        Check(target == sentinel);
        return;
    }
    T again;
    ReadImage(WriteImage(target), again);
    Check(again == target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const BYTE> image(data, size);
    Exercise(image, CRecordReference(42, "/sentinel.bdt"));
    CRecordReferenceList references;
    references.m_references.emplace_back(1, "/s.bdt");
    Exercise(image, references);
    CRecordMatchList matches;
    matches.m_more = 1;
    matches.m_matches.emplace_back(CRecordReference(2, "/s.bdt"), CStyledString("kept"));
    Exercise(image, matches);
    return 0;
}
