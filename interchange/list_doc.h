#pragma once
// The term and journal list documents (".bjl"). Each owns one CListFile and
// keeps every change in it at once (CBDocument); the two kinds differ in
// their file kind, their column headings, the profile key of their column
// widths and how an import line is read.
//
//   document          kind    version  headings (string)  widths key
//   CTermListDoc      0x8006  769      5294 "Term\nNote"   "Column Widths.3"
//   CJournalListDoc   0x8007  769      5175 "Journal Title\nJournal Abbreviation\nNote"
//                                                          "Column Widths.2"
//
// Commands: Import Text File (33028, only while the file is writable) asks
// for a text file and imports it (ImportTextFile); Export List (33027) asks
// for a file and writes every entry as a line (list_text.h).
//
// They open without a window (for lookups, imports and the Insert Term list)
// or in their own window (interchange/ui/list_frame.h).

#include "framework/file_document_b.h"
#include "framework/term_grid_list_box.h"
#include "interchange/list_file.h"
#include "interchange/list_text.h"
#include "resources/commands.h"

using cmd::ID_LIST_EXPORT;
using cmd::ID_LIST_IMPORT_TEXT_FILE;

class CGenericListDoc : public CBDocument, public IListDocument {
    DECLARE_DYNAMIC(CGenericListDoc)
    DECLARE_MESSAGE_MAP()

public:
    ~CGenericListDoc() override;

    CListFile& GetFile() override { return m_file; }
    std::uint16_t GetFileKind() const override { return m_file.GetKind(); }
    std::uint16_t GetFileVersion() const override { return pagedfile::kVersionTermList; }
    std::int16_t GetHeaderTag1() const override { return 0; }
    std::int16_t GetHeaderTag2() const override { return 0; }

    // The grid's column headings, separated by LF.
    virtual CString GetColumnHeadings() const = 0;
    // The "Term List Options" entry that keeps the grid's column widths.
    virtual CString GetColumnWidthsKey() const = 0;
    // Fills entry (cleared) from one import line (without its line end).
    virtual void ParseImportLine(const char* line, int length, CListEntry& entry) = 0;

    // Imports the lines of a text file: asks 5177 whether DOS characters are
    // translated (Cancel ends here), reads every line under a progress window
    // (Stop ends it), skips lines of fewer than 2 characters, and adds each
    // entry (Cancel in the replace question ends it). At the end, and after a
    // failure, the list is committed and the views are updated; a failure is
    // reported. TRUE when every line was read.
    BOOL ImportTextFile(const CString& path);
    // Writes every entry in key order as a line to path (replacing it) under
    // a progress window; TRUE when all were written. Failures are reported.
    BOOL ExportList(const CString& path);
    // Entries written by the last export.
    long GetExportedCount() const { return m_nExported; }

    // ---- IListDocument -----------------------------------------------------
    BTStringKeyStore* GetListTree() override { return &m_file.GetTree(); }
    BOOL ReadListEntry(const BTreeCursor& cursor, std::array<CString, 3>& texts) override;
    BOOL ReadListText(const BTreeCursor& cursor, int index, CStyledString& text) override;
    void LookupEntry(const CStyledString& text, CStyledString& result) override {
        m_file.LookupEntry(text, result);
    }

protected:
    explicit CGenericListDoc(WORD kind);

    void OnImportTextFile();
    void OnUpdateImportTextFile(CCmdUI* pCmdUI);
    void OnExportList();

private:
    CListFile m_file;
    long m_nExported = 0;
};

class CTermListDoc : public CGenericListDoc {
    DECLARE_DYNCREATE(CTermListDoc)

public:
    CTermListDoc();
    CString GetColumnHeadings() const override;
    CString GetColumnWidthsKey() const override { return "Column Widths.3"; }
    void ParseImportLine(const char* line, int length, CListEntry& entry) override;
};

class CJournalListDoc : public CGenericListDoc {
    DECLARE_DYNCREATE(CJournalListDoc)

public:
    CJournalListDoc();
    CString GetColumnHeadings() const override;
    CString GetColumnWidthsKey() const override { return "Column Widths.2"; }
    void ParseImportLine(const char* line, int length, CListEntry& entry) override;
    // The base's, and with bAddToMRU the path enters "Recent Journal Lists".
    void SetPathName(const CString& path, BOOL bAddToMRU = TRUE) override;
};
