#pragma once
// The dialogs of the title, journal, date, keyword and page number option
// records (formatting/field_format.h): Title Formatting (3133), Journal
// Formatting (3130), Date Formatting (3128), Keyword Formatting (3131),
// Page Number Formatting (3132).
//
// Each edits a copy of its record and copies it back only on OK, so Cancel
// keeps nothing. Texts take at most 63 characters; a longer one keeps the
// dialog open with the framework's message.
//
// Journal Formatting: the list 2234 holds "[None]" and every entry of the
// recent journal lists, abbreviated against the default list folder; OK
// refuses a path whose file does not exist (61729). "..." (2312) opens the
// journal list picker in the folder of the path shown (else the default
// list folder); a chosen file goes first in the recent journal lists, even
// when the dialog is then cancelled, and is shown in the list.

#include "formatting/field_format.h"
#include "formatting/ui/format_dialog.h"

class QComboBox;
class QPushButton;

class CTitleFormatWnd : public CFormatDialog {
public:
    CTitleFormatWnd(CTitleFormatDlg& record, QWidget* parent);
    void DoDataExchange(CDataExchange& dx) override;

private:
    CTitleFormatDlg& m_record;
};

class CJournalFormatWnd : public CFormatDialog {
public:
    static constexpr int kListId = 2234;
    static constexpr int kBrowseId = 2312;

    CJournalFormatWnd(CJournalFormatDlg& record, QWidget* parent);
    void DoDataExchange(CDataExchange& dx) override;

    // The list's items: "[None]" and the recent journal lists, abbreviated.
    void FillList();
    // "...".
    void OnBrowse();
    QComboBox& List() { return *m_list; }
    QPushButton& BrowseButton() { return *m_browse; }

private:
    CJournalFormatDlg& m_record;
    QComboBox* m_list;
    QPushButton* m_browse;
};

class CDateFormatWnd : public CFormatDialog {
public:
    CDateFormatWnd(CDateFormatDlg& record, QWidget* parent);
    void DoDataExchange(CDataExchange& dx) override;

private:
    CDateFormatDlg& m_record;
};

class CKeywordFormatWnd : public CFormatDialog {
public:
    CKeywordFormatWnd(CKeywordFormatDlg& record, QWidget* parent);
    void DoDataExchange(CDataExchange& dx) override;

private:
    CKeywordFormatDlg& m_record;
};

class CPageNumberFormatWnd : public CFormatDialog {
public:
    CPageNumberFormatWnd(CPageNumberFormatDlg& record, QWidget* parent);
    void DoDataExchange(CDataExchange& dx) override;

private:
    CPageNumberFormatDlg& m_record;
};

// Each shows its dialog on a copy of record; on OK copies the edited values
// into record and returns true. The journal record's path is the dialog's
// list (the caller copies the style's path in and back).
bool EditFieldFormatRecord(QWidget* parent, CTitleFormatDlg& record);
bool EditFieldFormatRecord(QWidget* parent, CJournalFormatDlg& record);
bool EditFieldFormatRecord(QWidget* parent, CDateFormatDlg& record);
bool EditFieldFormatRecord(QWidget* parent, CKeywordFormatDlg& record);
bool EditFieldFormatRecord(QWidget* parent, CPageNumberFormatDlg& record);
