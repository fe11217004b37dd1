#pragma once
// The pages that edit the bibliography settings (bibliography/
// bibliography_settings.h). Each is loaded from a settings object with
// SetFromSettings before its sheet runs and writes back with GetSettings
// after OK:
//
//   CBibliographySetup_ReferenceList  3069 "Reference List": the style path
//       and the reference-list layout (descending kept as the radio index,
//       indents in twips); picking a style, "&Reset" and "..." load the
//       style's layout onto the page (the sheet's other pages untouched)
//   CBibliographySetup_Fields         3067 "Fields": the field section; the
//       short-form bits 0, 42-45 follow the five Show boxes after every
//       exchange; "&Select Fields..." edits the short form and sets Show
//       Notes..Keywords from it, Show Record Numbers kept as it was (the
//       dialog lists fields 1-45 only)
//   CBibliographySetup_PageSetup      3068 "Page Layout": font, size,
//       margins and page numbers; in copy-special mode everything but font
//       and size is disabled and kept
//   CBibliographySetup_Subject        3070 "Subject Bibliography": the
//       subject section, each style word as bold/italic/underline boxes
//       (other bits dropped on saving)
//   CRecordPreviewPage                3148 "Preview Pane": the style path
//       and the five Show flags (object 2003)
//
// Range checks on saving: start 1..32767, first line 0..11520 twips,
// hanging -11520..11520, margins 0..11520, size 2..72; a style path that
// names no file shows 61729 and keeps the page open.

#include <array>
#include <functional>

#include "bibliography/bibliography_settings.h"
#include "platform/ui/property_page.h"

class CSelectFieldsDlg;
class CStyledTextControl;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CBibliographySetup_ReferenceList : public CPropertyPage {
public:
    enum : int {
        IDD = 3069,
        IDC_STYLE = 2145,
        IDC_BROWSE = 2257,
        IDC_RESET = 2209,
        IDC_TITLE = 2197,
        IDC_ORDER = 2196,
        IDC_ASCENDING = 2192,
        IDC_DESCENDING = 2193,
        IDC_NUMBERING = 2201,
        IDC_START = 2203,
        IDC_PREFIX = 2202,
        IDC_SUFFIX = 2204,
        IDC_ALIGNMENT = 2200,
        IDC_FIRST_LINE = 2194,
        IDC_HANGING = 2195,
        IDC_LINE_SPACING = 2206,
        IDC_SPACE_AFTER = 2205,
    };

    CBibliographySetup_ReferenceList();

    void SetFromSettings(const CBibliographySettings& settings);
    void GetSettings(CBibliographySettings& settings) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;

    // A style chosen in the combo (its text), "&Reset", "...".
    void OnStyleChosen(const CString& text);
    void OnReset();
    void OnBrowse();

    QComboBox& StyleCombo() { return *m_style; }

    CString m_strStylePath;
    CStyledString m_title;
    int m_nOrder = 0;
    int m_nDescending = 0;
    int m_bNumbering = 1;
    int m_nStart = 1;
    CStyledString m_prefix;
    CStyledString m_suffix;
    int m_nAlignment = 1;
    int m_nFirstIndent = 0;
    int m_nHangingIndent = 0;
    int m_nLineSpacing = 0;
    int m_nSpaceAfter = 1;

private:
    // Loads the layout of the style at path onto the page.
    void LoadFromStyle(const CString& path);

    QComboBox* m_style;
    CStyledTextControl* m_titleEdit;
    QComboBox* m_order;
    QRadioButton* m_ascending;
    QRadioButton* m_descending;
    QCheckBox* m_numbering;
    QLineEdit* m_start;
    CStyledTextControl* m_prefixEdit;
    CStyledTextControl* m_suffixEdit;
    QComboBox* m_alignment;
    QLineEdit* m_firstLine;
    QLineEdit* m_hanging;
    QComboBox* m_lineSpacing;
    QComboBox* m_spaceAfter;
};

class CBibliographySetup_Fields : public CPropertyPage {
public:
    enum : int {
        IDD = 3067,
        IDC_RECORD_NUMBERS = 2221,
        IDC_NOTES = 2220,
        IDC_ABSTRACT = 2217,
        IDC_CALL_NUMBER = 2218,
        IDC_KEYWORDS = 2219,
        IDC_SHORT_FORM = 2279,
        IDC_ALTERNATE_TEXT = 2049,
        IDC_SELECT_FIELDS = 32772,
    };

    CBibliographySetup_Fields();

    void SetFromSettings(const CBibliographySettings& settings);
    void GetSettings(CBibliographySettings& settings) const;

    void DoDataExchange(CDataExchange& dx) override;
    // "&Select Fields...": the Selected Fields dialog on the short-form set.
    void OnSelectFields();

    QCheckBox& Box(int id) const;

    CBibliographyFieldSettings m_fields;
    // Replaces the Selected Fields dialog's modal run (tests drive it).
    std::function<int(CSelectFieldsDlg&)> TEST_execSelectFields;

private:
    std::array<QCheckBox*, 7> m_boxes{};
};

class CBibliographySetup_PageSetup : public CPropertyPage {
public:
    enum : int {
        IDD = 3068,
        IDC_FONT = 2113,
        IDC_SIZE = 2115,
        IDC_LEFT = 2140,
        IDC_RIGHT = 2141,
        IDC_TOP = 2142,
        IDC_BOTTOM = 2139,
        IDC_NUMBER_PAGES = 2143,
        IDC_FIRST_PAGE = 2230,
        IDC_SUPPRESS_FIRST = 2112,
        IDC_NUMBER_ALIGNMENT = 2146,
        IDC_NUMBER_LOCATION = 2147,
    };

    CBibliographySetup_PageSetup();

    void SetFromSettings(const CBibliographySettings& settings);
    void GetSettings(CBibliographySettings& settings) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;

    CString m_strFontName;
    int m_nFontSize = 10;
    CPageLayoutSettings m_layout;
    BOOL m_bCopySpecialMode = FALSE;  // set before the page is first shown
};

class CBibliographySetup_Subject : public CPropertyPage {
public:
    enum : int {
        IDD = 3070,
        IDC_TERMS_ONLY = 2198,
        IDC_TERMS_AND_LIST = 2199,
        IDC_REPEATING = 2207,
        IDC_RECYCLE = 2191,
        IDC_COUNTS = 2259,
        IDC_NUMBER_LIST = 2182,
        IDC_SAME_LINE = 2135,
        IDC_NEXT_LINE = 2136,
        IDC_ASCENDING = 2262,
        IDC_DESCENDING = 2263,
        IDC_TEXT_BEFORE = 2261,
        IDC_TEXT_AFTER = 2260,
        IDC_TERM_BOLD = 2264,
        IDC_TERM_ITALIC = 2265,
        IDC_TERM_UNDERLINE = 2267,
        IDC_TERM_UPPER = 2268,
        IDC_COUNT_BOLD = 2069,
        IDC_COUNT_ITALIC = 2070,
        IDC_COUNT_UNDERLINE = 2071,
        IDC_NUMBERS_BOLD = 2212,
        IDC_NUMBERS_ITALIC = 2213,
        IDC_NUMBERS_UNDERLINE = 2214,
    };

    CBibliographySetup_Subject();

    void SetFromSettings(const CSubjectBibliographySettings& settings);
    void GetSettings(CSubjectBibliographySettings& settings) const;

    void DoDataExchange(CDataExchange& dx) override;

    CStyledTextControl& TextAfterEdit() { return *m_after; }

    CSubjectSettings m_subject;
    // The three style words as bold, italic, underline.
    std::array<int, 3> m_termBits{}, m_countBits{}, m_numberBits{};

private:
    CStyledTextControl* m_before;
    CStyledTextControl* m_after;
};

class CRecordPreviewPage : public CPropertyPage {
public:
    enum : int { IDD = 3148, IDC_STYLE = 2145, IDC_BROWSE = 2257 };

    CRecordPreviewPage();

    void SetFromSettings(const CBibliographySettings& settings);
    void GetSettings(CBibliographySettings& settings) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnBrowse();

    CString m_strStylePath;
    CBibliographyFieldSettings m_fields;  // the five Show flags are edited

private:
    QComboBox* m_style;
    std::array<QCheckBox*, 5> m_boxes{};
};
