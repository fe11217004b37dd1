/*
 * Prints, previews and saves subject bibliographies, and installs the prompts and window hook that
 * lead to them. The preview window owns a CSubjectPrintView holding the records, term index,
 * selection, settings and field choice. Changing terms or settings alters that view and restarts
 * the preview, while printing and saving build a separate view from its current state. The window
 * hook starts from a record list, whose context keeps the document open, and either prints
 * directly or opens a preview.
 */
#include "bibliography/ui/subject_preview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPrinter>
#include <QPushButton>

#include "bibliography/ui/select_terms_dlg.h"
#include "bibliography/ui/subject_fields_dlg.h"
#include "output/ui/printer_setup.h"
#include "output/ui/qt_text_measurer.h"
#include "platform/core/report.h"
#include "records/configure_bibliography.h"
#include "records/db_document.h"
#include "records/list_bibliography.h"
#include "records/list_subject_bibliography.h"

// With no printer given, one is created for this call and lives until it returns. The preview
// passes its own index and selection so that the printout matches what is shown; a direct print
// passes a null index and an empty selection.
CPrintResult PrintSubjectBibliography(IBibliographyDocument& document, const DBRecordSet& records,
                                      CSubjectTermIndex* index, const DBRecordSet& selection,
                                      const CSubjectBibliographySettings& settings, const CSubjectFieldChoice& choice,
                                      QPrinter* printer, QWidget* parent) {
    std::unique_ptr<QPrinter> own;
    if (printer == nullptr) {
        own = CreateProgramPrinter(QStringLiteral("subject bibliography.pdf"));
        printer = own.get();
    }
    // The view works with this measurer, so it is declared first and destroyed last.
    QtTextMeasurer measurer;
    CSubjectPrintView view(document, measurer, PrinterGeometryOf(*printer));
    // A borrowed index stays its owner's whatever happens below.
    struct Forget {
        CSubjectPrintView& view;
        // The guard is declared after view, so this runs before the view is destroyed on every way
        // out, including the early return and an exception.
        ~Forget() { view.ForgetIndex(); }
    } forget{view};
    CPrintResult result;
    // If the view cannot start, the result is marked as failed and nothing reaches the printer.
    if (!view.Start(records, index, selection, settings, choice)) {
        result.failed = true;
        return result;
    }
    // The fourth argument tells whether the printer was made here rather than supplied by the
    // caller.
    return PrintPreparedView(view, measurer, *printer, own != nullptr, parent);
}

// ---- the window --------------------------------------------------------------------------

std::unique_ptr<CSubjectPreviewWindow> CSubjectPreviewWindow::Create(CBibliographyPreviewContext context,
                                                                     CSubjectPreviewHooks hooks,
                                                                     const DBRecordSet& records,
                                                                     const CSubjectBibliographySettings& settings,
                                                                     const CSubjectFieldChoice& choice,
                                                                     QWidget* parent) {
    // Creation takes two steps: the constructor builds the window and its view, then Start must
    // succeed before FinishCreate completes it. On failure the unique_ptr destroys the half-made
    // window and the caller gets null.
    std::unique_ptr<CSubjectPreviewWindow> window(
        new CSubjectPreviewWindow(std::move(context), std::move(hooks), parent));
    if (!window->SubjectView().Start(records, nullptr, DBRecordSet(), settings, choice))
        return nullptr;
    window->FinishCreate();
    return window;
}

CSubjectPreviewWindow::CSubjectPreviewWindow(CBibliographyPreviewContext context, CSubjectPreviewHooks hooks,
                                             QWidget* parent)
    : CBibliographyPreviewWindow(
          std::move(context), parent,
          [](IBibliographyDocument& document, ITextMeasurer& measurer, CPrinterGeometry printer) {
              // The base class gets its print view from this factory; SubjectView's cast relies on
              // the type made here.
              return std::make_unique<CSubjectPrintView>(document, measurer, printer);
          },
          true),
      m_hooks(std::move(hooks)) {
    setObjectName(QString::number(IDD));
    // The members are initialized before the body runs, so the hook has already been moved into
    // m_hooks and can be copied from there.
    SubjectView().storeSubjectSettings = m_hooks.storeSettings;
    m_terms = new QPushButton(QStringLiteral("&Terms"), this);
    m_terms->setObjectName(QString::number(IDC_TERMS));
    m_terms->setToolTip(QStringLiteral("Subject Terms"));
    m_terms->setStatusTip(QStringLiteral("Choose the subject terms included in this listing"));
    // The position is taken from the configure button, so Terms comes directly after it in the
    // bar.
    BarLayout()->insertWidget(ConfigureButtonIndex() + 1, m_terms);
    connect(m_terms, &QPushButton::clicked, this, [this] { OnTerms(); });
    // Both replacements ignore the arguments they are given and read the subject view instead, so
    // terms and settings changed in the preview take effect.
    print = [this](const DBRecordSet&, const CBibliographySettings&) { PrintFromPreview(nullptr); };
    save = [this](const DBRecordSet&, const CBibliographySettings&) { SaveFromPreview(); };
}

// The static cast is not checked at run time; it holds because the constructor's factory makes a
// CSubjectPrintView.
CSubjectPrintView& CSubjectPreviewWindow::SubjectView() { return static_cast<CSubjectPrintView&>(PrintView()); }

void CSubjectPreviewWindow::OnTerms() {
    BOOL changed = FALSE;
    // changed starts as FALSE, so the preview is rebuilt only when the guarded call has reported a
    // change.
    CallGuarded([&] { changed = SubjectView().SelectTerms(); });
    if (changed)
        Restart();
}

void CSubjectPreviewWindow::OnConfigure() {
    if (!m_hooks.configure)
        return;
    CSubjectBibliographySettings fresh;
    // A missing hook or a cancelled prompt ends here with the view unchanged. Otherwise fresh
    // holds the newly stored settings, and the view decides whether they call for a restart.
    if (!m_hooks.configure(fresh))
        return;
    if (SubjectView().Configure(fresh)) {
        ShowStylePath();
        Restart();
    }
}

CPrintResult CSubjectPreviewWindow::PrintFromPreview(QPrinter* printer) {
    CSubjectPrintView& view = SubjectView();
    CPrintResult result;
    CallGuarded([&] {
        // The preview's index is only lent: PrintSubjectBibliography makes its own view forget it,
        // so this window can go on using it afterwards.
        result = PrintSubjectBibliography(*Context().document, view.GetRecordSet(), view.GetIndex(),
                                          view.GetSelection(), view.GetSubjectSettings(), view.GetFieldChoice(),
                                          printer, this);
    });
    return result;
}

SaveResult CSubjectPreviewWindow::SaveFromPreview() {
    CSubjectPrintView& view = SubjectView();
    // Failure is the starting value, so it is what the caller sees unless WriteToFile returns a
    // result.
    SaveResult result = SaveResult::kFailed;
    CallGuarded([&] {
        QtTextMeasurer measurer;
        // A second view does the writing, with default geometry because no printer is involved;
        // the displayed view only supplies the inputs.
        CSubjectPrintView saver(*Context().document, measurer, CPrinterGeometry{});
        result = saver.WriteToFile(view.GetRecordSet(), view.GetIndex(), view.GetSelection(),
                                   view.GetSubjectSettings(), view.GetFieldChoice());
    });
    return result;
}

// ---- installing --------------------------------------------------------------------------

namespace {

// The active window, else the program's main window: a dialog opened right
// after another closed (or without a window manager) has no active window.
QWidget* DialogParent() {
    // The active window is preferred, then the first visible main window. With neither, null is
    // returned and the dialog is centred on the screen.
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QMainWindow*>(top) != nullptr) return top;
    return nullptr;
}

}  // namespace

void InstallSubjectBibliographyWindows() {
    SetSubjectFieldsPrompt([](CSubjectFieldChoice& choice) {
        // The dialog is bound straight to the members of choice, so they change only when it is
        // accepted.
        CSubjectFieldsDlg dlg(choice.fields, choice.listAuthorsSeparately, choice.splitOtherFields, DialogParent());
        return dlg.Run();
    });
    SetSubjectTermsPrompt([](CSubjectTermIndex& index, DBRecordSet& selection) {
        // The dialog keeps a pointer to the tree without owning it; index belongs to the caller
        // and outlives this modal run.
        CSelectTermsDlg dlg(&index.GetTree(), selection, DialogParent());
        return dlg.Run();
    });
    SetSubjectWindowsHook([](DBRecordListView& view, SubjectWindow window, const DBRecordSet& records,
                             const CSubjectBibliographySettings& settings, const CSubjectFieldChoice& choice) {
        CBibliographyPreviewContext context = MakeListPreviewContext(view);
        if (context.document == nullptr)
            return;
        if (window == SubjectWindow::kPrint) {
            // The null index and empty selection mean that nothing is borrowed from a preview, and
            // the null printer makes the function create its own. The local context keeps the
            // document open during the call.
            PrintSubjectBibliography(*context.document, records, nullptr, DBRecordSet(), settings, choice, nullptr);
            return;
        }
        // The hooks need the database document itself, which the general interface does not offer.
        // If the source is of another type, no window is opened.
        auto* source = dynamic_cast<DBDocumentBibliography*>(context.document);
        if (source == nullptr)
            return;
        DBDocument& doc = source->GetDocument();
        // The context holds the document open for the preview's life.
        CSubjectPreviewHooks hooks;
        // The hooks capture doc by plain reference and do not keep it open themselves. They may be
        // used only while the window holding the context exists.
        hooks.configure = [&doc](CSubjectBibliographySettings& fresh) {
            return RunConfigureSubjectBibliography(doc) && doc.GetSubjectBibliographySettings(fresh);
        };
        hooks.storeSettings = [&doc](const CSubjectBibliographySettings& stored) {
            // The stored settings arrive as const, so the document is handed a local copy that it
            // may modify.
            CSubjectBibliographySettings copy = stored;
            doc.SetSubjectBibliographySettings(copy);
        };
        std::unique_ptr<CSubjectPreviewWindow> preview =
            CSubjectPreviewWindow::Create(std::move(context), std::move(hooks), records, settings, choice);
        if (preview == nullptr)
            return;
        // Ownership passes from the unique_ptr to Qt: the window is deleted on close, and release
        // keeps it from being destroyed when the hook returns.
        preview->setAttribute(Qt::WA_DeleteOnClose, true);
        preview->show();
        preview.release();  // deletes itself when closed
    });
}
