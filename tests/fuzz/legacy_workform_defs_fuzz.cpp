// Reads arbitrary bytes as the ".BMT" user workform definitions of an old
// database, then converts a record of each user workform with them (style
// tables are checked against the definitions' fields). Everything must end
// normally or in one of the program's exceptions.
//
// Input: bytes 0..1 the length of the definitions part (little-endian,
// taken modulo what is there), then the definitions that follow the skipped
// first one (supplied here), then one record's data of version 20 (its
// workform byte is replaced by 20..25 in turn).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/db/db_record.h"
#include "storage/db/legacy_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 64 * 1024)
        return 0;
    const std::size_t len = (data[0] | data[1] << 8) % (size - 1);
    std::vector<BYTE> defsBytes(1226, 0);
    defsBytes.insert(defsBytes.end(), data + 2, data + 2 + len);
    std::vector<BYTE> recordBytes(data + 2 + len, data + size);
    CLegacyWorkformDefs defs;
    try {
        defs.LoadFromBytes(defsBytes);
    } catch (const CException&) {
        return 0;
    }
    for (int j = 0; j < defs.GetCount(); ++j) {
        const CLegacyDefinition& d = defs.GetAt(j);
        if (d.title.size() > 22)
            __builtin_trap();
        for (const CString& name : d.names)
            if (name.size() > 20)
                __builtin_trap();
    }
    if (recordBytes.size() < 10)
        return 0;
    DBRecord record;
    record.m_bAutoDelete = false;
    for (BYTE w = 20; w <= 25; ++w) {
        recordBytes[0] = w;
        try {
            ConvertLegacyRecord(recordBytes, 20, 1, 0, &defs, record);
        } catch (const CException&) {
        }
    }
    return 0;
}
