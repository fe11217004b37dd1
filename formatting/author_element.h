#pragma once
// Author fields (1, 7, 16, 30): the names of a field parsed into a list, and
// the two elements that print such a list through a style's author options.
//
// A field holds names separated by "//", ';' or line breaks, each typed
// "Last, First Middle"; a leading '=' marks a name that prints exactly as
// typed, an '=' in the given names starts a suffix printed right after the
// name ("Smith, John=, Jr."), and a trailing "////" says more authors exist
// than are listed (an et-al marker entry, counted as 32000 names).
//
//   CAuthorElement          kind 5, reference lists: abbreviation, name
//                           order, initials, capitals, separators, texts
//                           around single and multiple authors, empty and
//                           repeated author lists
//   CCitationAuthorElement  kind 11, in-text: first and later citations
//                           abbreviate apart; no repeated-author step
#include <memory>
#include <vector>

#include "formatting/style_elements.h"
#include "platform/core/object.h"
#include "storage/value/styled_string.h"

class CAuthorFormatSheet;
class CInTextAuthorFormatSheet;

class CAuthorName : public CObject {
public:
    void Parse(const CStyledString& item);

    CStyledString m_last;
    CStyledString m_first;
    std::vector<CStyledString> m_middle;
    CStyledString m_suffix;
    int m_bLiteral = 0;
    int m_bEtAl = 0;
};

class CAuthorList : public CObject {
public:
    // Appends the names of an author field.
    void Parse(const CStyledString& field);
    // 32000 when the list ends with an et-al marker.
    int GetNameCount() const;
    int GetSize() const { return static_cast<int>(m_names.size()); }
    const CAuthorName& GetAt(int i) const { return *m_names.at(static_cast<std::size_t>(i)); }
    // The same names pair by pair (literal flag, last, first, middle names;
    // case counts; suffixes and et-al markers are not compared).
    BOOL IsSameAs(const CAuthorList& other) const;

private:
    std::vector<std::unique_ptr<CAuthorName>> m_names;
};

inline constexpr int kEtAlNameCount = 32000;

// The initials of a given name: "Wm." gives "Wm", "Jean-Paul" gives "J.-P"
// with periods and "J-P" without, "Jean-paul" gives "J", any other name its
// first character.
CStyledString MakeInitials(const CStyledString& name, BOOL periods);

// The title field that belongs to an author field (1 -> 4, 7 -> 9, 16 -> 11,
// 30 -> 32); 0 for any other field.
int CorrespondingTitleField(int authorField);
// A copy of that title field of record ("" for another field).
CStyledString GetCorrespondingTitle(const DBRecord& record, int authorField);

class CAuthorElement : public CFieldElement {
public:
    struct Options {
        int listAll = 1;
        int ifAtLeast = 4;
        int listFirst = 1;
        CStyledString abbreviation;
        CStyledString singlePreceding, singleFollowing;
        CStyledString multiplePreceding, multipleFollowing;
        CStyledString twoSeparator, separator, lastSeparator;
        int firstOrder = 1, firstInitials = 0, firstCapitals = 0;
        int otherOrder = 1, otherInitials = 0, otherCapitals = 0;
        int repeated = 0;
        CStyledString replacement;
        int emptyAuthor = 0;
        CStyledString substitute;
    };

    explicit CAuthorElement(BYTE field) : CFieldElement(field) {}
    BYTE Kind() const override { return kElementAuthor; }
    virtual void SetOptions(const Options& options) { m_options = options; }
    // The options of a reference-list author sheet.
    static Options OptionsOf(const CAuthorFormatSheet& sheet);
    // Appends the first count names (all when listAll) to out, with the
    // separators and, after an abbreviated list, the abbreviation text.
    virtual void BuildNameList(CStyledString& out, const CAuthorList& list, BOOL listAll, int count,
                               const CStyledString& separator, const CStyledString& etal) const;
    void Format(CRecordFormatter& formatter, const DBRecord& record) override;
    BOOL IsEmpty(const DBRecord& record, const CRecordFormatter& formatter) const override;

protected:
    // The empty-field half of IsEmpty.
    BOOL IsEmptyField(const DBRecord& record) const;
    // Steps shared by both elements: the field, or its substitute when empty
    // (substituted says which); "" when nothing is to print.
    CStyledString SourceText(CRecordFormatter& formatter, const DBRecord& record, bool& substituted) const;
    // Writes a substituted text with the element's texts around it.
    void WriteSubstitute(CRecordFormatter& formatter, const CStyledString& text);
    // Writes the names of list (c of them counted) between the texts that fit.
    void WriteNames(CRecordFormatter& formatter, const CAuthorList& list, int c, BOOL all, int count,
                    const CStyledString& etal);

    Options m_options;
};

class CCitationAuthorElement : public CAuthorElement {
public:
    // Later citations abbreviate by these; the inherited values serve first
    // citations. The counts are ints as the in-text sheet stores them (up
    // to 32000).
    struct LaterOptions {
        int listAll = 1;
        int ifAtLeast = 4;
        int listFirst = 1;
        CStyledString abbreviation;
    };

    explicit CCitationAuthorElement(BYTE field) : CAuthorElement(field) {}
    using CAuthorElement::SetOptions;
    BYTE Kind() const override { return kElementCitationAuthor; }
    virtual void SetOptions(const Options& options, const LaterOptions& later) {
        m_options = options;
        m_later = later;
    }
    static void OptionsOf(const CInTextAuthorFormatSheet& sheet, Options& options, LaterOptions& later);
    void Format(CRecordFormatter& formatter, const DBRecord& record) override;
    BOOL IsEmpty(const DBRecord& record, const CRecordFormatter& formatter) const override;

private:
    LaterOptions m_later;
};
