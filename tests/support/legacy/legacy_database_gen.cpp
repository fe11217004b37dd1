// bx_legacy_gen OUT.dat --version V [--mac] --records N --seed S [--bmt K]
//               [--hostile KIND]
// Writes a database of the old block format (and OUT.BMT with K user
// workform definitions when --bmt is given) and prints on stdout exactly
// what `bxdb legacy-dump OUT.dat` must print; its texts are ASCII. KIND:
// free-cycle, chain-cycle, past-end (damage: legacy-dump exits 1),
// style-items, toggle-zero, bmt-lengths (read with clamping: exit 0).
// A test tool: never part of the program or bxdb. Exit 2 on a usage error.

#include <charconv>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "tests/support/legacy/legacy_database_writer.h"

namespace {

int Usage() {
    std::cerr << "usage: bx_legacy_gen OUT.dat --version V [--mac] --records N --seed S [--bmt K] [--hostile KIND]\n";
    return 2;
}

bool Number(const std::string& s, long& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

bool WriteFile(const std::string& path, const legacytest::Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, hostile;
    long version = -1, records = -1, seed = -1, bmt = -1;
    bool mac = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](long& v) { return i + 1 < argc && Number(argv[++i], v); };
        if (a == "--version") {
            if (!value(version)) return Usage();
        } else if (a == "--records") {
            if (!value(records)) return Usage();
        } else if (a == "--seed") {
            if (!value(seed)) return Usage();
        } else if (a == "--bmt") {
            if (!value(bmt)) return Usage();
        } else if (a == "--mac") {
            mac = true;
        } else if (a == "--hostile") {
            if (i + 1 >= argc) return Usage();
            hostile = argv[++i];
        } else if (out.empty() && !a.empty() && a[0] != '-') {
            out = a;
        } else {
            return Usage();
        }
    }
    if (out.empty() || version < 0 || records < 0 || seed < 0)
        return Usage();
    try {
        const legacytest::Generated g = legacytest::GenerateLegacyDatabase(
            static_cast<int>(version), mac, static_cast<int>(records), static_cast<unsigned>(seed),
            bmt < 0 ? 0 : static_cast<int>(bmt), hostile, out);
        if (!WriteFile(out, legacytest::WriteDatabase(g.db))) {
            std::cerr << "bx_legacy_gen: cannot write " << out << "\n";
            return 2;
        }
        if (bmt >= 0) {
            const std::string::size_type dot = out.rfind('.');
            const std::string base = dot == std::string::npos || out.find('/', dot) != std::string::npos
                                         ? out
                                         : out.substr(0, dot);
            if (!WriteFile(base + ".BMT", legacytest::WriteDefinitions(g.defs))) {
                std::cerr << "bx_legacy_gen: cannot write " << base << ".BMT\n";
                return 2;
            }
        }
        std::cout << g.dump;
    } catch (const std::invalid_argument& e) {
        std::cerr << "bx_legacy_gen: " << e.what() << "\n";
        return 2;
    }
    return 0;
}
