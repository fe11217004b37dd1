// The B+-tree against a std::map model: random inserts, replacements, finds,
// deletes and cursor walks with entries of every size up to 776 bytes (keys
// up to 772), reopening the file every 5,000 operations and running the
// integrity checker and a full comparison after each reopen.
//
// BX_MODEL_OPS sets the number of operations (default 200,000) and
// BX_MODEL_SEED the random seed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

#include "platform/core/mem_file_system.h"
#include "tests/storage/tree_file.h"

using namespace bxtest;

namespace {

long EnvOr(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v)
        return fallback;
    long out = 0;
    for (const char* p = v; *p; ++p) {
        if (*p < '0' || *p > '9')
            return fallback;
        out = out * 10 + (*p - '0');
    }
    return out;
}

// Key number i always gives the same key: its length is mostly short, a
// third of the time anything up to the longest key.
std::string KeyFor(int i) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761u;
    h ^= h >> 15;
    std::size_t len = (h % 3 == 0) ? 1 + (h >> 8) % 770 : 1 + (h >> 8) % 24;
    std::string k(len, '\0');
    for (std::size_t j = 0; j < len; ++j)
        k[j] = static_cast<char>('A' + (h >> (j % 24)) % 40 + (j == 0 ? 0 : 0));
    // The number itself makes keys distinct (at the front when it fits).
    std::string num = std::to_string(i);
    for (std::size_t j = 0; j < num.size() && j < len; ++j)
        k[len - 1 - j] = num[num.size() - 1 - j];
    if (len < num.size() + 1)
        k = std::string(1, static_cast<char>(0x80 + len)) + num;
    return k;
}

class Model {
public:
    explicit Model(TreeFile& f) : m_f(f) {}

    void CompareAll() {
        BTreeCursor c(&m_f.m_tree);
        auto it = m_map.begin();
        for (BOOL ok = c.First(); ok; ok = c.Next(), ++it) {
            ASSERT_NE(it, m_map.end());
            auto e = c.GetEntry();
            ASSERT_EQ(KeyOf(e), it->first);
            ASSERT_EQ(DataOf(e), it->second);
        }
        ASSERT_EQ(it, m_map.end());
        ASSERT_EQ(m_f.m_tree.GetEntryCount(), static_cast<LONG>(m_map.size()));
    }

    std::map<std::string, std::string> m_map;
    TreeFile& m_f;
};

TEST(BTreeModel, RandomOperationsMatchStdMap) {
    CMemFileSystem fs;
    CFileSystemScope scope(fs);
    TreeFile f;
    f.Create();
    ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
    // The data file's cache limit, so that eviction and re-reading of
    // changed pages are part of the test.
    f.SetBufferLimit(50);
    Model model(f);
    BTByteKeyTree& t = f.m_tree;

    const long ops = EnvOr("BX_MODEL_OPS", 200000);
    std::mt19937 rng(static_cast<std::uint32_t>(EnvOr("BX_MODEL_SEED", 20261225)));
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
    constexpr int kKeySpace = 12000;
    std::vector<BYTE> e;

    for (long op = 1; op <= ops; ++op) {
        const int kind = pick(100);
        const std::string key = KeyFor(pick(kKeySpace));
        const int room = btree::kMaxEntryLength - 2 - static_cast<int>(key.size());
        const int dataLen = pick(3) == 0 ? pick(room + 1) : pick(std::min(room, 40) + 1);
        const std::string data(static_cast<std::size_t>(dataLen), static_cast<char>('a' + op % 26));
        SCOPED_TRACE("operation " + std::to_string(op));
        if (kind < 45) {
            ASSERT_TRUE(BTByteKeyTree::MakeEntry(key.data(), static_cast<int>(key.size()), data.data(), dataLen, e));
            const int r = t.Insert(e.data(), static_cast<int>(e.size()));
            const bool had = model.m_map.count(key) != 0;
            ASSERT_EQ(r, had ? BT_DUPLICATE_KEY : 0);
            if (!had)
                model.m_map[key] = data;
        } else if (kind < 55) {
            ASSERT_TRUE(BTByteKeyTree::MakeEntry(key.data(), static_cast<int>(key.size()), data.data(), dataLen, e));
            const int r = t.InsertOrReplace(e.data(), static_cast<int>(e.size()));
            ASSERT_EQ(r, model.m_map.count(key) ? 0 : 1);
            model.m_map[key] = data;
        } else if (kind < 75) {
            BTByteKeyTree::MakeKey(key.data(), static_cast<int>(key.size()), e);
            const int r = t.Delete(e.data(), static_cast<int>(e.size()));
            ASSERT_EQ(r, model.m_map.erase(key) ? 0 : BT_KEY_NOT_FOUND);
        } else if (kind < 95) {
            BTByteKeyTree::MakeKey(key.data(), static_cast<int>(key.size()), e);
            BTreeCursor c(&t);
            c.SetPosition(0, 0, BTreeCursor::beforeFirst);
            const BOOL exact = t.Seek(c, e.data(), static_cast<int>(e.size()));
            auto it = model.m_map.lower_bound(key);
            if (model.m_map.empty()) {
                ASSERT_FALSE(exact);
                continue;
            }
            ASSERT_EQ(exact != FALSE, it != model.m_map.end() && it->first == key);
            if (it == model.m_map.end()) {
                ASSERT_EQ(c.m_state, BTreeCursor::pastLast);
            } else {
                auto got = c.GetEntry();
                ASSERT_EQ(KeyOf(got), it->first);
                ASSERT_EQ(DataOf(got), it->second);
            }
        } else {
            // A short walk from a random place, forward or backward.
            BTByteKeyTree::MakeKey(key.data(), static_cast<int>(key.size()), e);
            BTreeCursor c(&t);
            if (!t.Seek(c, e.data(), static_cast<int>(e.size())) && model.m_map.empty())
                continue;
            auto it = model.m_map.lower_bound(key);
            if (pick(2) == 0) {
                for (int step = 0; step < 60 && it != model.m_map.end(); ++step, ++it) {
                    ASSERT_TRUE(c.IsOnEntry());
                    ASSERT_EQ(KeyOf(c.GetEntry()), it->first);
                    c.Next();
                }
                if (it == model.m_map.end()) {
                    ASSERT_FALSE(c.IsOnEntry());
                }
            } else {
                for (int step = 0; step < 60; ++step) {
                    const BOOL ok = c.Prev();
                    if (it == model.m_map.begin()) {
                        ASSERT_FALSE(ok);
                        break;
                    }
                    --it;
                    ASSERT_TRUE(ok);
                    ASSERT_EQ(KeyOf(c.GetEntry()), it->first);
                }
            }
        }
        if (op % 5000 == 0) {
            f.Close();
            ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
            BTCheckResult r = Check(f);
            ASSERT_TRUE(r.IsOk()) << Faults(r);
            model.CompareAll();
            if (HasFatalFailure())
                return;
        }
    }
    // Emptying the tree returns every page to the free chain.
    for (const auto& [key, data] : model.m_map) {
        BTByteKeyTree::MakeKey(key.data(), static_cast<int>(key.size()), e);
        ASSERT_EQ(t.Delete(e.data(), static_cast<int>(e.size())), 0);
    }
    model.m_map.clear();
    EXPECT_EQ(t.GetHeader().m_root, 0);
    EXPECT_EQ(f.GetFreePageCount(), f.GetPageCount());
    BTCheckResult r = Check(f);
    EXPECT_TRUE(r.IsOk()) << Faults(r);
}

}  // namespace
