/*
 * Runs the style editor's dialogs and moves option values between their controls and plain
 * integers. A CFormatDialog loads its body page, is shown through RunFormatDialog, and on OK saves
 * the page before it closes; the page hands both directions to the dialog's own DoDataExchange.
 * The Make functions register a control on the page under an id and the Exchange functions look it
 * up by that id, so controls must exist before the first exchange. One driver shared by the whole
 * process, when set, takes the place of the modal loop for dialogs and sheets alike.
 */
#include "formatting/ui/format_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/exchange.h"
#include "framework/ui/qt_text.h"
#include "platform/core/ui_services.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/styled_text_control.h"
#include "storage/ui/styled_text_exchange.h"

namespace {

FormatDialogDriver& Driver() {
    static FormatDialogDriver driver;
    return driver;
}

// Any code but IDOK counts as Cancel. QDialog::reject gives 0, which is not IDCANCEL, so callers
// would otherwise have to know both values.
int AsResult(int result) { return result == IDOK ? IDOK : IDCANCEL; }

}  // namespace

// Nothing is stacked: the new driver replaces the old one, so when an inner scope ends no driver
// is left, not the outer one.
void SetFormatDialogDriver(FormatDialogDriver driver) { Driver() = std::move(driver); }

int RunFormatDialog(QDialog& dialog) {
    if (!Driver()) return AsResult(dialog.exec());
    dialog.show();
    // The driver's return value is what counts, not the dialog's own result code. A driver that
    // wants the edited values saved must therefore call accept() itself.
    const int result = Driver()(dialog);
    if (dialog.isVisible()) dialog.reject();
    return AsResult(result);
}

int RunFormatSheet(CPropertySheet& sheet) {
    if (!Driver()) return sheet.DoModal();
    return AsResult(sheet.DoModalOr([](CPropertySheet& shown) { return Driver()(shown); }));
}

CFormatDialog::CFormatDialog(UINT dialogId, const CString& caption, QWidget* parent)
    : QDialog(parent),
      m_body(*this, dialogId),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(ToQString(caption));
    setObjectName(QString::number(dialogId));
    // The body is a member, not a heap object. Members are destroyed before the QDialog base
    // deletes its children, and a destroyed child leaves its parent's list, so Qt does not delete
    // it a second time.
    m_body.setParent(this);
    // The call is virtual, so naming QDialog::accept still reaches the override below, which saves
    // first. Cancel goes straight to reject and touches no values.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&m_body);
    layout->addWidget(m_buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CFormatDialog::AddHelpButton() { m_buttons->addButton(QDialogButtonBox::Help); }

int CFormatDialog::DoModal() {
    // Loading waits until here because it ends in the derived class's DoDataExchange, which cannot
    // be reached while the base constructor runs.
    m_body.UpdateData(FALSE);
    if (QWidget* owner = parentWidget()) {
        // The size must be final before the move, which uses half of it. For an owner at 0,0 of
        // 800 x 600 and a dialog of 300 x 200 the centres are 399,299 and 149,99, so the dialog
        // goes to 250,200.
        adjustSize();
        move(owner->geometry().center() - rect().center());
    }
    return RunFormatDialog(*this);
}

void CFormatDialog::accept() {
    if (!m_body.UpdateData(TRUE)) return;
    done(IDOK);
}

QCheckBox* MakeFormatCheck(CPropertyPage& page, int id, const char* caption) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), &page);
    box->setObjectName(QString::number(id));
    page.AddControl(id, *box);
    return box;
}

QComboBox* MakeFormatList(CPropertyPage& page, int id, std::initializer_list<const char*> items) {
    auto* combo = new QComboBox(&page);
    combo->setObjectName(QString::number(id));
    for (const char* item : items) combo->addItem(QString::fromUtf8(item));
    page.AddControl(id, *combo);
    return combo;
}

QLineEdit* MakeFormatCountEdit(CPropertyPage& page, int id) {
    auto* edit = new QLineEdit(&page);
    edit->setObjectName(QString::number(id));
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    page.AddControl(id, *edit);
    return edit;
}

CStyledTextControl* MakeFormatStyledEdit(CPropertyPage& page, int id) {
    auto* edit = new CStyledTextControl(&page);
    edit->SetMultiLine(false);
    edit->setObjectName(QString::number(id));
    edit->setFixedHeight(edit->fontMetrics().height() + 12);
    edit->setMinimumWidth(220);
    page.AddControl(id, *edit);
    return edit;
}

std::vector<QRadioButton*> MakeFormatRadios(CPropertyPage& page, std::initializer_list<int> ids,
                                            std::initializer_list<const char*> captions) {
    std::vector<QRadioButton*> radios;
    auto caption = captions.begin();
    for (const int id : ids) {
        // The ids decide how many buttons are made. If there are fewer captions than ids, the
        // remaining buttons get an empty text.
        auto* radio = new QRadioButton(QString::fromUtf8(caption != captions.end() ? *caption++ : ""), &page);
        radio->setObjectName(QString::number(id));
        page.AddControl(id, *radio);
        radios.push_back(radio);
    }
    // A group of its own: the groups of a page are exclusive each by itself.
    auto* group = new QButtonGroup(&page);
    for (QRadioButton* radio : radios) group->addButton(radio);
    return radios;
}

QLabel* FormatLabel(QWidget& parent, const char* text, QWidget* buddy) {
    auto* label = new QLabel(QString::fromUtf8(text), &parent);
    if (buddy != nullptr) label->setBuddy(buddy);
    return label;
}

void AddFormatRow(QWidget& parent, QGridLayout& grid, int row, const char* label, QWidget& control, int span) {
    grid.addWidget(FormatLabel(parent, label, &control), row, 0);
    grid.addWidget(&control, row, 1, 1, span);
}

namespace {

// The cast is to a reference, so an exchange over anything but a property page throws
// std::bad_cast.
CPropertyPage& PageOf(CDataExchange& dx) { return dynamic_cast<CPropertyPage&>(*dx.m_pControls); }

}  // namespace

void ExchangeFormatCheck(CDataExchange& dx, int id, int& value) {
    dx.PrepareCtrl(id);
    auto* box = PageOf(dx).GetDlgItemAs<QCheckBox>(id);
    // A page without this control leaves value as it was, in both directions.
    if (box == nullptr) return;
    if (dx.m_bSaveAndValidate)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void ExchangeFormatList(CDataExchange& dx, int id, int& value) {
    dx.PrepareCtrl(id);
    auto* combo = PageOf(dx).GetDlgItemAs<QComboBox>(id);
    if (combo == nullptr) return;
    // A position outside the list loads as no selection, and no selection saves as 0. With four
    // items a stored 7 shows blank and comes back as 0 if the user picks nothing.
    if (dx.m_bSaveAndValidate)
        value = std::max(0, combo->currentIndex());
    else
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
}

void ExchangeFormatCount(CDataExchange& dx, int id, int& value) {
    // DDX_Text works on a 32-bit integer variable, hence the copy. No range is checked here;
    // CheckFormatRecord reports the record's limits afterwards.
    std::int32_t number = value;
    DDX_Text(dx, id, number);
    value = number;
}

void ExchangeFormatRadios(CDataExchange& dx, const std::vector<int>& buttonIds, int& value) {
    CPropertyPage& page = PageOf(dx);
    if (!buttonIds.empty()) dx.PrepareCtrl(buttonIds.front());
    for (std::size_t i = 0; i < buttonIds.size(); ++i) {
        auto* radio = page.GetDlgItemAs<QRadioButton>(buttonIds[i]);
        if (radio == nullptr) continue;
        if (dx.m_bSaveAndValidate) {
            // With no button checked, value keeps what it had. For ids 10, 11, 12 a checked 11
            // gives 1.
            if (radio->isChecked()) value = static_cast<int>(i);
        } else if (static_cast<int>(i) == value) {
            radio->setChecked(true);
        }
    }
}

// Does nothing on loading or when check is empty, which means the record passed. The check has to
// be made on values already read from the controls, so this belongs after the other exchange
// steps.
void CheckFormatRecord(CDataExchange& dx, const CFieldFormatCheck& check) {
    if (!dx.m_bSaveAndValidate || !check.has_value()) return;
    AfxMessageBox(check->message, MB_ICONEXCLAMATION, check->messageId);
    dx.PrepareCtrl(check->controlId);
    dx.Fail();
}
