#pragma once
// DBRecordGenerator: realistic synthetic records for the diagnostic tool
// (bxdb gen), the benchmarks and the tests. The same seed gives the same
// sequence of records (contents, workforms and styles; the database gives
// ids, numbers and times).
//
// A record has 1-8 authors "Last, First M." joined by "//", a title of 3-20
// words, a journal from a pool, a date between 1900 and 2026 (sometimes a
// range, sometimes "In Press"), volume, issue, pages, keywords separated by
// "/", notes now and then, an abstract of a few KB in about one record of
// ten, and one of several standard workforms; a few words carry bold or
// italic runs.

#include <cstdint>
#include <random>

#include "platform/core/types.h"

class DBRecord;

class DBRecordGenerator {
public:
    explicit DBRecordGenerator(std::uint64_t seed = 1);

    // Empties the record's fields and fills them with the next record.
    void Fill(DBRecord& record);

private:
    CString Word(bool capital);
    CString Name();
    int Below(int n) { return static_cast<int>(m_rng() % static_cast<std::uint64_t>(n)); }

    std::mt19937_64 m_rng;
};
