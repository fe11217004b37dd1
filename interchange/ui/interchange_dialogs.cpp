/*
 * Puts Qt dialogs behind the prompt interfaces that the core code calls. A prompt builds its
 * dialog over the active window, runs it modally or through its test hook, and copies the answer
 * out only after OK, so a cancelled dialog leaves the caller's data as it was. The workform
 * selection is passed on to a dialog defined elsewhere. InstallInterchangeDialogs registers the
 * prompt objects with their setters.
 */
#include "interchange/ui/interchange_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "formatting/ui/select_workform_dlg.h"
#include "framework/ui/qt_text.h"
#include "interchange/ui/delimited_format_pages.h"
#include "platform/core/ui_services.h"

namespace {

QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

CChooseWorkformDlg::CChooseWorkformDlg(const CString& label, const CStringArray& titles, QWidget* parent)
    : QDialog(parent), m_label(new QLabel(ToQString(label), this)), m_list(new QComboBox(this)) {
    setWindowTitle(QStringLiteral("Choose Workform"));
    m_label->setObjectName(QStringLiteral("2159"));
    m_list->setObjectName(QStringLiteral("2284"));
    QStringList items;
    for (const CString& t : titles) items << ToQString(t);
    // Sorting breaks the match between combo box rows and titles, which is why the choice goes
    // back as text and not as an index. Titles "b", "A" are listed as A, b, so row 0 is titles[1].
    items.sort(Qt::CaseInsensitive);
    m_list->addItems(items);
    // Without titles no row is current, and GetChosen gives an empty string even after OK.
    m_list->setCurrentIndex(items.isEmpty() ? -1 : 0);
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_label->setBuddy(m_list);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_list);
    layout->addWidget(OkCancel(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CString CChooseWorkformDlg::GetChosen() const { return FromQString(m_list->currentText()); }

CUpdateJournalFieldsDlg::CUpdateJournalFieldsDlg(const std::vector<CJournalFieldsItem>& items, QWidget* parent)
    : QDialog(parent), m_list(new QListWidget(this)) {
    setWindowTitle(QString::fromLatin1(kUpdateJournalFieldsCaption));
    auto* text = new QLabel(ToQString(kUpdateJournalFieldsText), this);
    text->setObjectName(QStringLiteral("2352"));
    text->setWordWrap(true);
    text->setMinimumWidth(420);
    m_list->setObjectName(QStringLiteral("2351"));
    for (const CJournalFieldsItem& item : items) {
        auto* row = new QListWidgetItem(ToQString(item.title), m_list);
        // The flags leave out ItemIsEditable, so the user can toggle a row but not retype its
        // title.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        row->setCheckState(item.checked ? Qt::Checked : Qt::Unchecked);
        row->setData(Qt::UserRole, static_cast<int>(item.number));
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_list);
    layout->addWidget(OkCancel(this));
}

// Pairs rows with items by position, so items must be in the order the constructor was given. The
// loop stops at the shorter of the two, and the titles are left alone.
void CUpdateJournalFieldsDlg::ReadItems(std::vector<CJournalFieldsItem>& items) const {
    for (int i = 0; i < m_list->count() && i < static_cast<int>(items.size()); ++i) {
        const QListWidgetItem* row = m_list->item(i);
        auto& item = items[static_cast<std::size_t>(i)];
        item.number = static_cast<std::int16_t>(row->data(Qt::UserRole).toInt());
        item.checked = row->checkState() == Qt::Checked;
    }
}

bool QtChooseWorkformPrompt::ChooseWorkform(const CString& label, const CStringArray& titles, CString& chosen) {
    CChooseWorkformDlg dialog(label, titles, QApplication::activeWindow());
    const int result = TEST_exec ? TEST_exec(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return false;
    chosen = dialog.GetChosen();
    return true;
}

int QtUpdateJournalFieldsPrompt::Run(std::vector<CJournalFieldsItem>& items) {
    CUpdateJournalFieldsDlg dialog(items, QApplication::activeWindow());
    const int result = TEST_exec ? TEST_exec(dialog) : dialog.exec();
    // Callers expect the Windows ids, so Qt's result is translated; closing the window counts as a
    // cancel too.
    if (result != QDialog::Accepted) return IDCANCEL;
    dialog.ReadItems(items);
    return IDOK;
}

bool QtSelectWorkformPrompt::SelectWorkform(const CString&, std::int16_t& workform) {
    CString title;
    return RunSelectWorkformDialog(QApplication::activeWindow(), title, workform);
}

void InstallInterchangeDialogs() {
    // The setters are handed plain pointers, so the prompts are static: automatic objects would
    // leave those pointers dangling on return. A second call registers the same objects again.
    static QtChooseWorkformPrompt choose;
    static QtUpdateJournalFieldsPrompt journal;
    SetChooseWorkformPrompt(&choose);
    SetUpdateJournalFieldsPrompt(&journal);
    static QtSelectWorkformPrompt select;
    SetSelectWorkformPrompt(&select);
    InstallExportMarkedRecordsSheet();
}
