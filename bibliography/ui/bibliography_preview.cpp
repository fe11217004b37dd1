/*
 * Shows a bibliography in a preview window and prints bibliographies through print views. The
 * window owns one print view, which holds the records, the settings and the page source; the
 * preview widget draws from it through CPrintViewPages. A choice in the toolbar goes to the view
 * first, and the preview is restarted only when the view accepts it as a change. The job must be
 * prepared before FinishCreate, which starts pagination and fills the combos from the view.
 * Printing from the window leaves that view alone and builds another one on the printer's
 * geometry.
 */
#include "bibliography/ui/bibliography_preview.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/settings.h"
#include "bibliography/bibliography_print_view.h"
#include "bibliography/bibliography_save.h"
#include "bibliography/record_choice.h"
#include "framework/file_locations.h"
#include "framework/file_locations_dialog.h"
#include "framework/file_locations_display.h"
#include "framework/file_locations_recent.h"
#include "framework/ui/qt_text.h"
#include "output/ui/page_preview.h"
#include "output/ui/printer_setup.h"
#include "output/ui/qt_text_measurer.h"
#include "platform/core/file.h"
#include "platform/core/utf8.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"

namespace {

// The one static object is made at the first call and shared by all preview windows, so the
// constructor resets it before reading.
CIntSetting& ZoomSetting() {
    static CIntSetting setting(kZoomStateSection, kZoomStateEntry, 2);
    return setting;
}

// The print view's current page writer, whichever pair the view holds now:
// the preview keeps one page source while records or style are replaced.
class CPrintViewPages : public IPageSource {
public:
    explicit CPrintViewPages(CBibliographyPrintView& view) : m_view(view) {}
    int PageCount() const override {
        IPageSource* pages = m_view.GetPageSource();
        return pages != nullptr ? pages->PageCount() : 0;
    }
    BOOL IsComplete() const override {
        IPageSource* pages = m_view.GetPageSource();
        // Without a page source the answer is complete with 0 pages, so a caller does not wait for
        // pages that nobody is making.
        return pages != nullptr ? pages->IsComplete() : TRUE;
    }
    bool MakePageFinal(int page) override {
        IPageSource* pages = m_view.GetPageSource();
        return pages != nullptr && pages->MakePageFinal(page);
    }
    void DrawPage(int page, IPageCanvas& canvas) override {
        if (IPageSource* pages = m_view.GetPageSource())
            pages->DrawPage(page, canvas);
    }
    RECT PaperRect() const override {
        IPageSource* pages = m_view.GetPageSource();
        return pages != nullptr ? pages->PaperRect() : RECT{};
    }

private:
    CBibliographyPrintView& m_view;
};

// The order must follow the ShowItem values 0, 1 and 2, because the combo index is compared with
// them directly. The groups come after these, from index 3 on.
const char* const kShowTexts[] = {"All Records in List", "Marked Records", "Selected Records"};

}  // namespace

// ---- printing ----------------------------------------------------------------------------

namespace {

// A print view of its own on printer's geometry over records and settings,
// then the print loop over its pages.
CPrintResult PrintThroughView(IBibliographyDocument& document, const DBRecordSet& records,
                              const CBibliographySettings& settings, QPrinter& printer, bool withDialog,
                              QWidget* parent) {
    // Declared before the view, which is given a reference to it, so that it is destroyed after
    // the view.
    QtTextMeasurer measurer;
    CBibliographyPrintView view(document, measurer, PrinterGeometryOf(printer));
    if (!view.PrepareJob(records, settings)) {
        CPrintResult result;
        result.failed = true;
        return result;
    }
    return PrintPreparedView(view, measurer, printer, withDialog, parent);
}

}  // namespace

CPrintResult PrintPreparedView(CBibliographyPrintView& view, QtTextMeasurer& measurer, QPrinter& printer,
                               bool withDialog, QWidget* parent) {
    // Needs a view whose job is prepared; one without a page source gives a failed result before
    // any dialog or print loop starts.
    IPageSource* pages = view.GetPageSource();
    if (pages == nullptr) {
        CPrintResult result;
        result.failed = true;
        return result;
    }
    const BeginPrintingFn begin = [&view](const CPrinterGeometry&) { view.BeginPrinting(); };
    const CPrintResult result = withDialog ? PrintWithDialog(parent, printer, *pages, measurer, begin)
                                           : BeginAndPrint(printer, *pages, measurer, begin);
    // Follows the loop whatever its result says, so a print that failed also ends here.
    view.EndPrinting();
    return result;
}

CPrintResult PrintBibliography(IBibliographyDocument& document, const DBRecordSet& records,
                               const CBibliographySettings& settings, QPrinter& printer) {
    return PrintThroughView(document, records, settings, printer, false, nullptr);
}

CPrintResult PrintBibliographyWithDialog(QWidget* parent, IBibliographyDocument& document,
                                         const DBRecordSet& records, const CBibliographySettings& settings) {
    std::unique_ptr<QPrinter> printer = CreateProgramPrinter(QStringLiteral("bibliography.pdf"));
    return PrintThroughView(document, records, settings, *printer, true, parent);
}

// ---- the window --------------------------------------------------------------------------

std::unique_ptr<CBibliographyPreviewWindow> CBibliographyPreviewWindow::Create(CBibliographyPreviewContext context,
                                                                               const DBRecordSet& records,
                                                                               const CBibliographySettings& settings,
                                                                               QWidget* parent) {
    // A plain new is used because the constructor is protected and std::make_unique could not
    // reach it.
    std::unique_ptr<CBibliographyPreviewWindow> window(new CBibliographyPreviewWindow(std::move(context), parent));
    // On failure the unique_ptr destroys the window before it was ever shown, and the caller gets
    // null.
    if (!window->m_view->PrepareJob(records, settings))
        return nullptr;
    window->FinishCreate();
    return window;
}

void CBibliographyPreviewWindow::FinishCreate() {
    m_view->BeginPrinting();
    // The combo is filled before the style is shown, because clearing and adding items changes the
    // text in an editable combo box.
    FillStyleCombo();
    ShowStylePath();
    SelectShowItem();
}

int CBibliographyPreviewWindow::ConfigureButtonIndex() const { return m_barLayout->indexOf(m_configure); }

CBibliographyPreviewWindow::CBibliographyPreviewWindow(CBibliographyPreviewContext context, QWidget* parent,
                                                       const ViewFactory& makeView, bool narrowBar)
    : QWidget(parent, Qt::Window), m_context(std::move(context)), m_measurer(std::make_unique<QtTextMeasurer>()) {
    setWindowTitle(QStringLiteral("Print Preview"));
    // The kind of view comes in as a function, since a virtual call from this constructor would
    // not reach a derived class. An empty function gives the ordinary print view.
    if (makeView)
        m_view = makeView(*m_context.document, *m_measurer, VirtualDefaultPrinter());
    else
        m_view = std::make_unique<CBibliographyPrintView>(*m_context.document, *m_measurer, VirtualDefaultPrinter());
    m_view->storeSettings = m_context.storeSettings;
    // Holds a reference to the view object, so m_view must stay the same object while the window
    // lives; only the job inside it is replaced.
    m_pages = std::make_unique<CPrintViewPages>(*m_view);

    auto* bar = new QWidget(this);
    auto* barLayout = m_barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 4, 4, 4);
    auto* showLabel = new QLabel(ToQString(CString("Sho&w:")), bar);
    m_show = new QComboBox(bar);
    m_show->setObjectName(QStringLiteral("2323"));
    showLabel->setBuddy(m_show);
    auto* styleLabel = new QLabel(ToQString(CString("O&utput Style:")), bar);
    m_style = new QComboBox(bar);
    m_style->setObjectName(QStringLiteral("2145"));
    m_style->setEditable(true);
    // Typed text never becomes an item, so the list holds only what FillStyleCombo puts there.
    m_style->setInsertPolicy(QComboBox::NoInsert);
    m_style->setMinimumContentsLength(narrowBar ? 10 : 16);
    if (narrowBar) {
        m_show->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_show->setMinimumContentsLength(12);
    }
    styleLabel->setBuddy(m_style);
    m_browse = new QPushButton(QStringLiteral("..."), bar);
    m_configure = new QPushButton(QStringLiteral("Con&figure"), bar);
    m_print = new QPushButton(QStringLiteral("&Print..."), bar);
    m_save = new QPushButton(QStringLiteral("S&ave..."), bar);
    m_close = new QPushButton(QStringLiteral("&Close"), bar);
    barLayout->addWidget(showLabel);
    barLayout->addWidget(m_show);
    barLayout->addWidget(styleLabel);
    // In the ordinary bar this is the only widget with a stretch factor and takes the spare width;
    // in the narrow bar no widget has one.
    barLayout->addWidget(m_style, narrowBar ? 0 : 1);
    barLayout->addWidget(m_browse);
    barLayout->addWidget(m_configure);
    barLayout->addWidget(m_print);
    barLayout->addWidget(m_save);
    barLayout->addWidget(m_close);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("2325"));

    m_preview = new CPagePreviewWidget(*m_pages, *m_measurer, this);
    ZoomSetting().Reset();  // every preview starts from the stored state
    m_preview->SetZoomState(ZoomSetting().Get());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(line);
    layout->addWidget(m_preview, 1);

    // These defaults capture this, so a copy of print or save must not be called after the window
    // is gone.
    print = [this](const DBRecordSet& records, const CBibliographySettings& settings) {
        PrintBibliographyWithDialog(this, *m_context.document, records, settings);
    };
    save = [this](const DBRecordSet& records, const CBibliographySettings& settings) {
        SaveBibliographyWithDialog(*m_context.document, records, settings);
    };

    // The activated signal comes only from a choice by the user. SelectShowItem can therefore set
    // the index from inside ChooseShowItem without starting another choice.
    connect(m_show, qOverload<int>(&QComboBox::activated), this, [this](int item) { ChooseShowItem(item); });
    connect(m_style, qOverload<int>(&QComboBox::activated), this,
            [this](int item) { ChooseStyleText(FromQString(m_style->itemText(item))); });
    connect(m_browse, &QPushButton::clicked, this, [this] {
        CString current = ExpandPath(FromQString(m_style->currentText()), GetDefaultStyleFolder(), ".bos");
        // An empty box names no style, so the chooser starts from the default styles folder
        // instead of an expanded empty name.
        if (m_style->currentText().isEmpty())
            current = GetDefaultStyleFolder();
        CString chosen;
        CallGuarded([&] {
            if (!ChooseOutputStyleFile(current, chosen))
                return;
            // The chosen file joins the recent styles before the combo is refilled, so that it can
            // appear in the list. The edit text is set after the refill, which would otherwise
            // wipe it.
            GetRecentStyles().Add(chosen);
            FillStyleCombo();
            m_style->setEditText(ToQString(AbbreviatePath(chosen, GetDefaultStyleFolder(), ".bos")));
            if (m_view->SetStylePath(chosen))
                Restart();
        });
    });
    connect(m_configure, &QPushButton::clicked, this, [this] { OnConfigure(); });
    connect(m_print, &QPushButton::clicked, this, [this] {
        // Records and settings are read from the view at the click, so they are the ones shown
        // now. An empty function makes the button do nothing.
        if (print)
            print(m_view->GetRecordSet(), m_view->GetSettings());
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (save)
            save(m_view->GetRecordSet(), m_view->GetSettings());
    });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    resize(900, 1000);
}

CBibliographyPreviewWindow::~CBibliographyPreviewWindow() {
    // Read first, while the preview widget still exists.
    ZoomSetting().Set(m_preview->ZoomState());
    // The order is widget, page source, view, each using the next. The widget is a child of this
    // window, so without the explicit delete the QWidget destructor would remove it only after the
    // members it draws from were gone.
    delete m_preview;  // it draws from the print view
    m_preview = nullptr;
    m_pages.reset();
    m_view.reset();
}

void CBibliographyPreviewWindow::FillStyleCombo() {
    m_filling = true;
    m_style->clear();
    QStringList texts;
    for (const CString& entry : GetRecentStyles().GetEntries())
        if (!entry.empty())
            texts << ToQString(AbbreviatePath(entry, GetDefaultStyleFolder(), ".bos"));
    // The items appear in alphabetical order without regard to case, not in the order of
    // GetEntries.
    texts.sort(Qt::CaseInsensitive);
    m_style->addItems(texts);
    m_filling = false;
}

void CBibliographyPreviewWindow::ShowStylePath() {
    m_style->setEditText(ToQString(AbbreviatePath(m_view->GetStylePath(), GetDefaultStyleFolder(), ".bos")));
}

int CBibliographyPreviewWindow::MatchShowItem() const {
    const DBRecordSet& records = m_view->GetRecordSet();
    // A context without this function counts as an empty selection.
    const DBRecordSet selected = m_context.selected ? m_context.selected() : DBRecordSet();
    // A single record is not enough here: if the list holds just one record and it is selected,
    // the next test shows All. If it holds two and both are selected, this test comes first and
    // shows Selected.
    if (records.GetCount() > 1 && records == selected)
        return kShowSelected;
    if (m_context.listed && records == m_context.listed())
        return kShowAll;
    if (m_context.marked && records == m_context.marked())
        return kShowMarked;
    // The groups are asked for again and may differ from those the combo was filled with. An item
    // therefore matches only when a group of its name has exactly these records now, and the first
    // such item in the combo wins.
    if (!(records == selected) && m_context.groups) {
        const auto groups = m_context.groups();
        for (int item = kShowSelected + 1; item < m_show->count(); ++item)
            for (const auto& group : groups)
                if (ToQString(group.first) == m_show->itemText(item) && group.second == records)
                    return item;
    }
    return kShowSelected;
}

void CBibliographyPreviewWindow::SelectShowItem() {
    m_filling = true;
    // The items are made on the first call only; later calls just move the current index.
    if (m_show->count() == 0) {
        for (const char* text : kShowTexts) m_show->addItem(QString::fromLatin1(text));
        if (m_context.groups)
            for (const auto& group : m_context.groups()) m_show->addItem(ToQString(group.first));
    }
    m_show->setCurrentIndex(MatchShowItem());
    m_filling = false;
}

void CBibliographyPreviewWindow::ChooseShowItem(int item) {
    // Stays empty when the context lacks the function for the item, or when no group has the
    // item's name any more. The empty set is then passed to the view like any other.
    DBRecordSet records;
    if (item == kShowAll) {
        if (m_context.listed)
            records = m_context.listed();
        SetDisplayedRecords(0);
    } else if (item == kShowMarked) {
        if (m_context.marked)
            records = m_context.marked();
        SetDisplayedRecords(1);
    } else if (item == kShowSelected) {
        if (m_context.selected)
            records = m_context.selected();
    } else if (m_context.groups) {
        // The group is looked up by name rather than by index, because the list of groups may have
        // changed since the combo was filled.
        for (const auto& group : m_context.groups())
            if (ToQString(group.first) == m_show->itemText(item))
                records = group.second;
    }
    if (m_view->SetRecordSet(records))
        Restart();
    // Runs even when the view reports no change, since the matching item can differ from the
    // chosen one. If the marked set equals the whole list, choosing Marked leaves the combo on
    // All.
    SelectShowItem();
}

BOOL CBibliographyPreviewWindow::ChooseStyleText(const CString& text) {
    // Set from inside the guarded body, so it stays FALSE when the body leaves before the view
    // takes the new style.
    BOOL changed = FALSE;
    CallGuarded([&] {
        const CString path = ExpandPath(text, GetDefaultStyleFolder(), ".bos");
        CFileStatus status;
        // A folder with the expanded name is refused just like a missing file.
        if (!CFile::GetStatus(path, status) || !status.m_bExists || status.m_bDirectory) {
            AfxMessageBox(FormatMessageId(AFX_IDP_FAILED_INVALID_PATH, FromUtf8(path)), MB_ICONEXCLAMATION,
                          AFX_IDP_FAILED_INVALID_PATH);
            // Puts the view's own style back into the box, which would otherwise go on showing the
            // refused text.
            ShowStylePath();
            return;
        }
        if (m_view->SetStylePath(path)) {
            changed = TRUE;
            Restart();
        }
    });
    return changed;
}

void CBibliographyPreviewWindow::OnConfigure() {
    if (!m_context.configure)
        return;
    CBibliographySettings fresh;
    if (!m_context.configure(fresh))
        return;
    // The records stay and only the settings are new. They may name another style, so the box is
    // refreshed before the restart; if the job cannot be prepared, neither the box nor the preview
    // is touched.
    if (m_view->PrepareJob(m_view->GetRecordSet(), fresh)) {
        ShowStylePath();
        Restart();
    }
}

// Call it after the view has changed: the preview then gets its pages through CPrintViewPages,
// which asks the view for its current source.
void CBibliographyPreviewWindow::Restart() { m_preview->Restart(); }
