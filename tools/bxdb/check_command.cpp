// bxdb check FILE: the integrity checker over every tree of a paged file.
//
// Trees whose headers the file kind places are checked against them: a
// database data file (".bdt") keeps the record, groups and typed-object
// stores' headers after its header record; a key file (".bdx") has its
// trees' headers in the data file beside it (same name, ".bdt"). Trees
// without a known header (sort indexes, other kinds of files) are found among
// the pages; every page must be in exactly one tree or on the free chain.
//
// A database's file (".bdt" or ".bdx") is checked as the program reads it:
// the database is opened read-only and every tree is walked with its
// concrete tree (key order, entry and key lengths) and, for the sort slots,
// the headers the database holds (DBDatabase::GetCheckTrees). When the
// database does not open (a key file without its data file, a version that
// needs an upgrade, damage met while opening), the first line says so and
// the structural check below runs instead.
//
// A database file with a rollback journal beside it ("NAME.bdt-journal") is
// between a crash and the open that rolls the journal back: its bytes are
// not a committed state, so the check reports the journal and fails
// without looking further (open the database, e.g. with `bxdb stats`, to
// roll it back).

#include <ostream>
#include <sstream>

#include "storage/tree/btree_check.h"
#include "storage/file/journal_format.h"
#include "storage/file/paged_file.h"
#include "storage/file/paged_file_format.h"
#include "storage/db/db_database.h"
#include "tools/bxdb/commands.h"
#include "tools/bxdb/db_commands.h"
#include "tools/bxdb/file_access.h"

namespace bxdb {

namespace {

constexpr int kTree = btree::kTreeHeaderSize;

void AddTree(std::vector<BTCheckTree>& trees, const char* name, const std::vector<BYTE>& area, int offset) {
    if (offset < 0 || offset + kTree > static_cast<int>(area.size()))
        return;
    BTCheckTree t;
    t.m_strName = name;
    t.m_header.Load(area.data() + offset);
    trees.push_back(t);
}

// Key-file trees, from the data file's header data.
void KeyFileTrees(const std::string& keyPath, std::vector<BTCheckTree>& trees, std::ostream& err) {
    const std::size_t dot = keyPath.find_last_of('.');
    const std::size_t slash = keyPath.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return;
    const std::string dataPath = keyPath.substr(0, dot) + ".bdt";
    if (!CFile::Exists(dataPath))
        return;
    std::vector<BYTE> area;
    if (!ReadHeaderArea(dataPath, area, err))
        return;
    BTHeaderRecord r;
    if (!ParseHeaderRecord(area, r) || r.m_kind != pagedfile::kKindDatabaseData || r.m_version < 0x400)
        return;
    const char* names[] = {"workform index", "authors index", "journal index",
                           "titles index", "date index (start dates)", "date index (end dates)",
                           "keywords index", "word index"};
    int off = r.m_nDataOffset + 3 * kTree;
    for (const char* name : names) {
        AddTree(trees, name, area, off);
        off += kTree;
    }
    if (r.m_version >= 0x406)
        AddTree(trees, "duplicate index", area, off + 2 + 2 + 4 + 4 + 2 + 4);
}

int Report(const BTCheckResult& result, std::ostream& out) {
    if (result.IsOk()) {
        out << "ok\n";
        return 0;
    }
    for (const CString& fault : result.m_faults)
        out << fault << "\n";
    return 1;
}

// The database's own check of one of its files (0 sound, 1 faults), opened
// read-only; -1 when the database does not open, with the reason in why.
int CheckDatabase(const std::string& path, const std::string& dataPath, bool keyFile, std::ostream& out,
                  std::string& why) {
    // The messages of the open are the reason; the stream outlives the call,
    // since the message box that writes to it stays installed.
    static std::ostringstream openErr;
    openErr.str("");
    std::unique_ptr<DBDatabase> db = OpenDatabase(dataPath, false, openErr);
    if (!db) {
        why = openErr.str();
        if (why.rfind("bxdb: ", 0) == 0)
            why.erase(0, 6);
        while (!why.empty() && why.back() == '\n') why.pop_back();
        return -1;
    }
    int rc = 0;
    try {
        BTPagedFile& file = keyFile ? db->GetKeyFile() : static_cast<BTPagedFile&>(*db);
        rc = Report(CheckPagedFile(file, db->GetCheckTrees(keyFile), true), out);
    } catch (const CException& e) {
        CString text;
        e.GetErrorMessage(text);
        out << path << ": " << text << "\n";
        rc = 1;
    }
    db->Close();  // read-only: writes nothing
    return rc;
}

}  // namespace

int CheckCommand(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: bxdb check FILE\n";
        return 2;
    }
    const std::string& path = args[0];
    const std::size_t dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (ext == ".bdt" || ext == ".bdx") {
        const std::string dataPath = path.substr(0, dot) + ".bdt";
        const std::string journalPath = dataPath + journal::kSuffix;
        if (CFile::Exists(journalPath)) {
            out << "a rollback journal is left beside the database (" << journalPath
                << "): open the database to roll it back\n";
            return 1;
        }
        std::string why;
        const int rc = CheckDatabase(path, dataPath, ext == ".bdx", out, why);
        if (rc >= 0)
            return rc;
        out << "the database did not open (" << why << "): structural check only\n";
    }
    BTHeaderRecord record;
    std::vector<BYTE> area;
    std::unique_ptr<BTPagedFile> file = OpenPaged(args[0], record, area, err);
    if (!file)
        return 2;
    std::vector<BTCheckTree> trees;
    if (record.m_kind == pagedfile::kKindDatabaseData) {
        AddTree(trees, "record store", area, record.m_nDataOffset);
        AddTree(trees, "groups store", area, record.m_nDataOffset + kTree);
        AddTree(trees, "typed-object store", area, record.m_nDataOffset + 2 * kTree);
    } else if (record.m_kind == pagedfile::kKindDatabaseKey) {
        KeyFileTrees(args[0], trees, err);
    }
    BTCheckResult result = CheckPagedFile(*file, trees, true);
    file->Abort();
    return Report(result, out);
}

}  // namespace bxdb
