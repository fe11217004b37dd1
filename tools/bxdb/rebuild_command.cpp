// bxdb rebuild SRC DEST: copies every readable record of the database SRC
// into a new database DEST (which must not exist yet), as the program's
// Rebuild Database does: same ids, numbers, workforms, times and fields,
// every index built anew. Prints
//   source records: N   (what the source's record store counts)
//   copied: C
//   not recovered: N-C
// and exits 0. A source that cannot be opened or is not a database, or a
// destination that exists, prints "error: <what>" and exits 2.

#include <ostream>

#include "platform/core/file.h"
#include "platform/core/report.h"
#include "platform/core/utf8.h"
#include "storage/db/database_copy.h"
#include "storage/db/db_database.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

int RebuildCommand(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) {
        err << "usage: bxdb rebuild SRC DEST\n";
        return 2;
    }
    const std::string& src = args[0];
    const std::string& dest = args[1];
    if (CFile::Exists(dest)) {
        err << "error: " << dest << " exists\n";
        return 2;
    }
    DBCopySourceFile source;
    try {
        CFileException error;
        if (!source.OpenSource(src, &error)) {
            error.m_strFileName = src;
            err << "error: " << ToUtf8(GetReportText(error)) << "\n";
            return 2;
        }
    } catch (const CException& e) {
        err << "error: " << src << " is not a database: " << ToUtf8(GetReportText(e)) << "\n";
        return 2;
    }
    DBDatabase target;
    target.SetPathName(dest);
    DBCopyOutcome outcome;
    try {
        target.Create();
        CFileException error;
        if (!target.Open(CFile::modeReadWrite | CFile::shareExclusive, &error)) {
            error.m_strFileName = dest;
            err << "error: " << ToUtf8(GetReportText(error)) << "\n";
            return 2;
        }
        if (target.GetTitle().empty() && target.GetComments().empty()) {
            target.SetTitle(source.GetTitle());
            target.SetComments(source.GetComments());
        }
        outcome = DBCopyRecords(source, target, {});
        target.Close();
    } catch (const CException& e) {
        err << "error: " << ToUtf8(GetReportText(e)) << "\n";
        return 2;
    }
    source.Close();
    out << "source records: " << outcome.sourceCount << "\ncopied: " << outcome.copied
        << "\nnot recovered: " << outcome.sourceCount - outcome.copied << "\n";
    return 0;
}

}  // namespace bxdb
