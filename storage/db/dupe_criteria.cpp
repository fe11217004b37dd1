/*
 * Holds the choice of fields that decides what counts as a duplicate, and moves it to and from
 * bytes. One serialising method defines the byte form for both directions; the image functions
 * wrap it in a memory file, and the profile setting stores that image and falls back on its
 * default. Loading works on temporaries, so a failed read does not disturb the criteria being
 * replaced.
 */
#include "storage/db/dupe_criteria.h"

#include "base/option_settings.h"
#include "platform/core/archive.h"
#include "platform/core/mem_file.h"
#include "platform/core/ui_services.h"

DBDupeCriteria::DBDupeCriteria(std::initializer_list<int> codes, bool lastNameOnly, bool yearOnly)
    : m_lastNameOnly(lastNameOnly ? 1 : 0), m_yearOnly(yearOnly ? 1 : 0) {
    for (int c : codes) AddCode(c);
}

DBDupeCriteria& DBDupeCriteria::operator=(const DBDupeCriteria& other) {
    if (this != &other) {
        m_count = other.m_count;
        m_codes = other.m_codes;
        m_lastNameOnly = other.m_lastNameOnly;
        m_yearOnly = other.m_yearOnly;
    }
    return *this;
}

void DBDupeCriteria::AddCode(int code) {
    // The code is kept as one byte without a range check; key building later skips codes it does
    // not use.
    if (m_count < kMaxCodes)
        m_codes[static_cast<std::size_t>(m_count++)] = static_cast<BYTE>(code);
}

bool DBDupeCriteria::operator==(const DBDupeCriteria& other) const {
    if (m_count != other.m_count || m_lastNameOnly != other.m_lastNameOnly || m_yearOnly != other.m_yearOnly)
        return false;
    // Order counts: 255, 254 is not equal to 254, 255. Bytes past the count are left out because
    // RemoveAll does not clear them.
    for (int i = 0; i < m_count; ++i)
        if (m_codes[static_cast<std::size_t>(i)] != other.m_codes[static_cast<std::size_t>(i)])
            return false;
    return true;
}

void DBDupeCriteria::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_count;
        ar.Write(m_codes.data(), static_cast<UINT>(m_count));
        ar << m_lastNameOnly << m_yearOnly;
        return;
    }
    std::int32_t count = 0;
    ar >> count;
    // The count sizes the read below, so it is checked first: 49 would run past the 48-byte
    // buffer.
    if (count < 0 || count > kMaxCodes)
        CArchiveException::Throw(CArchiveException::endOfFile, ar.GetFileName());
    std::array<BYTE, kMaxCodes> codes{};
    ar.ReadExact(codes.data(), static_cast<UINT>(count));
    std::int32_t lastNameOnly = 0, yearOnly = 0;
    ar >> lastNameOnly >> yearOnly;
    // All reads are done by now, so the members change together or not at all.
    m_count = count;
    m_codes = codes;
    // Flags are brought to 0 or 1, as the setters do, so that equal options compare equal.
    m_lastNameOnly = lastNameOnly != 0 ? 1 : 0;
    m_yearOnly = yearOnly != 0 ? 1 : 0;
}

std::vector<BYTE> MakeDupeCriteriaImage(const DBDupeCriteria& criteria) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // Serialize also loads and so cannot be const; when storing it only reads the members.
    const_cast<DBDupeCriteria&>(criteria).Serialize(ar);
    ar.Close();
    return file.Detach();
}

bool ParseDupeCriteriaImage(const std::vector<BYTE>& image, DBDupeCriteria& criteria) {
    try {
        CMemFile file{std::vector<BYTE>(image)};
        CArchive ar(&file, CArchive::load);
        DBDupeCriteria loaded;
        loaded.Serialize(ar);
        ar.Close();
        criteria = loaded;
        return true;
    } catch (const CException&) {
        return false;
    }
}

DBDupeCriteria CDupeSetting::Get() const {
    std::optional<std::vector<BYTE>> image = ui::Profile().GetBinary(CString(m_section), CString(m_key));
    DBDupeCriteria result = m_default;
    if (image.has_value() && !ParseDupeCriteriaImage(*image, result))
        result = m_default;
    return result;
}

void CDupeSetting::Write(const DBDupeCriteria& criteria) const {
    ui::Profile().WriteBinary(CString(m_section), CString(m_key), MakeDupeCriteriaImage(criteria));
}

CDupeSetting& GetDupeDetectionSetting() {
    static CDupeSetting setting(profile::kDatabaseSettings, profile::kDuplicateDetection,
                                DBDupeCriteria{255, 254, 253});
    return setting;
}
