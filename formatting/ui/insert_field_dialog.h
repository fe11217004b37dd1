#pragma once
// The "Insert Field" dialog (3129): the fields a workform offers to a
// template (formatting/insert_field.h builds the list and the code), in
// list 2248, the first one selected; a double click acts as OK.
//
//     CInsertFieldDlg choice(workform, bCitationNumber);
//     if (RunInsertFieldDialog(parent, choice)) insert(choice.GetDisplayCode());

#include "formatting/insert_field.h"
#include "formatting/ui/format_dialog.h"

class QListWidget;

class CInsertFieldWnd : public CFormatDialog {
public:
    CInsertFieldWnd(CInsertFieldDlg& choice, QWidget* parent);
    void DoDataExchange(CDataExchange& dx) override;
    QListWidget& List() { return *m_list; }

private:
    CInsertFieldDlg& m_choice;
    QListWidget* m_list;
};

// Shows the dialog; true on OK with a line chosen (choice.m_strChosen).
bool RunInsertFieldDialog(QWidget* parent, CInsertFieldDlg& choice);
