/*
 * Archives a field set as its bare six bytes, without length or tag.
 */
#include "storage/value/field_set.h"

#include "platform/core/archive.h"

void WriteFieldSet(CArchive& ar, const CFieldSet& set) { ar.Write(set.GetBytes().data(), CFieldSet::kBytes); }

void ReadFieldSet(CArchive& ar, CFieldSet& set) {
    // Reading into a local keeps set unchanged if ReadExact throws.
    std::array<std::uint8_t, CFieldSet::kBytes> bytes{};
    ar.ReadExact(bytes.data(), CFieldSet::kBytes);
    set = CFieldSet::FromBytes(bytes);
}
