// The custom sort pages' data: key codes to combo items and back, keys and
// options to and from a sort definition.

#include "records/custom_sort.h"

#include <gtest/gtest.h>

#include "storage/db/workform.h"

namespace {

using customsort::CodeOfItem;
using customsort::ItemOfCode;
using customsort::kFirstCombo;
using customsort::kLaterCombo;

TEST(CustomSortCombo, CodesAndItems) {
    struct Case {
        int code;
        int firstItem;  // -1: nothing selected
        int laterItem;
    } cases[] = {
        {128, -1, 0}, {255, 0, 1},  {250, 1, 2},  {254, 2, 3},  {253, 3, 4},
        {0, 4, 5},    {252, 5, 6},  {1, 6, 7},    {12, 17, 18}, {45, 50, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ItemOfCode(c.code, kFirstCombo), c.firstItem);
        EXPECT_EQ(ItemOfCode(c.code, kLaterCombo), c.laterItem);
        EXPECT_EQ(CodeOfItem(c.laterItem, kLaterCombo), c.code);
        if (c.firstItem >= 0) {
            EXPECT_EQ(CodeOfItem(c.firstItem, kFirstCombo), c.code);
        }
    }
    // Nothing selected reads as "None"; codes the combos do not offer
    // select nothing, and items past the list read as "None".
    EXPECT_EQ(CodeOfItem(-1, kFirstCombo), 128);
    EXPECT_EQ(CodeOfItem(-1, kLaterCombo), 128);
    for (int code : {46, 127, 200, 251, 256, -1}) EXPECT_EQ(ItemOfCode(code, kLaterCombo), -1) << code;
    EXPECT_EQ(CodeOfItem(51, kFirstCombo), 128);
    EXPECT_EQ(CodeOfItem(52, kLaterCombo), 128);
}

TEST(CustomSortCombo, ItemListsHaveNoneOnlyAfterTheFirst) {
    GetWorkformList().RemoveAll();
    const CStringArray first = customsort::ComboItems(kFirstCombo);
    const CStringArray later = customsort::ComboItems(kLaterCombo);
    ASSERT_EQ(first.size(), 51u);
    ASSERT_EQ(later.size(), 52u);
    EXPECT_EQ(first[0], "Author");
    EXPECT_EQ(first[5], "Workform");
    EXPECT_EQ(later[0], "None");
    EXPECT_EQ(later[1], "Author");
    // Item 17 of the first combo and item 18 of the others are field 12.
    EXPECT_EQ(first[17].substr(0, 4), "(12)");
    EXPECT_EQ(later[18].substr(0, 4), "(12)");
    EXPECT_EQ(later[51].substr(0, 4), "(45)");
}

TEST(CustomSortKeys, LoadAndSave) {
    DBSortSpec spec;
    spec.AddSortKey(255, true);
    spec.AddSortKey(253, false);
    CCustomSortKeys keys;
    keys.SetSortKeys(spec);
    const std::array<int, 6> codes = {255, 253, 128, 128, 128, 128};
    const std::array<int, 6> directions = {0, 1, 0, 0, 0, 0};
    EXPECT_EQ(keys.m_nCode, codes);
    EXPECT_EQ(keys.m_nDirection, directions);

    DBSortSpec back;
    back.AddSortKey(1);
    back.AddSortKey(2);
    back.AddSortKey(3);
    back.yearOnly = TRUE;
    keys.GetSortKeys(back);
    EXPECT_EQ(back.keyCount, 2);
    EXPECT_TRUE(back.IsSame([&] {
        DBSortSpec expected = spec;
        expected.yearOnly = TRUE;  // the options stay
        return expected;
    }()));
    // Keys past the count are cleared, as the stored form writes them.
    EXPECT_EQ(back.keys[2], DBSortKeySpec{});
}

TEST(CustomSortKeys, NoneBetweenKeysIsSkipped) {
    CCustomSortKeys keys;
    keys.m_nCode = {255, 128, 254, 128, 12, 128};
    keys.m_nDirection = {0, 1, 1, 0, 0, 0};
    DBSortIndex index;
    keys.GetSortKeys(index);
    ASSERT_EQ(index.GetKeyCount(), 3);
    EXPECT_EQ(index.GetKey(0), (DBSortKeySpec{255, 1}));
    EXPECT_EQ(index.GetKey(1), (DBSortKeySpec{254, 0}));
    EXPECT_EQ(index.GetKey(2), (DBSortKeySpec{12, 1}));
    // Codes never loaded (-1) add no key: they are not read as the byte 255.
    CCustomSortKeys unloaded;
    unloaded.GetSortKeys(index);
    EXPECT_EQ(index.GetKeyCount(), 0);
}

TEST(CustomSortOptions, EachOptionItsRadio) {
    struct Case {
        BOOL emptyFirst, firstAuthor, surname, year;
        std::array<int, 4> radios;  // authors, names, dates, empty fields
    } cases[] = {
        {TRUE, FALSE, FALSE, FALSE, {0, 0, 0, 0}},
        {FALSE, FALSE, FALSE, FALSE, {0, 0, 0, 1}},
        {TRUE, TRUE, FALSE, FALSE, {1, 0, 0, 0}},
        {TRUE, FALSE, TRUE, FALSE, {0, 1, 0, 0}},
        {TRUE, FALSE, FALSE, TRUE, {0, 0, 1, 0}},
        {FALSE, TRUE, TRUE, TRUE, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        DBSortSpec spec;
        spec.AddSortKey(254);
        spec.emptyValuesFirst = c.emptyFirst;
        spec.firstAuthorOnly = c.firstAuthor;
        spec.surnameOnly = c.surname;
        spec.yearOnly = c.year;
        CCustomSortOptions options;
        options.SetSortOptions(spec);
        EXPECT_EQ(options.m_nRadio, c.radios);
        DBSortIndex index;
        index.SetSortSpec(MakeDefaultSortSpec(1));
        options.GetSortOptions(index);
        DBSortSpec expected = MakeDefaultSortSpec(1);
        expected.emptyValuesFirst = c.emptyFirst;
        expected.firstAuthorOnly = c.firstAuthor;
        expected.surnameOnly = c.surname;
        expected.yearOnly = c.year;
        EXPECT_TRUE(index.GetSortSpec().IsSame(expected));
    }
}

}  // namespace
