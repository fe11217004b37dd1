/*
 * Keeps a workform as a document and copies it into the global workform list on each successful
 * save. Creating a document, loading it and editing its fields all change the number, used-field
 * set and names held here, and ToDefinition gathers these with the title and path for the list.
 * Only field numbers 1 to 45 are let into the used set when it is loaded or set. The field dialog
 * is reached through a replaceable prompt, so the document does not depend on window code.
 */
#include "framework/workform_doc.h"

#include <array>

#include "framework/open_files.h"
#include "platform/core/app_core.h"
#include "platform/core/archive.h"
#include "platform/core/doc_template.h"

IMPLEMENT_DYNCREATE(CWorkformDoc, CFileBasedDocument)

BEGIN_MESSAGE_MAP(CWorkformDoc, CFileBasedDocument)
    ON_COMMAND(ID_WORKFORM_SET_FIELDS, &CWorkformDoc::OnSetFields)
END_MESSAGE_MAP()

namespace {

class CancelSelectFields : public ISelectFieldsPrompt {
public:
    bool SelectFields(CFieldSet&) override { return false; }
};

CancelSelectFields g_cancelSelectFields;
// Null stands for the cancelling prompt. The pointer is not owned here, so an installed prompt
// must stay alive until it is replaced.
ISelectFieldsPrompt* g_selectFields = nullptr;

constexpr const char* kUntitledWorkform = "Untitled Workform";

}  // namespace

namespace ui {
ISelectFieldsPrompt& SelectFieldsPrompt() { return g_selectFields != nullptr ? *g_selectFields : g_cancelSelectFields; }
ISelectFieldsPrompt* SetSelectFieldsPrompt(ISelectFieldsPrompt* impl) {
    // The previous pointer is returned so that a caller can put it back later; it is null if none
    // was installed.
    ISelectFieldsPrompt* previous = g_selectFields;
    g_selectFields = impl;
    return previous;
}
}  // namespace ui

CWorkformDoc::CWorkformDoc() : m_names(StandardFieldNames()) {}

CFieldSet CWorkformDoc::NewWorkformFields() {
    CFieldSet fields;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 22, 24, 25, 39, 40, 42, 43, 44, 45}) fields.Add(n);
    return fields;
}

BOOL CWorkformDoc::OnNewDocument() {
    if (!CFileBasedDocument::OnNewDocument()) return FALSE;
    m_nNumber = GetWorkformList().GenerateUniqueID();
    CString title;
    if (GetDocTemplate() == nullptr || !GetDocTemplate()->GetDocString(title, CDocTemplate::docName))
        title = kUntitledWorkform;
    SetTitleText(title);
    m_fields = NewWorkformFields();
    m_names = StandardFieldNames();
    return TRUE;
}

void CWorkformDoc::Serialize(CArchive& ar) {
    CFileBasedDocument::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_nNumber;
        const auto& bytes = m_fields.GetBytes();
        ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        // No count is written before the names. The loader reads as many as the array holds, so
        // changing the array's size changes the file format.
        for (const CString& name : m_names) ar << name;
        return;
    }
    // Everything is read into locals and assigned at the end, so an archive exception partway
    // leaves the number, fields and names as they were.
    std::int16_t number = 0;
    ar >> number;
    std::array<std::uint8_t, CFieldSet::kBytes> bytes{};
    ar.ReadExact(bytes.data(), CFieldSet::kBytes);
    const CFieldSet stored = CFieldSet::FromBytes(bytes);
    CFieldSet fields;  // fields 1..45 only
    // A stored number outside 1 to 45 is dropped without an error.
    for (int n = 1; n <= kWorkformFieldCount; ++n)
        if (stored.Contains(n)) fields.Add(n);
    CWorkformNames names;
    for (CString& name : names) ar >> name;
    m_nNumber = number;
    m_fields = fields;
    m_names = std::move(names);
}

BOOL CWorkformDoc::OnSaveDocument(const CString& path) { return SaveWorkform(path, TRUE); }

BOOL CWorkformDoc::SaveWorkform(const CString& path, BOOL bRenumber) {
    const std::int16_t previousNumber = m_nNumber;
    // The new number must be set before the base class saves, because Serialize writes m_nNumber.
    // A document with no open file keeps the number that OnNewDocument gave it.
    if (bRenumber && m_file.IsOpen() && m_file.GetPathName() != path)
        m_nNumber = GetWorkformList().GenerateUniqueID();
    if (!CFileBasedDocument::OnSaveDocument(path)) {
        m_nNumber = previousNumber;  // the file on disk keeps the old one
        return FALSE;
    }
    GetWorkformList().UpdateFromDefinition(ToDefinition());
    if (auto* app = dynamic_cast<CBibrexApp*>(AfxGetApp())) app->UpdateWorkformWindows();
    return TRUE;
}

BOOL CWorkformDoc::SetUsedFields(const CFieldSet& fields) {
    CFieldSet used;
    for (int n = 1; n <= kWorkformFieldCount; ++n)
        if (fields.Contains(n)) used.Add(n);
    // The comparison comes after the filtering: {1, 50} against a current {1} counts as no change.
    if (used == m_fields) return FALSE;
    m_fields = used;
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr, 0, nullptr);
    return TRUE;
}

const CString& CWorkformDoc::GetFieldName(int n) const {
    // Static because the function returns a reference, which must outlive the call.
    static const CString empty;
    if (n < 1 || n > kWorkformFieldCount) return empty;
    return m_names[static_cast<std::size_t>(n - 1)];
}

void CWorkformDoc::SetFieldName(int n, const CString& name) {
    // A number out of range is ignored. Unlike SetUsedFields, this neither sets the modified flag
    // nor updates the views.
    if (n < 1 || n > kWorkformFieldCount) return;
    m_names[static_cast<std::size_t>(n - 1)] = name;
}

CWorkformDefinition CWorkformDoc::ToDefinition() const {
    CWorkformDefinition definition;
    definition.title = GetTitleText();
    definition.number = m_nNumber;
    definition.fields = m_fields;
    definition.names = m_names;
    // The file's path: during a Save As the document takes its new path
    // only after the save, but the list must name the new file.
    definition.path = m_file.GetPathName().empty() ? GetPathName() : m_file.GetPathName();
    return definition;
}

void CWorkformDoc::OnSetFields() {
    UpdateViewsData(TRUE);
    // The prompt edits a copy, so cancelling leaves m_fields untouched.
    CFieldSet fields = m_fields;
    if (ui::SelectFieldsPrompt().SelectFields(fields)) SetUsedFields(fields);
}

BOOL AddWorkformFromDocument(CWorkformList& list, const CWorkformDoc& doc) {
    return list.AddFromDefinition(doc.ToDefinition());
}
