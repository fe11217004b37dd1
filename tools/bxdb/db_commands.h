#pragma once
// The database subcommands of bxdb (one file each): gen, dump and stats.
// They take the arguments after the subcommand's name, write to the given
// streams and return the exit code: 0 success, 2 usage or open errors.

#include <memory>
#include <ostream>
#include <string>

#include "tools/bxdb/commands.h"

class DBDatabase;
class DBRecord;
struct CStyleRun;

namespace bxdb {

// bxdb gen FILE --records N [--seed S] [--commit-every K]
int GenCommand(const Args& args, std::ostream& out, std::ostream& err);
// bxdb add FILE.bdt RECORDS.txt: records from a text file (add_command.cpp).
int AddCommand(const Args& args, std::ostream& out, std::ostream& err);
// bxdb format FILE.bdt STYLE.bos [--out PATH] [--utf8]: every record through
// the style into the text writer (format_command.cpp).
int FormatCommand(const Args& args, std::ostream& out, std::ostream& err);
// bxdb dump FILE [--records] [--indexes]
int DumpCommand(const Args& args, std::ostream& out, std::ostream& err);
// Every index entry of the database, one line each (dump_indexes.cpp).
void DumpIndexes(DBDatabase& db, std::ostream& out);
// The field and run lines of one record as dump --records prints them.
void DumpRecordFields(std::ostream& out, const DBRecord& record);
// bxdb rebuild SRC DEST: every readable record of SRC copied into the new
// database DEST (which must not exist): 0, or 2 with "error: ..." when SRC or
// DEST is refused.
int RebuildCommand(const Args& args, std::ostream& out, std::ostream& err);
// bxdb legacy-dump FILE: a database of the old block format as converted:
// 0, 1 on damage (after the records read), 2 when FILE is not one.
int LegacyDumpCommand(const Args& args, std::ostream& out, std::ostream& err);
// bxdb renumber FILE --start N --increment K (--sort 0-7 | --custom CODES):
// Renumber Database's checks and walk (renumber_command.cpp).
int RenumberCommand(const Args& args, std::ostream& out, std::ostream& err);
// bxdb stats FILE
int StatsCommand(const Args& args, std::ostream& out, std::ostream& err);
// bxdb verify-indexes FILE: 0 when every index equals its recomputation
// from the records, 1 with one line per difference.
int VerifyIndexesCommand(const Args& args, std::ostream& out, std::ostream& err);
// bxdb search FILE EXPR [--stats]: the records a search expression finds.
int SearchCommand(const Args& args, std::ostream& out, std::ostream& err);
// bxdb dupes FILE [--mark-by-date | --mark-by-size]: the duplicate groups
// and what the marking commands would mark.
int DupesCommand(const Args& args, std::ostream& out, std::ostream& err);
// bxdb settings DB [--id N] [--style FILE]: a bibliography settings object
// resolved with the database read-only (settings_command.cpp).
int SettingsCommand(const Args& args, std::ostream& out, std::ostream& err);

// bxdb export FILE OUT ... and bxdb import FILE IN ...: delimited text
// (delimited_command.cpp).
int ExportCommand(const Args& args, std::ostream& out, std::ostream& err);
int ImportCommand(const Args& args, std::ostream& out, std::ostream& err);

// Shared by the three: opens the database at path (read-only unless
// writable). Questions (older version, missing key file) are printed to err
// and declined. Null, with a message on err, when it cannot be opened.
// Creates a new database at path unless a file is there; false, with a
// message on err, when it cannot be made.
bool CreateDatabaseIfMissing(const std::string& path, std::ostream& err);
std::unique_ptr<DBDatabase> OpenDatabase(const std::string& path, bool writable, std::ostream& err);
// Loads the workforms the program would list, before a database
// subcommand: the ".bwf" files of the program's Forms folder beside the
// executable, or of FOLDER when args hold "--forms FOLDER" (taken out of
// args). False, with a message on err, when --forms lacks its folder or
// names one that cannot be read.
bool LoadWorkforms(Args& args, std::ostream& err);
// The folder LoadWorkforms read and the number of workforms it added.
const std::string& GetWorkformFolder();
int GetWorkformCount();
// A whole decimal number; false for anything else.
bool ParseNumber(const std::string& text, long long& value);
// Text of the program (Windows-1252) for the terminal: UTF-8, with control
// characters as \n, \r, \t or \xHH.
std::string Printable(const std::string& text);
// Printable text in double quotes, with " and \ escaped as \" and \\ so
// that the quotes delimit it.
std::string QuotedText(const std::string& text);
// One style run as dump and rtf print it: run L flags 0xH size S face "F".
std::string RunLine(const CStyleRun& run);
// bxdb rtf FILE|- [--default FACE SIZE] and bxdb rtf --field DB ID F
// [--default FACE SIZE]: RTF read as a styled string, or a record's field
// written as RTF.
int RtfCommand(const Args& args, std::ostream& out, std::ostream& err);
// bxdb write FORMAT SCRIPT OUT [--fonts LIST] [--page-numbers]: a scripted
// document through one of the output writers (write_command.cpp).
int WriteCommand(const Args& args, std::ostream& out, std::ostream& err);
// bxdb pages SCRIPT: the same script composed into pages with fixed metrics
// on the virtual printer, each line and page number printed
// (pages_command.cpp).
int PagesCommand(const Args& args, std::ostream& out, std::ostream& err);
// bxdb bib DB STYLE [--format F] [--out FILE] [--records R] [--descending]:
// a bibliography by the bibliography job (bib_command.cpp).
int BibCommand(const Args& args, std::ostream& out, std::ostream& err);
// bxdb subject DB STYLE --fields N,... [options] --out FILE: a subject
// bibliography of every record (subject_command.cpp).
int SubjectCommand(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace bxdb
