// Reads arbitrary bytes as record list data (the clipboard's and a drop's
// payload of records, which any process may have written): either the
// reader refuses them with CArchiveException, or what it accepts is a
// consistent set (its count matches its members) that writes and reads back
// to the same path and members.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/core/exceptions.h"
#include "records/record_list_data.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::vector<int> Members(const DBRecordSet& s) {
    std::vector<int> ids;
    for (int id = s.GetNext(-1); id != -1; id = s.GetNext(id)) ids.push_back(id);
    return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CRecordListData read;
    try {
        read = CRecordListData::FromBytes(std::span<const BYTE>(data, size));
    } catch (const CArchiveException&) {
        return 0;
    }
    const std::vector<int> ids = Members(read.m_records);
    Check(static_cast<int>(ids.size()) == read.m_records.GetCount());
    const CRecordListData again = CRecordListData::FromBytes(read.ToBytes());
    Check(again.m_path == read.m_path);
    Check(Members(again.m_records) == ids);
    return 0;
}
