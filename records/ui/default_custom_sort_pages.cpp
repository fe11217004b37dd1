/*
 * Creates the keys and options pages for a sort definition and reads them back, with the caller
 * owning the pages in between.
 */
#include "records/ui/default_custom_sort_pages.h"

#include "records/ui/custom_sort_pages.h"

std::vector<std::unique_ptr<CPropertyPage>> CDefaultCustomSortPages::MakePages(const DBSortSpec& spec) {
    auto keys = std::make_unique<CCustomSortPage>();
    auto options = std::make_unique<CCustomSortOptionsPage>();
    keys->SetSortKeys(spec);
    options->SetSortOptions(spec);
    std::vector<std::unique_ptr<CPropertyPage>> pages;
    pages.push_back(std::move(keys));
    pages.push_back(std::move(options));
    return pages;
}

void CDefaultCustomSortPages::ReadPages(const std::vector<std::unique_ptr<CPropertyPage>>& pages, DBSortSpec& spec) {
    // Starting from a new definition means that nothing of the old spec survives. The casts find
    // each page by its type, so other pages in the list are skipped.
    DBSortSpec fresh;
    for (const auto& page : pages) {
        if (auto* keys = dynamic_cast<CCustomSortPage*>(page.get())) keys->GetSortKeys(fresh);
        if (auto* options = dynamic_cast<CCustomSortOptionsPage*>(page.get())) options->GetSortOptions(fresh);
    }
    spec = fresh;
}

void InstallDefaultCustomSortPages() {
    // The framework is given a bare pointer, so the object is static and outlives this call.
    static CDefaultCustomSortPages pages;
    ui::SetCustomSortPages(&pages);
}
