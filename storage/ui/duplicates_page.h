#pragma once
// CDuplicatesPage (property page, dialog 3072 "Duplicate Detection"): the
// duplicate criteria of a database, or the defaults of new databases.
//
// Check list 2077 "&Fields to compare:" has 48 entries: "Author", "Title",
// "Date" (string 5227), then "(%02d) %s" for fields 1 to 45 with the names of
// the default workform. Entry 0 stands for code 255, 1 for 254, 2 for 253,
// and entry i >= 3 for field i - 2. Check boxes: 2336 "For &authors, include
// just the last name", 2339 "F&or dates, include just the year" (the two
// options of the criteria), 2337 "&Warn about duplicates when saving new
// records" and 2338 "&Discard duplicates when importing" (the sheet's owner
// moves these two to and from the profile settings "Warn Duplicates" and
// "Discard Duplicates").

#include <array>

#include "platform/ui/property_page.h"
#include "storage/db/dupe_criteria.h"

class QCheckBox;
class QListWidget;

class CDuplicatesPage : public CPropertyPage {
public:
    enum : int {
        IDD = 3072,
        IDC_FIELDS = 2077,
        IDC_LAST_NAME = 2336,
        IDC_WARN = 2337,
        IDC_DISCARD = 2338,
        IDC_YEAR = 2339,
    };
    static constexpr int kEntryCount = 48;

    CDuplicatesPage();

    // The criteria from the ticked entries, in list order, and the options.
    DBDupeCriteria GetCriteria() const;
    // Ticks the entries of the criteria's codes (codes without an entry are
    // passed over) and sets the options.
    void SetCriteria(const DBDupeCriteria& criteria);

    std::array<BOOL, kEntryCount> m_bChecked{};
    BOOL m_bLastNameOnly = FALSE;
    BOOL m_bYearOnly = FALSE;
    BOOL m_bWarn = FALSE;
    BOOL m_bDiscard = FALSE;

    void DoDataExchange(CDataExchange& dx) override;

    QListWidget& FieldList() { return *m_fields; }
    QCheckBox& LastNameBox() { return *m_lastName; }
    QCheckBox& YearBox() { return *m_year; }
    QCheckBox& WarnBox() { return *m_warn; }
    QCheckBox& DiscardBox() { return *m_discard; }

    // The code an entry stands for, and the entry of a code (-1: none).
    static int CodeOfEntry(int entry);
    static int EntryOfCode(int code);

private:
    QListWidget* m_fields;
    QCheckBox* m_lastName;
    QCheckBox* m_year;
    QCheckBox* m_warn;
    QCheckBox* m_discard;
};
