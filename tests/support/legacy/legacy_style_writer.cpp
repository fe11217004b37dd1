/*
 * Both writers serialize style objects into a memory file in the fixed order of an older layout
 * and return its bytes. They refuse a version outside 1022 to 1024 before anything is written, and
 * they share one helper for the format records. A whole style embeds the images made by the
 * section writer, so a section has the same bytes alone and inside a style.
 */
#include "tests/support/legacy/legacy_style_writer.h"

#include <stdexcept>

#include "platform/core/archive.h"
#include "platform/core/mem_file.h"

namespace legacy {

namespace {

template <class Sheet>
void WriteFormats(CArchive& ar, std::uint16_t version, CSectionFormats<Sheet>& f) {
    for (Sheet& sheet : f.m_authorFormat) sheet.Serialize(ar);
    for (std::size_t i = 0; i < f.m_titleFormat.size(); ++i) {
        // The record is left out, not written empty: records follow one another with no marker
        // between them, so an extra one would shift everything after it.
        if (i == kJournalTitleRecord && version < kStyleVersionLayout) continue;
        f.m_titleFormat[i].Serialize(ar);
    }
    // In the old form only the title case is taken from m_journalFormat; nothing else of it is
    // stored.
    if (version < kStyleVersionLayout) {
        ar << BYTE(0) << static_cast<BYTE>(f.m_journalFormat.m_nTitleCase) << CString();
    } else {
        f.m_journalFormat.Serialize(ar);
    }
    for (CDateFormatDlg& date : f.m_dateFormat) date.Serialize(ar);
    f.m_keywordFormat.Serialize(ar);
    f.m_pageNumberFormat.Serialize(ar);
}

void CheckVersion(std::uint16_t version) {
    if (version < 1022 || version > 1024) throw std::invalid_argument("legacy styles are 1022 to 1024");
}

}  // namespace

std::vector<BYTE> WriteLegacySectionImage(std::uint16_t version, COutputStyleSection& section) {
    CheckVersion(version);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    WriteStyledString(ar, section.m_template);
    WriteFormats(ar, version, section);
    // Close flushes what the archive still buffers, so it has to come before GetBytes.
    ar.Close();
    return file.GetBytes();
}

std::vector<BYTE> WriteLegacyStyle(std::uint16_t version, LegacyStyle& style) {
    CheckVersion(version);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << std::int32_t(0x005CF4B4) << std::int32_t(0x009AC10C) << std::int16_t(-1) << std::int16_t(-1)
       << WORD(0x8005) << WORD(version) << style.title << style.comments;
    ar << style.journalListPath;
    CInTextSection& t = style.inText;
    WriteStyledString(ar, t.m_template);
    WriteStyledString(ar, t.m_leftDelimiter);
    WriteStyledString(ar, t.m_rightDelimiter);
    WriteStyledString(ar, t.m_separator);
    ar << static_cast<BYTE>(t.m_bNumberRanges);
    WriteStyledString(ar, t.m_rangeSeparator);
    WriteFormats(ar, version, t);
    ar << static_cast<WORD>(style.sections.size());
    for (auto& [number, section] : style.sections) {
        // Built in an archive of its own because the byte count goes before the bytes. The count
        // is a WORD, so an image has to stay below 65536 bytes.
        const std::vector<BYTE> image = WriteLegacySectionImage(version, section);
        ar << number << static_cast<WORD>(image.size());
        ar.Write(image.data(), static_cast<UINT>(image.size()));
    }
    if (version >= kStyleVersionLayout) style.layout.Serialize(ar);
    ar.Close();
    return file.GetBytes();
}

}  // namespace legacy
