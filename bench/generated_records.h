#pragma once
// The generated records the formatting benchmarks (and tests that want a
// database of many records) share: n records of the
// generator with a seed (storage/db/db_record_generator.h; seed 42 gives
// format_bench's records), record numbers 1..n, added to an open database
// in one bulk add, or made in memory.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "storage/db/bulk_add.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"

namespace bench {

// adjust (when given) changes record i after the generator has filled it.
inline void AddGeneratedRecords(DBDatabase& db, long n, std::uint64_t seed = 42,
                                const std::function<void(DBRecord&, long)>& adjust = {}) {
    DBRecordGenerator generator(seed);
    DBBulkAdd adder(db);
    adder.Begin();
    for (long i = 0; i < n; ++i) {
        DBRecord record;
        record.m_bAutoDelete = false;
        generator.Fill(record);
        record.SetRecordNumber(static_cast<LONG>(i + 1));
        if (adjust) adjust(record, i);
        adder.Add(record);
    }
    adder.Commit();
}

// The same n records in memory (for the CSL-JSON of the other side).
inline std::vector<std::unique_ptr<DBRecord>> MakeGeneratedRecords(long n, std::uint64_t seed = 42) {
    std::vector<std::unique_ptr<DBRecord>> records;
    DBRecordGenerator generator(seed);
    for (long i = 0; i < n; ++i) {
        auto record = std::make_unique<DBRecord>();
        record->m_bAutoDelete = false;
        generator.Fill(*record);
        record->SetRecordNumber(static_cast<LONG>(i + 1));
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace bench
