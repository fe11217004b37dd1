// Archive bytes come from files: any bytes must read as strings, counts and
// object graphs without a fault, ending at worst in a CArchiveException; the
// part of a graph that did read must store again and read back without error.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/mem_file.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Every node alive, so that the fuzzer can free the graph whatever shape it
// has (links may be shared or cyclic, so nodes do not own their links).
std::set<CObject*> g_live;

class FuzzNode : public CObject {
    DECLARE_SERIAL(FuzzNode)
public:
    FuzzNode() { g_live.insert(this); }
    ~FuzzNode() override { g_live.erase(this); }
    CString text;
    std::vector<BYTE> bytes;
    FuzzNode* left = nullptr;
    FuzzNode* right = nullptr;
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << text;
            ar.WriteCount(static_cast<DWORD>(bytes.size()));
            for (BYTE b : bytes) ar << b;
            ar << left << right;
        } else {
            ar >> text;
            const DWORD n = ar.ReadCount(1);
            bytes.resize(n);
            for (BYTE& b : bytes) ar >> b;
            // Typed reads: an object of another class is refused before it
            // is made.
            ar >> left >> right;
        }
    }
};
IMPLEMENT_SERIAL(FuzzNode, CObject, 1)

// Reads up to max roots; stops at the first archive exception (ok false).
std::vector<FuzzNode*> ReadRoots(const std::vector<BYTE>& bytes, std::size_t max, bool& ok) {
    std::vector<FuzzNode*> roots;
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load, 128);
    ok = true;
    try {
        while (roots.size() < max) {
            FuzzNode* p = nullptr;
            ar >> p;
            roots.push_back(p);
        }
    } catch (const CArchiveException&) {
        ok = false;
    }
    return roots;
}

std::vector<BYTE> StoreRoots(const std::vector<FuzzNode*>& roots) {
    CMemFile file;
    CArchive ar(&file, CArchive::store, 128);
    for (FuzzNode* p : roots) ar << p;
    ar.Close();
    return file.Detach();
}

void FreeAll() {
    while (!g_live.empty()) delete *g_live.begin();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bool ok = false;
    // Roots read before a failure are whole (every object they reach
    // finished reading), so they store and read back byte for byte.
    const std::vector<FuzzNode*> roots = ReadRoots(std::vector<BYTE>(data, data + size), 64, ok);
    const std::vector<BYTE> stored = StoreRoots(roots);
    const std::vector<FuzzNode*> back = ReadRoots(stored, roots.size(), ok);
    Check(ok && back.size() == roots.size());
    Check(StoreRoots(back) == stored);
    FreeAll();
    return 0;
}
