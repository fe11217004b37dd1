/*
 * Implements the setting objects over the profile store. Integer and string settings read it once
 * and then answer from their cache, and Set writes through to it; list settings decode a binary
 * image at each Get and encode one at each Write.
 */
#include "base/settings.h"

#include <optional>

#include "base/string_list_image.h"
#include "platform/core/ui_services.h"

namespace {

CString ToString(std::string_view text) { return CString(text); }

// The default text split at "\n" into lines.
CStringArray SplitLines(std::string_view text) {
    CStringArray lines;
    std::size_t start = 0;
    // The text after the last break is always added, so "a\nb" gives two lines, a trailing break
    // adds an empty line, and empty text gives one empty line.
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

int CIntSetting::Get() {
    if (!m_bCached) {
        const std::optional<int> stored = ui::Profile().GetInt(ToString(m_section), ToString(m_key));
        // A default taken here is cached but not written, so a value absent from the profile stays
        // absent until Set.
        m_cached = stored.value_or(m_default);
        m_bCached = true;
    }
    return m_cached;
}

void CIntSetting::Set(int value) {
    if (m_bCached && value == m_cached)
        return;
    m_cached = value;
    m_bCached = true;
    // A failed write leaves the new value cached for the rest of the run.
    ui::Profile().WriteInt(ToString(m_section), ToString(m_key), value);
}

// The returned reference is to the cache itself, so a later Set or Reset changes the text it
// shows.
const CString& CStringSetting::Get() {
    if (!m_bCached) {
        std::optional<CString> stored =
            ui::Profile().GetString(ToString(m_section), ToString(m_key));
        m_cached = stored ? std::move(*stored) : ToString(m_default);
        m_bCached = true;
    }
    return m_cached;
}

void CStringSetting::Set(const CString& value) {
    if (m_bCached && value == m_cached)
        return;
    m_cached = value;
    m_bCached = true;
    ui::Profile().WriteString(ToString(m_section), ToString(m_key), value);
}

CStringArray CStringListSetting::GetDefault() const {
    // The flag is needed because splitting empty text would give a list of one empty string.
    if (!m_bHasDefault)
        return {};
    return SplitLines(m_default);
}

CStringArray CStringListSetting::Get() const {
    const std::optional<std::vector<BYTE>> image =
        ui::Profile().GetBinary(ToString(m_section), ToString(m_key));
    if (!image)
        return GetDefault();
    std::optional<CStringArray> list = ParseStringListImage(*image);
    if (!list)
        return GetDefault();
    return std::move(*list);
}

void CStringListSetting::Write(const CStringArray& list) const {
    ui::Profile().WriteBinary(ToString(m_section), ToString(m_key), MakeStringListImage(list));
}
