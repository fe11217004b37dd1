// bxdb: a diagnostic tool for the program's paged files.
//
//   bxdb header FILE   the common header fields, one "name: value" a line
//   bxdb check FILE    verifies every B-tree and the free chain; prints "ok"
//                      and exits 0, or one line per fault and exits 1
//
// Exit code 2: a usage error, or a file that cannot be opened as a paged
// file. The tool links only the core libraries.

#include <iostream>

#include "tools/bxdb/commands.h"
#include "tools/bxdb/db_commands.h"

namespace {

struct Command {
    const char* name;
    int (*run)(const bxdb::Args&, std::ostream&, std::ostream&);
    const char* help;
};

const Command kCommands[] = {
    {"header", bxdb::HeaderCommand, "header FILE    print the common file header"},
    {"check", bxdb::CheckCommand, "check FILE     verify the B-trees and the free chain"},
    {"gen", bxdb::GenCommand, "gen FILE --records N [--seed S] [--commit-every K | --bulk] [--author-pool N] [--title-pool N] [--title-words N] [--no-abstracts] [--no-duplicates]  add generated records"},
    {"dump", bxdb::DumpCommand, "dump FILE [--records] [--indexes]  header data, typed blocks, slots (records, index entries)"},
    {"stats", bxdb::StatsCommand, "stats FILE     record count, groups, pages, bytes per record"},
    {"verify-indexes", bxdb::VerifyIndexesCommand,
     "verify-indexes FILE  recompute every index from the records and compare"},
    {"search", bxdb::SearchCommand, "search FILE EXPR [--stats]  the record numbers a search expression finds"},
};

int Usage() {
    std::cerr << "usage: bxdb COMMAND ARGS...\n";
    for (const Command& c : kCommands)
        std::cerr << "  bxdb " << c.help << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    const std::string name = argv[1];
    bxdb::Args args(argv + 2, argv + argc);
    for (const Command& c : kCommands)
        if (name == c.name)
            return c.run(args, std::cout, std::cerr);
    return Usage();
}
