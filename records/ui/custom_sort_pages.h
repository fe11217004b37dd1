#pragma once
// The two pages that edit a custom sort definition: CCustomSortPage (dialog
// 3111 "Custom Sort Order", the six keys) and CCustomSortOptionsPage (dialog
// 3144 "Custom Sort Options", the four options). The database's Configure
// Sorts sheet shows them for its custom sort slot, the options' default
// settings sheet for the default custom sort of new databases.
//
// Callers make the pages, call SetSortKeys / SetSortOptions before the sheet
// runs and, after OK, GetSortKeys then GetSortOptions into one new
// definition:
//
//     CCustomSortPage keys;
//     CCustomSortOptionsPage options;
//     keys.SetSortKeys(slot);
//     options.SetSortOptions(slot);
//     ... sheet.AddPage(&keys); sheet.AddPage(&options); ...
//     DBSortIndex custom;
//     keys.GetSortKeys(custom);
//     options.GetSortOptions(custom);
//
// Custom Sort Order: combo 2106 "&Sort by" and combos 2107..2111 "&Then by",
// each with its radio pair "&Ascending" / "&Descending" (2161/2162 ..
// 2171/2172). The combos get their items when the page is first shown,
// before its data are loaded (records/custom_sort.h gives the items and the
// code of each).
//
// Custom Sort Options: "Sort empty fields" 2173 "&Before all other fields" /
// 2174 "&After all other fields"; "Sort author fields using" 2292 "A&ll
// authors in field" / 2164 "&First author only"; "Sort authors by" 2291
// "F&ull name" / 2162 "La&st name only"; "Sort dates by" 2293 "&Exact date"
// / 2166 "&Year only".

#include <array>

#include "platform/ui/property_page.h"
#include "records/custom_sort.h"

class QButtonGroup;
class QComboBox;
class QRadioButton;

class CCustomSortPage : public CPropertyPage {
public:
    enum : int {
        IDD = 3111,
        IDC_SORT_BY = 2106,      // 2107..2111 the further keys
        IDC_FIRST_DIRECTION = 2161,  // ascending of key i is 2161 + 2i, descending 2162 + 2i
    };

    CCustomSortPage();

    void SetSortKeys(const DBSortIndex& index) { m_keys.SetSortKeys(index); }
    void SetSortKeys(const DBSortSpec& spec) { m_keys.SetSortKeys(spec); }
    void GetSortKeys(DBSortIndex& index) const { m_keys.GetSortKeys(index); }
    void GetSortKeys(DBSortSpec& spec) const { m_keys.GetSortKeys(spec); }

    // The six codes and directions the page edits.
    CCustomSortKeys m_keys;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;

    QComboBox& KeyCombo(int i) { return *m_combo.at(static_cast<std::size_t>(i)); }
    QRadioButton& AscendingButton(int i) { return *m_ascending.at(static_cast<std::size_t>(i)); }
    QRadioButton& DescendingButton(int i) { return *m_descending.at(static_cast<std::size_t>(i)); }

private:
    std::array<QComboBox*, customsort::kKeyCount> m_combo{};
    std::array<QRadioButton*, customsort::kKeyCount> m_ascending{};
    std::array<QRadioButton*, customsort::kKeyCount> m_descending{};
    std::array<QButtonGroup*, customsort::kKeyCount> m_direction{};
};

class CCustomSortOptionsPage : public CPropertyPage {
public:
    enum : int {
        IDD = 3144,
        IDC_EMPTY_BEFORE = 2173,
        IDC_EMPTY_AFTER = 2174,
        IDC_ALL_AUTHORS = 2292,
        IDC_FIRST_AUTHOR = 2164,
        IDC_FULL_NAME = 2291,
        IDC_LAST_NAME = 2162,
        IDC_EXACT_DATE = 2293,
        IDC_YEAR_ONLY = 2166,
    };

    CCustomSortOptionsPage();

    void SetSortOptions(const DBSortIndex& index) { m_options.SetSortOptions(index); }
    void SetSortOptions(const DBSortSpec& spec) { m_options.SetSortOptions(spec); }
    void GetSortOptions(DBSortIndex& index) const { m_options.GetSortOptions(index); }
    void GetSortOptions(DBSortSpec& spec) const { m_options.GetSortOptions(spec); }

    // The four radio indexes the page edits.
    CCustomSortOptions m_options;

    void DoDataExchange(CDataExchange& dx) override;

    // The radio of option (CCustomSortOptions::kAuthors ..) and choice (0, 1).
    QRadioButton& Radio(int option, int choice) {
        return *m_radio.at(static_cast<std::size_t>(option)).at(static_cast<std::size_t>(choice));
    }

private:
    std::array<std::array<QRadioButton*, 2>, CCustomSortOptions::kCount> m_radio{};
    std::array<QButtonGroup*, CCustomSortOptions::kCount> m_group{};
};
