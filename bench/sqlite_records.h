#pragma once
// The SQLite side of the benchmarks that change or index whole records: a
// table with one row per record of a database (id, record number,
// workform, author, journal, title, date, keywords, the author/title/date
// sort key of slot 1, a duplicate key) and an index per comparable key,
// nine in all.

#include <sqlite3.h>

#include <cstdlib>
#include <functional>
#include <iostream>

#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/sort_index_def.h"

namespace bench {

// Runs sql; a failure ends the program with SQLite's message.
inline void SqliteExec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::cerr << "sqlite: " << (msg ? msg : "?") << "\n";
        sqlite3_free(msg);
        std::abort();
    }
}

inline constexpr const char* kRecordColumns =
    "(id INTEGER PRIMARY KEY, number INTEGER, workform INTEGER, author TEXT, journal TEXT, title TEXT, date TEXT, "
    "keywords TEXT, sortkey BLOB, dupkey TEXT)";

// The nine indexes of table (prefix: the indexes' name prefix).
inline void CreateRecordIndexes(sqlite3* db, const std::string& table, const std::string& prefix) {
    const std::pair<const char*, const char*> indexes[] = {
        {"workform", "workform, id"}, {"author", "author, id"},     {"journal", "journal, id"},
        {"title", "title, id"},       {"date", "date, id"},         {"keywords", "keywords, id"},
        {"number", "number, id"},     {"sort", "sortkey"},          {"dupkey", "dupkey, id"}};
    for (const auto& [name, columns] : indexes) {
        const std::string sql =
            "CREATE INDEX " + prefix + name + " ON " + table + "(" + columns + ")";
        SqliteExec(db, sql.c_str());
    }
}

// Table "records" filled from every record of source in one transaction,
// then its nine indexes made.
inline void FillRecordTable(sqlite3* db, DBDatabase& source, const std::function<CString(const DBRecord&)>& dupKey) {
    SqliteExec(db, (std::string("CREATE TABLE records") + kRecordColumns).c_str());
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    SqliteExec(db, "BEGIN");
    DBRecord r;
    r.m_bAutoDelete = false;
    const DBRecordSet& all = source.GetAllRecords();
    BYTE key[kSortKeyMaxLength];
    for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
        r.DeleteContents();
        source.LoadRecord(r, id);
        const int n = source.GetSortIndex(1).MakeSortKey(r, key);
        const CString dup = dupKey(r);
        auto text = [&](int col, const CString& s) {
            sqlite3_bind_text(insert, col, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        };
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_int64(insert, 2, r.GetRecordNumber());
        sqlite3_bind_int64(insert, 3, r.GetWorkformID());
        text(4, r.GetField(1).GetText());
        text(5, r.GetField(10).GetText());
        text(6, r.GetField(4).GetText());
        text(7, r.GetField(20).GetText());
        text(8, r.GetField(45).GetText());
        sqlite3_bind_blob(insert, 9, key, n, SQLITE_TRANSIENT);
        text(10, dup);
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(insert);
    }
    SqliteExec(db, "COMMIT");
    sqlite3_finalize(insert);
    CreateRecordIndexes(db, "records", "i_");
}

}  // namespace bench
