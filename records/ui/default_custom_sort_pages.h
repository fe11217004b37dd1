#pragma once
// The custom sort pages (custom_sort_pages.h) for the framework's Default
// Database Settings sheet (framework/ui/default_database_settings.h): the
// keys page and the options page loaded from the stored "Custom Sort"
// definition and read back into a new definition.

#include "framework/ui/default_database_settings.h"

class CDefaultCustomSortPages : public ICustomSortPages {
public:
    std::vector<std::unique_ptr<CPropertyPage>> MakePages(const DBSortSpec& spec) override;
    // A new definition: the keys page's keys, then the options page's options.
    void ReadPages(const std::vector<std::unique_ptr<CPropertyPage>>& pages, DBSortSpec& spec) override;
};

// Installs one for the program's life (InstallRecordWindows calls it).
void InstallDefaultCustomSortPages();
