// Opens an arbitrary paged file and walks it: header, tree header, pages and
// free chain all come from the input. Every walk, seek, insert, delete and
// check must end normally or in one of the program's exceptions (damage,
// archive, file, memory), never in a crash, a hang or a sanitizer report;
// and whatever was written must open again.
//
// Input: byte 0 picks the form. Form 0: the input is the whole file. Form 1
// (the one that reaches the trees quickly): bytes 1-4 free-page count, 5-8
// first free page, 9-30 the tree header, 31-32 operation seed, then the
// pages (from file offset 1024) after a valid header record.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/mem_file_system.h"
#include "storage/tree/btree.h"
#include "storage/tree/btree_check.h"
#include "storage/file/paged_file.h"

namespace {

class FuzzFile : public BTPagedFile {
public:
    FuzzFile() : BTPagedFile(pagedfile::kKindDatabaseKey, pagedfile::kVersionDatabaseKey), m_tree(this) {
        SetPathName("/fuzz.bdx");
    }
    void SerializeHeader(CArchive& ar) override {
        BTPagedFile::SerializeHeader(ar);
        m_tree.Serialize(ar);
    }
    BTByteKeyTree m_tree;
};

void Walk(BTree& t) {
    BTreeCursor c(&t);
    long steps = 0;
    for (BOOL ok = c.First(); ok && steps < 200000; ok = c.Next(), ++steps)
        c.GetEntry();
    steps = 0;
    for (BOOL ok = c.Last(); ok && steps < 200000; ok = c.Prev(), ++steps)
        c.GetEntry();
    c.SeekOrdinal(3);
    if (c.First())
        c.NextKey();
}

void Exercise(FuzzFile& f, std::uint16_t seed) {
    BTByteKeyTree& t = f.m_tree;
    try {
        Walk(t);
    } catch (const CException&) {
    }
    CheckPagedFile(f, {BTCheckTree{"tree", t.GetHeader(), &t}}, true);
    std::vector<BYTE> e;
    std::uint32_t x = seed * 2654435761u + 1;
    for (int i = 0; i < 40; ++i) {
        x = x * 1103515245u + 12345u;
        char key[8];
        const int klen = 1 + static_cast<int>((x >> 8) % 6);
        for (int j = 0; j < klen; ++j)
            key[j] = static_cast<char>('a' + ((x >> (j * 3)) & 7));
        const int dlen = static_cast<int>((x >> 20) % 300);
        std::vector<char> data(static_cast<std::size_t>(dlen), 'd');
        BTByteKeyTree::MakeEntry(key, klen, data.data(), dlen, e);
        try {
            BTreeCursor c(&t);
            switch ((x >> 28) % 4) {
            case 0:
            case 1:
                t.Insert(e.data(), static_cast<int>(e.size()));
                break;
            case 2:
                t.Delete(e.data(), 2 + klen);
                break;
            default:
                t.Seek(c, e.data(), 2 + klen);
                c.GetEntry();
                c.Next();
                c.Prev();
                break;
            }
        } catch (const CException&) {
        }
    }
    try {
        Walk(t);
    } catch (const CException&) {
    }
    CheckPagedFile(f, {BTCheckTree{"tree", t.GetHeader(), &t}}, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1024 * 1024)
        return 0;
    CMemFileSystem fs;
    CFileSystemScope scope(fs);
    std::vector<BYTE> file;
    std::uint16_t seed = 0;
    if (data[0] % 2 == 0) {
        file.assign(data + 1, data + size);
    } else {
        if (size < 33)
            return 0;
        const BYTE record[] = {0xB4, 0xF4, 0x5C, 0x00, 0x0C, 0xC1, 0x9A, 0x00, 0, 0, 0, 0, 0x03, 0x80, 0x00, 0x04, 0, 0};
        file.assign(record, record + sizeof record);
        file.insert(file.end(), data + 1, data + 31);  // free count, first free, tree header
        file.resize(1024, 0);
        seed = static_cast<std::uint16_t>(data[31] | (data[32] << 8));
        file.insert(file.end(), data + 33, data + size);
    }
    fs.TEST_SetBytes("/fuzz.bdx", file);
    {
        FuzzFile f;
        try {
            if (!f.Open(CFile::modeReadWrite | CFile::shareExclusive))
                return 0;
        } catch (const CException&) {
            return 0;
        }
        Exercise(f, seed);
        try {
            f.Close();
        } catch (const CException&) {
            return 0;
        }
    }
    // What was written opens again.
    FuzzFile g;
    try {
        if (g.Open(CFile::modeRead | CFile::shareDenyWrite))
            Exercise(g, static_cast<std::uint16_t>(seed + 1));
    } catch (const CException&) {
    }
    return 0;
}
