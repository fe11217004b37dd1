// The database document's stored bibliography settings (objects 2000-2003).

#include "formatting/output_style_doc.h"
#include "framework/document_ptr.h"
#include "framework/file_locations_recent.h"
#include "framework/open_files.h"
#include "platform/core/exceptions.h"
#include "platform/core/report.h"
#include "records/db_document.h"
#include "records/stored_settings.h"

namespace {

// The style opened as the program opens one for its settings: without a
// window, not added to the recent files; held only while it is read.
bool ReadStyleThroughApp(const CString& path, CStyleLayout& layout) {
    auto* app = dynamic_cast<CBibrexApp*>(AfxGetApp());
    if (app == nullptr) return false;
    // The holder must outlive doc, which points at the document it holds. The layout is therefore
    // filled before the return lets the style go; when doc is null, layout is left as it came in.
    CDocumentPtr style(app->OpenOutputStyle(path, kOpenNoWindow));
    const auto* doc = style.As<COutputStyleDoc>();
    if (doc == nullptr) return false;
    layout = LayoutOfStyle(*doc);
    return true;
}

}  // namespace

// IsOpen is tested first, so a closed database is not asked whether it can be modified. Getters
// pass the answer on as leave to store while resolving; setters use it as their gate.
BOOL DBDocument::CanStoreSettings() {
    return m_database.IsOpen() && m_database.CanModify() && !IsReadOnly() ? TRUE : FALSE;
}

// Anything thrown while resolving is reported here and becomes FALSE, so a getter's caller needs
// no handler of its own. SetStoredSettings differs: its failures reach the caller.
BOOL DBDocument::GetStoredSettings(DWORD id, CBibliographySettings& settings, bool mayAsk) {
    if (!m_database.IsOpen()) return FALSE;
    try {
        return ResolveStoredSettings(m_database, id, settings, CanStoreSettings() != FALSE,
                                     GetRecentStyles().GetEntries(), ReadStyleThroughApp,
                                     mayAsk ? StyleChoice::kMayAsk : StyleChoice::kNeverAsk);
    } catch (...) {
        ReportCurrentException();
        return FALSE;
    }
}

// Returns silently when storing is not allowed, so a caller who must know asks CanStoreSettings
// first. If SaveObject throws, Commit is not reached.
void DBDocument::SetStoredSettings(DWORD id, CBibliographySettings& settings) {
    if (!CanStoreSettings()) return;
    m_database.SaveObject(settings, id);
    m_database.Commit();
}

BOOL DBDocument::GetBibliographySettings(CBibliographySettings& settings) {
    return GetStoredSettings(kBibliographySettingsId, settings);
}
void DBDocument::SetBibliographySettings(CBibliographySettings& settings) {
    SetStoredSettings(kBibliographySettingsId, settings);
}
BOOL DBDocument::GetSubjectBibliographySettings(CSubjectBibliographySettings& settings) {
    return GetStoredSettings(kSubjectBibliographySettingsId, settings);
}
void DBDocument::SetSubjectBibliographySettings(CSubjectBibliographySettings& settings) {
    SetStoredSettings(kSubjectBibliographySettingsId, settings);
}
BOOL DBDocument::GetCopySpecialSettings(CCitationSettings& settings) {
    return GetStoredSettings(kCopySpecialSettingsId, settings);
}
void DBDocument::SetCopySpecialSettings(CCitationSettings& settings) {
    SetStoredSettings(kCopySpecialSettingsId, settings);
}
BOOL DBDocument::GetPreviewSettings(CBibliographySettings& settings) {
    return GetStoredSettings(kPreviewSettingsId, settings);
}
BOOL DBDocument::GetPreviewSettingsQuietly(CBibliographySettings& settings) {
    // Uses the same object id as GetPreviewSettings, so both resolve the same stored settings. The
    // false turns mayAsk into kNeverAsk, which keeps a preview refresh from stopping at a
    // question.
    return GetStoredSettings(kPreviewSettingsId, settings, false);
}
void DBDocument::SetPreviewSettings(CBibliographySettings& settings) { SetStoredSettings(kPreviewSettingsId, settings); }
