/*
 * Asks which document template a list should use and returns it, or nullptr when the dialog is
 * cancelled or no row is selected. The dialog keeps its own copy of the entries, and its rows
 * carry indexes into that copy, from which the template is looked up after OK.
 */
#include "interchange/ui/list_type_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/ui/qt_text.h"

CListTypeDlg::CListTypeDlg(const std::vector<CListTypeEntry>& entries, QWidget* parent)
    : QDialog(parent), m_entries(entries), m_list(new QListWidget(this)) {
    setObjectName(QStringLiteral("3201"));
    setWindowTitle(QStringLiteral("New"));
    auto* label = new QLabel(QStringLiteral("&New "), this);
    label->setBuddy(m_list);
    m_list->setObjectName(QStringLiteral("100"));
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        auto* item = new QListWidgetItem(ToQString(m_entries[i].name), m_list);
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
    // OK pressed at once therefore returns the first entry's template. With no entries there is no
    // current row, and the result is nullptr.
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("57670"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { accept(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

CDocTemplate* CListTypeDlg::GetSelectedTemplate() const {
    const QListWidgetItem* item = m_list->currentItem();
    // The current row need not be selected: Ctrl+click can deselect it while it stays current, and
    // OK then chooses nothing.
    if (item == nullptr || !item->isSelected()) return nullptr;
    const int index = item->data(Qt::UserRole).toInt();
    return index >= 0 && static_cast<std::size_t>(index) < m_entries.size()
               ? m_entries[static_cast<std::size_t>(index)].pTemplate
               : nullptr;
}

CDocTemplate* QtListTypePrompt::ChooseListType(const std::vector<CListTypeEntry>& entries) {
    CListTypeDlg dialog(entries, QApplication::activeWindow());
    const int result = TEST_exec ? TEST_exec(dialog) : dialog.exec();
    return result == QDialog::Accepted ? dialog.GetSelectedTemplate() : nullptr;
}

void InstallListTypeDialog() {
    // Static because the setter is given its address, which must stay valid after this function
    // returns.
    static QtListTypePrompt prompt;
    ui::SetListTypePrompt(&prompt);
}
