/*
 * Shows the standard fields in a multiple-selection list and turns the selection into a field set.
 * The dialog loads its list from the referenced set when built and writes it back only in accept.
 * The prompt object gives it a copy of the caller's set and assigns that copy back after OK. Each
 * change of the selection leads to UpdateCount, which recounts from the list, so no separate
 * counter can drift.
 */
#include "framework/ui/select_fields_dlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <cstdio>

#include "framework/ui/qt_text.h"
#include "storage/db/workform.h"
#include "storage/ui/field_set_exchange.h"

// Field numbers start at 1 and the name array at 0: field 7 takes names[6] and is shown with the
// prefix "(07) ". The order matters, since item positions stand for field numbers.
void FillFieldListBox(QListWidget& list) {
    const CWorkformNames names = StandardFieldNames();
    for (int n = 1; n <= kWorkformFieldCount; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "(%02d) ", n);
        list.addItem(ToQString(CString(number) + names[static_cast<std::size_t>(n - 1)]));
    }
}

CSelectFieldsDlg::CSelectFieldsDlg(CFieldSet& fields, QWidget* parent)
    : QDialog(parent),
      m_fields(fields),
      m_list(new QListWidget(this)),
      m_count(new QLabel(this)),
      m_all(new QPushButton(QStringLiteral("Select &All"), this)),
      m_none(new QPushButton(QStringLiteral("Select &None"), this)) {
    setWindowTitle(QStringLiteral("Selected Fields"));
    setObjectName(QString::number(IDD));
    m_list->setObjectName(QString::number(IDC_FIELDS));
    m_count->setObjectName(QString::number(IDC_COUNT));
    m_all->setObjectName(QString::number(IDC_SELECT_ALL));
    m_none->setObjectName(QString::number(IDC_SELECT_NONE));
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    FillFieldListBox(*m_list);
    auto* label = new QLabel(QStringLiteral("&Selected Fields:"), this);
    label->setBuddy(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->addButton(m_all, QDialogButtonBox::ActionRole);
    buttons->addButton(m_none, QDialogButtonBox::ActionRole);
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_list, 1, 0);
    grid->addWidget(m_count, 2, 0);
    grid->addWidget(buttons, 1, 1, 2, 1);
    m_list->setMinimumSize(260, 300);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectFieldsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_all, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    connect(m_none, &QPushButton::clicked, this, [this] { OnSelectNone(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { UpdateCount(); });
    // false loads the selection from the set; accept passes true to store it. The count is then
    // set explicitly, because an empty set changes no selection and so sends no signal.
    DDX_FieldSet(false, *m_list, m_fields);
    UpdateCount();
}

void CSelectFieldsDlg::UpdateCount() {
    const auto count = static_cast<int>(m_list->selectedItems().size());
    char text[64];
    std::snprintf(text, sizeof text, kCountFormat, count);
    m_count->setText(QString::fromLatin1(text));
}

// The list's signal already updates the count when the selection changes; the direct call also
// covers a list that was fully selected before. Counting twice does no harm.
void CSelectFieldsDlg::OnSelectAll() {
    m_list->selectAll();
    UpdateCount();
}

void CSelectFieldsDlg::OnSelectNone() {
    m_list->clearSelection();
    UpdateCount();
}

// Stores the selection before the dialog closes. Cancel goes to QDialog::reject instead and never
// touches the set.
void CSelectFieldsDlg::accept() {
    DDX_FieldSet(true, *m_list, m_fields);
    QDialog::accept();
}

bool CSelectFieldsDlg::Run() {
    // The final size must be known before centring, since the move below uses half of it.
    adjustSize();
    // Centred on the parent (or on the screen without one).
    const QRect over = parentWidget() != nullptr ? parentWidget()->window()->frameGeometry()
                       : screen() != nullptr   ? screen()->availableGeometry()
                                               : QRect();
    // With the parent's centre at (500, 400) and a dialog of 300 by 200, rect().center() is (149,
    // 99) and the dialog moves to (351, 301).
    if (over.isValid()) move(over.center() - rect().center());
    const int result = TEST_exec ? TEST_exec(*this) : exec();
    return result == QDialog::Accepted;
}

// Keeps the prompt that was installed before, for the destructor to put back.
QtSelectFieldsPrompt::QtSelectFieldsPrompt() : m_previous(ui::SetSelectFieldsPrompt(this)) {}

QtSelectFieldsPrompt::~QtSelectFieldsPrompt() { ui::SetSelectFieldsPrompt(m_previous); }

bool QtSelectFieldsPrompt::SelectFields(CFieldSet& fields) {
    // The dialog edits a copy: Cancel leaves the caller's set as it was.
    CFieldSet copy = fields;
    // Owned by the active window, else by the program's main window.
    QWidget* parent = QApplication::activeWindow();
    // The null test makes an active window win, and otherwise keeps the first visible main window
    // found.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (parent == nullptr && top->isVisible() && qobject_cast<QMainWindow*>(top) != nullptr) parent = top;
    // The dialog holds a reference to copy, so copy is declared first and outlives it.
    CSelectFieldsDlg dlg(copy, parent);
    dlg.TEST_exec = TEST_exec;
    if (!dlg.Run()) return false;
    fields = copy;
    return true;
}
