/*
 * Formats the followed record in the current output style and sends the result to a preview
 * target. Idle calls detect a change of record and start a delay; the timer then runs the
 * bibliography job on a set holding just that record. Update hints and style changes skip the
 * delay and format again at once. These paths share m_shown, the record last picked up by OnIdle.
 */
#include "records/record_preview.h"

#include <cstdlib>

#include "base/profile_font.h"
#include "bibliography/bibliography_job.h"
#include "bibliography/bibliography_settings.h"
#include "formatting/output_style_doc.h"
#include "framework/document_ptr.h"
#include "output/output_writer.h"
#include "platform/core/charset.h"
#include "platform/core/report.h"
#include "records/db_hints.h"
#include "storage/value/record_set.h"

namespace {

constexpr const char* kListOptionsSection = "Record List Options";

// Ends the wait cursor however formatting leaves.
class WaitScope {
public:
    explicit WaitScope(IRecordPreviewTarget& target) : m_target(target) { m_target.BeginWaitCursor(); }
    ~WaitScope() { m_target.EndWaitCursor(); }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

private:
    IRecordPreviewTarget& m_target;
};

}  // namespace

DBRecordPreview::DBRecordPreview(IPreviewTimer& timer, IRecordPreviewTarget& target)
    : m_timer(timer), m_target(target) {}

void DBRecordPreview::SetDocument(IBibliographyDocument* document, SettingsSource settings) {
    m_pDocument = document;
    m_settings = std::move(settings);
}

void DBRecordPreview::Follow(CurrentRecordSource current) { m_current = std::move(current); }

LONG DBRecordPreview::GetFollowedRecord() const { return m_current ? m_current() : -1; }

// m_shown changes before anything is formatted, so each new record restarts the delay: going from
// 5 through 6 to 7 within it formats only 7. While hidden, m_shown stays put and the change is
// noticed at the next visible idle call.
void DBRecordPreview::OnIdle(bool visible) {
    if (!visible) return;
    const LONG current = GetFollowedRecord();
    if (current == m_shown) return;
    m_shown = current;
    if (m_timer.IsRunning()) m_timer.Stop();
    m_timer.Start(kDelayMs);
}

void DBRecordPreview::OnTimer(bool visible) {
    // Stopping first makes each start good for one formatting run.
    m_timer.Stop();
    if (visible) Format();
}

// Exceptions are reported here and count as failure. Any failure clears the target, so no earlier
// record's text stays up.
BOOL DBRecordPreview::Format() {
    BOOL written = FALSE;
    try {
        written = FormatShown();
    } catch (...) {
        ReportCurrentException();
        written = FALSE;
    }
    if (!written) m_target.ClearPreview();
    return written;
}

BOOL DBRecordPreview::FormatShown() {
    if (m_shown < 0 || m_pDocument == nullptr || !m_settings) return FALSE;
    WaitScope wait(m_target);

    CBibliographySettings settings;
    if (!m_settings(settings)) return FALSE;
    CDocumentPtr style(m_pDocument->OpenOutputStyle(settings.m_strStylePath));
    const auto* styleDoc = style.As<COutputStyleDoc>();
    if (styleDoc == nullptr) return FALSE;
    settings.m_refList = styleDoc->m_refListSettings;
    // Must follow the copy above, which would otherwise bring back the style's own title and start
    // number.
    settings.m_refList.m_title = CStyledString();
    settings.m_refList.m_nStart = 0;

    const LogFont font = ReadProfileFont(kListOptionsSection);
    settings.m_strFontName = font.faceName;
    settings.m_nFontSize = std::abs(FontHeightToPoints(font.height));

    DBRecordSet records;
    records.Add(static_cast<int>(m_shown));
    std::unique_ptr<COutputWriter> writer = m_target.MakePreviewWriter();
    if (!writer) return FALSE;
    // The job gets a raw pointer; writer is declared first and so outlives it.
    CBibliographyJob job(writer.get());
    if (!job.Open(*m_pDocument, records, settings)) return FALSE;
    job.Begin();
    while (job.Next()) {
    }
    job.End();
    m_stylePath = settings.m_strStylePath;
    // A run that completed no record counts as failure, which makes Format clear the preview.
    return job.GetDoneCount() > 0 ? TRUE : FALSE;
}

void DBRecordPreview::OnUpdateHint(long hint) {
    if (hint == kHintRecordsChanged || hint == kHintListOptionsChanged || hint == kHintPreviewSettingsChanged)
        Format();
}

void DBRecordPreview::OnStyleChanged(const CString& path) {
    if (!m_pDocument || !m_settings) return;
    CBibliographySettings settings;
    if (!m_settings(settings)) return;
    if (charset::CompareNoCase(settings.m_strStylePath, path) == 0) Format();
}
