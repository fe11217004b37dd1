#pragma once
// The search window (frame kind 4) and the duplicates window (frame kind 7)
// of a database, with the search form's dialogs.
//
// DBSearchFrame ("FullSearch"): a record list frame whose view area is a
// vertical splitter: the search form (CSearchForm, the window of a
// DBSearchView, records/search_view.h) in row 0, 120 pixels high at first
// (it may shrink to nothing), and the result list in row 1. Its toolbar:
// "Fields" (32790), the operators menu button (32791, menu 32), "Terms"
// (32794), "Expressions" (32789), and the Preview Pane button (disabled).
// The form, or the list, is the first target of the route while it has the
// focus; the form is the active view when the window opens.
//
// The form: "&Search for:" over the expression (a plain edit of at most
// 1,024 characters: Enter presses Search, Ctrl+Enter breaks the line),
// "Search" (the default button) and "Ne&w Search" at the right edge,
// "Loo&k in:" and its list at the bottom. Right click: menu 3184.
//
// DBDupeFrame ("Duplicates"): a record list frame showing a DBDupeView
// (records/dupe_view.h), toolbar "Mark by Date" (33265), "Mark by Size"
// (33143), "Configure" (33144, disabled until it is built) and the Preview
// Pane button.
//
// Dialogs: CSearchExpressionsDlg (3119) and CEditSearchExpressionDlg
// (3118) over CSearchExpressionsModel, CSearchFieldsDlg (3114) over
// GetSearchFieldLines (records/search_dialogs.h).

#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QWidget>
#include <memory>

#include "records/search_dialogs.h"
#include "records/search_view.h"
#include "records/ui/record_list_frame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The expression edit: Enter runs the default command, Ctrl+Enter a new
// line; F5, F7 and F8 the insert commands.
class CSearchExpressionEdit : public QPlainTextEdit {
public:
    explicit CSearchExpressionEdit(QWidget* parent = nullptr);
    void SetEnterHandler(std::function<void()> handler) { m_enter = std::move(handler); }
    void SetContextMenuHandler(std::function<void(QPoint)> handler) { m_menu = std::move(handler); }
    // F5, F7 and F8: Insert Field, Insert Symbol, Insert Term.
    void SetCommandHandler(std::function<void(UINT)> handler) { m_command = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Clip();
    std::function<void()> m_enter;
    std::function<void(QPoint)> m_menu;
    std::function<void(UINT)> m_command;
};

class CSearchForm : public QWidget, public ISearchForm {
public:
    explicit CSearchForm(CCommandRouter& router, QWidget* parent = nullptr);
    ~CSearchForm() override;

    DBSearchView& View() { return *m_view; }
    CSearchExpressionEdit& ExpressionEdit() { return *m_edit; }
    QComboBox& LookInCombo() { return *m_lookIn; }
    QPushButton& SearchButton() { return *m_search; }
    QPushButton& NewSearchButton() { return *m_newSearch; }
    void SetActivateList(std::function<void()> activate) { m_activateList = std::move(activate); }
    // Enables Search while the expression holds text.
    void UpdateButtons();

    // ---- ISearchForm -------------------------------------------------------------------
    CString GetExpression() override;
    void SetExpression(const CString& text) override;
    void GetSelection(int& start, int& end) override;
    void ReplaceSelection(const CString& text) override;
    void FocusExpression() override;
    int GetLookIn() override;
    void FillLookIn(const CStringArray& items, int selected) override;
    void Beep() override;
    void ActivateList() override;
    bool ChooseSavedExpression(const CString& current, CString& chosen) override;
    bool ChooseSearchField(DBDocument& doc, CString& line) override;
    void RunInsertTerm(DBDocument& doc, CString& source, const std::function<void(const CString&)>& insert) override;
    bool ChooseSymbol(unsigned char& symbol) override;
    bool CanEdit(UINT id) override;
    void Edit(UINT id) override;

private:
    void RunCommand(UINT id);

    CCommandRouter& m_router;
    std::unique_ptr<DBSearchView> m_view;
    CSearchExpressionEdit* m_edit;
    QComboBox* m_lookIn;
    QPushButton* m_search;
    QPushButton* m_newSearch;
    std::function<void()> m_activateList;
};

class DBSearchFrame : public DBRecordListFrame {
public:
    static constexpr const char* kSection = "FullSearch";
    static constexpr int kFormHeight = 120;

    DBSearchFrame(CCommandRouter& router, DBDocument& doc, QWidget* parent = nullptr);
    ~DBSearchFrame() override;
    // Create, the form, the result list in the splitter, the form's initial
    // update; FALSE when a part cannot be made.
    BOOL CreateWindows();

    std::string_view GetSection() const override { return kSection; }
    int PreviewBarHeight() const override { return 100; }
    std::span<const unsigned> GetToolBarButtons() const override;
    std::span<const resources::ButtonMapEntry> GetButtonMap() const override;
    CSearchForm* GetForm() const { return m_form; }
    QSplitter* GetSplitter() const { return m_splitter; }
    void Activate();

protected:
    QWidget* PlaceListWindow(DBRecordListWindow& window) override;
    void ReleaseViews() override;
    bool OwnsView(const CView* view) const override;

private:
    QPointer<CSearchForm> m_form;
    QPointer<QSplitter> m_splitter;
    QMetaObject::Connection m_focus;
};

class DBDupeFrame : public DBRecordListFrame {
public:
    static constexpr const char* kSection = "Duplicates";

    DBDupeFrame(CCommandRouter& router, DBDocument& doc, QWidget* parent = nullptr);
    BOOL CreateWindows();
    std::string_view GetSection() const override { return kSection; }
    std::span<const unsigned> GetToolBarButtons() const override;
    std::span<const resources::ButtonMapEntry> GetButtonMap() const override;

protected:
    DBRecordListWindow* MakeListWindow() override;
};

DBSearchFrame* MakeSearchFrame(CCommandRouter& router, DBDocument& doc);
DBDupeFrame* MakeDupeFrame(CCommandRouter& router, DBDocument& doc);

// ---- the dialogs -----------------------------------------------------------------------

class CEditSearchExpressionDlg : public QDialog {
public:
    CEditSearchExpressionDlg(const CString& name, const CString& contents, QWidget* parent = nullptr);
    CString GetName() const;
    CString GetContents() const;
    QLineEdit& NameEdit() { return *m_name; }
    QPushButton& OkButton() { return *m_ok; }

private:
    QLineEdit* m_name;
    QPlainTextEdit* m_contents;
    QPushButton* m_ok;
};

class CSearchExpressionsDlg : public QDialog {
public:
    CSearchExpressionsDlg(const CString& currentExpression, QWidget* parent = nullptr);
    CSearchExpressionsModel& Model() { return m_model; }
    QListWidget& List() { return *m_list; }
    // The chosen expression after OK.
    const CString& GetResult() const { return m_result; }
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void accept() override;
    // The Edit Search Expression dialog as Add and Edit run it (tests
    // answer it).
    using EditPrompt = std::function<bool(CString& name, CString& contents)>;
    void SetEditPrompt(EditPrompt prompt) { m_prompt = std::move(prompt); }

private:
    void Refill();
    void UpdateButtons();
    bool RunEdit(CString& name, CString& contents);

    CSearchExpressionsModel m_model;
    QListWidget* m_list;
    QPushButton* m_edit;
    QPushButton* m_delete;
    CString m_result;
    EditPrompt m_prompt;
};

class CSearchFieldsDlg : public QDialog {
public:
    explicit CSearchFieldsDlg(QWidget* parent = nullptr);
    CString GetLine() const;
    QListWidget& List() { return *m_list; }
    QPushButton& OkButton() { return *m_ok; }

private:
    QListWidget* m_list;
    QPushButton* m_ok;
    CStringArray m_lines;
};
