#pragma once
// The author formatting sheets: the modal property sheet that edits an
// author field's option record (formatting/author_format.h), with its four
// pages Author List (3123, in-text 3124), Separators (3126), Names (3125)
// and Text (3127), and no Apply button.
//
// The sheet edits a copy of the record and copies it back only on OK, so
// Cancel keeps nothing. Leaving a page checks its limits (the record's
// Validate): a count outside 0..32768 (in-text 0..32000), an Author List
// text over 255 characters, a separator or text over 63 characters keeps
// the sheet on that page with the framework's message.

#include "formatting/author_format.h"
#include "platform/ui/property_page.h"

class QWidget;

// Page "Author List" of a reference-list section.
class CAuthorListPageWnd : public CPropertyPage {
public:
    explicit CAuthorListPageWnd(CAuthorListPage& record);
    void DoDataExchange(CDataExchange& dx) override;

private:
    CAuthorListPage& m_record;
};

// Page "Author List" of the in-text section (first and later citations).
class CInTextAuthorListPageWnd : public CPropertyPage {
public:
    explicit CInTextAuthorListPageWnd(CInTextAuthorListPage& record);
    void DoDataExchange(CDataExchange& dx) override;

private:
    CInTextAuthorListPage& m_record;
};

class CAuthorSeparatorsPageWnd : public CPropertyPage {
public:
    explicit CAuthorSeparatorsPageWnd(CAuthorSeparatorsPage& record);
    void DoDataExchange(CDataExchange& dx) override;

private:
    CAuthorSeparatorsPage& m_record;
};

class CAuthorNamesPageWnd : public CPropertyPage {
public:
    explicit CAuthorNamesPageWnd(CAuthorNamesPage& record);
    void DoDataExchange(CDataExchange& dx) override;

private:
    CAuthorNamesPage& m_record;
};

class CAuthorTextPageWnd : public CPropertyPage {
public:
    explicit CAuthorTextPageWnd(CAuthorTextPage& record);
    void DoDataExchange(CDataExchange& dx) override;

private:
    CAuthorTextPage& m_record;
};

// Shows the sheet on a copy of record (caption: the record's caption
// string); on OK copies the edited values into record and returns true.
bool EditAuthorFormat(QWidget* parent, CAuthorFormatSheet& record);
bool EditAuthorFormat(QWidget* parent, CInTextAuthorFormatSheet& record);
