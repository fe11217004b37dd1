// Record views: the image walk follows the record image of db_record.h and
// the styled-string form of storage/value/styled_string.cpp.

#include "storage/db/record_view.h"

#include <cstring>

#include "storage/db/db_record.h"

namespace {

unsigned U16(const BYTE* p) { return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8; }
std::uint32_t U32(const BYTE* p) { return static_cast<std::uint32_t>(U16(p)) | static_cast<std::uint32_t>(U16(p + 2)) << 16; }

// A walk over image bytes that fails, rather than reads, past their end.
class Cursor {
public:
    Cursor(const BYTE* p, std::size_t n) : m_p(p), m_n(n) {}
    bool Has(std::size_t k) const { return m_n - m_pos >= k; }
    std::size_t Pos() const { return m_pos; }
    const BYTE* At() const { return m_p + m_pos; }
    bool Skip(std::size_t k) {
        if (!Has(k)) return false;
        m_pos += k;
        return true;
    }
    bool Byte(unsigned& v) {
        if (!Has(1)) return false;
        v = m_p[m_pos++];
        return true;
    }
    bool Word(unsigned& v) {
        if (!Has(2)) return false;
        v = U16(m_p + m_pos);
        m_pos += 2;
        return true;
    }
    bool DWord(std::uint32_t& v) {
        if (!Has(4)) return false;
        v = U32(m_p + m_pos);
        m_pos += 4;
        return true;
    }
    // A style run's length: 2 bytes, or 4 when the first has bit 15 set.
    bool RunLength() {
        unsigned first = 0;
        return Word(first) && ((first & 0x8000u) == 0 || Skip(2));
    }

private:
    const BYTE* m_p;
    std::size_t m_n;
    std::size_t m_pos = 0;
};

// Bytes of one stored style run after its length: flags, point size, face.
constexpr std::size_t kRunTail = 2 + 2 + 32;

}  // namespace

DBRecordView::DBRecordView(const DBRecord& record)
    : m_pRecord(&record), m_pDatabase(record.GetDatabase()), m_nRecordID(record.GetRecordID()) {}

bool DBRecordView::Parse(const std::vector<BYTE>& image, LONG id, DBDatabase* database) {
    m_pRecord = nullptr;
    m_pImage = image.data();
    m_pDatabase = database;
    m_nRecordID = id;
    m_textLength.fill(0);
    Cursor c(image.data(), image.size());
    unsigned first = 0, version = 0;
    if (!c.Word(first)) return false;
    if (first == kRecordImageMarker && !c.Word(version)) return false;
    if (version >= 1) {
        unsigned workform = 0;
        if (!c.Skip(8) || !c.Word(workform)) return false;
        m_nWorkform = static_cast<std::int16_t>(workform);
    } else {
        m_nWorkform = static_cast<std::int16_t>(first);
    }
    std::uint32_t number = 0;
    if (!c.DWord(number)) return false;
    m_nRecordNumber = static_cast<LONG>(number);
    for (;;) {
        unsigned index = 0;
        if (!c.Byte(index)) return false;
        if (index == kRecordImageEnd) return true;
        if (index >= static_cast<unsigned>(kRecordFieldCount)) return false;
        // The text: a length byte below 0xFF, else FF and a uint16 below
        // 0xFFFE, else FF FFFF and a uint32 (the other forms are left to
        // the archive).
        unsigned b = 0;
        std::uint32_t length = 0;
        if (!c.Byte(b)) return false;
        if (b < 0xFF) {
            length = b;
        } else {
            unsigned w = 0;
            if (!c.Word(w) || w == 0xFFFE) return false;
            if (w < 0xFFFE)
                length = w;
            else if (!c.DWord(length) || length == 0xFFFFFFFFu)
                return false;
        }
        const std::size_t at = c.Pos();
        if (!c.Skip(length)) return false;
        const void* nul = std::memchr(image.data() + at, 0, length);
        m_textAt[index] = static_cast<std::uint32_t>(at);
        m_textLength[index] = nul == nullptr ? length : static_cast<std::uint32_t>(static_cast<const BYTE*>(nul) - (image.data() + at));
        // The runs: the plain form's one length, or a count and the runs.
        unsigned marker = 0;
        if (!c.Byte(marker)) return false;
        if (marker == 0) {
            if (!c.RunLength()) return false;
            continue;
        }
        unsigned count = 0;
        if (!c.Word(count)) return false;
        for (unsigned r = 0; r < count; ++r)
            if (!c.RunLength() || !c.Skip(kRunTail)) return false;
    }
}

std::string_view DBRecordView::FieldText(int n) const {
    if (m_pRecord != nullptr) return m_pRecord->GetField(n).GetText();
    if (n < 1 || n > kRecordFieldCount || m_pImage == nullptr) return {};
    const auto i = static_cast<std::size_t>(n - 1);
    return {reinterpret_cast<const char*>(m_pImage) + m_textAt[i], m_textLength[i]};
}

LONG DBRecordView::GetRecordNumber() const {
    return m_pRecord != nullptr ? m_pRecord->GetRecordNumber() : m_nRecordNumber;
}

LONG DBRecordView::GetRecordID() const { return m_pRecord != nullptr ? m_pRecord->GetRecordID() : m_nRecordID; }

std::int16_t DBRecordView::GetWorkformID() const {
    return m_pRecord != nullptr ? m_pRecord->GetWorkformID() : m_nWorkform;
}

DBDatabase* DBRecordView::GetDatabase() const {
    return m_pRecord != nullptr ? m_pRecord->GetDatabase() : m_pDatabase;
}
