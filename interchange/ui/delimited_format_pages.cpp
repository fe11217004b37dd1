/*
 * Builds the two property pages and the sheet in which a user picks a delimited format and the
 * export options. Values pass through three layers: RunExportMarkedRecordsSheet copies the
 * caller's choice into page members, DoDataExchange moves the members to and from the widgets, and
 * after OK the members are copied back to the caller. LoadFromFormat and GetFormat convert between
 * a CDelimitedFormat and the members in opposite directions without touching a widget. The format
 * page's signal handlers share m_bLoading, which is raised while the page sets its own controls,
 * so that loading is not taken for a user's edit.
 */
#include "interchange/ui/delimited_format_pages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/ui/qt_text.h"
#include "framework/workform_doc.h"
#include "platform/core/ui_services.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/radio_group.h"

namespace {

// A one-character edit, as wide as a few characters.
QLineEdit* OneCharacterEdit(QWidget* owner) {
    auto* edit = new QLineEdit(owner);
    edit->setMaxLength(1);
    // With a W 10 pixels wide this gives 10 * 3 + 12 = 42 pixels. The width is fixed, so spare
    // room goes to the stretch at the end of each row and not to the edit.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 3 + 12);
    return edit;
}

// A zero character in a format means an empty edit: CharText turns it into an empty string and
// FirstChar turns an empty string back into zero, so the value survives a load followed by a save.
CString CharText(char c) { return c == 0 ? CString() : CString(1, c); }
char FirstChar(const CString& text) { return text.empty() ? char(0) : text[0]; }

}  // namespace

// ---- Delimited Format ---------------------------------------------------------------------------

CDelimitedFormatPage::CDelimitedFormatPage(UINT nIDTemplate) : CPropertyPage(nIDTemplate, "Delimited Format") {
    m_formatLabel = new QLabel(nIDTemplate == IDD_IMPORT ? QStringLiteral("Import Format:")
                                                         : QStringLiteral("Export Format:"),
                               this);
    m_format = new QComboBox(this);
    // The order is part of the contract: DoDataExchange stores the combo's index directly as
    // m_nFormatType, so entries 0, 1 and 2 must stay Comma, Tab and Custom.
    m_format->addItems({QStringLiteral("Comma Delimited"), QStringLiteral("Tab Delimited"), QStringLiteral("Custom")});
    m_formatLabel->setBuddy(m_format);

    auto* commas = new QRadioButton(QStringLiteral("&Commas"), this);
    auto* tabs = new QRadioButton(QStringLiteral("&Tabs"), this);
    auto* crs = new QRadioButton(QStringLiteral("Carriage &Returns"), this);
    auto* other = new QRadioButton(QStringLiteral("&Other"), this);
    m_otherSeparator = OneCharacterEdit(this);
    // The button ids are the values of m_nSeparator, and ids 0 to 2 also index kSeparators in
    // GetFormat. Renumbering a button means changing LoadFromFormat, GetFormat and the tests for 3
    // as well.
    m_separators = new QButtonGroup(this);
    m_separators->addButton(commas, 0);
    m_separators->addButton(tabs, 1);
    m_separators->addButton(crs, 2);
    m_separators->addButton(other, 3);

    auto* termCr = new QRadioButton(QStringLiteral("Carria&ge Returns"), this);
    auto* termOther = new QRadioButton(QStringLiteral("Ot&her:"), this);
    m_otherTerminator = OneCharacterEdit(this);
    m_terminators = new QButtonGroup(this);
    m_terminators->addButton(termCr, 0);
    m_terminators->addButton(termOther, 1);

    m_quoteFields = new QCheckBox(QStringLiteral("&Delimit Fields with:"), this);
    m_quoteChar = OneCharacterEdit(this);
    auto* replacementLabel = new QLabel(QStringLiteral("Replace&ment Character:"), this);
    m_replacementChar = OneCharacterEdit(this);
    replacementLabel->setBuddy(m_replacementChar);
    m_recordNumbers = new QCheckBox(QStringLiteral("Record &Numbers"), this);
    m_workforms = new QCheckBox(QStringLiteral("&Workform Indicators"), this);
    m_allFields = new QCheckBox(QStringLiteral("&All 45 Fields"), this);

    // The ids registered here are the ones DoDataExchange later hands to CheckOneCharacter to name
    // the edit being checked.
    AddControl(IDC_FORMAT, *m_format);
    AddControl(IDC_SEP_COMMAS, *commas);
    AddControl(IDC_SEP_TABS, *tabs);
    AddControl(IDC_SEP_CR, *crs);
    AddControl(IDC_SEP_OTHER, *other);
    AddControl(IDC_OTHER_SEPARATOR, *m_otherSeparator);
    AddControl(IDC_TERM_CR, *termCr);
    AddControl(IDC_TERM_OTHER, *termOther);
    AddControl(IDC_OTHER_TERMINATOR, *m_otherTerminator);
    AddControl(IDC_QUOTE_FIELDS, *m_quoteFields);
    AddControl(IDC_QUOTE_CHAR, *m_quoteChar);
    AddControl(IDC_REPLACEMENT_CHAR, *m_replacementChar);
    AddControl(IDC_RECORD_NUMBERS, *m_recordNumbers);
    AddControl(IDC_WORKFORMS, *m_workforms);
    AddControl(IDC_ALL_FIELDS, *m_allFields);

    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(m_formatLabel);
    formatRow->addWidget(m_format, 1);

    auto* separatorBox = new QGroupBox(QStringLiteral("Field Separator"), this);
    auto* separatorLayout = new QGridLayout(separatorBox);
    separatorLayout->addWidget(commas, 0, 0);
    separatorLayout->addWidget(tabs, 1, 0);
    separatorLayout->addWidget(crs, 2, 0);
    auto* otherRow = new QHBoxLayout;
    otherRow->addWidget(other);
    otherRow->addWidget(m_otherSeparator);
    otherRow->addStretch(1);
    separatorLayout->addLayout(otherRow, 3, 0);

    auto* terminatorBox = new QGroupBox(QStringLiteral("Record Terminator"), this);
    auto* terminatorLayout = new QGridLayout(terminatorBox);
    terminatorLayout->addWidget(termCr, 0, 0);
    auto* otherTermRow = new QHBoxLayout;
    otherTermRow->addWidget(termOther);
    otherTermRow->addWidget(m_otherTerminator);
    otherTermRow->addStretch(1);
    terminatorLayout->addLayout(otherTermRow, 1, 0);
    // The box beside this one has four rows and this one two; the empty third row takes the extra
    // height, so the two radios stay together at the top.
    terminatorLayout->setRowStretch(2, 1);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(separatorBox, 1);
    boxes->addWidget(terminatorBox, 1);

    auto* quoteRow = new QHBoxLayout;
    quoteRow->addWidget(m_quoteFields);
    quoteRow->addWidget(m_quoteChar);
    quoteRow->addSpacing(16);
    quoteRow->addWidget(replacementLabel);
    quoteRow->addWidget(m_replacementChar);
    quoteRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(formatRow);
    layout->addLayout(boxes);
    layout->addLayout(quoteRow);
    layout->addWidget(m_recordNumbers);
    layout->addWidget(m_workforms);
    layout->addWidget(m_allFields);
    layout->addStretch(1);

    // Connected only after the combo was filled, because adding the first item moves the current
    // index from -1 to 0 and would otherwise run OnFormatSelected during construction.
    QObject::connect(m_format, &QComboBox::currentIndexChanged, this, [this](int index) { OnFormatSelected(index); });
    // textEdited fires for typing but not for setText, so loading the edit does not come through
    // here. ShowCustom is called explicitly because selecting a radio that is already selected
    // toggles nothing and so would not reach the group's handler.
    QObject::connect(m_otherSeparator, &QLineEdit::textEdited, this, [this](const QString&) {
        SetRadioIndex(*m_separators, 3);
        ShowCustom();
    });
    QObject::connect(m_otherTerminator, &QLineEdit::textEdited, this, [this](const QString&) {
        SetRadioIndex(*m_terminators, 1);
        ShowCustom();
    });
    // setChecked does not emit clicked, so the check box's own handler stays silent here and
    // ShowCustom has to be called directly.
    QObject::connect(m_quoteChar, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_quoteFields->setChecked(!text.isEmpty());
        ShowCustom();
    });
    // The replacement edit shows Custom too: left on a preset, its edit would
    // be written by an OK at once but dropped by a visit to the other page
    // (showing the page again loads the preset).
    QObject::connect(m_replacementChar, &QLineEdit::textEdited, this, [this](const QString&) { ShowCustom(); });
    // One change of radio toggles two buttons, the old one off and the new one on; testing checked
    // reacts once. idToggled also fires when code sets a radio, hence the test of m_bLoading.
    for (QButtonGroup* group : {m_separators, m_terminators})
        QObject::connect(group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
            if (checked && !m_bLoading) ShowCustom();
        });
    // clicked, unlike toggled, is not emitted by setChecked, so this handler needs no loading test
    // of its own.
    for (QCheckBox* box : {m_quoteFields, m_recordNumbers, m_workforms, m_allFields})
        QObject::connect(box, &QCheckBox::clicked, this, [this](bool) { ShowCustom(); });
}

// choice must be a button id from 0 to 3, since the looked-up button is dereferenced without a
// test.
QRadioButton& CDelimitedFormatPage::SeparatorRadio(int choice) {
    return *qobject_cast<QRadioButton*>(m_separators->button(choice));
}

// choice must be 0 or 1, for the same reason as in SeparatorRadio.
QRadioButton& CDelimitedFormatPage::TerminatorRadio(int choice) {
    return *qobject_cast<QRadioButton*>(m_terminators->button(choice));
}

// Sets the members only; the widgets follow at the next UpdateData(FALSE). A separator of ';'
// gives choice 3 with the text ";", while ',' gives choice 0 and an empty text. A comma typed into
// the Other edit therefore comes back as the Commas radio once its format is loaded again.
void CDelimitedFormatPage::LoadFromFormat(const CDelimitedFormat& format) {
    // Cleared up front because the three fixed cases do not set it, and text from an earlier
    // format would otherwise remain in the Other edit.
    m_strOtherSeparator.clear();
    switch (format.fieldSeparator) {
    case ',': m_nSeparator = 0; break;
    case '\t': m_nSeparator = 1; break;
    case '\r': m_nSeparator = 2; break;
    default:
        m_nSeparator = 3;
        m_strOtherSeparator = CharText(format.fieldSeparator);
        break;
    }
    if (format.recordTerminator == '\r') {
        m_nTerminator = 0;
        m_strOtherTerminator.clear();
    } else {
        m_nTerminator = 1;
        m_strOtherTerminator = CharText(format.recordTerminator);
    }
    m_bQuoteFields = format.quoteFields;
    m_strQuoteChar = CharText(format.quoteChar);
    m_strReplacementChar = CharText(format.replacementChar);
    m_bRecordNumbers = format.includeRecordNumber;
    m_bWorkforms = format.includeWorkform;
    m_bAllFields = format.allFields;
}

// Works from the members, so widget edits count only after a saving DoDataExchange. Choice 1
// yields a tab whatever the Other text holds; choice 3 with ";" yields ';', and with an empty text
// yields zero.
void CDelimitedFormatPage::GetFormat(CDelimitedFormat& format) const {
    static constexpr char kSeparators[] = {',', '\t', '\r'};
    format.fieldSeparator =
        m_nSeparator >= 0 && m_nSeparator < 3 ? kSeparators[m_nSeparator] : FirstChar(m_strOtherSeparator);
    format.recordTerminator = m_nTerminator == 0 ? '\r' : FirstChar(m_strOtherTerminator);
    format.quoteFields = m_bQuoteFields;
    format.quoteChar = FirstChar(m_strQuoteChar);
    format.replacementChar = FirstChar(m_strReplacementChar);
    format.includeRecordNumber = m_bRecordNumbers;
    format.includeWorkform = m_bWorkforms;
    format.allFields = m_bAllFields;
}

// Whatever is neither Comma nor Tab, -1 included, falls to the custom format. The result is a
// reference, and for the custom format it refers to the page's own member, so it follows later
// changes and must not outlive the page.
const CDelimitedFormat& CDelimitedFormatPage::FormatOfChoice(int choice) const {
    if (choice == kFormatTypeComma) return kCommaDelimited;
    if (choice == kFormatTypeTab) return kTabDelimited;
    return m_customFormat;
}

// Shows the message and fails the exchange unless the edit holds one representable character.
// Callers decide whether the edit matters at all, so an unused edit may be empty.
void CDelimitedFormatPage::CheckOneCharacter(CDataExchange& dx, int id, const QLineEdit& edit) {
    dx.PrepareCtrl(id);
    if (edit.text().size() == 1 && IsRepresentable(edit.text())) return;
    AfxMessageBox(kMsgExactlyOneCharacter, MB_OK | MB_ICONEXCLAMATION);
    dx.Fail();
}

void CDelimitedFormatPage::DoDataExchange(CDataExchange& dx) {
    if (!dx.m_bSaveAndValidate) {
        // With the choice still at -1 no format is loaded: the members go to the controls as they
        // stand and the combo shows no entry.
        if (m_nFormatType >= kFormatTypeComma && m_nFormatType <= kFormatTypeCustom)
            LoadFromFormat(FormatOfChoice(m_nFormatType));
        // Setting the combo and the radios emits currentIndexChanged and idToggled. Without the
        // flag the first would start another load through OnFormatSelected and the second would
        // switch the combo to Custom.
        m_bLoading = true;
        m_format->setCurrentIndex(m_nFormatType);
        SetRadioIndex(*m_separators, m_nSeparator);
        m_otherSeparator->setText(ToQString(m_strOtherSeparator));
        SetRadioIndex(*m_terminators, m_nTerminator);
        m_otherTerminator->setText(ToQString(m_strOtherTerminator));
        m_quoteFields->setChecked(m_bQuoteFields != FALSE);
        m_quoteChar->setText(ToQString(m_strQuoteChar));
        m_replacementChar->setText(ToQString(m_strReplacementChar));
        m_recordNumbers->setChecked(m_bRecordNumbers != FALSE);
        m_workforms->setChecked(m_bWorkforms != FALSE);
        m_allFields->setChecked(m_bAllFields != FALSE);
        m_bLoading = false;
        return;
    }
    // The checks stand ahead of the first assignment to a member, and each Other edit is checked
    // only when its radio is the selected one.
    const int separator = RadioIndex(*m_separators);
    const int terminator = RadioIndex(*m_terminators);
    if (separator == 3) CheckOneCharacter(dx, IDC_OTHER_SEPARATOR, *m_otherSeparator);
    if (terminator == 1) CheckOneCharacter(dx, IDC_OTHER_TERMINATOR, *m_otherTerminator);
    if (m_quoteFields->isChecked()) CheckOneCharacter(dx, IDC_QUOTE_CHAR, *m_quoteChar);
    // An empty replacement edit is accepted and becomes a zero character in GetFormat; only a
    // character that cannot be represented is sent on to be refused.
    if (!m_replacementChar->text().isEmpty() && !IsRepresentable(m_replacementChar->text()))
        CheckOneCharacter(dx, IDC_REPLACEMENT_CHAR, *m_replacementChar);
    // Here an edited preset turns into a custom format: the edit handlers have already put the
    // combo on Custom, so a stored 0 becomes 2 and the last line copies the controls into
    // m_customFormat, replacing what it held.
    m_nFormatType = m_format->currentIndex();
    // A negative index, meaning no selected radio, leaves the earlier choice in place.
    if (separator >= 0) m_nSeparator = separator;
    m_strOtherSeparator = FromQString(m_otherSeparator->text());
    if (terminator >= 0) m_nTerminator = terminator;
    m_strOtherTerminator = FromQString(m_otherTerminator->text());
    m_bQuoteFields = m_quoteFields->isChecked() ? TRUE : FALSE;
    m_strQuoteChar = FromQString(m_quoteChar->text());
    m_strReplacementChar = FromQString(m_replacementChar->text());
    m_bRecordNumbers = m_recordNumbers->isChecked() ? TRUE : FALSE;
    m_bWorkforms = m_workforms->isChecked() ? TRUE : FALSE;
    m_bAllFields = m_allFields->isChecked() ? TRUE : FALSE;
    if (m_nFormatType == kFormatTypeCustom) GetFormat(m_customFormat);
}

// Runs for a change of the combo by the user. Suppose Custom is stored with ';' and Comma is
// picked: ';' is saved in m_customFormat, the choice becomes 0 and the comma preset is loaded.
// Picking Custom again brings ';' back.
void CDelimitedFormatPage::OnFormatSelected(int index) {
    if (m_bLoading) return;
    if (m_nFormatType == kFormatTypeCustom) {
        // The controls belong to the custom format: keep them in it first.
        m_bLoading = true;
        // The combo already shows the new entry, and UpdateData(TRUE) takes the combo's entry as
        // the stored choice. It must read Custom during the save, or the controls would not reach
        // m_customFormat; index still remembers what was picked.
        m_format->setCurrentIndex(kFormatTypeCustom);
        m_bLoading = false;
        if (!UpdateData(TRUE)) return;
    }
    m_nFormatType = index;
    // Loads the controls from the new choice and also sets the combo to it, undoing the temporary
    // return to Custom.
    UpdateData(FALSE);
}

// Leaves m_nFormatType alone on purpose: while the stored choice is still a preset,
// OnFormatSelected skips the save into the custom format. The flag keeps this change of the combo
// from being handled as a selection.
void CDelimitedFormatPage::ShowCustom() {
    if (m_bLoading) return;
    m_bLoading = true;
    m_format->setCurrentIndex(kFormatTypeCustom);
    m_bLoading = false;
}

// ---- Exported Data ------------------------------------------------------------------------------

CDelimitedExportPage::CDelimitedExportPage() : CPropertyPage(IDD, "Exported Data") {
    m_all = new QRadioButton(QStringLiteral("Export data for &all fields"), this);
    m_selected = new QRadioButton(QStringLiteral("Export data &only for selected fields"), this);
    // The group makes the two radios exclusive; it is not kept in a member because DoDataExchange
    // reads the radios directly.
    auto* group = new QButtonGroup(this);
    group->addButton(m_all, 0);
    group->addButton(m_selected, 1);
    m_definitions = new QCheckBox(QStringLiteral("Export &workform definitions"), this);
    m_selectFields = new QPushButton(QStringLiteral("Select &Fields..."), this);
    AddControl(IDC_ALL_FIELDS, *m_all);
    AddControl(IDC_SELECTED_FIELDS, *m_selected);
    AddControl(IDC_DEFINITIONS, *m_definitions);
    AddControl(IDC_SELECT_FIELDS, *m_selectFields);

    auto* fieldsRow = new QHBoxLayout;
    fieldsRow->addWidget(m_selected);
    fieldsRow->addWidget(m_selectFields);
    fieldsRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_all);
    layout->addLayout(fieldsRow);
    layout->addSpacing(8);
    layout->addWidget(m_definitions);
    layout->addStretch(1);

    // The dialog works on m_fields itself, outside the data exchange. The caller's set is still
    // untouched, because GetOptions copies m_fields back only after OK.
    QObject::connect(m_selectFields, &QPushButton::clicked, this,
                     [this](bool) { ui::SelectFieldsPrompt().SelectFields(m_fields); });
}

void CDelimitedExportPage::SetOptions(const CDelimitedExportOptions& options) {
    m_nFieldChoice = options.selectedFieldsOnly ? 1 : 0;
    m_fields = options.fields;
    m_bDefinitions = options.exportWorkformDefinitions;
}

// The field set is returned even when all fields are chosen, so a selection is kept for the next
// time the sheet is opened with these options.
void CDelimitedExportPage::GetOptions(CDelimitedExportOptions& options) const {
    options.selectedFieldsOnly = m_nFieldChoice == 1 ? TRUE : FALSE;
    options.fields = m_fields;
    options.exportWorkformDefinitions = m_bDefinitions;
}

// Moves the radio choice and the check box only; m_fields has no widget here and is changed by the
// Select Fields button.
void CDelimitedExportPage::DoDataExchange(CDataExchange& dx) {
    if (dx.m_bSaveAndValidate) {
        m_nFieldChoice = m_selected->isChecked() ? 1 : 0;
        m_bDefinitions = m_definitions->isChecked() ? TRUE : FALSE;
        return;
    }
    (m_nFieldChoice == 1 ? m_selected : m_all)->setChecked(true);
    m_definitions->setChecked(m_bDefinitions != FALSE);
}

// ---- the sheet ----------------------------------------------------------------------------------

bool RunExportMarkedRecordsSheet(ExportMarkedRecordsChoice& choice, QWidget* parent, const SheetExec& exec) {
    CDelimitedFormatPage format(CDelimitedFormatPage::IDD_EXPORT);
    format.m_nFormatType = choice.formatType;
    format.m_customFormat = choice.customFormat;
    // The members stand for the choice even before the page is shown.
    format.LoadFromFormat(format.FormatOfChoice(choice.formatType));
    CDelimitedExportPage options;
    options.SetOptions(choice.options);
    CPropertySheet sheet(kCaptionExportMarked, parent);
    sheet.ShowApplyButton(false);
    sheet.AddPage(&format);
    sheet.AddPage(&options);
    // An exec that holds a function runs in place of the modal loop. Any result other than IDOK
    // returns before choice is written, so a cancelled sheet leaves the caller's values as they
    // were.
    if ((exec ? sheet.DoModalOr(exec) : sheet.DoModal()) != IDOK)
        return false;
    choice.formatType = format.m_nFormatType;
    choice.customFormat = format.m_customFormat;
    // For a preset this is the preset's content, and for Custom it equals the custom format just
    // copied, since saving the page rebuilt that from the same members.
    format.GetFormat(choice.effectiveFormat);
    options.GetOptions(choice.options);
    return true;
}

void InstallExportMarkedRecordsSheet(SheetExec exec) {
    // exec is captured by value because the prompt is called long after this function has
    // returned. The parent is looked up at each call, so the sheet opens over the window active at
    // that moment.
    SetExportMarkedRecordsPrompt([exec](DBDocument&, ExportMarkedRecordsChoice& choice) {
        return RunExportMarkedRecordsSheet(choice, QApplication::activeWindow(), exec);
    });
    InstallExportMarkedRecords();
}
