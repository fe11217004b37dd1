// Reads an arbitrary file as a database of the old block format: the
// identification, the free chain, the record scan, every record chain and
// the conversion of each record's data (fields, style table, underline
// toggle, code pages). Everything must end normally or in one of the
// program's exceptions, never in a crash, a hang or a sanitizer report.
//
// Input: byte 0 picks the form. Form 0: the rest is the whole file. Form 1
// (reaches the records quickly): byte 1 picks version 12, 13, 14 or 20 and
// the text flag, byte 2 the toggle character, and the rest follows a header
// that passes the version tests. Form 2: the rest is one record's data,
// converted directly.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/mem_file_system.h"
#include "storage/db/db_record.h"
#include "storage/db/legacy_database.h"

namespace {

std::vector<BYTE> Header(BYTE pick, BYTE toggle) {
    std::vector<BYTE> h;
    const int versions[] = {12, 13, 14, 20};
    const int v = versions[pick & 3];
    const BYTE mac = (pick >> 2) & 1;
    if (v == 20) {
        h.assign(768, 0);
        const BYTE sig[] = {0x80, 20, 0xB4, 0xF4, 0x5C, 0x00, 0x0C, 0xC1, 0x9A, 0x00, mac};
        std::copy(std::begin(sig), std::end(sig), h.begin());
    } else {
        h.assign(256, 0);
        if (v == 12) {
            h[120] = 7;
            h[129] = toggle;
        } else {
            h[249] = static_cast<BYTE>(v);
            h[250] = mac;
            h[49] = toggle;
        }
        h[254] = pick >> 3;  // a first free block, sometimes
    }
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 256 * 1024)
        return 0;
    DBRecord record;
    record.m_bAutoDelete = false;
    if (data[0] % 3 == 2) {
        const std::vector<BYTE> bytes(data + 3, data + size);
        const int versions[] = {12, 13, 14, 20};
        try {
            ConvertLegacyRecord(bytes, static_cast<BYTE>(versions[data[1] & 3]), (data[1] >> 2) & 1, data[2], nullptr,
                                record);
        } catch (const CException&) {
        }
        return 0;
    }
    CMemFileSystem fs;
    CFileSystemScope scope(fs);
    std::vector<BYTE> file;
    if (data[0] % 3 == 0) {
        file.assign(data + 1, data + size);
    } else {
        file = Header(data[1], data[2]);
        file.insert(file.end(), data + 3, data + size);
    }
    fs.TEST_SetBytes("/fuzz.dat", file);
    try {
        if (!IsLegacyDatabaseFile("/fuzz.dat"))
            return 0;
        CLegacyDatabaseFile reader;
        reader.OpenOrThrow("/fuzz.dat");
        reader.ReadFreeBlocks();
        for (LONG b = reader.FirstRecordBlock(); b >= 0; b = reader.NextRecordBlock(b))
            reader.ReadRecord(b, record, nullptr);
    } catch (const CException&) {
    }
    return 0;
}
