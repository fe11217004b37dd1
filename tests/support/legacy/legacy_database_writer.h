#pragma once
// A writer of databases of the old block format, for tests only (never
// linked into the program or bxdb): ".dat" files of every version the
// reader knows (12, 13, 14, 20) with free blocks, record chains, field data,
// big-endian style tables and underline toggles, and ".BMT" definition
// files. The layout is legacy_database_format.h's; the reader's own code is
// not used, so a round trip checks one against the other. (Hand-made hex
// fixtures prove the layout itself.)
//
// GenerateLegacyDatabase makes a database from a seed together with the text
// `bxdb legacy-dump` must print for it, computed from the writer's model of
// what it wrote.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace legacytest {

using Bytes = std::vector<std::uint8_t>;

struct StyleItem {
    std::int32_t start = 0;
    std::uint8_t face = 0;
    std::int16_t lineHeight = 12;
    std::int16_t ascent = 10;
    std::int16_t pointSize = 12;
};

struct Record {
    int workform = 0;
    long number = 0;
    // Field number and raw text bytes (toggle characters included), in
    // the order written; a number may repeat.
    std::vector<std::pair<int, std::string>> fields;
    bool styleTable = false;       // write one (version 20, or the text flag)
    std::vector<StyleItem> items;  // its items
    int countOverride = -1;        // the stored item count, when not -1
};

struct Definition {
    std::string title;
    std::array<std::string, 46> names{};
    std::array<bool, 46> uses{};
    int titleLength = -1;          // the stored length byte, when not -1
    int nameLength = -1;           // every name's stored length, when not -1
};

struct Database {
    int version = 12;
    bool mac = false;
    std::uint8_t toggle = 0;
    std::vector<Record> records;
    int freeBlocks = 0;            // free blocks put between records (12..14)
    // Damage: a free chain that loops, the last record's chain looping back
    // to its first block, or linking past the end.
    bool freeCycle = false;
    bool chainCycle = false;
    bool pastEnd = false;
};

Bytes WriteDatabase(const Database& db);
Bytes WriteDefinitions(const std::vector<Definition>& defs);

// Whether old workform w uses field n, by the built-in table or defs.
bool UsesField(int w, int n, const std::vector<Definition>& defs);

struct Generated {
    Database db;
    std::vector<Definition> defs;
    std::string dump;  // what bxdb legacy-dump prints (stdout)
    int exitCode = 0;  // and its exit code
};

// hostile: "", "free-cycle", "chain-cycle", "past-end", "style-items",
// "toggle-zero", "bmt-lengths". datPath goes into the error line of damage.
// Throws std::invalid_argument for a combination the format cannot hold.
Generated GenerateLegacyDatabase(int version, bool mac, int records, unsigned seed, int definitions,
                                 const std::string& hostile, const std::string& datPath);

}  // namespace legacytest
