/*
 * Builds a form of two integer edits and ties them by control id to two members, which the data
 * exchange reads and fills.
 */
#include "framework/ui/record_numbers_page.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "framework/exchange.h"

CRecordNumbersPage::CRecordNumbersPage()
    : CPropertyPage(IDD, "Record Numbers"), m_start(new QLineEdit(this)), m_increment(new QLineEdit(this)) {
    m_start->setObjectName(QString::number(IDC_START));
    m_increment->setObjectName(QString::number(IDC_INCREMENT));
    // Registers each edit under the id that DoDataExchange names, so the two places must use the
    // same ids.
    AddControl(IDC_START, *m_start);
    AddControl(IDC_INCREMENT, *m_increment);
    auto* form = new QFormLayout(this);
    auto* startLabel = new QLabel(QStringLiteral("Starting &record number:"), this);
    // The buddy makes the label's Alt+R shortcut move the focus to the edit.
    startLabel->setBuddy(m_start);
    auto* incrementLabel = new QLabel(QStringLiteral("Increment:"), this);
    incrementLabel->setBuddy(m_increment);
    form->addRow(startLabel, m_start);
    form->addRow(incrementLabel, m_increment);
}

void CRecordNumbersPage::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_START, m_nStart);
    DDX_Text(dx, IDC_INCREMENT, m_nIncrement);
}
