#pragma once
// The style elements: one per piece of a template, built anew for every
// record (record_formatter.h builds them) and run in order by
// CElementList::FormatEntry.
//
//   kind  class                    prints
//   1     CLiteralElement          its text (after the pending group texts)
//   2     CLeadingTextElement      nothing: queues a group's opening text
//   3     CTrailingTextElement     drops the queued opening, or its text
//   4     CFieldElement            before-text, the field, after-text
//   7     CJournalElement          the journal title, abbreviated through
//                                  the journal list, capitalized
//   8     CKeywordElement          field 45's keywords joined by a separator
//   10    CTitleElement            a title, capitalized
//   12    CCitationNumberElement   the number of the entry being formatted
//
// Author fields (kinds 5 and 11) are author_element.h's, dates (kind 6)
// date_element.h's and page numbers (kind 9) page_element.h's.
//
// Optional groups: an opening queues its text; the first field that prints
// writes the queue before itself; a closing that still finds a queued text
// (nothing printed since) drops it silently, so an empty group leaves no
// trace.
#include <cstdint>

#include "platform/core/object.h"
#include "platform/core/types.h"
#include "storage/value/styled_string.h"

class CRecordFormatter;
class COutputSink;
class DBRecord;

// Capitalization modes of titles and journals.
enum : BYTE {
    kCaseUnchanged = 0,
    kCaseUpper = 1,
    kCaseLower = 2,
    kCaseHeadline = 3,
    kCaseFirstLetters = 4,
};

// Element kinds.
enum : BYTE {
    kElementLiteral = 1,
    kElementLeadingText = 2,
    kElementTrailingText = 3,
    kElementField = 4,
    kElementAuthor = 5,
    kElementDate = 6,
    kElementJournal = 7,
    kElementKeyword = 8,
    kElementPage = 9,
    kElementTitle = 10,
    kElementCitationAuthor = 11,
    kElementCitationNumber = 12,
};

inline constexpr BYTE kNoFieldNumber = 255;
inline constexpr BYTE kCitationNumberField = 251;

// The escapes \\, \« and \» of a template text become their second
// character, in the backslash's place and style; any other backslash stays
// with the character after it.
CStyledString UnescapeTemplateText(const CStyledString& text);

// T in capitalization mode (runs kept, only character codes change): a
// leading '=' is dropped and the rest kept as typed whatever the mode; an
// unknown mode gives "" (the caller then writes nothing).
CStyledString CapitalizeText(const CStyledString& text, int mode);

class CStyleElement : public CObject {
public:
    virtual BYTE Kind() const = 0;
    virtual BYTE FieldNumber() const = 0;
    virtual void Format(CRecordFormatter& /*formatter*/, const DBRecord& /*record*/) {}
    virtual BOOL IsEmpty(const DBRecord& record, const CRecordFormatter& formatter) const = 0;
    virtual BOOL IsEnabled(const CRecordFormatter& formatter) const = 0;
};

// Kinds 1 to 3: a text of the template.
class CTextElement : public CStyleElement {
public:
    void SetText(const CStyledString& text) { m_text = UnescapeTemplateText(text); }
    const CStyledString& GetText() const { return m_text; }
    BYTE FieldNumber() const override { return kNoFieldNumber; }
    BOOL IsEmpty(const DBRecord&, const CRecordFormatter&) const override { return FALSE; }
    BOOL IsEnabled(const CRecordFormatter&) const override { return TRUE; }

protected:
    CStyledString m_text;
};

class CLiteralElement : public CTextElement {
public:
    BYTE Kind() const override { return kElementLiteral; }
    void Format(CRecordFormatter& formatter, const DBRecord& record) override;
};

class CLeadingTextElement : public CTextElement {
public:
    BYTE Kind() const override { return kElementLeadingText; }
    void Format(CRecordFormatter& formatter, const DBRecord& record) override;
};

class CTrailingTextElement : public CTextElement {
public:
    BYTE Kind() const override { return kElementTrailingText; }
    void Format(CRecordFormatter& formatter, const DBRecord& record) override;
};

class CFieldElement : public CStyleElement {
public:
    explicit CFieldElement(BYTE field = 0) : m_nField(field) {}

    BYTE Kind() const override { return kElementField; }
    BYTE FieldNumber() const override { return m_nField; }
    void Format(CRecordFormatter& formatter, const DBRecord& record) override;
    // Field 0 (the record number) is never empty; fields past 45 always are.
    BOOL IsEmpty(const DBRecord& record, const CRecordFormatter& formatter) const override;
    // The field's bit in the printed-field set; a field past 45 never prints.
    BOOL IsEnabled(const CRecordFormatter& formatter) const override;
    virtual void WriteBefore(COutputSink& sink);
    virtual void WriteContent(CRecordFormatter& formatter, const DBRecord& record);
    virtual void WriteAfter(COutputSink& sink);

    void SetBefore(const CStyledString& text) { m_before = UnescapeTemplateText(text); }
    void SetAfter(const CStyledString& text) { m_after = UnescapeTemplateText(text); }
    void SetStyle(const CStyleRun& style) { m_style = style; }
    const CStyleRun& GetStyle() const { return m_style; }

protected:
    // The record's field after alternate-text substitution.
    CStyledString FieldText(const CRecordFormatter& formatter, const DBRecord& record) const;

    BYTE m_nField;
    CStyledString m_before;
    CStyledString m_after;
    CStyleRun m_style;
};

// Titles (kind 10) and the journal (kind 7): nothing at all, not even the
// pending texts, when the substituted text is empty.
class CTitleElement : public CFieldElement {
public:
    CTitleElement(BYTE field, int mode) : CFieldElement(field), m_nCase(static_cast<BYTE>(mode)) {}
    BYTE Kind() const override { return kElementTitle; }
    int GetCase() const { return m_nCase; }
    void Format(CRecordFormatter& formatter, const DBRecord& record) override;

protected:
    // The text to capitalize; the journal abbreviates it.
    virtual CStyledString Prepare(CRecordFormatter& formatter, const CStyledString& text);
    BYTE m_nCase;
};

class CJournalElement : public CTitleElement {
public:
    explicit CJournalElement(int mode) : CTitleElement(10, mode) {}
    BYTE Kind() const override { return kElementJournal; }

protected:
    // The journal list's abbreviation; the title itself when the journal is
    // not listed or its abbreviation is empty.
    CStyledString Prepare(CRecordFormatter& formatter, const CStyledString& text) override;
};

class CKeywordElement : public CFieldElement {
public:
    explicit CKeywordElement(const CStyledString& separator) : CFieldElement(45), m_separator(separator) {}
    BYTE Kind() const override { return kElementKeyword; }
    void Format(CRecordFormatter& formatter, const DBRecord& record) override;

private:
    CStyledString m_separator;
};

class CCitationNumberElement : public CFieldElement {
public:
    CCitationNumberElement() : CFieldElement(kCitationNumberField) {}
    BYTE Kind() const override { return kElementCitationNumber; }
    void Format(CRecordFormatter& formatter, const DBRecord& record) override;
    BOOL IsEmpty(const DBRecord&, const CRecordFormatter&) const override { return FALSE; }
    BOOL IsEnabled(const CRecordFormatter&) const override { return TRUE; }
};
