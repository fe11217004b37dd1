// Citation items: groups of joined citations and the ordinals of the
// databases of a run.

#include "citations/citation_item.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CCitationItemArray Joined(const std::vector<int>& flags) {
    CCitationItemArray items;
    for (int f : flags) items.emplace_back(nullptr, 1, 1, f, CCitationOptions());
    return items;
}

TEST(CitationGroups, AGroupIsACitationAndTheJoinedOnesAfterIt) {
    struct Case {
        std::vector<int> joined;
        std::vector<int> sizes;  // group size at each index
    };
    const std::vector<Case> cases = {
        {{0, 1, 1}, {3, 2, 1}},
        // The first citation's flag is never looked at.
        {{1, 0, 0}, {1, 1, 1}},
        {{0, 0, 1, 0, 1, 1}, {1, 2, 1, 3, 2, 1}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const CCitationItemArray items = Joined(c.joined);
        std::vector<int> sizes;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) sizes.push_back(CitationGroupSize(items, i));
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(CitationGroupSize(items, static_cast<int>(items.size())), 0);
        EXPECT_EQ(CitationGroupSize(items, -1), 0);
    }
}

TEST(CitationDatabases, OrdinalsFollowTheFirstCitation) {
    // Stand-ins for open databases: only their addresses are compared.
    alignas(8) char a = 0, b = 0, c = 0;
    auto* da = reinterpret_cast<DBDocument*>(&a);
    auto* db = reinterpret_cast<DBDocument*>(&b);
    auto* dc = reinterpret_cast<DBDocument*>(&c);
    CCitationItemArray items;
    for (DBDocument* d : std::vector<DBDocument*>{db, da, db, nullptr, da}) items.emplace_back(d, 1, 0, FALSE, CCitationOptions());
    const CCitationDatabases ordinals(items);
    EXPECT_EQ(ordinals.GetCount(), 2);
    EXPECT_EQ(ordinals.OrdinalOf(db), 1u);
    EXPECT_EQ(ordinals.OrdinalOf(da), 2u);
    EXPECT_EQ(ordinals.OrdinalOf(dc), 0u);
    EXPECT_EQ(ordinals.DatabaseOf(1), db);
    EXPECT_EQ(ordinals.DatabaseOf(2), da);
    EXPECT_EQ(ordinals.DatabaseOf(0), nullptr);
    EXPECT_EQ(ordinals.DatabaseOf(3), nullptr);
}

}  // namespace
