// bxdb: a diagnostic tool for the program's paged files.
//
//   bxdb header FILE   the common header fields, one "name: value" a line
//   bxdb check FILE    verifies every B-tree and the free chain (a database's
//                      ".bdt" or ".bdx" as the database reads it, opened
//                      read-only); prints "ok" and exits 0, or one line per
//                      fault and exits 1
//
//   bxdb record-list-data write OUT DBPATH [ID...] | read FILE
//                      the clipboard's payload of records: path and ids
//
//   bxdb html2text PAGE [--charset NAME]
//                      an HTML page converted as the page pane does it
//
// Every subcommand but header, record-list-data and html2text first loads the workforms of the program's
// Forms folder beside the executable (--forms FOLDER: another folder), as
// the program does at start-up: a database's workform index and searches by
// workform depend on them.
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
    {"check", bxdb::CheckCommand, "check FILE     verify the B-trees and the free chain (a database's with its trees)"},
    {"gen", bxdb::GenCommand, "gen FILE --records N [--seed S] [--commit-every K | --bulk] [--author-pool N] [--title-pool N] [--title-words N] [--no-abstracts] [--no-duplicates]  add generated records"},
    {"dump", bxdb::DumpCommand, "dump FILE [--records] [--indexes]  header data, typed blocks, slots (records, index entries)"},
    {"stats", bxdb::StatsCommand, "stats FILE     record count, groups, pages, bytes per record"},
    {"verify-indexes", bxdb::VerifyIndexesCommand,
     "verify-indexes FILE  recompute every index from the records and compare"},
    {"search", bxdb::SearchCommand, "search FILE EXPR [--stats]  the record numbers a search expression finds"},
    {"rebuild", bxdb::RebuildCommand,
     "rebuild SRC DEST  every readable record of SRC copied into the new database DEST"},
    {"legacy-dump", bxdb::LegacyDumpCommand,
     "legacy-dump FILE  a database of the old block format as it converts (exit 1 on damage, 2 when not one)"},
    {"dupes", bxdb::DupesCommand,
     "dupes FILE [--mark-by-date | --mark-by-size]  the duplicate groups and what Mark by Date or Size marks"},
    {"rtf", bxdb::RtfCommand,
     "rtf FILE|- [--default FACE SIZE]  RTF read as a styled string (text and runs)\n"
     "  bxdb rtf --field DB ID F [--default FACE SIZE]  field F of record ID written as RTF"},
    {"write", bxdb::WriteCommand,
     "write FORMAT SCRIPT OUT [--fonts Face:family,...] [--page-numbers]  a scripted document through a writer\n"
     "  (FORMAT rtf rtf-wp rtf-wp6 html text string; SCRIPT lines: page KEY=V.. face=F, para KEY=V..,\n"
     "  font SIZE STYLE FACE, text TEXT)"},
    {"pages", bxdb::PagesCommand,
     "pages SCRIPT  the write script composed into pages (fixed metrics, virtual Letter printer):\n"
     "  page K, line TOP LEFT \"TEXT\" (cells joined by |), number LEFT TOP \"TEXT\", last pages: N"},
    {"bib", bxdb::BibCommand,
     "bib DB STYLE [--format rtf|rtf-wp|rtf-wp6|html|text|pages] [--out FILE] [--records all|marked|ID,...]\n"
     "  [--descending]  a bibliography by the bibliography job; sort: N ms, format: N ms, last entries: N"},
    {"subject", bxdb::SubjectCommand,
     "subject DB STYLE --fields N,... [--workforms] [--whole-authors] [--split] [--terms all|ORD,...] [--terms-only]\n"
     "  [--counts] [--numbers same|next] [--repeat] [--no-recycle] [--descending]\n"
     "  [--format rtf|rtf-wp|rtf-wp6|html|text] --out FILE  a subject bibliography; terms: N, selected: K, last entries: E"},
    {"add", bxdb::AddCommand, "add FILE RECORDS.txt  add the records of a text file (\"form: N\", \"NN: text\", blank lines between)"},
    {"format", bxdb::FormatCommand, "format FILE STYLE.bos [--out PATH] [--utf8]  every record through the style as plain text"},
    {"style", bxdb::StyleCommand,
     "style dump FILE.bos | make TEXT OUT.bos | resave IN.bos OUT.bos  output styles in their text form"},
    {"convert-bnc", bxdb::ConvertBncCommand,
     "convert-bnc IN.bnc OUT.bos [--workform NAME=NUMBER]...  a previous-version punctuation file as an output\n"
     "  style: in-text TEXT, section N TEXT per section, converted K sections"},
    {"list", bxdb::ListCommand,
     "list import LIST.bjl TEXT [--term] [--dos] [--replace yes|no|cancel] | export LIST.bjl OUT.txt |\n"
     "    lookup LIST.bjl TEXT  term and journal lists: import and export of text, lookups"},
    {"renumber", bxdb::RenumberCommand,
     "renumber FILE --start N --increment K (--sort 0-7 | --custom CODES)  number every record in a sort's order\n"
     "  (CODES: field codes separated by commas, \"-\" before a descending one; they become the custom sort)"},
    {"settings", bxdb::SettingsCommand,
     "settings DB [--id 2000|2001|2002|2003] [--style FILE]  a bibliography settings object resolved read-only\n"
     "  (FILE answers the style dialog); style, font, margins, page numbers, image bytes"},
    {"export", bxdb::ExportCommand,
     "export FILE OUT [--all] [--format comma|tab] [--fields 1,4,...] [--no-definitions] [format options]\n"
     "  the marked records (all with --all) as delimited text"},
    {"import", bxdb::ImportCommand,
     "import FILE IN [--format comma|tab] [format options] [--forms DIR] [--map U=A ...]\n"
     "  delimited text into FILE (made when missing); new workforms go to DIR, loaded after the program's\n"
     "  format options: --separator C --terminator C --quote C|none --replacement C|none\n"
     "  --workform-column on|off --record-numbers on|off --all-fields on|off (C a character, tab, cr, comma)"},
    {"record-list-data", bxdb::RecordListDataCommand,
     "record-list-data write OUT DBPATH [ID...] | read FILE  the clipboard's payload of records"},
    {"html2text", bxdb::HtmlToTextCommand,
     "html2text PAGE [--charset NAME]  an HTML page as the page pane shows it: title, |text lines, end"},
};

int Usage() {
    std::cerr << "usage: bxdb COMMAND ARGS...\n";
    for (const Command& c : kCommands)
        std::cerr << "  bxdb " << c.help << "\n";
    std::cerr << "  every COMMAND but header takes --forms FOLDER (default: Forms beside bxdb)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    const std::string name = argv[1];
    bxdb::Args args(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        if (name != c.name)
            continue;
        // Every subcommand but header may open a database, whose workform
        // index and searches need the workforms the program lists.
        // import loads them itself: its --forms folder comes after them.
        if (name != "header" && name != "record-list-data" && name != "import" && name != "html2text" &&
            !bxdb::LoadWorkforms(args, std::cerr))
            return 2;
        return c.run(args, std::cout, std::cerr);
    }
    return Usage();
}
