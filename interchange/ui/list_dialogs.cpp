/*
 * Edits the texts of a list entry or picks a font, and checks the input before the dialog may
 * close. The entry dialogs work directly on the caller's entry: one exchange routine fills the
 * controls at construction and reads them back on OK, and a refused OK restores the entry. The
 * font dialog changes its own copy, which the caller fetches after OK. RunListDialog runs either
 * kind, through the replacement function if one is set.
 */
#include "interchange/ui/list_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <charconv>

#include "base/string_utils.h"
#include "framework/ui/font_combos.h"
#include "framework/ui/qt_text.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "storage/ui/styled_text_exchange.h"

namespace {

constexpr UINT kNeedOneCharacter = 4097;
constexpr UINT kTooManyCharacters = 61716;  // "Please enter no more than %1 characters."
constexpr UINT kIntegerRange = 61714;       // "Please enter an integer between %1 and %2."
constexpr int kFaceComboId = 2113;
constexpr int kSizeEditId = 2115;

// Holds the replacement function in a local static, built on first use, so it is ready whether
// RunListDialog or SetListDialogExec comes first.
std::function<int(QDialog&)>& DialogExec() {
    static std::function<int(QDialog&)> exec;
    return exec;
}

QString Label(const char* text) { return ToQString(text); }

// The dialog's fields above its OK and Cancel buttons.
void LayOutWithOkCancel(QDialog& dialog, QFormLayout* form) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

}  // namespace

int RunListDialog(QDialog& dialog) {
    if (DialogExec()) return DialogExec()(dialog);
    return dialog.exec();
}

// Setting an empty function brings the modal loop back, since RunListDialog tests for one.
void SetListDialogExec(std::function<int(QDialog&)> exec) { DialogExec() = std::move(exec); }

// ---- the entry dialogs ------------------------------------------------------------------

CListEntryDlg::CListEntryDlg(const QString& caption, const std::vector<const char*>& labels, CListEntry& entry,
                             QWidget* parent)
    : QDialog(parent), m_entry(entry) {
    setWindowTitle(caption);
    auto* form = new QFormLayout;
    // Stops at the shorter of labels and texts, so m_texts[i] exists for each field made here.
    // Field i gets the id 2094 + i: the third one is 2096.
    for (std::size_t i = 0; i < labels.size() && i < entry.m_texts.size(); ++i) {
        auto* field = new CStyledTextControl(this);
        field->SetMultiLine(false);
        field->setObjectName(QStringLiteral("Field%1").arg(kFirstFieldId + static_cast<int>(i)));
        field->setFixedHeight(field->fontMetrics().height() + 12);
        field->setMinimumWidth(320);
        auto* label = new QLabel(Label(labels[i]), this);
        label->setBuddy(field);
        form->addRow(label, field);
        m_fields.push_back(field);
    }
    LayOutWithOkCancel(*this, form);
    // Loads the entry into the controls (false is the direction opposite to the one accept uses).
    // It must follow the loop above, because Exchange goes through m_fields.
    RunDataExchange(*this, false, [this](CDataExchange& dx) { Exchange(dx); });
    if (!m_fields.empty()) m_fields.front()->setFocus(Qt::OtherFocusReason);
}

void CListEntryDlg::Exchange(CDataExchange& dx) {
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        DDX_StyledText(dx, kFirstFieldId + static_cast<int>(i), m_entry.m_texts[i]);
}

// Reads the fields into the entry, then checks them; the dialog closes only when the exchange
// succeeds.
void CListEntryDlg::accept() {
    // Exchange overwrites the caller's entry before the lengths are known, so this copy is needed
    // to undo a refused OK. Without it, a later Cancel would leave the rejected texts in the
    // entry.
    const CListEntry before = m_entry;
    const bool ok = RunDataExchange(*this, true, [this](CDataExchange& dx) {
        Exchange(dx);
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            // Names the field that a failure below belongs to.
            dx.PrepareCtrl(kFirstFieldId + static_cast<int>(i));
            const std::size_t length = m_entry.m_texts[i].GetText().size();
            // Only the first field is required; the others may stay empty.
            if (i == 0 && length == 0) {
                AfxMessageBox(kNeedOneCharacter, MB_OK | MB_ICONEXCLAMATION);
                dx.Fail();
            }
            // The limit itself is allowed: a length of 255 passes and 256 is refused.
            if (length > static_cast<std::size_t>(kMaxFieldLength)) {
                AfxMessageBox(FormatMessageId(kTooManyCharacters, IntToString(kMaxFieldLength)),
                              MB_OK | MB_ICONEXCLAMATION);
                dx.Fail();
            }
        }
    });
    if (!ok) {
        m_entry = before;
        return;
    }
    QDialog::accept();
}

// Ignores an id that has no field. Selecting the whole text lets the user type over it at once.
void CListEntryDlg::FocusControl(int id) {
    if (CStyledTextControl* field = GetStyledTextControl(id)) {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }
}

// Maps a control id back to its field. With two fields, 2095 gives index 1, while 2096 gives index
// 2, which equals FieldCount, and so nullptr.
CStyledTextControl* CListEntryDlg::GetStyledTextControl(int id) {
    const int index = id - kFirstFieldId;
    if (index < 0 || index >= FieldCount()) return nullptr;
    return m_fields[static_cast<std::size_t>(index)];
}

// A label's position decides which text it edits: the note is m_texts[1] here, but m_texts[2] in
// CEditJournalDlg.
CEditTermDlg::CEditTermDlg(CListEntry& entry, QWidget* parent)
    : CListEntryDlg(QStringLiteral("Edit Term"), {"&Term:", "&Note:"}, entry, parent) {
    setObjectName(QStringLiteral("Dialog3098"));
}

CEditJournalDlg::CEditJournalDlg(CListEntry& entry, QWidget* parent)
    : CListEntryDlg(QStringLiteral("Edit Journal"), {"&Journal Title:", "Journal &Abbreviation:", "&Note:"}, entry,
                    parent) {
    setObjectName(QStringLiteral("Dialog3097"));
}

// ---- the font dialog --------------------------------------------------------------------

CListFontDlg::CListFontDlg(const LogFont& font, QWidget* parent) : QDialog(parent), m_font(font) {
    setObjectName(QStringLiteral("Dialog3096"));
    setWindowTitle(QStringLiteral("Font"));
    m_face = new QComboBox(this);
    m_face->setObjectName(QStringLiteral("Combo%1").arg(kFaceComboId));
    m_face->setEditable(true);
    FillScreenFontCombo(*m_face);
    // A combo box has a line edit only while it is editable, so setEditable must come before this.
    if (QLineEdit* edit = m_face->lineEdit()) edit->setMaxLength(static_cast<int>(kMaxFaceNameLength));
    m_face->setCurrentText(ToQString(font.faceName));
    m_size = new QLineEdit(this);
    m_size->setObjectName(QStringLiteral("Edit%1").arg(kSizeEditId));
    m_size->setMaxLength(4);
    int points = FontHeightToPoints(font.height);
    // By the Windows convention a font height can be negative, so the sign is dropped for display.
    if (points < 0) points = -points;
    m_size->setText(QString::number(points));

    auto* form = new QFormLayout;
    auto* faceLabel = new QLabel(QStringLiteral("&Font:"), this);
    faceLabel->setBuddy(m_face);
    auto* sizeLabel = new QLabel(QStringLiteral("&Size:"), this);
    sizeLabel->setBuddy(m_size);
    form->addRow(faceLabel, m_face);
    form->addRow(sizeLabel, m_size);
    LayOutWithOkCancel(*this, form);
}

// Checks the size, then the face, and sets m_font only when both hold. Until then GetFont still
// returns the font the dialog was opened with.
void CListFontDlg::accept() {
    const CString sizeText = FromQString(m_size->text().trimmed());
    int size = 0;
    const auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    // The number must take up the whole text. For "12.5" the parse stops at the point, so end
    // falls short and the input is refused; an empty text sets ec. The bounds 2 and 72 are
    // themselves allowed.
    if (ec != std::errc() || end != sizeText.data() + sizeText.size() || size < kMinSize || size > kMaxSize) {
        AfxMessageBox(FormatMessageId(kIntegerRange, IntToString(kMinSize), IntToString(kMaxSize)),
                      MB_OK | MB_ICONEXCLAMATION);
        m_size->setFocus(Qt::OtherFocusReason);
        m_size->selectAll();
        return;
    }
    const CString face = FromQString(m_face->currentText().trimmed());
    // A blank face name is refused without a message; only the focus moves to the box.
    if (face.empty()) {
        m_face->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_font = MakeLogFont(face, size);
    QDialog::accept();
}
