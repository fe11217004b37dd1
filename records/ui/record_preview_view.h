#pragma once
// DBRecordPreviewView: the record preview pane's window, a read-only
// styled-text view (CPaigeView) over the pane's logic (records/
// record_preview.h). It is a view of its database document, so hints reach
// it; the delay is a single-shot QTimer; at every idle pass of the program
// it watches the followed list; it listens to the output-style-changed
// notifier (framework/style_change_notifier.h).
//
// Its context menu: "&Copy", "Select A&ll\tCtrl+A", "C&onfigure Preview
// Pane..." (33307). Configure Preview Pane runs the sheet "Configure Preview
// Pane" (string 5324) with the one preview page the bibliography window
// layer installs (SetPreviewPageFactory): OK stores object 2003, formats
// again and sends hint 0x800A to every other view of the database; Cancel
// stores nothing. The Configure Record List sheet shows the same page
// second.
//
// DBRecordPreviewBar: the docking bar "Record Preview" (42009) holding the
// view (42008).

#include <QDockWidget>
#include <QTimer>
#include <functional>
#include <memory>

#include "records/record_preview.h"
#include "records/ui/paige_view.h"

class DBDocument;
class DBRecordListView;
class CBibliographySettings;
class QMenu;

inline constexpr UINT kPreviewBarId = 42009;
inline constexpr UINT kPreviewViewId = 42008;
inline constexpr UINT kConfigurePreviewPaneId = 33307;
inline constexpr UINT kPreviewContextMenuId = 3183;

class CPropertyPage;
class CPropertySheet;

// The preview page of the sheets: made filled from settings; GetSettings
// writes its values back (after OK).
class IPreviewPage {
public:
    virtual ~IPreviewPage() = default;
    virtual CPropertyPage& Page() = 0;
    virtual void GetSettings(CBibliographySettings& settings) = 0;
};
using PreviewPageFactory = std::function<std::unique_ptr<IPreviewPage>(const CBibliographySettings& settings)>;
// Installs the factory; returns the one installed before.
PreviewPageFactory SetPreviewPageFactory(PreviewPageFactory factory);
// A page from the installed factory; nullptr when none is installed.
std::unique_ptr<IPreviewPage> MakePreviewPage(const CBibliographySettings& settings);
// How the Configure Preview Pane sheet runs (tests drive it; empty: modal).
using PreviewSheetExec = std::function<int(CPropertySheet&)>;
void SetPreviewSheetExec(PreviewSheetExec exec);

class DBRecordPreviewView : public CPaigeView, private IPreviewTimer, private IRecordPreviewTarget {
    Q_OBJECT

public:
    explicit DBRecordPreviewView(DBDocument& doc, QWidget* parent = nullptr);
    ~DBRecordPreviewView() override;

    // The list whose current record is shown (nullptr: none).
    void Follow(DBRecordListView* list);
    DBRecordListView* GetFollowed() const { return m_pFollowed; }
    DBRecordPreview& Preview() { return m_preview; }
    QTimer& Timer() { return m_timer; }
    // Leaves the document (the frame closing).
    void Release();

    void OnUpdate(CView* pSender, long lHint, CObject* pHint) override;
    void OnConfigurePreviewPane();
    // The context menu's items (built each time it opens).
    QMenu* MakeContextMenu();
    // One watching step (run at every idle pass).
    void OnIdle();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // IPreviewTimer
    void Start(int ms) override { m_timer.start(ms); }
    void Stop() override { m_timer.stop(); }
    bool IsRunning() const override { return m_timer.isActive(); }
    // IRecordPreviewTarget
    void ClearPreview() override;
    std::unique_ptr<COutputWriter> MakePreviewWriter() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    DBDocument* m_pDoc;
    DBRecordListView* m_pFollowed = nullptr;
    QTimer m_timer;
    DBRecordPreview m_preview;
    std::unique_ptr<class CDatabaseBibliographyDocument> m_bibDocument;
    int m_styleListener = 0;
    QMetaObject::Connection m_idle;
};

class DBRecordPreviewBar : public QDockWidget {
    Q_OBJECT

public:
    DBRecordPreviewBar(DBDocument& doc, QWidget* parent);
    DBRecordPreviewView& View() { return *m_view; }

private:
    DBRecordPreviewView* m_view;
};
