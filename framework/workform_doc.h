#pragma once
// CWorkformDoc: a workform file (".bwf") as a document: the workform's
// number, the fields it uses and its names for all 45 fields. The file is a
// plain archive stream after the common header (tags -1, kind 0x8004,
// version 768); its layout is drawn in storage/db/workform_file.h. The
// header's title is the workform's title.
//
// Saving updates the global workform list at once (UpdateFromDefinition)
// and tells every open database and record window to show the new names.
// A workform saved under another name becomes a workform of its own: it
// gets a new number.

#include <cstdint>

#include "framework/file_document.h"
#include "storage/file/b_file.h"
#include "storage/value/field_set.h"
#include "storage/db/workform.h"

// Command of the workform window's dialog bar.
enum : UINT { ID_WORKFORM_SET_FIELDS = 2117 };

// The Selected Fields dialog (3079) on a copy of a field set; true on OK.
// The window layer installs the dialog; the default cancels.
class ISelectFieldsPrompt {
public:
    virtual ~ISelectFieldsPrompt() = default;
    virtual bool SelectFields(CFieldSet& fields) = 0;
};

namespace ui {
ISelectFieldsPrompt& SelectFieldsPrompt();
ISelectFieldsPrompt* SetSelectFieldsPrompt(ISelectFieldsPrompt* impl);
}  // namespace ui

class CWorkformDoc : public CFileBasedDocument {
    DECLARE_DYNCREATE(CWorkformDoc)
    DECLARE_MESSAGE_MAP()

public:
    CWorkformDoc();

    // A new workform: a new number, the title "Untitled Workform" (the
    // template's document name), fields 1-9, 20, 22, 24, 25, 39, 40 and
    // 42-45, the 45 standard names.
    BOOL OnNewDocument() override;
    BOOL OnSaveDocument(const CString& path) override;
    void Serialize(CArchive& ar) override;

    CBFile& GetFile() override { return m_file; }
    std::uint16_t GetFileKind() const override { return 0x8004; }
    std::uint16_t GetFileVersion() const override { return 768; }
    std::int16_t GetHeaderTag1() const override { return -1; }
    std::int16_t GetHeaderTag2() const override { return -1; }

    // Saves to path; with bRenumber, a save to another path than the open
    // file's gives the workform a new number. Then the workform list and
    // the windows that show workform names are updated.
    virtual BOOL SaveWorkform(const CString& path, BOOL bRenumber);

    std::int16_t GetNumber() const { return m_nNumber; }
    void SetNumber(std::int16_t number) { m_nNumber = number; }
    const CFieldSet& GetUsedFields() const { return m_fields; }
    // Takes a new used-field set: when it differs, the document is marked
    // modified and its views get hint 0. TRUE when it changed.
    BOOL SetUsedFields(const CFieldSet& fields);
    // The name of field n (1..45); "" for another n.
    const CString& GetFieldName(int n) const;
    void SetFieldName(int n, const CString& name);
    const CWorkformNames& GetFieldNames() const { return m_names; }

    // What the workform list takes from this document.
    CWorkformDefinition ToDefinition() const;

    // Command 2117, Set Fields.
    void OnSetFields();

    static CFieldSet NewWorkformFields();

private:
    CBFile m_file;
    std::int16_t m_nNumber = 0;
    CFieldSet m_fields;
    CWorkformNames m_names;
};

// Adds the document's workform to list unless its number is there already
// (the first file loaded with a number wins). TRUE when added.
BOOL AddWorkformFromDocument(CWorkformList& list, const CWorkformDoc& doc);
