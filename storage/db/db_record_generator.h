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
//
// Pools make the records repeat themselves, as a big real collection does:
// a million records as varied as the generator makes them need a key file
// past its 2 GB, because every distinct name and title keeps a record set,
// and a set is stored with four bytes for each empty 1024-id block before
// its members (a set of one record near id 1,000,000 takes 4 KB). With an
// author pool, once that many names have been met each record's authors
// are one to three of them; with a title pool, once that many titles (cut
// to titleWords words) have been met each record takes one of them; both
// picked by a fixed sequence of the seed.

#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/types.h"

class DBRecord;

struct DBGeneratorPools {
    std::size_t authors = 0;     // 0: no author pool
    std::size_t titles = 0;      // 0: no title pool
    std::size_t titleWords = 0;  // 0: pooled titles keep all their words
    bool abstracts = true;       // false: no record gets an abstract
};

class DBRecordGenerator {
public:
    explicit DBRecordGenerator(std::uint64_t seed = 1, const DBGeneratorPools& pools = {});

    // Empties the record's fields and fills them with the next record.
    void Fill(DBRecord& record);

private:
    CString Word(bool capital);
    CString Name();
    int Below(int n) { return static_cast<int>(m_rng() % static_cast<std::uint64_t>(n)); }
    void ApplyPools(DBRecord& record);
    // The pick sequence of the pools, apart from the generator's own.
    std::size_t Pick(std::size_t n);

    std::mt19937_64 m_rng;
    DBGeneratorPools m_pools;
    std::uint64_t m_pick;
    std::vector<CString> m_names;
    std::vector<CString> m_titles;
};
