/*
 * Turns a source path and a set of record ids into archive bytes and back, and moves those bytes
 * through the clipboard. Writing goes through ToBytes and reading through FromBytes; both end in
 * the one Serialize, so the field order is the same in both directions. A separate 8-byte block,
 * made of a per-process token and a grid serial, lets a grid recognise a drag that began in
 * itself.
 */
#include "records/record_list_data.h"

#include <sys/stat.h>

#include <atomic>
#include <random>

#include "platform/core/archive.h"
#include "platform/core/mem_file.h"
#include "platform/core/report.h"
#include "platform/core/ui_services.h"

void CRecordListData::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_path;
    } else {
        ar >> m_path;
    }
    m_records.Serialize(ar);
}

std::vector<BYTE> CRecordListData::ToBytes() const {
    CMemFile file(4096);
    {
        CArchive ar(&file, CArchive::store);
        // Serialize only reads the members when storing.
        const_cast<CRecordListData*>(this)->Serialize(ar);
        // Closing writes out what the archive still buffers, so it has to come before Detach takes
        // the bytes.
        ar.Close();
    }
    return file.Detach();
}

CRecordListData CRecordListData::FromBytes(std::span<const BYTE> bytes) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CRecordListData data;
    data.Serialize(ar);
    ar.Close();
    return data;
}

bool IsUsableSourcePath(const CString& path) {
    // stat would stop at an embedded NUL and so look at another, shorter path than the one held in
    // the string.
    if (path.empty() || path.front() != '/' || path.find('\0') != CString::npos)
        return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode);
}

std::uint32_t ProcessDragToken() {
    static const std::uint32_t token = [] {
        std::random_device device;
        // Zero is the loop's "not drawn yet" value, so the token is never 0.
        std::uint32_t t = 0;
        while (t == 0) t = device();
        return t;
    }();
    return token;
}

std::uint32_t NextGridSerial() {
    static std::atomic<std::uint32_t> serial{0};
    std::uint32_t s = ++serial;
    // After 4294967295 the counter wraps to 0; a second step skips it.
    if (s == 0) s = ++serial;
    return s;
}

namespace {

void PutDword(std::vector<BYTE>& out, std::uint32_t v) {
    // Low byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

std::uint32_t GetDword(std::span<const BYTE> in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

}  // namespace

std::vector<BYTE> MakeDragSourceBlock(std::uint32_t gridSerial) {
    std::vector<BYTE> block;
    block.reserve(8);
    PutDword(block, ProcessDragToken());
    PutDword(block, gridSerial);
    return block;
}

bool IsOwnDragSource(std::span<const BYTE> block, std::uint32_t gridSerial) {
    // The size test comes first, which keeps both GetDword reads inside the block.
    return block.size() == 8 && GetDword(block, 0) == ProcessDragToken() && GetDword(block, 4) == gridSerial;
}

void PutRecordListOnClipboard(const CString& path, const DBRecordSet& records) {
    // The bytes are made before the clipboard is opened, so a failure here leaves its old contents
    // in place.
    const std::vector<BYTE> bytes = CRecordListData(path, records).ToBytes();
    CClipboardGuard clipboard;
    clipboard.Open();
    clipboard.Empty();
    clipboard.SetData(kRecordListDataFormat, bytes);
    clipboard.Close();
}

void EmptyClipboard() {
    CClipboardGuard clipboard;
    clipboard.Open();
    clipboard.Empty();
    clipboard.Close();
}

std::optional<CRecordListData> ReadClipboardRecordList() {
    IClipboard& board = ui::Clipboard();
    if (!board.HasFormat(kRecordListDataFormat))
        return std::nullopt;
    const std::optional<std::vector<BYTE>> bytes = board.GetData(kRecordListDataFormat);
    if (!bytes)
        return std::nullopt;
    return CRecordListData::FromBytes(*bytes);
}

void PruneClipboardRecordList(const CString& path, const DBRecordSet& allRecords) {
    std::optional<CRecordListData> held = ReadClipboardRecordList();
    if (!held || held->m_path != path)
        return;
    DBRecordSet remaining(held->m_records);
    // Held {1, 2, 5} against existing {1, 5, 9} leaves {1, 5}.
    remaining &= allRecords;
    if (remaining.GetCount() > 0)
        PutRecordListOnClipboard(path, remaining);
    else
        EmptyClipboard();
}
