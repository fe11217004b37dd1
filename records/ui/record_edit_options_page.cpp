/*
 * Shows the record editor's options on a one-page property sheet and hands the accepted values on.
 * Values travel from the caller's options into the page's m_options, from there through
 * DoDataExchange into the controls, and back the same way. OnApply passes m_options to the
 * callback, so an apply takes effect while the sheet is still open. The caller's own options are
 * written only when the sheet ends with OK. InstallConfigureEditRecordSheet plugs the sheet into
 * the record editor as its prompt.
 */
#include "records/ui/record_edit_options_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <charconv>
#include <string>

#include "framework/ui/font_combos.h"
#include "framework/ui/qt_text.h"
#include "platform/core/data_exchange.h"
#include "platform/core/ui_services.h"

namespace {

constexpr const char* kSheetCaption = "Configure Edit Record";

// Ties one check box to the int option it edits through a pointer to member, so that loading and
// saving can share one loop. A row's position in kChecks is also its index in m_checks and in
// Check(index), and sets its place from top to bottom on the page.
struct CheckItem {
    int id;
    const char* text;
    int EditRecordOptions::*member;
};
constexpr CheckItem kChecks[5] = {
    {CConfigureEditRecordPage::IDC_INVISIBLES, "Show Invisible &Characters", &EditRecordOptions::showInvisibles},
    {CConfigureEditRecordPage::IDC_FIELD_NUMBERS, "Show Field &Numbers", &EditRecordOptions::showFieldNumbers},
    {CConfigureEditRecordPage::IDC_EMPTY_FIELDS, "Show &Empty Fields", &EditRecordOptions::showEmptyFields},
    {CConfigureEditRecordPage::IDC_LIST_BUTTONS, "Show &Term List Buttons", &EditRecordOptions::showListButtons},
    {CConfigureEditRecordPage::IDC_RECORD_TOOLBAR, "Show &Record Toolbar", &EditRecordOptions::showRecordToolbar},
};

// The whole text, blanks around it allowed, as a number within [low, high];
// otherwise the range message and the exchange stops at the control.
int ExchangeRange(CDataExchange& dx, int id, const QString& text, int low, int high) {
    dx.PrepareCtrl(id);
    const std::string t = FromQString(text.trimmed());
    int value = 0;
    // from_chars stops at the first character it cannot use, so the end test refuses trailing
    // text: "12" gives 12, while "12pt" stops at the p and is refused. It takes no leading plus
    // sign either, and a number too large for int comes back as an error.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || value < low || value > high) {
        AfxMessageBox(CString("Please enter an integer between ") + std::to_string(low) + " and " +
                      std::to_string(high) + ".");
        dx.Fail();
    }
    return value;
}

}  // namespace

// Builds the controls and registers each under its dialog id, by which the exchange later finds
// the one at fault.
CConfigureEditRecordPage::CConfigureEditRecordPage(ApplyCallback apply)
    : CPropertyPage(IDD, "Edit Record"), m_apply(std::move(apply)) {
    m_font = new QComboBox(this);
    m_font->setEditable(true);
    m_font->setInsertPolicy(QComboBox::NoInsert);
    m_size = new QComboBox(this);
    m_size->setEditable(true);
    m_size->setInsertPolicy(QComboBox::NoInsert);
    m_increment = new QLineEdit(this);
    AddControl(IDC_FONT, *m_font);
    AddControl(IDC_SIZE, *m_size);
    AddControl(IDC_INCREMENT, *m_increment);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Font:"), m_font);
    form->addRow(QStringLiteral("&Size:"), m_size);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    for (int i = 0; i < 5; ++i) {
        m_checks[i] = new QCheckBox(QString::fromLatin1(kChecks[i].text), this);
        AddControl(kChecks[i].id, *m_checks[i]);
        layout->addWidget(m_checks[i]);
        // clicked comes from the user and not from setChecked, so loading the values into the
        // boxes does not mark the page modified. The same holds for activated on the two combo
        // boxes below.
        QObject::connect(m_checks[i], &QCheckBox::clicked, this, [this]() { SetModified(TRUE); });
    }
    auto* increment = new QFormLayout;
    increment->addRow(QStringLiteral("Record Number &Increment:"), m_increment);
    layout->addLayout(increment);
    layout->addStretch(1);
    QObject::connect(m_font, &QComboBox::activated, this, [this]() { SetModified(TRUE); });
    QObject::connect(m_size, &QComboBox::activated, this, [this]() { SetModified(TRUE); });
}

// The lists are filled before the base call, which by the MFC pattern loads the values into the
// controls. Filling them later could disturb the font and size text already shown.
BOOL CConfigureEditRecordPage::OnInitDialog() {
    FillScreenFontCombo(*m_font);
    FillFontSizeCombo(*m_size);
    return CPropertyPage::OnInitDialog();
}

void CConfigureEditRecordPage::DoDataExchange(CDataExchange& dx) {
    if (!dx.m_bSaveAndValidate) {
        m_font->setEditText(ToQString(m_options.fontName));
        m_size->setEditText(QString::number(m_options.fontSize));
        for (int i = 0; i < 5; ++i) m_checks[i]->setChecked(m_options.*kChecks[i].member != 0);
        m_increment->setText(QString::number(m_options.recordNumberIncrement));
        return;
    }
    // The values are gathered in a copy and stored in m_options at the very end. A size of 5, for
    // instance, fails at its control, and m_options keeps all its former values.
    EditRecordOptions o = m_options;
    o.fontName = FromQString(m_font->currentText().trimmed());
    o.fontSize = ExchangeRange(dx, IDC_SIZE, m_size->currentText(), 6, 72);
    for (int i = 0; i < 5; ++i) o.*kChecks[i].member = m_checks[i]->isChecked() ? 1 : 0;
    o.recordNumberIncrement = ExchangeRange(dx, IDC_INCREMENT, m_increment->text(), 1, 10000);
    m_options = o;
}

// The callback may be empty. It gets m_options and not the controls' contents, so the saving
// exchange has to run before this.
BOOL CConfigureEditRecordPage::OnApply() {
    if (m_apply) m_apply(m_options);
    return CPropertyPage::OnApply();
}

// The page lives on the stack for the length of the modal run. After Apply and then Cancel the
// callback has already had the applied values, yet the result is FALSE and options stays as it was
// passed in.
BOOL RunConfigureEditRecordSheet(EditRecordOptions& options,
                                 const std::function<void(const EditRecordOptions&)>& apply, QWidget* parent,
                                 const std::function<int(CPropertySheet&, CConfigureEditRecordPage&)>& exec) {
    CConfigureEditRecordPage page(apply);
    page.m_options = options;
    CPropertySheet sheet(CString(kSheetCaption), parent);
    sheet.AddPage(&page);
    // A given exec is wrapped so that it receives the page as well as the sheet; without one an
    // empty function is passed.
    const int result =
        sheet.DoModalOr(exec ? std::function<int(CPropertySheet&)>([&](CPropertySheet& s) { return exec(s, page); })
                             : std::function<int(CPropertySheet&)>());
    if (result != IDOK) return FALSE;
    options = page.m_options;
    return TRUE;
}

void InstallConfigureEditRecordSheet() {
    SetConfigureEditRecordPrompt(
        [](EditRecordOptions& options, const std::function<void(const EditRecordOptions&)>& apply) -> BOOL {
            // The parent is looked up at each call, so the sheet belongs to the window active at
            // that moment.
            return RunConfigureEditRecordSheet(options, apply, QApplication::activeWindow());
        });
}
