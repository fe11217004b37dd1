/*
 * Moves font settings between the page's public members and its controls, and passes the page to
 * the owner's callback on Apply. The constructor builds the controls and registers each under its
 * dialog id, OnInitDialog fills the combo lists, and DoDataExchange then copies in either
 * direction according to m_bSaveAndValidate. Loading is kept from marking the page as modified, so
 * that mark stands for what the user did.
 */
#include "framework/ui/font_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <charconv>

#include "framework/ui/font_combos.h"
#include "platform/core/ui_services.h"

namespace {

// Editable, so a size such as 13 that is not in the list can be typed; NoInsert keeps typed text
// from being added to the list.
QComboBox* MakeCombo() {
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

// Spaces around a number are allowed, as the framework's number fields
// allow them.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

// The controls are created without a parent; the layouts below make them children of the page or
// of the group box, which then own them.
CFontDlg::CFontDlg(ApplyCallback callback, std::uintptr_t dataWord)
    : CPropertyPage(IDD, "Font && Size"),
      m_callback(std::move(callback)),
      m_data(dataWord),
      m_face(MakeCombo()),
      m_size(MakeCombo()),
      m_bold(new QCheckBox(QStringLiteral("&Bold"))),
      m_italic(new QCheckBox(QStringLiteral("&Italic"))),
      m_underline(new QCheckBox(QStringLiteral("&Underline"))),
      m_position{new QRadioButton(QStringLiteral("Nor&mal")), new QRadioButton(QStringLiteral("Su&perscript")),
                 new QRadioButton(QStringLiteral("Subsc&ript"))},
      m_positionGroup(new QButtonGroup(this)),
      m_defaultFace(MakeCombo()),
      m_defaultSize(MakeCombo()) {
    auto* layout = new QGridLayout(this);
    auto* faceLabel = new QLabel(QStringLiteral("&Font:"));
    faceLabel->setBuddy(m_face);
    auto* sizeLabel = new QLabel(QStringLiteral("&Size:"));
    sizeLabel->setBuddy(m_size);
    layout->addWidget(faceLabel, 0, 0);
    layout->addWidget(m_face, 0, 1);
    layout->addWidget(sizeLabel, 0, 2);
    layout->addWidget(m_size, 0, 3);
    auto* style = new QVBoxLayout;
    for (QCheckBox* box : {m_bold, m_italic, m_underline}) {
        box->setTristate(true);
        style->addWidget(box);
        connect(box, &QCheckBox::stateChanged, this, [this] { SetModified(); });
    }
    layout->addLayout(style, 1, 0, 1, 2);
    auto* position = new QVBoxLayout;
    // A non-exclusive group also switches off the radio buttons' automatic exclusivity, so all
    // three can be clear, as m_nPosition == -1 requires.
    m_positionGroup->setExclusive(false);
    for (int i = 0; i < 3; ++i) {
        m_positionGroup->addButton(m_position[i], i);
        position->addWidget(m_position[i]);
        // Restores by hand the rule that at most one position is on. Clearing the others runs this
        // handler again with on == false, which goes no deeper.
        connect(m_position[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                for (int j = 0; j < 3; ++j) {
                    if (j != i) m_position[j]->setChecked(false);
                }
            }
            SetModified();
        });
    }
    layout->addLayout(position, 1, 2, 1, 2);
    auto* defaults = new QGroupBox(QStringLiteral("Default for View"));
    auto* defaultsLayout = new QGridLayout(defaults);
    auto* defaultFaceLabel = new QLabel(QStringLiteral("Fo&nt:"));
    defaultFaceLabel->setBuddy(m_defaultFace);
    auto* defaultSizeLabel = new QLabel(QStringLiteral("Si&ze:"));
    defaultSizeLabel->setBuddy(m_defaultSize);
    defaultsLayout->addWidget(defaultFaceLabel, 0, 0);
    defaultsLayout->addWidget(m_defaultFace, 0, 1);
    defaultsLayout->addWidget(defaultSizeLabel, 0, 2);
    defaultsLayout->addWidget(m_defaultSize, 0, 3);
    layout->addWidget(defaults, 2, 0, 1, 4);
    for (QComboBox* combo : {m_face, m_size, m_defaultFace, m_defaultSize}) {
        // activated is emitted for a choice by the user and not for text set by code, so filling
        // and loading the boxes leaves the page unmodified.
        connect(combo, &QComboBox::activated, this, [this] { SetModified(); });
    }
    // The data exchange finds the controls by these ids, so a control used there has to be
    // registered here.
    AddControl(IDC_FACE, *m_face);
    AddControl(IDC_SIZE, *m_size);
    AddControl(IDC_BOLD, *m_bold);
    AddControl(IDC_ITALIC, *m_italic);
    AddControl(IDC_UNDERLINE, *m_underline);
    AddControl(IDC_NORMAL, *m_position[0]);
    AddControl(IDC_SUPERSCRIPT, *m_position[1]);
    AddControl(IDC_SUBSCRIPT, *m_position[2]);
    AddControl(IDC_DEFAULT_FACE, *m_defaultFace);
    AddControl(IDC_DEFAULT_SIZE, *m_defaultSize);
}

BOOL CFontDlg::OnInitDialog() {
    // The lists come before the base call: clearing and filling an editable combo changes its edit
    // text and would overwrite a value already loaded.
    FillStyledTextFontCombo(*m_face);
    FillStyledTextFontCombo(*m_defaultFace);
    FillFontSizeCombo(*m_size);
    FillFontSizeCombo(*m_defaultSize);
    return CPropertyPage::OnInitDialog();
}

// Loading shows a positive value as a number and anything else as an empty box. Saving turns an
// empty or blank box back into 0.
void CFontDlg::ExchangeSize(CDataExchange& dx, int id, int& value) {
    dx.PrepareCtrl(id);
    if (!dx.m_bSaveAndValidate) {
        dx.m_pControls->SetControlText(id, value > 0 ? std::to_string(value) : CString());
        return;
    }
    const CString text = dx.m_pControls->GetControlText(id);
    const std::string_view digits = Trimmed(text);
    if (digits.empty()) {
        value = 0;
        return;
    }
    int parsed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // The end test demands that the whole text be a number: " 12 " gives 12 after trimming, while
    // "12pt" stops at the "p" and is refused, as are "0" and "256".
    if (error != std::errc() || end != digits.data() + digits.size() || parsed < 1 || parsed > 255) {
        AfxMessageBox(kFontSizeRangeMessage, MB_ICONEXCLAMATION);
        dx.Fail();
    }
    value = parsed;
}

// Maps 0, 1 and 2 to unchecked, checked and partially checked, and back. If no check box has the
// id, value stays as it was.
void CFontDlg::ExchangeCheck(CDataExchange& dx, int id, int& value) {
    dx.PrepareCtrl(id);
    auto* box = GetDlgItemAs<QCheckBox>(id);
    if (box == nullptr) return;
    if (dx.m_bSaveAndValidate) {
        value = box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::PartiallyChecked ? 2 : 0;
    } else {
        // Without the blocker, loading would emit stateChanged and mark the page as modified.
        const QSignalBlocker quiet(box);
        box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    }
}

void CFontDlg::DoDataExchange(CDataExchange& dx) {
    dx.PrepareCtrl(IDC_FACE);
    if (dx.m_bSaveAndValidate) {
        m_strFaceName = dx.m_pControls->GetControlText(IDC_FACE);
    } else {
        dx.m_pControls->SetControlText(IDC_FACE, m_strFaceName);
    }
    ExchangeSize(dx, IDC_SIZE, m_nSize);
    ExchangeCheck(dx, IDC_BOLD, m_nBold);
    ExchangeCheck(dx, IDC_ITALIC, m_nItalic);
    ExchangeCheck(dx, IDC_UNDERLINE, m_nUnderline);
    dx.PrepareCtrl(IDC_NORMAL);
    if (dx.m_bSaveAndValidate) {
        // Starts from -1 so that no checked button saves as "none chosen".
        m_nPosition = -1;
        for (int i = 0; i < 3; ++i) {
            if (m_position[i]->isChecked()) m_nPosition = i;
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            // Blocking the signals also skips the handler that clears the other buttons, so the
            // loop sets each of the three itself.
            const QSignalBlocker quiet(m_position[i]);
            m_position[i]->setChecked(m_nPosition == i);
        }
    }
    dx.PrepareCtrl(IDC_DEFAULT_FACE);
    if (dx.m_bSaveAndValidate) {
        m_strDefaultFaceName = dx.m_pControls->GetControlText(IDC_DEFAULT_FACE);
    } else {
        dx.m_pControls->SetControlText(IDC_DEFAULT_FACE, m_strDefaultFaceName);
    }
    ExchangeSize(dx, IDC_DEFAULT_SIZE, m_nDefaultSize);
}

// The callback gets the page itself and reads the settings from its members. It runs before the
// base class handles Apply, and it may be empty.
BOOL CFontDlg::OnApply() {
    if (m_callback) m_callback(*this, m_data);
    return CPropertyPage::OnApply();
}
