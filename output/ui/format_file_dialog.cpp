/*
 * Asks for the path and kind of a file to save. Prompt builds the dialog from the request, runs it
 * and writes the choice back into the same request. Inside the dialog the position of the chosen
 * name filter links everything: it selects the default suffix and, plus one, becomes the filter
 * index.
 */
#include "output/ui/format_file_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include "framework/file_locations_dialog.h"
#include "framework/ui/qt_file_prompt.h"
#include "framework/ui/qt_text.h"

CFormatFileDialog::CFormatFileDialog(const CFormatFileRequest& request, QWidget* parent)
    : QFileDialog(parent), m_extensions(request.extensions) {
    CFileDialogRequest shown;
    shown.prompt.open = false;
    shown.prompt.title = request.title;
    shown.prompt.filter = request.filter;
    shown.prompt.filterIndex = request.filterIndex;
    shown.prompt.mustExist = false;
    shown.prompt.promptOverwrite = true;
    // The filters must be in place before selectedNameFilter is read below.
    QtFilePrompt::Prepare(*this, shown);
    setLabelText(QFileDialog::FileType, ToQString(request.typeLabel));
    // The label's '&' marks its access key: the key moves to the type box.
    auto* typeLabel = findChild<QLabel*>("fileTypeLabel");
    auto* typeCombo = findChild<QComboBox*>("fileTypeCombo");
    if (typeLabel != nullptr && typeCombo != nullptr) typeLabel->setBuddy(typeCombo);
    // The signal is connected only afterwards, so the suffix of the first filter is set by hand.
    UseFilter(selectedNameFilter());
    connect(this, &QFileDialog::filterSelected, this, &CFormatFileDialog::UseFilter);
}

void CFormatFileDialog::UseFilter(const QString& nameFilter) {
    const int index = static_cast<int>(nameFilters().indexOf(nameFilter));
    // Entry i of the extensions belongs to filter i; a filter without an entry leaves the suffix
    // as it was.
    if (index >= 0 && index < static_cast<int>(m_extensions.size())) {
        setDefaultSuffix(ToQString(m_extensions[static_cast<std::size_t>(index)]));
    }
}

int CFormatFileDialog::ChosenFilterIndex() const {
    // indexOf gives -1 for an unknown filter, which becomes 0.
    return static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1;
}

CString CFormatFileDialog::ChosenPath() const {
    const QStringList files = selectedFiles();
    if (files.isEmpty()) return {};
    return files.front().toUtf8().toStdString();
}

bool QtFormatFilePrompt::Prompt(CFormatFileRequest& request) {
    CFormatFileDialog dialog(request, QApplication::activeWindow());
    const int result = TEST_exec ? TEST_exec(dialog) : dialog.exec();
    // A cancelled dialog leaves the request untouched.
    if (result != QDialog::Accepted) return false;
    const int index = dialog.ChosenFilterIndex();
    if (index >= 1) request.filterIndex = index;
    request.path = dialog.ChosenPath();
    // Accepting without a path counts as a refusal, though filterIndex may already have changed.
    return !request.path.empty();
}

QtFormatFilePromptScope::QtFormatFilePromptScope()
    : m_previous(ui::SetFormatFilePrompt(&m_prompt)) {}

// The former prompt is put back before m_prompt is destroyed.
QtFormatFilePromptScope::~QtFormatFilePromptScope() { ui::SetFormatFilePrompt(m_previous); }
