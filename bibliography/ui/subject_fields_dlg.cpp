/*
 * Edits which fields supply subject terms, together with two options on how their contents are
 * split. The constructor copies the caller's values into the controls, the selection signal keeps
 * the count and OK in step, and accept copies the controls back. The caller's variables are held
 * by reference, so they must outlive the dialog, and Cancel leaves them alone.
 */
#include "bibliography/ui/subject_fields_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "bibliography/ui/subject_dialog_frame.h"
#include "framework/ui/select_fields_dlg.h"
#include "storage/ui/field_set_exchange.h"

CSubjectFieldsDlg::CSubjectFieldsDlg(CFieldSet& fields, BOOL& listAuthorsSeparately, BOOL& splitOtherFields,
                                     QWidget* parent)
    : QDialog(parent),
      m_fields(fields),
      m_bAuthors(listAuthorsSeparately),
      m_bSplit(splitOtherFields),
      m_countFormat("%d Field(s) Selected"),
      m_list(new QListWidget(this)),
      m_count(new QLabel(this)),
      m_authors(new QCheckBox(QStringLiteral("&List each author separately"), this)),
      m_split(new QCheckBox(this)),
      m_ok(nullptr) {
    setWindowTitle(QStringLiteral("Subject Fields"));
    setObjectName(QString::number(IDD));
    m_list->setObjectName(QString::number(IDC_FIELDS));
    m_count->setObjectName(QString::number(IDC_COUNT));
    m_authors->setObjectName(QString::number(IDC_AUTHORS));
    m_split->setObjectName(QString::number(IDC_SPLIT));
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    // This goes in before the fields so that it becomes item 0 and field k lands at item k; the
    // bit mapping below depends on that.
    m_list->addItem(QStringLiteral("Workforms"));
    FillFieldListBox(*m_list);
    // The long check box text wraps: a check box cannot, so its text sits
    // in a label beside a bare box.
    auto* splitText = new QLabel(
        QStringLiteral("&In other fields, list each entry that is separated by a slash, carriage return, or line "
                       "feed. (Keywords entries are always listed separately.)"),
        this);
    splitText->setWordWrap(true);
    // The label carries the mnemonic, and the buddy link sends the keyboard focus to the bare box.
    splitText->setBuddy(m_split);

    auto* label = new QLabel(QStringLiteral("&Selected Fields:"), this);
    label->setBuddy(m_list);
    SubjectDialogButtons buttons = AddSubjectDialogButtons(*this, IDC_HELP, IDC_SELECT_ALL, IDC_SELECT_NONE);
    // UpdateCount dereferences m_ok, so it must be set before the selection signal is connected
    // and the first items are selected.
    m_ok = buttons.ok;
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(m_list, 1, 0, 1, 2);
    grid->addWidget(m_count, 2, 0, 1, 2);
    grid->addWidget(m_authors, 3, 0, 1, 2);
    grid->addWidget(m_split, 4, 0, Qt::AlignTop);
    grid->addWidget(splitText, 4, 1);
    grid->addWidget(buttons.box, 1, 2, 4, 1);
    grid->setColumnStretch(1, 1);
    m_list->setMinimumSize(300, 300);
    connect(buttons.selectAll, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    connect(buttons.selectNone, &QPushButton::clicked, this, [this] { OnSelectNone(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { UpdateCount(); });

    // Item i - 1 for every bit i of the set (bit 1 the workform name, bit
    // k + 1 field k).
    for (int bit = 1; bit <= kItems; ++bit)
        if (m_fields.Contains(bit)) m_list->item(bit - 1)->setSelected(true);
    m_authors->setChecked(m_bAuthors != FALSE);
    m_split->setChecked(m_bSplit != FALSE);
    // Selecting items has already signalled changes, but an empty set signals none, and this call
    // then shows 0 and disables OK.
    UpdateCount();
}

void CSubjectFieldsDlg::UpdateCount() {
    ShowSelectedCount(*m_count, *m_ok, m_countFormat, static_cast<long>(m_list->selectedItems().size()));
}

void CSubjectFieldsDlg::OnSelectAll() {
    m_list->selectAll();
    // The signal normally updates the count as well; the direct call covers the case where the
    // selection was already complete and nothing changed.
    UpdateCount();
}

void CSubjectFieldsDlg::OnSelectNone() {
    m_list->clearSelection();
    UpdateCount();
}

void CSubjectFieldsDlg::accept() {
    // OK is disabled with nothing selected; a default button pressed by
    // Enter must not get past that either.
    if (m_list->selectedItems().isEmpty()) return;
    // Passing true moves data from the list into the set, the reverse of the loading loop in the
    // constructor. All three caller values are written before the dialog closes.
    DDX_FieldSet(true, *m_list, m_fields);
    m_bAuthors = m_authors->isChecked() ? TRUE : FALSE;
    m_bSplit = m_split->isChecked() ? TRUE : FALSE;
    QDialog::accept();
}

bool CSubjectFieldsDlg::Run() {
    // TEST_exec is wrapped to bind this dialog; when it is unset, the empty function selects the
    // ordinary modal loop.
    return RunSubjectDialog(*this, TEST_exec ? std::function<int()>([this] { return TEST_exec(*this); })
                                             : std::function<int()>());
}
