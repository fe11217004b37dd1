/*
 * Runs open, save and folder choices through QFileDialog. A request passes through Prepare, which
 * sets the dialog up, then through exec() or the test hook; on acceptance the paths are returned,
 * and the chosen filter and the read-only state are written back into the request. The plain
 * prompt wraps its request and uses the full one, except for folders, which have their own branch.
 * The scope object installs one prompt object under both interfaces and puts the earlier ones back
 * at its end.
 */
#include "framework/ui/qt_file_prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>

#include "framework/ui/qt_text.h"

namespace {

// Paths are read as UTF-8 bytes, while titles, filters and button texts go through ToQString as
// Windows-1252. Swapping the two conversions garbles names with non-ASCII letters.
QString PathToQString(const CString& path) { return QString::fromUtf8(path.data(), static_cast<int>(path.size())); }

CString QStringToPath(const QString& path) { return path.toUtf8().toStdString(); }

// "Databases (*.bdt)" -> "Databases": the pattern list Qt would read from
// the name is replaced by the filter's own. Words in parentheses that hold
// no wildcard are part of the name ("Microsoft Word (Rich Text Format)").
QString NameWithoutPatterns(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.endsWith(')')) {
        // Only the last parenthesised group is looked at: "Word (Rich) (*.doc)" becomes "Word
        // (Rich)". Requiring open > 0 rejects both a missing "(" (-1) and a name that is nothing
        // but a pattern list (0), which would otherwise end up empty.
        const int open = trimmed.lastIndexOf('(');
        const QString inside = trimmed.mid(open + 1);
        if (open > 0 && (inside.contains('*') || inside.contains('?'))) return trimmed.left(open).trimmed();
    }
    return trimmed;
}

QString PatternsText(const QString& patterns) {
    QStringList out;
    // "*.bdt; *.BDT;*.txt" comes out as "*.bdt *.txt": blanks around a pattern are trimmed, empty
    // parts dropped, and the first spelling of a pattern wins.
    for (const QString& raw : patterns.split(';', Qt::SkipEmptyParts)) {
        const QString pattern = raw.trimmed();
        if (pattern.isEmpty()) continue;
        // To Qt "*.*" demands a dot in the name, which would hide files without an extension; "*"
        // matches every name.
        if (pattern == "*.*") {
            out << "*";
            continue;
        }
        // Each pattern once: the dialog matches names whatever their letter
        // case (Prepare clears QDir::CaseSensitive).
        if (!out.contains(pattern, Qt::CaseInsensitive)) out << pattern;
    }
    return out.join(' ');
}

}  // namespace

QStringList FilterToQtNameFilters(const CString& filter) {
    // Names and patterns alternate, so "A|*.a|B|*.b||" splits into two pairs and an empty pair
    // that ends the loop. A last name without patterns is dropped by the i + 1 bound, and an empty
    // filter gives an empty list.
    const QStringList parts = ToQString(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) break;
        filters << NameWithoutPatterns(parts[i]) + " (" + PatternsText(parts[i + 1]) + ")";
    }
    return filters;
}

QCheckBox* QtFilePrompt::Prepare(QFileDialog& dialog, const CFileDialogRequest& request) {
    const FilePromptRequest& prompt = request.prompt;
    // Comes before the other settings, and the widget dialog is what gives the layout and the
    // child box used below.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(prompt.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (prompt.open) {
        dialog.setFileMode(prompt.allowMultiple ? QFileDialog::ExistingFiles
                           : prompt.mustExist   ? QFileDialog::ExistingFile
                                                : QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        // The option is the negative of the request's flag: promptOverwrite true leaves Qt's own
        // question on.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !prompt.promptOverwrite);
    }
    if (!prompt.title.empty()) dialog.setWindowTitle(ToQString(prompt.title));
    // Patterns match whatever the letter case of the names.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    const QStringList filters = FilterToQtNameFilters(prompt.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1. Anything outside the list, such as 0, or 3 with two filters,
        // selects the first filter.
        const int index = prompt.filterIndex >= 1 && prompt.filterIndex <= filters.size() ? prompt.filterIndex : 1;
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (!prompt.defaultExt.empty()) dialog.setDefaultSuffix(ToQString(prompt.defaultExt));
    if (!prompt.initialDir.empty()) dialog.setDirectory(PathToQString(prompt.initialDir));
    // Comes after setDirectory, so a file name with an absolute path moves the dialog to its own
    // folder, whatever initialDir says.
    if (!prompt.fileName.empty()) dialog.selectFile(PathToQString(prompt.fileName));
    if (!request.okText.empty()) dialog.setLabelText(QFileDialog::Accept, ToQString(request.okText));

    QCheckBox* readOnly = nullptr;
    if (request.showReadOnly) {
        // The dialog is the parent and deletes the box, so the returned pointer is good only as
        // long as the dialog lives.
        readOnly = new QCheckBox(QObject::tr("Open as &read-only"), &dialog);
        readOnly->setObjectName("readOnlyBox");
        readOnly->setChecked(request.readOnly);
        // rowCount() is the first row after the existing ones, so the box gets a new bottom row
        // across all columns.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(readOnly, grid->rowCount(), 0, 1, grid->columnCount());
        else if (dialog.layout() != nullptr)
            dialog.layout()->addWidget(readOnly);
    }
    return readOnly;
}

CStringArray QtFilePrompt::Prompt(FilePromptRequest& request) {
    if (request.chooseFolder) {
        // The desktop's folder picker; under a test's hook the same choice
        // made in a dialog the hook can drive.
        QString folder;
        if (TEST_exec) {
            QFileDialog dialog(QApplication::activeWindow(), ToQString(request.title), PathToQString(request.initialDir));
            dialog.setOption(QFileDialog::DontUseNativeDialog, true);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly, true);
            if (TEST_exec(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                folder = dialog.selectedFiles().front();
        } else {
            folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(), ToQString(request.title),
                                                       PathToQString(request.initialDir));
        }
        // An empty result means the choice was cancelled; the caller then gets an empty array.
        if (folder.isEmpty()) return {};
        return {QStringToPath(QDir::toNativeSeparators(folder))};
    }
    CFileDialogRequest full;
    // The full request holds a copy, so the filter index chosen in the dialog has to be carried
    // back by hand below.
    full.prompt = request;
    CStringArray paths = Prompt(full);
    request.filterIndex = full.prompt.filterIndex;
    return paths;
}

CStringArray QtFilePrompt::Prompt(CFileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeWindow());
    QCheckBox* readOnly = Prepare(dialog, request);
    const int result = TEST_exec ? TEST_exec(dialog) : dialog.exec();
    // Cancel returns before anything is written, so the request keeps its filter index and
    // read-only state.
    if (result != QDialog::Accepted) return {};
    CStringArray paths;
    for (const QString& file : dialog.selectedFiles()) paths.push_back(QStringToPath(file));
    // Looks the filter up by its text and turns the position into the request's count from 1: the
    // second filter gives 2. If the text is not found, the old index stays.
    const int index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    if (index >= 0) request.prompt.filterIndex = index + 1;
    if (readOnly != nullptr) request.readOnly = readOnly->isChecked();
    return paths;
}

QtFilePromptScope::QtFilePromptScope()
    : m_previousPlain(ui::SetFilePrompt(&m_prompt)), m_previousDialog(ui::SetFileDialogPrompt(&m_prompt)) {}

// Scopes must end in the reverse order of their creation; otherwise a later one would reinstall a
// prompt that has already been destroyed.
QtFilePromptScope::~QtFilePromptScope() {
    ui::SetFilePrompt(m_previousPlain);
    ui::SetFileDialogPrompt(m_previousDialog);
}
