// Reads arbitrary bytes as a packed record set and checks that whatever is
// accepted is consistent (the count matches the members) and round-trips
// byte for byte through the writer.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"
#include "storage/value/record_set.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

int CountMembers(const DBRecordSet& s) {
    int n = 0;
    for (int id = s.GetNext(-1); id != -1; id = s.GetNext(id)) {
        Check(s.Contains(id));
        ++n;
    }
    return n;
}

std::vector<BYTE> WriteBack(DBRecordSet& s) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    s.Serialize(ar);
    ar.Close();
    return file.GetBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Straight unpacking of one block must never overrun it.
    {
        std::uint8_t block[DBRecordSet::kBlockBytes];
        if (record_set_format::UnpackBlock(data, size, block)) {
            std::vector<std::uint8_t> packed = record_set_format::PackBlock(block);
            std::uint8_t again[DBRecordSet::kBlockBytes];
            if (!packed.empty()) {
                Check(record_set_format::UnpackBlock(packed.data(), packed.size(), again));
                for (int i = 0; i < DBRecordSet::kBlockBytes; ++i) Check(again[i] == block[i]);
            }
        }
    }

    DBRecordSet set;
    bool complete = false;
    try {
        CMemFile file{std::vector<BYTE>(data, data + size)};
        CArchive ar(&file, CArchive::load);
        set.Serialize(ar);
        complete = true;
    } catch (const CArchiveException&) {
    }
    Check(set.GetCount() == CountMembers(set));
    if (!complete) return 0;

    std::vector<BYTE> bytes = WriteBack(set);
    DBRecordSet back;
    CMemFile file{std::vector<BYTE>(bytes)};
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
    Check(back == set);
    Check(WriteBack(back) == bytes);
    return 0;
}
