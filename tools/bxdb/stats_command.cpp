// bxdb stats FILE: the record count, the groups, the pages used and free in
// the data file and the key file, and the bytes on disk per record (both
// files, and the key file alone).

#include <iomanip>
#include <ostream>

#include "storage/db/db_database.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

namespace {

void FileLine(std::ostream& out, const char* name, BTPagedFile& file) {
    CFileStatus st;
    ULONGLONG bytes = CFile::GetStatus(file.GetPathName(), st) ? st.m_size : 0;
    out << name << ": " << bytes << " bytes, " << file.GetPageCount() << " pages, "
        << (file.GetPageCount() - file.GetFreePageCount()) << " used, " << file.GetFreePageCount() << " free\n";
}

}  // namespace

int StatsCommand(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: bxdb stats FILE\n";
        return 2;
    }
    std::unique_ptr<DBDatabase> db = OpenDatabase(args[0], false, err);
    if (!db)
        return 2;
    const long records = db->GetAllRecords().GetCount();
    out << "records: " << records << "\n";
    out << "marked: " << db->GetMarkedRecords().GetCount() << "\n";
    out << "groups: " << db->GetGroupCount() << "\n";
    for (int i = 0; i < db->GetGroupCount(); ++i)
        out << "  " << Printable(db->GetGroup(i)->GetName().GetText()) << ": " << db->GetGroup(i)->GetCount()
            << " records\n";
    FileLine(out, "data file", *db);
    FileLine(out, "key file", db->GetKeyFile());
    CFileStatus a, b;
    double bytes = 0;
    if (CFile::GetStatus(db->GetPathName(), a))
        bytes += static_cast<double>(a.m_size);
    double keyBytes = 0;
    if (CFile::GetStatus(db->GetKeyPathName(), b))
        keyBytes = static_cast<double>(b.m_size);
    bytes += keyBytes;
    out << "bytes per record: ";
    if (records > 0)
        out << std::fixed << std::setprecision(1) << bytes / static_cast<double>(records) << "\n";
    else
        out << "-\n";
    // The key file grows fastest (a record set keeps 4 bytes for each
    // 1,024-id block below its last member) and stops at 2 GB: its share
    // per record tells how far the database can grow.
    out << "key file bytes per record: ";
    if (records > 0)
        out << std::fixed << std::setprecision(1) << keyBytes / static_cast<double>(records)
            << "\n";
    else
        out << "-\n";
    db->Close();
    return 0;
}

}  // namespace bxdb
