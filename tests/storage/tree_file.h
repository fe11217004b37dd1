#pragma once
// Test helpers: a paged file that keeps one byte-key tree, its header stored
// after the common header record, on the in-memory file system.

#include <string>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/mem_file_system.h"
#include "storage/tree/btree.h"
#include "storage/tree/btree_check.h"
#include "storage/file/paged_file.h"

namespace bxtest {

class TreeFile : public BTPagedFile {
public:
    explicit TreeFile(const CString& path = "/tree.bdx")
        : BTPagedFile(pagedfile::kKindDatabaseKey, pagedfile::kVersionDatabaseKey), m_tree(this) {
        SetPathName(path);
    }
    void SerializeHeader(CArchive& ar) override {
        BTPagedFile::SerializeHeader(ar);
        m_tree.Serialize(ar);
    }
    BTByteKeyTree m_tree;
};

inline std::vector<BYTE> Entry(const std::string& key, const std::string& data = {}) {
    std::vector<BYTE> e;
    BTByteKeyTree::MakeEntry(key.data(), static_cast<int>(key.size()), data.data(), static_cast<int>(data.size()), e);
    return e;
}

inline std::string KeyOf(const std::vector<BYTE>& e) {
    const int k = e[0] | (e[1] << 8);
    return std::string(e.begin() + 2, e.begin() + 2 + k);
}

inline std::string DataOf(const std::vector<BYTE>& e) {
    const int k = e[0] | (e[1] << 8);
    return std::string(e.begin() + 2 + k, e.end());
}

// Runs the integrity checker over the file's one tree and everything else.
inline BTCheckResult Check(TreeFile& f) {
    BTCheckTree t;
    t.m_strName = "tree";
    t.m_header = f.m_tree.GetHeader();
    t.m_pTree = &f.m_tree;
    return CheckPagedFile(f, {t}, true);
}

inline std::string Faults(const BTCheckResult& r) {
    std::string s;
    for (const auto& f : r.m_faults)
        s += f + "\n";
    return s;
}

}  // namespace bxtest
