#pragma once
// The print preview of a record list's bibliography: a modeless window with
// the page preview over a print view of its own and a toolbar to change the
// records shown (Show), the output style, open Configure Bibliography,
// print and save, without closing the preview.
//
// The Show combo lists "All Records in List", "Marked Records", "Selected
// Records", then the database's groups. The item shown for the records R:
//   R has more than one record and is the list's selection   Selected
//   else R is the whole list                                  All
//   else R is the marked set                                  Marked
//   else R is not the selection: the group named as R, when one is
//   else                                                      Selected
// Choosing All or Marked stores 0 or 1 as "Preview"/"Displayed Records", so
// later bibliography commands of every list start from that choice.
//
// The style combo holds the recent styles, abbreviated against the default
// styles folder without ".bos". Choosing the style already shown rebuilds
// nothing; a style that does not exist is reported and the preview keeps
// its style.
//
// The zoom state is read from "Settings"/"ZoomState" (default 2) when the
// window is made and written back when it closes (only when it changed).
//
// Print prints from a fresh print view with the same records and settings
// (the preview stays open); Save saves them through the save dialog.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QWidget>

#include "bibliography/bibliography_settings.h"
#include "output/ui/print_loop.h"
#include "storage/value/record_set.h"

class CBibliographyPrintView;
class CPagePreviewWidget;
class IBibliographyDocument;
class IPageSource;
class ITextMeasurer;
class QComboBox;
class QHBoxLayout;
class QPrinter;
class QPushButton;
class QtTextMeasurer;
struct CPrinterGeometry;

inline constexpr const char* kZoomStateSection = "Settings";
inline constexpr const char* kZoomStateEntry = "ZoomState";

// What the preview needs of the list it came from.
struct CBibliographyPreviewContext {
    IBibliographyDocument* document = nullptr;
    std::function<DBRecordSet()> listed;
    std::function<DBRecordSet()> marked;
    std::function<DBRecordSet()> selected;
    // The database's groups: name and members.
    std::function<std::vector<std::pair<CString, DBRecordSet>>()> groups;
    // Configure Bibliography, then the settings resolved again into the
    // argument; false when cancelled or not resolved.
    std::function<bool(CBibliographySettings&)> configure;
    // Stores the settings of a style change (object 2000).
    std::function<void(const CBibliographySettings&)> storeSettings;
};

// Prints the bibliography of records with settings on printer (already set
// up) through a print view of its own: pagination begins on the printer's
// geometry and each page is composed only as far as it is printed.
CPrintResult PrintBibliography(IBibliographyDocument& document, const DBRecordSet& records,
                               const CBibliographySettings& settings, QPrinter& printer);
// The print dialog on the program's printer, then PrintBibliography.
CPrintResult PrintBibliographyWithDialog(QWidget* parent, IBibliographyDocument& document,
                                         const DBRecordSet& records, const CBibliographySettings& settings);

// Runs the print loop over view, prepared on printer's geometry with
// measurer: with the print dialog (over parent) when withDialog, else on
// printer as it is set up. Pagination begins when the loop asks.
CPrintResult PrintPreparedView(CBibliographyPrintView& view, QtTextMeasurer& measurer, QPrinter& printer,
                               bool withDialog, QWidget* parent = nullptr);

class CBibliographyPreviewWindow : public QWidget {
    Q_OBJECT
public:
    enum ShowItem { kShowAll = 0, kShowMarked = 1, kShowSelected = 2 };

    // Null when the job cannot be prepared over records and settings.
    static std::unique_ptr<CBibliographyPreviewWindow> Create(CBibliographyPreviewContext context,
                                                              const DBRecordSet& records,
                                                              const CBibliographySettings& settings,
                                                              QWidget* parent = nullptr);
    ~CBibliographyPreviewWindow() override;

    CBibliographyPrintView& PrintView() { return *m_view; }
    CPagePreviewWidget& Preview() { return *m_preview; }
    QComboBox* ShowCombo() const { return m_show; }
    QComboBox* StyleCombo() const { return m_style; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* ConfigureButton() const { return m_configure; }
    QPushButton* PrintButton() const { return m_print; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* CloseButton() const { return m_close; }

    // What Print and Save do (by default the print dialog and the save
    // dialog); tests replace them.
    std::function<void(const DBRecordSet&, const CBibliographySettings&)> print;
    std::function<void(const DBRecordSet&, const CBibliographySettings&)> save;

    // The Show item matching the print view's records (above).
    int MatchShowItem() const;
    // A Show item chosen: its records into the print view.
    void ChooseShowItem(int item);
    // A style combo text chosen: expanded, checked and set (TRUE when the
    // preview now shows another style).
    BOOL ChooseStyleText(const CString& text);
    virtual void OnConfigure();

protected:
    // Makes the print view (a derived window's kind of view).
    using ViewFactory = std::function<std::unique_ptr<CBibliographyPrintView>(
        IBibliographyDocument& document, ITextMeasurer& measurer, CPrinterGeometry printer)>;
    // narrowBar: the narrower Show and style combos of a derived window's
    // bar.
    CBibliographyPreviewWindow(CBibliographyPreviewContext context, QWidget* parent, const ViewFactory& makeView = {},
                               bool narrowBar = false);
    // After the view's job is prepared: pagination begun, the combos
    // filled and showing the view's style and records.
    void FinishCreate();
    // The bar's layout and the index in it just after Configure.
    QHBoxLayout* BarLayout() const { return m_barLayout; }
    int ConfigureButtonIndex() const;
    // The pages composed again from the view's present job.
    void Restart();
    void ShowStylePath();
    CBibliographyPreviewContext& Context() { return m_context; }

private:
    void FillStyleCombo();
    void SelectShowItem();

    CBibliographyPreviewContext m_context;
    std::unique_ptr<QtTextMeasurer> m_measurer;
    std::unique_ptr<CBibliographyPrintView> m_view;
    std::unique_ptr<IPageSource> m_pages;
    CPagePreviewWidget* m_preview = nullptr;
    QComboBox* m_show = nullptr;
    QComboBox* m_style = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_configure = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    QHBoxLayout* m_barLayout = nullptr;
    bool m_filling = false;
};

class DBRecordListView;

// The preview's context for a record list: the list's records and
// selection as they are when the preview opens, the database's marked set
// and groups as they are when asked, Configure Bibliography of its
// document. The document is held open while the preview is.
CBibliographyPreviewContext MakeListPreviewContext(DBRecordListView& view);

// Installs the record list's preview and print (records/list_bibliography.h)
// for the program's life: previews are modeless windows that delete
// themselves when closed.
void InstallBibliographyWindows();
