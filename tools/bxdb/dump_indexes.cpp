// bxdb dump FILE --indexes: one line per entry of every index tree of the
// key file, and of the record-set blocks and groups of the data file.
//
//   index TREE KEYHEX SUMMARY
//
// TREE names the tree ("workform", "authors", "journal", "titles",
// "date-start", "date-end", "keywords", "words", "duplicates", "slot N",
// "typed-rset", "groups"). KEYHEX is the object key as the entries store it,
// in hex: the text without its NUL for a text store, the four id bytes for
// the date trees, the type and id bytes for the typed blocks, the whole
// entry for a sort slot. SUMMARY, for an object store, is the stored image
// as the chunks hold it: its length, an FNV-1a 64 digest of its bytes, and
// the record set it reads as (name, member count, block count, the first
// members); for a sort slot it is the record id at the end of the key.
//
// The lines follow the trees' entry order; two databases whose indexes hold
// the same keys and images give the same lines, so a digest of this output
// (with the record dump) tells whether a change to the code changed what
// the files hold.

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "storage/db/db_database.h"
#include "storage/db/db_indexes.h"
#include "storage/db/duplicate_index.h"
#include "storage/db/sort_index_def.h"
#include "storage/tree/object_store.h"
#include "storage/value/record_set.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

namespace {

constexpr int kChunkFields = 4;  // chunk number and data length after the key

unsigned U16(const BYTE* p) { return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8; }

std::string Hex(const BYTE* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::uint64_t Fnv1a(const std::vector<BYTE>& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (BYTE b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string SetSummary(const std::vector<BYTE>& image) {
    std::ostringstream s;
    s << "image " << image.size() << " fnv " << std::hex << std::setw(16) << std::setfill('0') << Fnv1a(image)
      << std::dec;
    DBRecordSet set;
    try {
        BTObjectStore::LoadImage(set, image);
    } catch (const CException&) {
        s << " (not a record set)";
        return s.str();
    }
    s << " set \"" << Printable(set.GetName().GetText()) << "\" count " << set.GetCount() << " blocks "
      << set.GetBlockCount() << " ids";
    int shown = 0;
    for (int id = set.GetNext(-1); id >= 0 && shown < 8; id = set.GetNext(id), ++shown) s << " " << id;
    if (set.GetCount() > 8)
        s << " ...";
    return s.str();
}

// Every object of an object store whose object keys are keyLength(entry)
// bytes long, in entry order: the chunks of one key are joined into its
// image. keep(key bytes) chooses the objects shown.
template <class KeyLength, class Keep>
void DumpStore(std::ostream& out, const char* name, BTObjectStore& store, KeyLength keyLength, Keep keep) {
    if (store.GetRoot() == 0)
        return;
    BTreeCursor c(&store);
    if (!c.First())
        return;
    std::vector<BYTE> key, image;
    bool open = false;
    auto flush = [&]() {
        if (open && keep(key))
            out << "index " << name << " " << Hex(key.data(), key.size()) << " " << SetSummary(image) << "\n";
        open = false;
    };
    do {
        std::vector<BYTE> e = c.GetEntry();
        const int p = keyLength(e);
        if (p < 0 || e.size() < static_cast<std::size_t>(p + kChunkFields)) {
            flush();
            out << "index " << name << " " << Hex(e.data(), e.size()) << " (malformed entry)\n";
            continue;
        }
        const std::size_t n = std::min<std::size_t>(U16(e.data() + p + 2), e.size() - p - kChunkFields);
        if (!open || U16(e.data() + p) == 0 || !std::equal(key.begin(), key.end(), e.begin(), e.begin() + p) ||
            key.size() != static_cast<std::size_t>(p)) {
            flush();
            key.assign(e.begin(), e.begin() + p);
            image.clear();
            open = true;
        }
        image.insert(image.end(), e.begin() + p + kChunkFields, e.begin() + p + kChunkFields + n);
    } while (c.Next());
    flush();
}

int TextKeyLength(const std::vector<BYTE>& e) {
    auto nul = std::find(e.begin(), e.end(), BYTE{0});
    return nul == e.end() ? -1 : static_cast<int>(nul - e.begin());
}

// The text key and its NUL make the object key; the NUL is not shown.
void DumpTextStore(std::ostream& out, const char* name, BTObjectStore& store) {
    DumpStore(out, name, store, [](const std::vector<BYTE>& e) {
        const int n = TextKeyLength(e);
        return n < 0 ? -1 : n + 1;
    }, [](const std::vector<BYTE>&) { return true; });
}

void DumpIntStore(std::ostream& out, const char* name, BTObjectStore& store) {
    DumpStore(out, name, store, [](const std::vector<BYTE>& e) { return e.size() >= 4 ? 4 : -1; },
              [](const std::vector<BYTE>&) { return true; });
}

void DumpSortSlot(std::ostream& out, int slot, DBSortIndex& tree) {
    if (tree.GetRoot() == 0)
        return;
    BTreeCursor c(&tree);
    if (!c.First())
        return;
    do {
        std::vector<BYTE> e = c.GetEntry();
        out << "index slot " << slot << " " << Hex(e.data(), e.size());
        if (e.size() >= 4) {
            const std::size_t i = e.size() - 4;
            out << " record " << static_cast<std::int32_t>(U16(&e[i]) | U16(&e[i + 2]) << 16);
        }
        out << "\n";
    } while (c.Next());
}

}  // namespace

void DumpIndexes(DBDatabase& db, std::ostream& out) {
    DBIndexes& indexes = db.GetIndexes();
    DumpTextStore(out, "workform", indexes.GetWorkformIndex().GetStore());
    DumpTextStore(out, "authors", indexes.GetAuthorsIndex().GetStore());
    DumpTextStore(out, "journal", indexes.GetJournalIndex().GetStore());
    DumpTextStore(out, "titles", indexes.GetTitlesIndex().GetStore());
    DumpIntStore(out, "date-start", indexes.GetDateIndex().GetStartTree());
    DumpIntStore(out, "date-end", indexes.GetDateIndex().GetEndTree());
    DumpTextStore(out, "keywords", indexes.GetKeywordsIndex().GetStore());
    DumpTextStore(out, "words", indexes.GetWordIndex().GetStore());
    if (auto* dupes = dynamic_cast<DBDupeIndex*>(db.GetDuplicateIndex()))
        DumpTextStore(out, "duplicates", *dupes);
    for (int s = 0; s < db.GetSortSlotCount(); ++s) DumpSortSlot(out, s, db.GetSortIndex(s));
    // The record sets among the typed blocks (the other blocks are shown by
    // the plain dump): all records, marked, duplicates.
    DumpStore(out, "typed-rset", db.GetTypedStore(), [](const std::vector<BYTE>& e) { return e.size() >= 8 ? 8 : -1; },
              [](const std::vector<BYTE>& key) {
                  return key.size() == 8 && (key[0] | key[1] << 8 | key[2] << 16 | static_cast<DWORD>(key[3]) << 24) ==
                                                kTypeRSET;
              });
    DumpTextStore(out, "groups", db.GetGroupStore());
}

}  // namespace bxdb
