#pragma once
// DBGroupFrame: a group window (frame kind 5, section "Groups"): a record
// list frame whose list is a DBGroupView (records/group_view.h) and whose
// toolbar holds "Show Group: " and the View Group combo (33148): the
// database's group names, sorted, with the view's group selected; choosing
// a name shows that group. The combo follows the document's group hints
// (added, renamed, deleted, members changed).

#include <QComboBox>

#include "records/ui/record_list_frame.h"

class DBGroupView;

class DBGroupFrame : public DBRecordListFrame {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr const char* kSection = "Groups";

    DBGroupFrame(CCommandRouter& router, DBDocument& doc, QWidget* parent = nullptr);
    ~DBGroupFrame() override;

    // Create and the group view (its group comes from OpenGroupWindow).
    BOOL CreateWindows();

    std::string_view GetSection() const override { return kSection; }
    std::span<const unsigned> GetToolBarButtons() const override;
    std::span<const resources::ButtonMapEntry> GetButtonMap() const override;

    DBGroupView* GetGroupView() const;
    QComboBox* GetGroupCombo() const;
    // The combo anew from the database's groups, the view's group selected.
    void FillGroupCombo();
    // The user chose name in the combo (found without regard to case).
    void OnGroupChosen(const QString& name);
    // The combo and its label are enabled.
    void OnUpdateComboControl(CCmdUI* pCmdUI);

protected:
    DBRecordListWindow* MakeListWindow() override;
    void OnToolBarControlCreated(UINT id, QWidget& control) override;
    void ReleaseViews() override;
    bool OwnsView(const CView* view) const override;

private:
    // Takes the document's hints for the combo.
    class ComboView : public CView {
    public:
        explicit ComboView(DBGroupFrame& frame) : m_frame(frame) {}
        void OnUpdate(CView*, long lHint, CObject*) override;
        void CloseFrame() override {}

    private:
        DBGroupFrame& m_frame;
    };

    ComboView m_comboView;
    bool m_bComboViewAdded = false;
};

DBGroupFrame* MakeGroupFrame(CCommandRouter& router, DBDocument& doc);
