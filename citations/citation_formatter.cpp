/*
 * Formats each citation, or group of joined ones, into one styled string. Derived classes write
 * through the sink into a collector owned by the record formatter. The walk then flushes the sink,
 * stores the collected text at the index where the citation or group starts, and empties the
 * collector for the next.
 */
#include "citations/citation_formatter.h"

#include <algorithm>

#include "formatting/output_sink.h"
#include "formatting/output_style_doc.h"
#include "storage/value/alternate_text.h"

CInTextRecordFormatter::CInTextRecordFormatter(COutputStyleDoc& style, BOOL alternateText)
    : m_pCollector(std::make_unique<CStyledStringWriter>()), m_pPunctuation(std::make_unique<CCitationPunctuation>()) {
    m_pStyleDoc = &style;
    m_pCollector->page.font.SetFace("");
    m_pCollector->page.font.size = 0;
    SetWriter(m_pCollector.get());
    m_bInTextMode = TRUE;
    CreateSink();
    m_bSettingsAlternateText = alternateText;
    m_bAlternateTextOn = alternateText != FALSE;
    const CInTextSection& section = style.m_inTextSection;
    m_pPunctuation->Set(section.m_leftDelimiter, section.m_rightDelimiter, section.m_separator,
                        section.m_rangeSeparator, static_cast<BYTE>(section.m_bNumberRanges != 0 ? 1 : 0));
    m_pCitationPunctuation = m_pPunctuation.get();
}

CInTextRecordFormatter::~CInTextRecordFormatter() {
    // The sink writes into the collector: it goes first.
    m_pSink.reset();
    // The base class's pointer borrows an object this class owns. Members here are destroyed
    // before the base destructor runs, so it is cleared rather than left dangling.
    m_pCitationPunctuation = nullptr;
}

void CInTextRecordFormatter::LoadAlternateTexts(const CString& path) {
    m_alternateTexts.clear();
    LoadAlternateText(path, m_alternateTexts);
}

CCitationFormatter::CCitationFormatter(COutputStyleDoc& style, const CCitationSettings& settings)
    : m_settings(settings), m_style(style), m_formatter(style, settings.m_fields.m_bAlternateText != 0 ? TRUE : FALSE) {}

CCitationFormatter::~CCitationFormatter() = default;

CStyleRun CCitationFormatter::MakeDefaultStyle(const COutputStyleDoc& style) {
    CStyleRun run;
    const CStyleRunArray& runs = style.m_inTextSection.m_template.GetRuns();
    if (!runs.IsEmpty()) run.flags = runs[0].flags;
    return run;
}

void CCitationFormatter::FormatCitations(const CCitationItemArray& citations, CStyledStringArray& result) {
    const int n = static_cast<int>(citations.size());
    // Shrinking to 0 first drops strings from an earlier call, so the early return below leaves n
    // empty entries.
    result.SetSize(0);
    result.SetSize(n);
    if (m_style.m_inTextSection.m_template.IsEmpty()) return;
    const CStyleRun style = MakeDefaultStyle(m_style);
    CStyledString& collected = m_formatter.GetCollector().result;
    // With joined flags 0,1,1,0 a group of 3 starts at 0, its text goes to entry 0, and i moves to
    // 3, where the last citation is formatted alone.
    for (int i = 0; i < n;) {
        int size = 1;
        // At least 1 is taken, so the walk moves on even if FormatGroup returns 0.
        if (i < n - 1 && citations[static_cast<std::size_t>(i + 1)].m_bJoined)
            size = std::max(1, FormatGroup(citations, i, style));
        else
            FormatCitation(citations[static_cast<std::size_t>(i)], style);
        // The reset comes first, so that a pausing mark the sink still holds
        // (the comma of a right delimiter "],") belongs to this citation.
        Sink().Reset();
        result.SetAt(i, collected);
        collected.Empty();
        i += size;
    }
}
