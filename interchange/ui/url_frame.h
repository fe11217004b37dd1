#pragma once
// The window of a web-page record (CURLRecord, interchange/url_record.h):
// a record editor frame whose client is a two-row splitter, the page as
// read-only styled text above (CURLTextView) and the record's form below
// (CURLRecordView's form).
//
//   - The page pane's height is "Edit Record Options"/"URL Pane Height"
//     (a third of the frame's height while it is 1 or less), stored when
//     the frame closes.
//   - The page pane's first showing fills it from the record's page file
//     (an HTML page through the converter, any other text as plain lines)
//     in the editor's font, puts the title into field 4 (field 9 when the
//     workform has 9 and not 4) and the URL into field 38, and marks the
//     record modified.
//   - A click on a field's label puts the caret at the end of that field,
//     adds "//" to a non-empty author field (1, 7, 16, 30) or "/ " to a
//     non-empty field 45, and inserts the page pane's selection with its
//     styles.
//   - New Record from the browser (33053, Ctrl+F9) asks for an address
//     first (Cancel leaves the window as it was), then saves the record
//     without asking and moves both panes to a new web-page record; when
//     none is made the frame closes. New Window (57648) is disabled.

#include <QPointer>

#include "records/db_record_template.h"
#include "records/ui/paige_view.h"
#include "records/ui/record_edit_frame.h"

class CURLRecord;
class QSplitter;

class CURLTextView : public CPaigeView {
    Q_OBJECT

public:
    explicit CURLTextView(QWidget* parent = nullptr);
    // Fills the pane from the record's page file and the title and URL
    // fields; marks the record modified.
    void OnInitialUpdate() override;
    // The page's title as the last fill found it.
    const CString& GetPageTitle() const { return m_title; }

    // Field 4, or 9 when the workform has 9 and not 4.
    static int TitleFieldOf(const DBRecord& record);

private:
    void ReadHTMLFile(const CString& path);
    void ReadTextFile(const CString& path);
    CString m_title;
};

class CURLRecordView : public RecordEditView {
public:
    void SetTextView(CURLTextView* view) { m_pTextView = view; }
    CURLTextView* GetTextView() const { return m_pTextView; }
    // The page pane's selection into field n (see the top of this file).
    void OnFieldLabelClick(int field);

private:
    QPointer<CURLTextView> m_pTextView;
};

class CURLFrame : public RecordEditFrame, public IURLRecordFrame {
public:
    CURLFrame(CCommandRouter& router, DBRecord& record, QWidget* parent = nullptr);
    ~CURLFrame() override;

    CURLTextView& TextView() { return *m_pText; }
    CURLRecordView& URLView() { return *m_pURLView; }
    QSplitter& Splitter() { return *m_pSplitter; }

    std::vector<CView*> GetURLPanes() override;
    void AppendCommandRoute(std::vector<CCmdTarget*>& route) override;
    // Command 33053.
    void OnNewRecordFromBrowser();

    static constexpr const char* kPaneHeightKey = "URL Pane Height";

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class Commands;
    void InitialUpdatePanes();

    CURLRecordView* m_pURLView;
    CURLTextView* m_pText;
    QSplitter* m_pSplitter;
    std::unique_ptr<CCmdTarget> m_pCommands;
    bool m_bPanesShown = false;
};

// Tests answer the "Web Page Address" prompt without running it modally:
// exec gets the dialog and returns its result (empty: the dialog runs).
#include <functional>
class QDialog;
void SetWebPageAddressExec(std::function<int(QDialog&)> exec);

// Registers the web-page frame kind, the page source over the network and
// the "Web Page Address" prompt (the program calls it).
class CBibrexWinApp;
void InstallWebPageWindows(CBibrexWinApp& app);
