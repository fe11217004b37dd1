// Opens arbitrary bytes as a term or journal list file and works on it:
// every entry read by row and by a walk, lookups, adds (the replace question
// answered from the input), deletes, the integrity check, a commit, and the
// file opened again. Everything must end normally or in one of the program's
// exceptions, never in a crash, a hang or a sanitizer report.
//
// Input: byte 0 picks the form. Form 0: bytes 1.. are the whole file. Form 1
// (reaches the tree quickly): byte 1 picks the kind (even: term list),
// bytes 2-31 the free-page count, first free page and tree header after a
// valid header record, bytes 32-33 the operation seed, then the pages.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "interchange/list_file.h"
#include "platform/core/mem_file_system.h"
#include "platform/core/ui_services.h"
#include "storage/tree/btree_check.h"

namespace {

class Answers : public IMessageBox {
public:
    explicit Answers(std::uint32_t seed) : m_x(seed), m_previous(ui::SetMessageBox(this)) {}
    ~Answers() override { ui::SetMessageBox(m_previous); }
    int Show(const CString&, UINT, UINT) override {
        m_x = m_x * 1103515245u + 12345u;
        const int answers[] = {IDYES, IDNO, IDCANCEL};
        return answers[(m_x >> 16) % 3];
    }

private:
    std::uint32_t m_x;
    IMessageBox* m_previous;
};

void Exercise(CListFile& f, std::uint16_t seed) {
    CListEntry entry;
    try {
        for (int row = 0; row < 2000 && f.GetEntryAt(entry, row); ++row) {
        }
    } catch (const CException&) {
    }
    try {
        BTreeCursor c(&f.GetTree());
        long steps = 0;
        for (BOOL ok = c.First(); ok && steps < 20000; ok = c.NextKey(), ++steps) f.GetTree().ReadObject(entry, c);
    } catch (const CException&) {
    }
    CheckPagedFile(f, {BTCheckTree{"list", f.GetTree().GetHeader(), &f.GetTree()}}, true);

    Answers answers(seed);
    std::uint32_t x = seed * 2654435761u + 1;
    for (int i = 0; i < 30; ++i) {
        x = x * 1103515245u + 12345u;
        CString title = (x & 1) != 0 ? "The " : "";
        const int words = 1 + static_cast<int>((x >> 4) % 3);
        for (int w = 0; w < words; ++w) title += CString(1, static_cast<char>('a' + ((x >> (8 + w * 3)) & 7))) + " ";
        CListEntry e(title, CString(static_cast<std::size_t>((x >> 20) % 300), 'n'), "note");
        try {
            CStyledString result;
            switch ((x >> 28) % 4) {
                case 0:
                case 1:
                    f.AddEntry(e);
                    break;
                case 2:
                    f.DeleteEntry(e);
                    break;
                default:
                    f.LookupEntry(CStyledString(title), result);
                    break;
            }
        } catch (const CException&) {
        }
    }
    CheckPagedFile(f, {BTCheckTree{"list", f.GetTree().GetHeader(), &f.GetTree()}}, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 1024 * 1024) return 0;
    CMemFileSystem fs;
    CFileSystemScope scope(fs);
    std::vector<BYTE> file;
    std::uint16_t seed = 0;
    WORD kind = (data[1] % 2 == 0) ? 0x8006 : 0x8007;
    if (data[0] % 2 == 0) {
        file.assign(data + 2, data + size);
    } else {
        if (size < 34) return 0;
        const BYTE record[] = {0xB4, 0xF4, 0x5C, 0x00, 0x0C, 0xC1, 0x9A, 0x00, 0, 0, 0, 0,
                               static_cast<BYTE>(kind & 0xFF), static_cast<BYTE>(kind >> 8), 0x01, 0x03, 0, 0};
        file.assign(record, record + sizeof record);
        file.insert(file.end(), data + 2, data + 32);  // free count, first free, tree header
        file.resize(1024, 0);
        seed = static_cast<std::uint16_t>(data[32] | (data[33] << 8));
        file.insert(file.end(), data + 34, data + size);
    }
    fs.TEST_SetBytes("/fuzz.bjl", file);
    {
        CListFile f(kind);
        f.SetPathName("/fuzz.bjl");
        try {
            if (!f.Open(CFile::modeReadWrite | CFile::shareExclusive)) return 0;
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
    CListFile g(kind);
    g.SetPathName("/fuzz.bjl");
    try {
        if (g.Open(CFile::modeRead | CFile::shareDenyWrite)) Exercise(g, static_cast<std::uint16_t>(seed + 1));
    } catch (const CException&) {
    }
    return 0;
}
