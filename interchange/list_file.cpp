/*
 * Stores list entries in a paged file through a single tree keyed by text. Adding, deleting and
 * finding all pass the first text through BuildListKey, so they agree on which entry a text means.
 * Entries can also be reached by row number through a cursor. The tree is tied to the file on
 * creation and is read and written with its header.
 */
#include "interchange/list_file.h"

#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "storage/file/paged_file_format.h"

namespace {
constexpr UINT kReplaceEntryPrompt = 4115;
}

CListFile::CListFile(WORD kind) : BTPagedFile(kind, pagedfile::kVersionTermList), m_tree(this) {}

void CListFile::SerializeHeader(CArchive& ar) {
    BTPagedFile::SerializeHeader(ar);
    // The call order is the header's layout: the base record first, then the tree's part.
    m_tree.Serialize(ar);
}

void CListFile::InitNew() {
    BTPagedFile::InitNew();
    m_tree.Attach(this);
}

BOOL CListFile::AddEntry(CListEntry& entry) {
    const CString key = BuildListKey(entry.m_texts[0].GetText());
    CListEntry stored;
    // Different texts can share one key, so the prompt shows both the stored and the new text.
    if (m_tree.ReadObject(stored, key)) {
        const CString prompt =
            FormatMessageId(kReplaceEntryPrompt, stored.m_texts[0].GetText(), entry.m_texts[0].GetText());
        switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONQUESTION)) {
            case IDYES:
                if (!m_tree.DeleteObject(key)) return FALSE;
                break;
            case IDCANCEL:
                return FALSE;
            default:
                return TRUE;
        }
    }
    return m_tree.WriteObject(entry, key);
}

BOOL CListFile::DeleteEntry(const CListEntry& entry) {
    return m_tree.DeleteObject(BuildListKey(entry.m_texts[0].GetText()));
}

BOOL CListFile::GetEntryAt(CListEntry& entry, int row) {
    if (row < 0) return FALSE;
    BTreeCursor cursor(&m_tree);
    if (!cursor.SeekOrdinal(row)) return FALSE;
    return m_tree.ReadObject(entry, cursor);
}

BOOL CListFile::FindEntry(const CString& text, CListEntry& entry) {
    return m_tree.ReadObject(entry, BuildListKey(text));
}

void CListFile::LookupEntry(const CStyledString& text, CStyledString& result) {
    CListEntry entry;
    if (FindEntry(text.GetText(), entry))
        result = entry.m_texts[1];
    else
        result = text;
}
