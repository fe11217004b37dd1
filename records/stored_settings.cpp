/*
 * Ties a settings object to an output style that can be read. LayoutOfStyle copies the parts that
 * matter out of a style document, while ResolveStoredSettings reaches a style only through the
 * readStyle callback. The settings are changed in memory first and written to the database last.
 */
#include "records/stored_settings.h"

#include "formatting/output_style_doc.h"
#include "platform/core/file.h"
#include "records/style_path.h"
#include "storage/db/db_database.h"

CStyleLayout LayoutOfStyle(const COutputStyleDoc& style) {
    CStyleLayout layout;
    layout.refList = style.m_refListSettings;
    const CInTextSection& inText = style.m_inTextSection;
    layout.citation.m_nSortOrder = inText.m_nSortOrder;
    layout.citation.m_leftDelimiter = inText.m_leftDelimiter;
    layout.citation.m_rightDelimiter = inText.m_rightDelimiter;
    layout.citation.m_separator = inText.m_separator;
    layout.citation.m_bNumberRanges = inText.m_bNumberRanges;
    layout.citation.m_rangeSeparator = inText.m_rangeSeparator;
    return layout;
}

BOOL ResolveStoredSettings(DBDatabase& db, DWORD id, CBibliographySettings& settings, bool canStore,
                           const CStringArray& recent, const StyleLayoutReader& readStyle, StyleChoice choice) {
    const bool stored = db.LoadObject(settings, id) != FALSE;
    if (stored) settings.CheckStoredValues();
    if (stored && !settings.m_strStylePath.empty() && CFile::Exists(settings.m_strStylePath))
        return TRUE;
    CString path = settings.m_strStylePath;
    if (!ResolveOutputStylePath(path, recent, choice))
        return FALSE;
    CStyleLayout layout;
    // Reading into a local keeps a failed read from touching the settings, which then still hold
    // the path and layout they had after loading.
    if (!readStyle(path, layout))
        return FALSE;
    settings.m_strStylePath = path;
    settings.m_refList = layout.refList;
    if (auto* copySpecial = dynamic_cast<CCitationSettings*>(&settings)) {
        // LayoutOfStyle does not fill m_nSecond, so the loaded number is set aside before the
        // whole citation is overwritten, and put back after it.
        const int second = copySpecial->m_citation.m_nSecond;
        copySpecial->m_citation = layout.citation;
        copySpecial->m_citation.m_nSecond = second;
    }
    if (canStore) {
        db.SaveObject(settings, id);
        db.Commit();
    }
    return TRUE;
}
