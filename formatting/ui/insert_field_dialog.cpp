/*
 * Shows a list of fields and hands the chosen line back to the caller's choice object. The list is
 * filled once in the constructor, so the exchange has work only on saving, when OnOK receives the
 * selected text.
 */
#include "formatting/ui/insert_field_dialog.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "framework/ui/qt_text.h"
#include "platform/core/ui_services.h"

CInsertFieldWnd::CInsertFieldWnd(CInsertFieldDlg& choice, QWidget* parent)
    : CFormatDialog(CInsertFieldDlg::kDialogId, "Insert Field", parent),
      m_choice(choice),
      m_list(new QListWidget(&Body())) {
    m_list->setObjectName(QString::number(CInsertFieldDlg::kListId));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumSize(260, 240);
    Body().AddControl(CInsertFieldDlg::kListId, *m_list);
    for (const CString& line : m_choice.GetChoices()) m_list->addItem(ToQString(line));
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    auto* layout = new QVBoxLayout(&Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void CInsertFieldWnd::DoDataExchange(CDataExchange& dx) {
    if (!dx.m_bSaveAndValidate) return;
    const QListWidgetItem* item = m_list->currentItem();
    // An item can be current without being selected, so both are tested. Otherwise OnOK gets an
    // empty string.
    m_choice.OnOK(item != nullptr && item->isSelected() ? FromQString(item->text()) : CString());
}

bool RunInsertFieldDialog(QWidget* parent, CInsertFieldDlg& choice) {
    CInsertFieldWnd dialog(choice, parent);
    // OK with nothing chosen returns false, just as Cancel does.
    return dialog.DoModal() == IDOK && !choice.m_strChosen.empty();
}
