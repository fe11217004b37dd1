/*
 * Builds five Qt dialogs, each over a model object that holds the settings and decides whether OK
 * is allowed. A constructor makes the widgets first, then loads the model's values into them and
 * sets the state of OK. accept() copies the widgets back into the model, asks the model to agree
 * and closes only then; a refusal leaves the dialog open. Move Field also writes its two fields to
 * the model on each change. InstallGlobalOpsDialogs gives each model class a prompt that creates
 * the matching dialog on demand and reports whether it was accepted.
 */
#include "records/ui/global_ops_dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/exchange.h"
#include "framework/ui/qt_text.h"
#include "platform/core/string_resource.h"
#include "records/global_ops_commands.h"
#include "storage/db/sort_index_def.h"
#include "storage/ui/field_set_exchange.h"
#include "storage/ui/sort_order_exchange.h"

namespace {

constexpr UINT kSortNames = 5198;  // the eight sort orders by sort id, one a line

QStringList ToQStrings(const CStringArray& lines) {
    QStringList out;
    for (const CString& line : lines) out << ToQString(line);
    return out;
}

// Hands the widget back with its own type, so that creating, naming and storing it fit in one
// expression.
template <class Widget>
Widget* Named(Widget* widget, const char* id) {
    widget->setObjectName(QString::fromLatin1(id));
    return widget;
}

// The buddy must exist before its label is made: the letter after & in the text becomes the
// shortcut that moves the focus to it.
QLabel* Buddy(QWidget* parent, const char* text, QWidget* buddy) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setBuddy(buddy);
    return label;
}

// OK, Cancel and Help; OK accepts through the dialog's accept().
QDialogButtonBox* Buttons(QDialog* dialog, QPushButton*& ok) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                         dialog);
    // The caller's m_ok is set here, so Buttons must run before anything that can reach the
    // dialog's Update, which uses that pointer.
    ok = buttons->button(QDialogButtonBox::Ok);
    // accept is virtual, so this connection reaches the override of the derived dialog, which
    // stores the values and may refuse to close.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The field list of Global Edit and Global Find/Replace with its count and
// the Select All and Select None buttons, added to layout; changed runs on
// every change of the selection.
struct FieldListPart {
    // The four widgets are children of the dialog, which deletes them; this struct only carries
    // the pointers to the constructor and owns nothing.
    QListWidget* list;
    QLabel* count;
    QPushButton* all;
    QPushButton* none;
};

// The rows are added before changed is connected, and nothing here alters the selection
// afterwards. So changed cannot run before the caller has stored the pointers and made its OK
// button.
FieldListPart AddFieldList(QDialog* dialog, QVBoxLayout* layout, const std::function<void()>& changed) {
    FieldListPart part{};
    part.list = Named(new QListWidget(dialog), "2183");
    // In this mode a click toggles one row and leaves the others as they are, so several fields
    // can be picked without a modifier key.
    part.list->setSelectionMode(QAbstractItemView::MultiSelection);
    part.list->addItems(ToQStrings(GlobalFieldLines()));
    part.list->setMinimumHeight(160);
    part.count = Named(new QLabel(dialog), "2215");
    part.all = Named(new QPushButton(QStringLiteral("Select &All"), dialog), "33071");
    part.none = Named(new QPushButton(QStringLiteral("Select &None"), dialog), "33077");
    layout->addWidget(Buddy(dialog, "&Selected Fields:", part.list));
    layout->addWidget(part.list);
    auto* row = new QHBoxLayout;
    // The stretch of 1 gives the spare width to the count, which keeps the two buttons at the
    // right edge.
    row->addWidget(part.count, 1);
    row->addWidget(part.all);
    row->addWidget(part.none);
    layout->addLayout(row);
    // The lambdas below outlive part, a local of this function, so they capture a copy of the
    // pointer and not the struct.
    QListWidget* list = part.list;
    QObject::connect(list, &QListWidget::itemSelectionChanged, dialog, changed);
    QObject::connect(part.all, &QPushButton::clicked, dialog, [list] { list->selectAll(); });
    QObject::connect(part.none, &QPushButton::clicked, dialog, [list] { list->clearSelection(); });
    return part;
}

// Shows the count of selected fields and returns it.
int ShowSelectedCount(QListWidget& list, QLabel& count) {
    const int n = static_cast<int>(list.selectedItems().size());
    count.setText(ToQString(FormatSelectedFieldCount(n)));
    return n;
}

// Offers the same GlobalFieldLines, in the same order, as the field lists of the other dialogs.
QComboBox* FieldCombo(QWidget* parent, const char* id) {
    auto* combo = Named(new QComboBox(parent), id);
    combo->addItems(ToQStrings(GlobalFieldLines()));
    return combo;
}

QComboBox* ListCombo(QWidget* parent, const char* id, const CStringArray& items) {
    auto* combo = Named(new QComboBox(parent), id);
    combo->addItems(ToQStrings(items));
    return combo;
}

// Reverses the EscapeControlText applied when a text is loaded: "a^tb" in the edit goes to the
// model as a, tab, b. Each text loaded through one must be read back through the other.
CString EditText(const QLineEdit& edit) { return UnescapeControlText(FromQString(edit.text())); }

}  // namespace

// ---- Global Edit ------------------------------------------------------------------------

CGlobalEditDialog::CGlobalEditDialog(CGlobalEditDlg& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setWindowTitle(QString::fromLatin1(CGlobalEditDlg::kCaption));
    auto* layout = new QVBoxLayout(this);
    // The lambda is only stored here. Update needs m_list, m_count and m_ok, so the selection must
    // not change until all three are set.
    const FieldListPart fields = AddFieldList(this, layout, [this] { Update(); });
    m_list = fields.list;
    m_count = fields.count;
    m_all = fields.all;
    m_none = fields.none;
    m_mode = ListCombo(this, "2073", CGlobalEditDlg::ModeTexts());
    m_text = Named(new QLineEdit(this), "2087");
    auto* form = new QFormLayout;
    form->addRow(Buddy(this, "&Change:", m_mode), m_mode);
    form->addRow(Buddy(this, "&Text to Add:", m_text), m_text);
    layout->addLayout(form);
    layout->addWidget(Buttons(this, m_ok));

    CGlobalEditSettings& v = m_model.Values();
    // Selecting rows can fire Update at once, which is why the values are loaded after Buttons has
    // set m_ok.
    DDX_FieldSet(false, *m_list, v.fields);
    m_mode->setCurrentIndex(v.mode);
    m_text->setText(ToQString(EscapeControlText(v.text)));
    // An empty field set changes no selection and so fires no signal; this call makes sure that
    // the count and OK are right from the start.
    Update();
}

void CGlobalEditDialog::Update() { m_ok->setEnabled(ShowSelectedCount(*m_list, *m_count) > 0); }

void CGlobalEditDialog::accept() {
    CGlobalEditSettings& v = m_model.Values();
    DDX_FieldSet(true, *m_list, v.fields);
    // currentIndex is -1 when no row is current; that is stored as mode 0, the first row.
    v.mode = static_cast<std::int16_t>(std::max(0, m_mode->currentIndex()));
    v.text = EditText(*m_text);
    // The model judges the values just written to it. If it refuses, they stay in the model and
    // the dialog stays open.
    if (!m_model.IsOkEnabled())
        return;
    QDialog::accept();
}

// ---- Global Find/Replace ------------------------------------------------------------------

CGlobalReplaceDialog::CGlobalReplaceDialog(CGlobalReplaceDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setWindowTitle(QString::fromLatin1(CGlobalReplaceDlg::kCaption));
    auto* layout = new QVBoxLayout(this);
    const FieldListPart fields = AddFieldList(this, layout, [this] { Update(); });
    m_list = fields.list;
    m_count = fields.count;
    m_find = Named(new QLineEdit(this), "2090");
    m_replace = Named(new QLineEdit(this), "2092");
    m_case = Named(new QCheckBox(QStringLiteral("Match &Case"), this), "2054");
    m_whole = Named(new QCheckBox(QStringLiteral("Find &Whole Words Only"), this), "2055");
    auto* form = new QFormLayout;
    form->addRow(Buddy(this, "&Find Text:", m_find), m_find);
    form->addRow(Buddy(this, "&Replace With:", m_replace), m_replace);
    layout->addLayout(form);
    layout->addWidget(m_case);
    layout->addWidget(m_whole);
    layout->addWidget(Buttons(this, m_ok));
    // textChanged fires for setText as well as for typing, so the load below already runs Update;
    // m_ok has to be set by then.
    connect(m_find, &QLineEdit::textChanged, this, [this] { Update(); });

    CGlobalReplaceSettings& v = m_model.Values();
    DDX_FieldSet(false, *m_list, v.fields);
    m_find->setText(ToQString(EscapeControlText(v.findText)));
    m_replace->setText(ToQString(EscapeControlText(v.replaceText)));
    m_case->setChecked(v.matchCase != FALSE);
    m_whole->setChecked(v.wholeWords != FALSE);
    Update();
}

void CGlobalReplaceDialog::Update() {
    const int selected = ShowSelectedCount(*m_list, *m_count);
    // The find text is tested as typed, so a single space counts as text. Three fields with an
    // empty find text leave OK disabled, and so does a find text with no field selected. An empty
    // replacement does not matter here.
    m_ok->setEnabled(selected > 0 && !m_find->text().isEmpty());
}

void CGlobalReplaceDialog::accept() {
    CGlobalReplaceSettings& v = m_model.Values();
    DDX_FieldSet(true, *m_list, v.fields);
    v.findText = EditText(*m_find);
    v.replaceText = EditText(*m_replace);
    v.matchCase = m_case->isChecked() ? TRUE : FALSE;
    v.wholeWords = m_whole->isChecked() ? TRUE : FALSE;
    if (!m_model.IsOkEnabled())
        return;
    QDialog::accept();
}

// ---- Global Move Field ------------------------------------------------------------------------

CMoveFieldDialog::CMoveFieldDialog(CMoveFieldDlg& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setWindowTitle(QString::fromLatin1(CMoveFieldDlg::kCaption));
    m_from = FieldCombo(this, "2184");
    m_to = FieldCombo(this, "2189");
    m_mode = ListCombo(this, "2048", CMoveFieldDlg::ModeTexts());
    auto* form = new QFormLayout;
    form->addRow(Buddy(this, "Move &From:", m_from), m_from);
    form->addRow(Buddy(this, "Move &To:", m_to), m_to);
    form->addRow(Buddy(this, "&Change:", m_mode), m_mode);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Buttons(this, m_ok));

    CMoveFieldSettings& v = m_model.Values();
    // Both combos are loaded before their signals are connected. Otherwise a change of From would
    // run Update, which would copy the row that To happens to show over v.destination before it
    // had been loaded.
    DDX_FieldCombo(false, *m_from, v.source);
    DDX_FieldCombo(false, *m_to, v.destination);
    m_mode->setCurrentIndex(v.mode);
    connect(m_from, &QComboBox::currentIndexChanged, this, [this] { Update(); });
    connect(m_to, &QComboBox::currentIndexChanged, this, [this] { Update(); });
    Update();
}

// The rule for OK lies in the model, which sees only its own values, so both combos are written to
// it before it is asked. The model therefore follows the combos even while the dialog is open.
void CMoveFieldDialog::Update() {
    CMoveFieldSettings& v = m_model.Values();
    DDX_FieldCombo(true, *m_from, v.source);
    DDX_FieldCombo(true, *m_to, v.destination);
    m_ok->setEnabled(m_model.IsOkEnabled());
}

void CMoveFieldDialog::accept() {
    Update();
    // Update leaves the mode out, so it reaches the model only here, with -1 (no row) stored as 0.
    m_model.Values().mode = static_cast<std::int16_t>(std::max(0, m_mode->currentIndex()));
    if (!m_model.IsOkEnabled())
        return;
    QDialog::accept();
}

// ---- Global Change Workform ---------------------------------------------------------------------

CChangeWorkformDialog::CChangeWorkformDialog(CChangeWorkformDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setWindowTitle(QString::fromLatin1(CChangeWorkformDlg::kCaption));
    m_combo = Named(new QComboBox(this), "2190");
    // Item data: the workform's number (two workforms may share a title).
    for (const CChangeWorkformDlg::Item& item : m_model.Items())
        m_combo->addItem(ToQString(item.title), static_cast<int>(item.number));
    // The model's selection is used as a row index, which works because the rows were added in the
    // order of Items(); sorting the combo would break this and the reading in accept().
    m_combo->setCurrentIndex(m_model.GetSelection());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    layout->addWidget(Buttons(this, m_ok));
    m_ok->setEnabled(m_model.IsOkEnabled());
}

void CChangeWorkformDialog::accept() {
    // Passes the row and not the number kept as item data; with an empty list the row is -1.
    m_model.SetSelection(m_combo->currentIndex());
    if (!m_model.OnOK())
        return;
    QDialog::accept();
}

// ---- Renumber Database -----------------------------------------------------------------------

CRenumberDialog::CRenumberDialog(CRenumberDlg& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setWindowTitle(QString::fromLatin1(CRenumberDlg::kCaption));
    m_sort = Named(new QComboBox(this), "2074");
    // Splitting at the line feeds gives a list whose index is the sort id, not the position in the
    // combo.
    const QStringList names = ToQString(LoadStringResource(kSortNames)).split(QLatin1Char('\n'));
    for (int position = 0; position < 8; ++position) {
        // The rows stand in display order, so each position is turned into its sort id before the
        // name is looked up.
        const int id = ComboPositionToSortOrder(position);
        // If the string has too few lines, the row is added blank and not left out, so the later
        // rows keep their positions. With five lines, ids 0 to 4 have names and higher ids are
        // blank.
        m_sort->addItem(id < names.size() ? names[id] : QString());
    }
    m_start = Named(new QLineEdit(QString::number(m_model.GetStart()), this), "2093");
    m_increment = Named(new QLineEdit(QString::number(m_model.GetIncrement()), this), "2091");
    // DDX_SortOrder takes the id by reference for both directions, so a local copy is passed for
    // loading.
    int sortId = m_model.GetSortId();
    DDX_SortOrder(false, *m_sort, sortId);
    auto* form = new QFormLayout;
    form->addRow(Buddy(this, "&Renumber all records by:", m_sort), m_sort);
    form->addRow(Buddy(this, "Starting record &number:", m_start), m_start);
    form->addRow(Buddy(this, "&Increment:", m_increment), m_increment);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Buttons(this, m_ok));
}

void CRenumberDialog::accept() {
    int sortId = 1;
    DDX_SortOrder(true, *m_sort, sortId);
    // The two numbers are handed over as typed; the model checks them and remembers which control
    // it refused.
    if (!m_model.OnOK(sortId, FromQString(m_start->text()), FromQString(m_increment->text()))) {
        // Only 2091 leads to the increment; whatever else the model reports puts the focus on the
        // starting number.
        QLineEdit* failed = m_model.GetFailedControl() == 2091 ? m_increment : m_start;
        failed->setFocus();
        // With the refused value selected, the next key typed replaces it.
        failed->selectAll();
        return;
    }
    QDialog::accept();
}

// ---- prompts ------------------------------------------------------------------------------

namespace {

// Dialog must be constructible from a Model reference and a parent, and Model must offer a static
// SetPrompt.
template <class Dialog, class Model>
void InstallPrompt(const std::function<int(QDialog&)>& exec) {
    // exec is captured by value because the stored prompt is called long after this function has
    // returned.
    Model::SetPrompt([exec](Model& model) {
        // The parent is looked up at each call and may be null, which leaves the dialog without an
        // owner window. The dialog lives only for this call; what the user entered survives in
        // model.
        Dialog dialog(model, QApplication::activeWindow());
        // An empty exec means the normal modal loop; a given one returns the dialog code in its
        // place.
        const int result = exec ? exec(dialog) : dialog.exec();
        return result == QDialog::Accepted;
    });
}

}  // namespace

void InstallGlobalOpsDialogs(std::function<int(QDialog&)> exec) {
    InstallPrompt<CGlobalEditDialog, CGlobalEditDlg>(exec);
    InstallPrompt<CGlobalReplaceDialog, CGlobalReplaceDlg>(exec);
    InstallPrompt<CMoveFieldDialog, CMoveFieldDlg>(exec);
    InstallPrompt<CChangeWorkformDialog, CChangeWorkformDlg>(exec);
    InstallPrompt<CRenumberDialog, CRenumberDlg>(exec);
}
