#pragma once
// The page-number field (25): items split at commas, page ranges found in
// them, the single-page or the range texts around the whole, and the second
// number of each range shortened by the style's range format (full,
// abbreviated, Chicago, MLA, start page only). A field that begins with '='
// prints as typed.
#include <memory>
#include <vector>

#include "formatting/style_elements.h"
#include "platform/core/object.h"
#include "storage/value/styled_string.h"

class CPageNumberFormatDlg;

class CPageRange : public CObject {
public:
    // An item longer than kMaxItem is parsed on its first kMaxItem
    // characters; one that is not a range keeps all of them.
    static constexpr int kMaxItem = 255;
    void Parse(const CStyledString& item);

    CStyledString m_prefix;  // before the first number; the whole item when not a range
    CStyledString m_first;
    CStyledString m_second;
    CStyledString m_suffix;
    int m_bRange = 0;
};

class CPageRangeList : public CObject {
public:
    // Items end at every comma before the last character; a text that
    // begins with '=' is one item.
    void Parse(const CStyledString& text);
    int GetSize() const { return static_cast<int>(m_items.size()); }
    const CPageRange& GetAt(int i) const { return *m_items.at(static_cast<std::size_t>(i)); }

private:
    std::vector<std::unique_ptr<CPageRange>> m_items;
};

// How many trailing characters of the second number a range prints under
// format (0 for start page only).
int PrintedSecondLength(const CString& first, const CString& second, int format);

class CPageElement : public CFieldElement {
public:
    struct Options {
        CStyledString singlePreceding, singleFollowing;
        CStyledString rangePreceding, rangeFollowing;
        int rangeFormat = 0;
    };

    CPageElement() : CFieldElement(25) {}
    BYTE Kind() const override { return kElementPage; }
    void SetOptions(const Options& options) { m_options = options; }
    static Options OptionsOf(const CPageNumberFormatDlg& dialog);
    void Format(CRecordFormatter& formatter, const DBRecord& record) override;

private:
    Options m_options;
};
