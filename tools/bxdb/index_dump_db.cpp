// bxdb_index_dump_db FILE: builds the database of the index-dump digest test
// (index_dump_digest.cmake) at FILE, which must not exist. 5,000 generated
// records (seed 11) reach it through every path of index upkeep:
//   1. 2,500 records saved one by one, a commit every 500;
//   2. 2,000 records in one bulk add (indexes built once at its end);
//   3. every 9th record deleted, every 7th of the rest edited (new fields
//      and workform from the generator, the same record number); commit;
//   4. 500 records saved one by one (they reuse the deleted ids); commit.
// Prints "built N records" on success.

#include <iostream>

#include "platform/core/file.h"
#include "platform/core/report.h"
#include "platform/core/utf8.h"
#include "storage/db/bulk_add.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "tools/bxdb/db_commands.h"

namespace {

// A new record of the database filled with the generator's next record.
bool FillNew(DBDatabase& db, DBRecordGenerator& generator, DBRecord& record) {
    record.m_bAutoDelete = false;
    record.SetDatabase(&db);
    if (!record.InitNew())
        return false;
    generator.Fill(record);
    return true;
}

bool SaveNew(DBDatabase& db, DBRecordGenerator& generator) {
    DBRecord record;
    return FillNew(db, generator, record) && record.Save(-1, 0) != FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bxdb_index_dump_db FILE\n";
        return 2;
    }
    const std::string path = argv[1];
    if (CFile::Exists(path)) {
        std::cerr << "bxdb_index_dump_db: " << path << " exists\n";
        return 2;
    }
    try {
        {
            DBDatabase fresh;
            fresh.SetPathName(path);
            fresh.Create();
        }
        std::unique_ptr<DBDatabase> db = bxdb::OpenDatabase(path, true, std::cerr);
        if (!db)
            return 2;
        DBRecordGenerator generator(11);
        for (int i = 1; i <= 2500; ++i) {
            if (!SaveNew(*db, generator))
                return 1;
            if (i % 500 == 0)
                db->Commit();
        }
        {
            DBBulkAdd bulk(*db);
            bulk.Begin();
            for (int i = 0; i < 2000; ++i) {
                DBRecord record;
                if (!FillNew(*db, generator, record))
                    return 1;
                bulk.Add(record);
            }
            bulk.Commit();
        }
        std::vector<int> ids;
        const DBRecordSet& all = db->GetAllRecords();
        for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) ids.push_back(id);
        int kept = 0;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i % 9 == 4) {
                db->DeleteRecord(ids[i]);
                continue;
            }
            if (kept++ % 7 != 3)
                continue;
            DBRecord record;
            record.m_bAutoDelete = false;
            record.SetDatabase(db.get());
            db->LoadRecord(record, ids[i]);
            generator.Fill(record);
            if (!record.Save(ids[i], 0))
                return 1;
        }
        db->Commit();
        for (int i = 0; i < 500; ++i)
            if (!SaveNew(*db, generator))
                return 1;
        db->Commit();
        std::cout << "built " << db->GetAllRecords().GetCount() << " records\n";
        db->Close();
    } catch (const CException& e) {
        std::cerr << "bxdb_index_dump_db: " << ToUtf8(GetReportText(e)) << "\n";
        return 1;
    }
    return 0;
}
