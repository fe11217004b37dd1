#pragma once
// CRecordNumbersPage (property page, dialog 3146 "Record Numbers"): a
// starting record number (edit 2152 "Starting &record number:") and an
// increment (edit 2149 "Increment:"), exchanged as decimal text. Any 32-bit
// integer is taken; text that is no integer keeps the page open with
// "Please enter an integer.". Both are 0 after construction; the owner
// fills them before the sheet runs and reads them after OK (the Default
// Database Settings sheet with the profile's defaults of new databases).

#include <cstdint>

#include "platform/ui/property_page.h"

class QLineEdit;

class CRecordNumbersPage : public CPropertyPage {
public:
    enum : int { IDD = 3146, IDC_START = 2152, IDC_INCREMENT = 2149 };

    CRecordNumbersPage();

    void DoDataExchange(CDataExchange& dx) override;

    QLineEdit& StartEdit() { return *m_start; }
    QLineEdit& IncrementEdit() { return *m_increment; }

    std::int32_t m_nStart = 0;
    std::int32_t m_nIncrement = 0;

private:
    QLineEdit* m_start;
    QLineEdit* m_increment;
};
