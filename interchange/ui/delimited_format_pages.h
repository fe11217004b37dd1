#pragma once
// The pages that edit a delimited format and the export options, and the
// sheet "Export Marked Records" (string 5155, no Apply) that shows them for
// the database window's Export Marked Records.
//
// CDelimitedFormatPage ("Delimited Format"; dialog 3075 with the label
// "Export Format:", or 3161 with "Import Format:") edits one of three
// formats, chosen in combo 2327: the Comma preset (0), the Tab preset (1) or
// the custom format (2), which the page keeps. The stored choice
// (m_nFormatType) is the one whose format the controls were loaded from:
//
//   - choosing another entry in the combo first, when the stored choice is
//     Custom, reads and checks the controls into the custom format (a
//     refusal puts the combo back on Custom and stops); then the choice is
//     stored and the controls are loaded from its format. Edits made while
//     a preset was stored are dropped.
//   - typing in the Other separator (2101) or Other terminator (2186) edit
//     selects its Other radio; typing in the quote edit (2079) ticks
//     "Delimit Fields with:" while it holds a character and clears it when
//     emptied. These edits, typing a replacement character (2208), a
//     change of either radio group and a click on
//     any of the four check boxes show "Custom" in the combo without
//     loading anything and without changing the stored choice.
//   - reading the controls (leaving the page, OK): the Other separator, the
//     Other terminator and, when ticked, the quote edit must hold exactly
//     one character the program's text can hold, else message 4118 and the
//     page stays; the combo's entry becomes the stored choice, and with
//     Custom the custom format is rebuilt from the controls.
//
// The four character edits take one character (maxLength 1).
//
// CDelimitedExportPage ("Exported Data", dialog 3074): radios 2097 (all
// fields) and 2098 (selected fields only), check 2283 (workform
// definitions), and button 33074 that edits the field set in the Selected
// Fields dialog (ui::SelectFieldsPrompt()).

#include <QString>

#include "interchange/delimited_format.h"
#include "interchange/export_marked_records.h"
#include "platform/ui/property_page.h"
#include "records/ui/database_sheets.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDelimitedFormatPage : public CPropertyPage {
public:
    enum : int {
        IDD_EXPORT = 3075,
        IDD_IMPORT = 3161,
        IDC_FORMAT = 2327,
        IDC_OTHER_SEPARATOR = 2101,
        IDC_SEP_COMMAS = 2102,
        IDC_SEP_TABS = 2103,
        IDC_SEP_CR = 2104,
        IDC_SEP_OTHER = 2105,
        IDC_TERM_CR = 2187,
        IDC_TERM_OTHER = 2188,
        IDC_OTHER_TERMINATOR = 2186,
        IDC_QUOTE_FIELDS = 2080,
        IDC_QUOTE_CHAR = 2079,
        IDC_REPLACEMENT_CHAR = 2208,
        IDC_RECORD_NUMBERS = 2130,
        IDC_WORKFORMS = 2131,
        IDC_ALL_FIELDS = 2129,
    };
    static constexpr UINT kMsgExactlyOneCharacter = 4118;

    // nIDTemplate: IDD_EXPORT or IDD_IMPORT (the label above the combo).
    explicit CDelimitedFormatPage(UINT nIDTemplate = IDD_EXPORT);

    // The members from format (see the top of this file).
    void LoadFromFormat(const CDelimitedFormat& format);
    // A format from the members.
    void GetFormat(CDelimitedFormat& format) const;
    // The format a choice names: a preset or the custom format.
    const CDelimitedFormat& FormatOfChoice(int choice) const;

    void DoDataExchange(CDataExchange& dx) override;

    int m_nFormatType = -1;  // the stored choice; -1 until the owner sets it
    int m_nSeparator = 1;    // 0 commas, 1 tabs, 2 CR, 3 other
    CString m_strOtherSeparator;
    int m_nTerminator = 0;  // 0 CR, 1 other
    CString m_strOtherTerminator;
    BOOL m_bQuoteFields = FALSE;
    CString m_strQuoteChar;
    CString m_strReplacementChar;
    BOOL m_bRecordNumbers = TRUE;
    BOOL m_bWorkforms = TRUE;
    BOOL m_bAllFields = FALSE;
    CDelimitedFormat m_customFormat;  // the Tab preset until the owner sets it

    QComboBox& FormatCombo() { return *m_format; }
    QLabel& FormatLabel() { return *m_formatLabel; }
    QRadioButton& SeparatorRadio(int choice);
    QRadioButton& TerminatorRadio(int choice);
    QLineEdit& OtherSeparatorEdit() { return *m_otherSeparator; }
    QLineEdit& OtherTerminatorEdit() { return *m_otherTerminator; }
    QLineEdit& QuoteEdit() { return *m_quoteChar; }
    QLineEdit& ReplacementEdit() { return *m_replacementChar; }
    QCheckBox& QuoteBox() { return *m_quoteFields; }
    QCheckBox& RecordNumbersBox() { return *m_recordNumbers; }
    QCheckBox& WorkformsBox() { return *m_workforms; }
    QCheckBox& AllFieldsBox() { return *m_allFields; }

private:
    void OnFormatSelected(int index);
    // The combo shows Custom; nothing is loaded.
    void ShowCustom();
    // Checks the one-character edit id when it must hold a character.
    void CheckOneCharacter(CDataExchange& dx, int id, const QLineEdit& edit);

    QLabel* m_formatLabel;
    QComboBox* m_format;
    QButtonGroup* m_separators;
    QButtonGroup* m_terminators;
    QLineEdit* m_otherSeparator;
    QLineEdit* m_otherTerminator;
    QCheckBox* m_quoteFields;
    QLineEdit* m_quoteChar;
    QLineEdit* m_replacementChar;
    QCheckBox* m_recordNumbers;
    QCheckBox* m_workforms;
    QCheckBox* m_allFields;
    bool m_bLoading = false;  // the page itself is setting its controls
};

class CDelimitedExportPage : public CPropertyPage {
public:
    enum : int {
        IDD = 3074,
        IDC_ALL_FIELDS = 2097,
        IDC_SELECTED_FIELDS = 2098,
        IDC_DEFINITIONS = 2283,
        IDC_SELECT_FIELDS = 33074,
    };

    CDelimitedExportPage();

    void SetOptions(const CDelimitedExportOptions& options);
    void GetOptions(CDelimitedExportOptions& options) const;

    void DoDataExchange(CDataExchange& dx) override;

    int m_nFieldChoice = 0;  // 0 all fields, 1 selected fields only
    BOOL m_bDefinitions = TRUE;
    CFieldSet m_fields;

    QRadioButton& AllFieldsRadio() { return *m_all; }
    QRadioButton& SelectedFieldsRadio() { return *m_selected; }
    QCheckBox& DefinitionsBox() { return *m_definitions; }
    QPushButton& SelectFieldsButton() { return *m_selectFields; }

private:
    QRadioButton* m_all;
    QRadioButton* m_selected;
    QCheckBox* m_definitions;
    QPushButton* m_selectFields;
};

// Sheet 5155 on choice (format page: its type and custom format; export
// page: its options); true on OK with choice read back, the effective
// format being what the format page's controls held. exec as in
// records/ui/database_sheets.h.
bool RunExportMarkedRecordsSheet(ExportMarkedRecordsChoice& choice, QWidget* parent, const SheetExec& exec = {});

// Makes the sheet the export's prompt and the export the database
// documents' command (exec: see above).
void InstallExportMarkedRecordsSheet(SheetExec exec = {});
