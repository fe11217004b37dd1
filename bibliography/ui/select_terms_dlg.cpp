/*
 * Lets the user pick terms from a subject term index and hands the choice back as a record set of
 * ordinals. The list box holds the working selection, the grid displays it, and each change leads
 * to UpdateCount, which refreshes the label and the OK button. The caller's set is bound by
 * reference and written only in accept.
 */
#include "bibliography/ui/select_terms_dlg.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "bibliography/term_select_list_box.h"
#include "bibliography/ui/subject_dialog_frame.h"
#include "framework/ui/grid_list_window.h"

CSelectTermsDlg::CSelectTermsDlg(BTStringKeyStore* terms, DBRecordSet& selection, QWidget* parent)
    : QDialog(parent),
      m_selection(selection),
      m_countFormat("%ld Term(s) Selected"),
      m_pList(std::make_unique<CTermSelectListBox>()),
      m_pGrid(new CGridListWindow(this, false)),
      m_count(new QLabel(this)),
      m_ok(nullptr) {
    setWindowTitle(QStringLiteral("Subject Terms"));
    setObjectName(QString::number(IDD));
    m_pGrid->setObjectName(QString::number(IDC_TERMS));
    m_count->setObjectName(QString::number(IDC_COUNT));
    // No border of the list's own: the sunken client edge instead.
    m_pGrid->GetView()->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_pGrid->setMinimumSize(360, 300);
    auto* label = new QLabel(QStringLiteral("&Selected Terms:"), this);
    label->setBuddy(m_pGrid);
    SubjectDialogButtons buttons = AddSubjectDialogButtons(*this, IDC_HELP, IDC_SELECT_ALL, IDC_SELECT_NONE);
    m_ok = buttons.ok;
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_pGrid, 1, 0);
    grid->addWidget(m_count, 2, 0);
    grid->addWidget(buttons.box, 1, 1, 2, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    connect(buttons.selectAll, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    connect(buttons.selectNone, &QPushButton::clicked, this, [this] { OnSelectNone(); });

    // The list is attached to the grid before it gets its index and starting selection. The change
    // sink comes last, so the count is brought up to date by the direct call after it.
    m_pGrid->SetList(m_pList.get());
    m_pList->SetIndex(m_pGrid, terms, TRUE);
    m_pList->SetSelection(m_selection);
    m_pGrid->SetRowChangeSink([this] { UpdateCount(); });
    UpdateCount();
}

// The list is a member and dies before the base class deletes the child widgets. Detaching it here
// keeps the grid from holding a pointer to a destroyed list.
CSelectTermsDlg::~CSelectTermsDlg() { m_pGrid->SetList(nullptr); }

void CSelectTermsDlg::UpdateCount() {
    ShowSelectedCount(*m_count, *m_ok, m_countFormat, m_pList->GetSelectedCount());
}

void CSelectTermsDlg::OnSelectAll() {
    m_pList->SelectAll();
    UpdateCount();
}

void CSelectTermsDlg::OnSelectNone() {
    m_pList->SelectNone();
    UpdateCount();
}

void CSelectTermsDlg::accept() {
    // With nothing selected the dialog stays open and the caller's set is untouched, even if
    // accept is reached without the OK button.
    if (m_pList->GetSelectedCount() <= 0) return;
    m_selection = m_pList->GetSelection();
    QDialog::accept();
}

void CSelectTermsDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The list is laid out after the base handler, and again on showing, so that it follows the
    // grid's current size.
    m_pList->RecalcLayout();
}

void CSelectTermsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_pList->RecalcLayout();
}

bool CSelectTermsDlg::Run() {
    // An empty function tells RunSubjectDialog to use the normal modal loop.
    return RunSubjectDialog(*this, TEST_exec ? std::function<int()>([this] { return TEST_exec(*this); })
                                             : std::function<int()>());
}
