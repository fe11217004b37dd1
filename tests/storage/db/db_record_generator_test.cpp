// Generated records with pools: authors and titles come from the first ones
// met, abstracts can be left out, and every other field stays what the same
// seed gives without pools (so a pooled database is the same collection,
// only repeating itself).

#include "storage/db/db_record_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/option_settings.h"
#include "storage/db/db_record.h"

namespace {

struct Made {
    std::set<std::string> authors;  // each name of every record
    std::set<std::string> titles;
    int abstracts = 0;
    int maxTitleWords = 0;
    std::vector<std::string> others;  // fields other than authors, titles, abstract
};

Made Generate(const DBGeneratorPools& pools, int count) {
    DBRecordGenerator gen(7, pools);
    Made made;
    for (int i = 0; i < count; ++i) {
        DBRecord record;
        record.m_bAutoDelete = false;
        gen.Fill(record);
        const bool book = record.GetField(1).GetText().empty();
        const CString authors = record.GetField(book ? 7 : 1).GetText();
        for (std::size_t at = 0; at < authors.size();) {
            const std::size_t end = std::min(authors.find("//", at), authors.size());
            made.authors.insert(authors.substr(at, end - at));
            at = end + 2;
        }
        const CString title = record.GetField(book ? 9 : 4).GetText();
        made.titles.insert(title);
        made.maxTitleWords =
            std::max(made.maxTitleWords, static_cast<int>(std::count(title.begin(), title.end(), ' ')) + 1);
        if (!record.GetField(43).GetText().empty())
            ++made.abstracts;
        std::string rest;
        for (int f = 1; f <= 45; ++f) {
            if (f == 1 || f == 4 || f == 7 || f == 9 || f == 43)
                continue;
            rest += record.GetField(f).GetText() + "|";
        }
        made.others.push_back(rest + std::to_string(record.GetWorkformID()));
    }
    return made;
}

TEST(RecordGenerator, PoolsRepeatAuthorsAndTitlesAndKeepTheOtherFields) {
    ResetOptionSettings();
    constexpr int kCount = 3000;
    const Made plain = Generate({}, kCount);
    const Made pooled = Generate({50, 100, 5, false}, kCount);

    // Without pools the names and titles hardly repeat.
    EXPECT_GT(plain.authors.size(), 10000u);
    EXPECT_GT(plain.titles.size(), 2900u);
    EXPECT_GT(plain.abstracts, 200);
    // With them, at most the pool (the record that fills the author pool
    // may bring a few more names of its own).
    EXPECT_LE(pooled.authors.size(), 50u + 8u);
    EXPECT_LE(pooled.titles.size(), 100u);
    EXPECT_LE(pooled.maxTitleWords, 5);
    EXPECT_EQ(pooled.abstracts, 0);
    EXPECT_EQ(pooled.others, plain.others);
}

TEST(RecordGenerator, TheSameSeedAndPoolsGiveTheSameRecords) {
    ResetOptionSettings();
    const Made a = Generate({20, 30, 0, true}, 500);
    const Made b = Generate({20, 30, 0, true}, 500);
    EXPECT_EQ(a.authors, b.authors);
    EXPECT_EQ(a.titles, b.titles);
    EXPECT_EQ(a.others, b.others);
    EXPECT_GT(a.abstracts, 0);
}

}  // namespace
