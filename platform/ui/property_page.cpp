#include "platform/ui/property_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/core/exceptions.h"
#include "platform/core/utf8.h"
#include "platform/ui/property_sheet.h"

namespace {

QString ToQ(const CString& text) { return QString::fromStdString(ToUtf8(text)); }

CString FromQ(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace

CPropertyPage::CPropertyPage(UINT nIDTemplate, const CString& caption)
    : m_nIDTemplate(nIDTemplate), m_strCaption(caption) {}

CPropertyPage::~CPropertyPage() {
    if (CPropertySheet* sheet = GetParentSheet()) sheet->RemovePage(this);
}

CPropertySheet* CPropertyPage::GetParentSheet() const { return m_pSheet.data(); }

void CPropertyPage::AddControl(int id, QWidget& control) { m_controls[id] = &control; }

QWidget* CPropertyPage::GetDlgItem(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second.data();
}

BOOL CPropertyPage::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(*this, bSaveAndValidate != FALSE);
    try {
        DoDataExchange(dx);
    } catch (const CUserException&) {
        // The routine that failed has shown its message and moved the focus.
        return FALSE;
    }
    return dx.m_bFailed ? FALSE : TRUE;
}

void CPropertyPage::SetModified(BOOL bChanged) {
    m_bModified = bChanged != FALSE;
    if (CPropertySheet* sheet = GetParentSheet()) sheet->UpdateApplyButton();
}

void CPropertyPage::DoDataExchange(CDataExchange&) {}

BOOL CPropertyPage::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnSetActive() {
    // The first activation has just loaded the controls in OnInitDialog.
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
    OnOK();
    SetModified(FALSE);
    return TRUE;
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::Activate() {
    if (!m_bInitialized) {
        m_bInitialized = true;
        OnInitDialog();
    }
    return OnSetActive();
}

void CPropertyPage::Detach() {
    m_pSheet = nullptr;
    m_bInitialized = false;
    m_bFirstSetActive = true;
    m_bModified = false;
    m_idLastFocused = 0;
}

CString CPropertyPage::GetControlText(int id) {
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return FromQ(edit->text());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return FromQ(plain->toPlainText());
    if (auto* rich = qobject_cast<QTextEdit*>(w)) return FromQ(rich->toPlainText());
    if (auto* combo = qobject_cast<QComboBox*>(w)) return FromQ(combo->currentText());
    if (auto* label = qobject_cast<QLabel*>(w)) return FromQ(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return FromQ(button->text());
    return {};
}

void CPropertyPage::SetControlText(int id, const CString& text) {
    QWidget* w = GetDlgItem(id);
    const QString q = ToQ(text);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(q);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(q);
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        rich->setPlainText(q);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // An editable box shows the text; a drop-down list selects the item
        // with that text, or nothing.
        if (combo->isEditable())
            combo->setEditText(q);
        else
            combo->setCurrentIndex(combo->findText(q, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(q);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(q);
    }
}

CStringArray CPropertyPage::GetListItems(int id) {
    CStringArray items;
    QWidget* w = GetDlgItem(id);
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        for (int i = 0; i < list->count(); ++i) items.push_back(FromQ(list->item(i)->text()));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < combo->count(); ++i) items.push_back(FromQ(combo->itemText(i)));
    }
    return items;
}

void CPropertyPage::SetListItems(int id, const CStringArray& items) {
    QWidget* w = GetDlgItem(id);
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        list->clear();
        for (const CString& item : items) list->addItem(ToQ(item));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->clear();
        for (const CString& item : items) combo->addItem(ToQ(item));
    }
}

void CPropertyPage::FocusControl(int id) {
    m_idLastFocused = id;
    QWidget* w = GetDlgItem(id);
    if (!w) return;
    w->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
}
