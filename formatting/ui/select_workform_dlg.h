#pragma once
// The "Select Workform" dialog (3100): "&Select a Workform for this
// Style:" over the sorted drop-down list 2190 of every workform of the
// program's list, the first entry selected; OK, Cancel, Help.
//
// Each entry keeps its workform's number, and the dialog returns the
// chosen entry's own number with its title: a title is never looked up
// again (a one-letter title would read as workform 0..19, and of two
// equal titles only the first would ever be found).

#include <cstdint>

#include "formatting/ui/format_dialog.h"

class QComboBox;

class CSelectWorkformDlg : public CFormatDialog {
public:
    static constexpr UINT kDialogId = 3100;
    static constexpr int kListId = 2190;

    explicit CSelectWorkformDlg(QWidget* parent = nullptr);
    void DoDataExchange(CDataExchange& dx) override;
    QComboBox& List() { return *m_list; }

    // After OK: the chosen entry's title and workform number.
    CString m_strTitle;
    std::int16_t m_nWorkform = -1;

private:
    QComboBox* m_list;
};

// Shows the dialog; true on OK with title and number of the entry chosen.
bool RunSelectWorkformDialog(QWidget* parent, CString& title, std::int16_t& workform);
