#pragma once
// The three pages of the output style editor (output_style_view.h):
//
//   "Workforms" (3135)          COutputStyleView_Workform: the workform list
//                               2282 and the template 2281 of the workform
//                               selected; switching saves the template shown
//   "In-Text Citations" (3134)  COutputStyleView_Intext: the in-text template
//                               2064, punctuation 2065, 2068, 2063, 2067
//                               (63 characters), number ranges 2066, Sorted
//                               By 2313
//   "Reference List" (3149)     COutputStyleLayoutView: the reference-list
//                               layout (title, order, numbering, indents,
//                               spacing)
//
// Each page finds its view among its parents and its document through it;
// any change a user makes in its controls marks the document modified. The
// template exchanges are formatting/style_template_exchange.h's. The two
// template pages take the template editing commands (Insert Field, the
// special characters, the field-format dialogs) while they are the active
// page; the Reference List page takes none, so they are disabled there.
//
// The workform list holds "<Default>" and every workform of the program's
// list, sorted by the program's collation, each entry keeping its workform
// number (the switch uses that number, never the title); "<Default>" is
// selected at first whatever sorts before it. An entry is bold while its
// workform has a template (style_template_exchange.h's HasWorkformTemplate).

#include <QListWidget>
#include <QPointer>
#include <cstdint>
#include <vector>

#include "platform/core/cmd_target.h"
#include "platform/ui/property_page.h"
#include "records/ui/paige_edit.h"
#include "storage/value/styled_string.h"

class COutputStyleDoc;
class COutputStyleView;
class CWorkform;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// What the three pages share: their view, the change notices and the
// styled-text controls that follow the view's show-invisibles flag.
// The command target comes first, as the command maps need.
class CStylePage : public CCmdTarget, public CPropertyPage {
public:
    CStylePage(UINT nIDTemplate, const CString& caption) : CPropertyPage(nIDTemplate, caption) {}

    // The first COutputStyleView among the page's parents.
    COutputStyleView* GetView() const;
    COutputStyleDoc* GetDoc() const;
    const std::vector<CPaigeEdit*>& StyledControls() const { return m_styled; }
    void ApplyInvisibles(bool show);
    // The view's flag onto the styled-text controls.
    BOOL OnInitDialog() override;

protected:
    // A styled-text control of the page: registered under id, its changes
    // mark the document modified and its focus makes it the view's current
    // control.
    CPaigeEdit* MakeStyledControl(int id, bool multiLine);
    // Marks the document modified when the user changes widget.
    void WatchChanges(QWidget& widget);
    void MarkModified();

private:
    std::vector<CPaigeEdit*> m_styled;
};

// The Workforms and In-Text Citations pages: a template control and the
// template editing commands.
class CStyleTemplatePage : public CStylePage {
    DECLARE_MESSAGE_MAP()

public:
    CStyleTemplatePage(UINT nIDTemplate, const CString& caption, int templateId);

    CPaigeEdit& TemplateControl() { return *m_pTemplate; }
    BOOL OnCommand(UINT id) override;

    void OnInsertField();
    void OnInsertMark();
    void OnPageBreak();
    void OnFieldFormat();
    void OnUpdateInsert(CCmdUI* pCmdUI);

protected:
    // The workform whose fields Insert Field offers, and whether the
    // citation number is among them; false: Insert Field does nothing.
    virtual bool InsertFieldChoice(const CWorkform*& workform, bool& citationNumber) const = 0;
    // Insert Field, Begin Group and End Group are enabled.
    virtual bool CanInsertFields() const { return true; }
    // The field-format dialog of command on the page's section: true when
    // it was closed with OK (its record kept, the style marked modified and
    // the notice sent).
    virtual bool RunFieldFormat(UINT command) = 0;
    // The template exchange with the view's default font in force.
    void SaveAndShowMessages();

    CPaigeEdit* m_pTemplate;
    UINT m_nCommand = 0;
};

// The workform list: entries are titles, each with its workform number.
class CWorkformListBox : public QListWidget {
public:
    static constexpr int kNumberRole = Qt::UserRole + 1;
    explicit CWorkformListBox(class COutputStyleView_Workform& page);
    // Adds title with number at its place in the program's collation order.
    QListWidgetItem* AddEntry(const CString& title, std::uint16_t number);
    static std::uint16_t NumberOf(const QListWidgetItem& item);
    QListWidgetItem* FindNumber(std::uint16_t number) const;
    // Whether the entry is drawn bold.
    bool IsBold(const QListWidgetItem& item) const;

private:
    COutputStyleView_Workform& m_page;
};

class COutputStyleView_Workform : public CStyleTemplatePage {
public:
    static constexpr UINT kDialogId = 3135;
    static constexpr int kListId = 2282;
    static constexpr int kTemplateId = 2281;

    COutputStyleView_Workform();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void DoDataExchange(CDataExchange& dx) override;

    CWorkformListBox& WorkformList() { return *m_pList; }
    std::uint16_t GetCurrentWorkform() const { return m_nCurrent; }
    // The list's selection changed to item (the user chose it).
    void OnSelChange();
    // Reload after hint 0x8200 (when the page has been shown).
    void Reload();

protected:
    bool InsertFieldChoice(const CWorkform*& workform, bool& citationNumber) const override;
    bool CanInsertFields() const override;
    bool RunFieldFormat(UINT command) override;

private:
    const CWorkform& CurrentWorkform() const;

    CWorkformListBox* m_pList;
    std::uint16_t m_nCurrent = 0xFFFF;
};

class COutputStyleView_Intext : public CStyleTemplatePage {
public:
    static constexpr UINT kDialogId = 3134;
    static constexpr int kTemplateId = 2064;
    static constexpr int kLeftDelimiterId = 2065;
    static constexpr int kRightDelimiterId = 2068;
    static constexpr int kSeparatorId = 2063;
    static constexpr int kNumberRangesId = 2066;
    static constexpr int kRangeSeparatorId = 2067;
    static constexpr int kSortOrderId = 2313;

    COutputStyleView_Intext();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void Reload();

protected:
    bool InsertFieldChoice(const CWorkform*& workform, bool& citationNumber) const override;
    bool RunFieldFormat(UINT command) override;

private:
    QCheckBox* m_pNumberRanges;
    QComboBox* m_pSortOrder;
};

class COutputStyleLayoutView : public CStylePage {
public:
    static constexpr UINT kDialogId = 3149;
    enum : int {
        kTitleId = 2197,
        kOrderId = 2196,
        kAscendingId = 2192,
        kDescendingId = 2193,
        kNumberingId = 2201,
        kStartId = 2203,
        kPrefixId = 2202,
        kSuffixId = 2204,
        kAlignmentId = 2200,
        kFirstIndentId = 2194,
        kHangingIndentId = 2195,
        kLineSpacingId = 2206,
        kSpaceAfterId = 2205,
    };

    COutputStyleLayoutView();
    void DoDataExchange(CDataExchange& dx) override;

    // The page's working copy (before its first exchange: the values of a
    // new page).
    CStyledString m_title;
    int m_nOrder = -1;
    int m_nAscendingChoice = -1;
    int m_bNumbering = 0;
    int m_nStart = 0;
    CStyledString m_prefix;
    CStyledString m_suffix;
    int m_nAlignment = -1;
    int m_nFirstIndent = 0;
    int m_nHangingIndent = 0;
    int m_nLineSpacing = -1;
    int m_nSpaceAfter = -1;

private:
    QComboBox* m_pOrder;
    QRadioButton* m_pAscending;
    QRadioButton* m_pDescending;
    QCheckBox* m_pNumbering;
    QComboBox* m_pAlignment;
    QComboBox* m_pLineSpacing;
    QComboBox* m_pSpaceAfter;
};
