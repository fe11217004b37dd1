/*
 * Builds random databases of the old block format together with the text that a correct reader
 * must print for them. GenerateLegacyDatabase fills a Database model and, from the same random
 * draws, writes the expected dump, so the expectation does not come from reading the file back.
 * WriteDatabase and WriteDefinitions then turn the model into bytes, with RecordData laying out
 * one record before it is cut into blocks. Deliberate damage is carried as flags and override
 * values in the model and applied while writing.
 */
#include "tests/support/legacy/legacy_database_writer.h"

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "storage/db/legacy_database_format.h"

namespace legacytest {

using namespace legacydb;

namespace {

// Overwrites two bytes that must already exist, low byte first: 0x1234 is stored as 34 12. Higher
// bits of v are dropped.
void PutLE16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutLE32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Appends, unlike the Put functions, and writes the high byte first. The style table uses this
// order even though block links are stored low byte first.
void PushBE16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void PushBE32(Bytes& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The record data: header part, fields, the end of the fields and the style
// table.
Bytes RecordData(const Database& db, const Record& r) {
    // Index 0 of d corresponds to block offset 1, because WriteDatabase puts its own type byte in
    // front of the data of each block.
    Bytes d;
    if (db.version == 20) {
        d.assign(kV20FieldsOffset, 0);
        d[0] = static_cast<std::uint8_t>(r.workform);
        PutLE32(d, 1, static_cast<std::uint32_t>(r.number));
    } else {
        d.assign(kBlockFieldsOffset, 0);
        // The fixed bytes of a record's first block (block offsets 1..40).
        d[0] = 0xFF;
        d[1] = 0xFE;
        d[2] = 0;
        d[3] = static_cast<std::uint8_t>(r.workform);
        d[4] = 0xFE;
        d[5] = 1;
        // The record number takes two bytes here, high byte first, against four bytes low byte
        // first in version 20. A number above 65535 would lose its upper bits.
        d[6] = static_cast<std::uint8_t>(r.number >> 8);
        d[7] = static_cast<std::uint8_t>(r.number);
        d[8] = 0xFE;
        d[9] = 2;
        d[34] = 0xFE;
        d[35] = 3;
        d.push_back(0xFE);  // block offset 41
    }
    // A field is its number plus kFieldCodeBias, the raw text, then kFieldEnd. Fields are written
    // in the order of r.fields, which need not be ascending.
    for (const auto& [n, text] : r.fields) {
        d.push_back(static_cast<std::uint8_t>(n + kFieldCodeBias));
        d.insert(d.end(), text.begin(), text.end());
        d.push_back(kFieldEnd);
    }
    d.push_back(kFieldsEndA);
    // Other databases get no style data at all. Here a record without a table still needs its four
    // 0xFE bytes, which stand where a table has four zeros.
    if (db.version == 20 || db.mac) {
        if (!r.styleTable) {
            d.insert(d.end(), {0xFE, 0xFE, 0xFE, 0xFE});
        } else {
            d.insert(d.end(), {0, 0, 0, 0});
            // The override lets the stored count claim more items than follow, so a reader has to
            // limit itself to the data present.
            PushBE16(d, r.countOverride >= 0 ? static_cast<unsigned>(r.countOverride)
                                             : static_cast<unsigned>(r.items.size()));
            for (const StyleItem& it : r.items) {
                // One item takes 20 bytes: start 4, line height 2, ascent 2, font 2, face 1,
                // filler 1, point size 2 and six zeros.
                PushBE32(d, static_cast<std::uint32_t>(it.start));
                PushBE16(d, static_cast<std::uint16_t>(it.lineHeight));
                PushBE16(d, static_cast<std::uint16_t>(it.ascent));
                PushBE16(d, 3);  // font number
                d.push_back(it.face);
                d.push_back(0);
                PushBE16(d, static_cast<std::uint16_t>(it.pointSize));
                d.insert(d.end(), 6, 0);
            }
        }
    }
    return d;
}

}  // namespace

// The index of a block in the vector is its block number in the file, and links store that number.
// Blocks must therefore be appended in final order and not be moved or removed later.
Bytes WriteDatabase(const Database& db) {
    const bool v20 = db.version == 20;
    const int perBlock = v20 ? kV20DataBytes : kBlockDataBytes;
    std::vector<Bytes> blocks;
    // Header.
    if (v20) {
        // Version 20 reserves three blocks before the first record, the older versions one.
        blocks.assign(3, Bytes(kBlockSize, 0));
        Bytes& h = blocks[0];
        h[0] = kPagedStyleMark;
        h[1] = 20;
        PutLE32(h, 2, static_cast<std::uint32_t>(kMagic1));
        PutLE32(h, 6, static_cast<std::uint32_t>(kMagic2));
        h[kV20TextFlagOffset] = db.mac ? 1 : 0;
    } else {
        blocks.assign(1, Bytes(kBlockSize, 0));
        Bytes& h = blocks[0];
        // Version 12 keeps its mark and toggle at offsets of its own and has no text flag.
        if (db.version == 12) {
            h[kV12MarkOffset] = 7;
            h[kV12ZeroOffset] = 0;
            h[kV12ToggleOffset] = db.toggle;
        } else {
            h[kVersionOffset] = static_cast<std::uint8_t>(db.version);
            h[kTextFlagOffset] = db.mac ? 1 : 0;
            h[kToggleOffset] = db.toggle;
        }
    }
    std::vector<std::size_t> freeList;
    // Remembers where the chain of the latest record lies, so the damage step after the loop can
    // reach its last block.
    std::size_t lastFirst = 0, lastBlocks = 0;
    // Spreads free blocks among the records: 10 records and 2 free blocks give 5, so one goes
    // before record 0 and one before record 5. Zero means none, and is tested before the remainder
    // is taken.
    const std::size_t every = db.freeBlocks > 0 ? std::max<std::size_t>(1, db.records.size() / db.freeBlocks) : 0;
    for (std::size_t i = 0; i < db.records.size(); ++i) {
        if (!v20 && every != 0 && freeList.size() < static_cast<std::size_t>(db.freeBlocks) && i % every == 0) {
            // A free block that looks like the start of a record.
            Bytes f(kBlockSize, 0);
            // A reader that looks for records by their first bytes would take this block for one
            // and print an extra record. Just the free list tells that it is unused.
            const std::uint8_t sig[] = {0xFD, 0xFF, 0xFE, 0x00, 0x01, 0xFE, 0x01, 0, 9, 0xFE, 0x02};
            std::copy(std::begin(sig), std::end(sig), f.begin());
            f[35] = 0xFE;
            f[36] = 3;
            f[41] = 0xFE;
            f[42] = 7;
            f[43] = 'X';
            f[44] = kFieldEnd;
            f[45] = kFieldsEndA;
            freeList.push_back(blocks.size());
            blocks.push_back(f);
        }
        Bytes data = RecordData(db, db.records[i]);
        // Rounds up, so one byte more than perBlock holds needs a second block. The zero padding
        // below makes the last piece full length, which the copy in the loop relies on.
        const std::size_t n = (data.size() + perBlock - 1) / perBlock;
        data.resize(n * perBlock, 0);
        const std::size_t first = blocks.size();
        for (std::size_t k = 0; k < n; ++k) {
            Bytes b(kBlockSize, 0);
            std::copy(data.begin() + static_cast<long>(k * perBlock), data.begin() + static_cast<long>((k + 1) * perBlock),
                      b.begin() + 1);
            // Zero ends a chain. It cannot be mistaken for a link to data, because block 0 is the
            // header.
            const std::size_t next = k + 1 < n ? first + k + 1 : 0;
            if (v20) {
                b[0] = k == 0 ? kV20FirstType : kV20NextType;
                PutLE32(b, kV20NextOffset, static_cast<std::uint32_t>(next));
            } else {
                b[0] = k == 0 ? 0xFD : 0;
                // Links of the older versions have 16 bits, so block numbers must stay below
                // 65536.
                PutLE16(b, kBlockNextOffset, static_cast<unsigned>(next));
            }
            blocks.push_back(b);
        }
        lastFirst = first;
        lastBlocks = n;
    }
    // At least the 728 bytes a header test reads.
    while (blocks.size() < 3) blocks.emplace_back(kBlockSize, 0);
    // Taken after the padding blocks are added, so that count + 7 really lies outside the file.
    const std::size_t count = blocks.size();
    if (!db.records.empty() && (db.chainCycle || db.pastEnd)) {
        Bytes& last = blocks[lastFirst + lastBlocks - 1];
        // A cycle goes back to the second block of the chain, or to the block itself if it is
        // alone: a chain of 10, 11 and 12 gets the link 12 to 11. pastEnd wins if both flags are
        // set.
        const std::size_t target = db.pastEnd ? count + 7 : (lastBlocks > 1 ? lastFirst + 1 : lastFirst);
        if (v20)
            PutLE32(last, kV20NextOffset, static_cast<std::uint32_t>(target));
        else
            PutLE16(last, kBlockNextOffset, static_cast<unsigned>(target));
    }
    if (!v20) {
        // The free list begins in the header and uses the same link offset as records. With free
        // blocks 1 and 4 the links are 0 to 1 and 1 to 4, and the zero fill of block 4 ends the
        // list.
        std::size_t link = kBlockNextOffset;
        Bytes* from = &blocks[0];
        for (std::size_t f : freeList) {
            PutLE16(*from, link, static_cast<unsigned>(f));
            from = &blocks[f];
        }
        // After the loop, from is the last free block, so this closes the ring, here 4 back to 1.
        // The pointer remains valid because blocks no longer grows at this point.
        if (db.freeCycle && !freeList.empty())
            PutLE16(*from, link, static_cast<unsigned>(freeList.front()));
    }
    Bytes out;
    for (const Bytes& b : blocks) out.insert(out.end(), b.begin(), b.end());
    out.push_back(0x1A);  // a remainder the reader ignores
    return out;
}

Bytes WriteDefinitions(const std::vector<Definition>& defs) {
    Bytes out(kDefinitionSize, 0x20);  // the skipped first definition
    for (const Definition& d : defs) {
        Bytes b(kDefinitionSize, 0);
        for (int n = 1; n <= kFieldCount; ++n) {
            const std::string& name = d.names[static_cast<std::size_t>(n)];
            const std::size_t at = static_cast<std::size_t>(n - 1) * kNameSlot;
            const std::size_t len = std::min<std::size_t>(name.size(), kMaxNameLength);
            // The stored length may be overridden with more than the slot holds, while the bytes
            // copied stay within kMaxNameLength. The title below is handled in the same way.
            b[at] = static_cast<std::uint8_t>(d.nameLength >= 0 ? d.nameLength : static_cast<int>(len));
            std::copy(name.begin(), name.begin() + static_cast<long>(len), b.begin() + static_cast<long>(at + 1));
        }
        const std::size_t tlen = std::min<std::size_t>(d.title.size(), kMaxTitleLength);
        b[kTitleOffset] = static_cast<std::uint8_t>(d.titleLength >= 0 ? d.titleLength : static_cast<int>(tlen));
        std::copy(d.title.begin(), d.title.begin() + static_cast<long>(tlen), b.begin() + kTitleOffset + 1);
        // Field n has bit n + 3, counted from the lowest bit of the first byte: field 1 is bit 4
        // of byte 0 and field 5 is bit 0 of byte 1.
        for (int n = 1; n <= kFieldCount; ++n)
            if (d.uses[static_cast<std::size_t>(n)])
                b[kFieldBitsOffset + ((n + 3) >> 3)] |= static_cast<std::uint8_t>(1 << ((n + 3) & 7));
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// Standard workforms look up bit n without the shift by 3 used in the definitions: field 9 is bit
// 1 of byte 1. Higher numbers index defs from kFirstUserWorkform on. A workform or field out of
// range uses nothing.
bool UsesField(int w, int n, const std::vector<Definition>& defs) {
    if (n < 1 || n > kFieldCount)
        return false;
    if (w >= 0 && w < kFirstUserWorkform)
        return (kStandardFieldSets[static_cast<std::size_t>(w)][static_cast<std::size_t>(n >> 3)] >> (n & 7)) & 1;
    const int j = w - kFirstUserWorkform;
    return j >= 0 && j < static_cast<int>(defs.size()) && defs[static_cast<std::size_t>(j)].uses[static_cast<std::size_t>(n)];
}

// ---- generation ---------------------------------------------------------------------

namespace {

// A stretch of neighbouring characters with equal flags. The lengths of a field's runs add up to
// its text length.
struct ExpectedRun {
    int length;
    unsigned flags;
};

// Reading as unsigned char keeps bytes from 0x80 on out of the control range. A zero byte is
// printed as \x00, since the loop goes by the string's length and not by a terminator.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            const char* hex = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Equal neighbours are merged, so callers may add one character at a time: lengths 5 and 3 with
// the same flags become one run of 8.
void AddRun(std::vector<ExpectedRun>& runs, int length, unsigned flags) {
    if (length <= 0)
        return;
    if (!runs.empty() && runs.back().flags == flags)
        runs.back().length += length;
    else
        runs.push_back({length, flags});
}

// The three lowest face bits keep their values, so face 5 gives flags 5. If both position bits are
// set, superscript wins.
unsigned FlagsOfFace(std::uint8_t face) {
    unsigned f = face & 7u;
    if (face & kFaceSuperscript)
        f |= 0x100;
    else if (face & kFaceSubscript)
        f |= 0x200;
    return f;
}

std::string RandomText(std::mt19937& rng, int length) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:()-";
    std::string s;
    // The - 1 leaves out the terminating zero of the array. The set also lacks the '~' toggle, so
    // a toggle byte appears in raw text just where the generator puts it.
    for (int i = 0; i < length; ++i) s += kChars[rng() % (sizeof kChars - 1)];
    return s;
}

}  // namespace

// Settings that cannot be combined throw std::invalid_argument before anything is drawn. One
// generator serves the whole run, so adding or removing a draw changes everything that comes after
// it for the same seed.
Generated GenerateLegacyDatabase(int version, bool mac, int records, unsigned seed, int definitions,
                                 const std::string& hostile, const std::string& datPath) {
    if (version != 12 && version != 13 && version != 14 && version != 20)
        throw std::invalid_argument("version must be 12, 13, 14 or 20");
    if (version == 12 && mac)
        throw std::invalid_argument("version 12 has no Macintosh text");
    if (definitions < 0 || definitions > kMaxDefinitions || records < 0)
        throw std::invalid_argument("bad counts");
    const bool styled = version == 20 || mac;
    if ((hostile == "free-cycle" && version == 20) || (hostile == "style-items" && !styled) ||
        (hostile == "toggle-zero" && styled) || (hostile == "bmt-lengths" && definitions == 0) ||
        ((hostile == "chain-cycle" || hostile == "past-end") && records == 0))
        throw std::invalid_argument("that damage does not fit these options");
    if (!hostile.empty() && hostile != "free-cycle" && hostile != "chain-cycle" && hostile != "past-end" &&
        hostile != "style-items" && hostile != "toggle-zero" && hostile != "bmt-lengths")
        throw std::invalid_argument("unknown damage " + hostile);

    std::mt19937 rng(seed);
    Generated g;
    Database& db = g.db;
    db.version = version;
    db.mac = mac;
    // Styles come from a style table in version 20 and Macintosh files, and from toggle bytes in
    // the others. A database never has both.
    const bool toggling = !styled && hostile != "toggle-zero";
    db.toggle = toggling ? '~' : 0;
    db.freeBlocks = version == 20 ? 0 : (hostile == "free-cycle" ? 2 : static_cast<int>(rng() % 3));
    db.freeCycle = hostile == "free-cycle";
    db.chainCycle = hostile == "chain-cycle";
    db.pastEnd = hostile == "past-end";

    for (int j = 0; j < definitions; ++j) {
        Definition d;
        d.title = "User Form " + std::to_string(j + 1);
        for (int n = 1; n <= kFieldCount; ++n) {
            d.names[static_cast<std::size_t>(n)] = "Name " + std::to_string(n);
            d.uses[static_cast<std::size_t>(n)] = rng() % 3 == 0;
        }
        // Guarantees that a record with a user workform has fields to choose from, whatever the
        // draws above gave.
        d.uses[1] = d.uses[4] = true;
        if (hostile == "bmt-lengths") {
            d.title = "Very Long Title Number" + std::to_string(j);  // longer than the slot
            // Both stored lengths exceed the text that is written, so a reader must cut them to
            // the slot. The expected title is cut to kMaxTitleLength below.
            d.titleLength = 255;
            d.nameLength = 200;
            for (int n = 1; n <= kFieldCount; ++n) d.names[static_cast<std::size_t>(n)] = "NameNameNameNameName";
        }
        g.defs.push_back(d);
    }

    std::ostringstream out;
    out << "version: " << version << "\nmac text: " << (mac ? 1 : 0) << "\nunderline toggle: " << int(db.toggle)
        << "\ndefinitions: " << definitions << "\n";
    for (int j = 0; j < definitions; ++j) {
        const Definition& d = g.defs[static_cast<std::size_t>(j)];
        std::string title = d.title.substr(0, kMaxTitleLength);
        while (!title.empty() && title.back() == ' ') title.pop_back();
        out << "definition " << 20 + j << ": " << Quoted(title) << " fields";
        for (int n = 1; n <= kFieldCount; ++n)
            if (d.uses[static_cast<std::size_t>(n)])
                out << " " << n;
        out << "\n";
    }

    std::string records_text;
    // Older versions store the number in two bytes, so the remainder keeps it between 0 and 65534.
    // The limit for version 20 still fits a signed 32-bit value.
    const long numberLimit = version == 20 ? 2000000000L : 65535L;
    for (int i = 0; i < records; ++i) {
        Record r;
        // Picks a standard workform from 0 to 19 or a defined one: with 3 definitions the range is
        // 0 to 22.
        r.workform = static_cast<int>(rng() % (20 + definitions));
        r.number = static_cast<long>(rng() % static_cast<unsigned>(numberLimit));
        std::vector<int> usable;
        for (int n = 1; n <= kFieldCount; ++n)
            if (UsesField(r.workform, n, g.defs))
                usable.push_back(n);
        std::shuffle(usable.begin(), usable.end(), rng);
        const std::size_t nFields = std::min<std::size_t>(usable.size(), 1 + rng() % 4);
        // The map is sorted by field number, so the dump lists fields in ascending order although
        // the shuffle above stores them in random order.
        std::map<int, std::pair<std::string, std::vector<ExpectedRun>>> expected;
        // Marks the last record, the one whose chain gets damaged. It is written to the database
        // but left out of the expected text, because reading it must fail.
        const bool longOne = i + 1 == records && (db.chainCycle || db.pastEnd);
        for (std::size_t k = 0; k < nFields; ++k) {
            const int n = usable[k];
            int len = static_cast<int>(1 + rng() % (rng() % 5 == 0 ? 400 : 60));
            if (longOne && k == 0)
                len = 800;
            std::string raw, text;
            std::vector<ExpectedRun> runs;
            // raw keeps the toggle bytes and text does not. With pieces ab and cd, raw may be
            // ab~cd~ while text is abcd, with a run of 2 plain and a run of 2 underlined
            // characters.
            if (toggling && rng() % 2 == 0) {
                // Pieces between toggles, alternately plain and underlined.
                bool underline = false;
                const int pieces = 1 + static_cast<int>(rng() % 4);
                for (int p = 0; p < pieces; ++p) {
                    const std::string piece = RandomText(rng, 1 + static_cast<int>(rng() % 12));
                    raw += piece;
                    text += piece;
                    AddRun(runs, static_cast<int>(piece.size()), underline ? 4u : 0u);
                    // A toggle after the last piece is optional, so a field may end while
                    // underlining is still on. The next field starts plain again.
                    if (p + 1 < pieces || rng() % 2 == 0) {
                        raw += static_cast<char>(db.toggle);
                        underline = !underline;
                    }
                }
            } else {
                raw = text = RandomText(rng, len);
                // With the toggle set to zero, a zero byte in the text is ordinary data. It must
                // stay in the field and change no style.
                if (hostile == "toggle-zero")
                    raw[raw.size() / 2] = text[text.size() / 2] = '\0';
                AddRun(runs, static_cast<int>(text.size()), 0);
            }
            r.fields.emplace_back(n, raw);
            expected[n] = {text, runs};
        }
        if (styled && (rng() % 3 != 0 || hostile == "style-items")) {
            // Items over the positions of the workform's fields.
            long total = 0;
            // Style positions count each field the workform uses, present or not, plus one
            // position after it. If field 1 has 5 characters, field 4 is absent and field 6 is
            // next, they begin at 0, 6 and 7.
            for (int n = 1; n <= kFieldCount; ++n)
                if (UsesField(r.workform, n, g.defs))
                    total += (expected.count(n) ? static_cast<long>(expected[n].first.size()) : 0) + 1;
            static const std::uint8_t kFaces[] = {0, 1, 2, 4, 3, 0x20, 0x40, 5};
            r.styleTable = true;
            // A start above 0 leaves the first positions without an item, which must come out
            // plain.
            std::int32_t start = rng() % 2 == 0 ? 0 : static_cast<std::int32_t>(rng() % 5);
            const int nItems = 1 + static_cast<int>(rng() % 6);
            for (int k = 0; k < nItems && start <= total; ++k) {
                StyleItem it;
                it.start = start;
                it.face = kFaces[rng() % sizeof kFaces];
                r.items.push_back(it);
                // Adding at least 1 keeps the starts strictly ascending, which the search for the
                // last matching item below depends on.
                start += 1 + static_cast<std::int32_t>(rng() % 30);
            }
            if (hostile == "style-items")
                r.countOverride = 0x7FFF;
            // Expected runs: the last item starting at or before each
            // position (none: plain).
            long pos = 0;
            for (int n = 1; n <= kFieldCount; ++n) {
                if (!UsesField(r.workform, n, g.defs))
                    continue;
                if (expected.count(n)) {
                    std::vector<ExpectedRun> runs;
                    const long len = static_cast<long>(expected[n].first.size());
                    for (long p = pos; p < pos + len; ++p) {
                        std::uint8_t face = 0;
                        // There is no early exit, because a later item that also starts at or
                        // before p replaces the face found so far.
                        for (const StyleItem& it : r.items)
                            if (it.start <= p)
                                face = it.face;
                        AddRun(runs, 1, FlagsOfFace(face));
                    }
                    expected[n].second = runs;
                    pos += len;
                }
                pos += 1;
            }
        }
        std::ostringstream rec;
        rec << "record " << i + 1 << ": number " << (version == 20 ? r.number : r.number) << ", workform "
            << r.workform << "\n";
        for (const auto& [n, e] : expected) {
            rec << "  field " << n << ": " << Quoted(e.first) << "\n";
            for (const ExpectedRun& run : e.second)
                rec << "    run " << run.length << " flags 0x" << std::hex << run.flags << std::dec
                    << " size 0 face \"\"\n";
        }
        if (!longOne)
            records_text += rec.str();
        db.records.push_back(std::move(r));
    }
    const bool damaged = db.freeCycle || db.chainCycle || db.pastEnd;
    // With a cycle in the free list no record is expected in the output. Chain damage still prints
    // the records in front of the broken one.
    if (!db.freeCycle)
        out << records_text;
    if (damaged) {
        // The message contains the path, so datPath must be spelled as it will be given to the
        // dump command, or the outputs will differ.
        out << "error: An attempt was made to read past the end of " << datPath << ".\n";
        g.exitCode = 1;
    } else {
        out << "records: " << records << "\n";
    }
    g.dump = out.str();
    return g;
}

}  // namespace legacytest
