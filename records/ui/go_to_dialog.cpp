#include "records/ui/go_to_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/ui/qt_text.h"
#include "records/record_grid.h"

namespace {
// Characters the text field shows at least.
constexpr int kTextFieldChars = 36;
}  // namespace

CGoToDialog::CGoToDialog(CGoToDlg& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setWindowTitle(tr("Go to Record"));
    m_model.OnInitDialog();

    auto* comboLabel = new QLabel(tr("&Based on records sorted by:"), this);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QString::number(CGoToDlg::kComboId));
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const CString& item : m_model.GetItems()) m_combo->addItem(ToQString(item));
    m_combo->setCurrentIndex(m_model.GetSelectedItem());
    comboLabel->setBuddy(m_combo);

    m_label = new QLabel(ToQString(m_model.GetLabel()), this);
    m_label->setObjectName(QString::number(CGoToDlg::kLabelId));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QString::number(CGoToDlg::kTextId));
    m_text->setMaxLength(static_cast<int>(CGoToDlg::kMaxText));
    m_text->setText(ToQString(m_model.m_strText));
    m_label->setBuddy(m_text);

    connect(m_combo, &QComboBox::activated, this, [this](int item) {
        m_model.SelectItem(item);
        m_label->setText(ToQString(m_model.GetLabel()));
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGoToDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The dialog is as large as its content needs and follows it (the label
    // changes with the sort); the text field has room for a name.
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_text->setMinimumWidth(m_text->fontMetrics().averageCharWidth() * kTextFieldChars);
    layout->addWidget(comboLabel);
    layout->addWidget(m_combo);
    layout->addWidget(m_label);
    layout->addWidget(m_text);
    layout->addWidget(buttons);

    m_text->setFocus();
    PlaceCaret();
}

void CGoToDialog::PlaceCaret() {
    m_text->deselect();
    m_text->setCursorPosition(m_text->text().isEmpty() ? 0 : 1);
}

void CGoToDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    PlaceCaret();
    // The window's activation gives the edit the focus afterwards, and a
    // line edit may select all of its text then: place the caret once more
    // when that is done.
    QTimer::singleShot(0, this, [this] { PlaceCaret(); });
}

void CGoToDialog::accept() {
    m_model.SelectItem(m_combo->currentIndex());
    m_model.OnOK(FromQString(m_text->text()));
    QDialog::accept();
}

void InstallGoToPrompt() {
    CRecordGridListBox::SetGoToPrompt([](DBDocument& doc, CString& text, int& slot) -> BOOL {
        CGoToDlg model(&doc);
        model.m_strText = text;
        model.m_nSortSlot = slot;
        CGoToDialog dialog(model, QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted)
            return FALSE;
        text = model.m_strText;
        slot = model.m_nSortSlot;
        return TRUE;
    });
}
