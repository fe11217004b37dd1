#pragma once
// Test helpers: an option record's archive bytes, reading bytes back into a
// record as a style of a given stored version reads them, and byte strings
// spelled as the layout tables spell them.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "formatting/field_format_base.h"
#include "framework/file_document.h"
#include "platform/core/archive.h"
#include "platform/core/mem_file.h"
#include "storage/file/b_file.h"

namespace fmttest {

using Bytes = std::vector<BYTE>;

// A style document that only carries a stored version, for the archive's
// document pointer.
class VersionedStyleDoc : public CFileBasedDocument {
public:
    explicit VersionedStyleDoc(std::uint16_t version) { m_nStoredVersion = version; }
    CBFile& GetFile() override { return m_file; }
    std::uint16_t GetFileKind() const override { return 0x8005; }
    std::uint16_t GetFileVersion() const override { return 1025; }
    std::int16_t GetHeaderTag1() const override { return -1; }
    std::int16_t GetHeaderTag2() const override { return -1; }

private:
    CBFile m_file;
};

template <class Record>
Bytes Store(Record& record) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        record.Serialize(ar);
        ar.Close();
    }
    return file.GetBytes();
}

// Reads record from bytes as a style of that version; returns how many
// bytes it consumed. version 0: no document on the archive.
template <class Record>
std::size_t Load(const Bytes& bytes, Record& record, std::uint16_t version = 0) {
    CMemFile file{Bytes(bytes)};
    VersionedStyleDoc doc(version == 0 ? 1025 : version);
    CArchive ar(&file, CArchive::load);
    if (version != 0) ar.m_pDocument = &doc;
    record.Serialize(ar);
    ar.Flush();
    return static_cast<std::size_t>(file.GetPosition());
}

// Byte-string builder: numbers are single bytes, text pieces their bytes.
class ByteString {
public:
    // Both grow the vector by resize and indexed writes: GCC 12 at -O3
    // reports push_back and range inserts here as overflowing (false
    // positives of its -Wstringop-overflow on vector growth).
    ByteString& operator()(std::initializer_list<int> bytes) {
        std::size_t at = m_bytes.size();
        m_bytes.resize(at + bytes.size());
        for (int b : bytes) m_bytes[at++] = static_cast<BYTE>(b);
        return *this;
    }
    ByteString& operator()(std::string_view text) {
        std::size_t at = m_bytes.size();
        m_bytes.resize(at + text.size());
        for (char c : text) m_bytes[at++] = static_cast<BYTE>(c);
        return *this;
    }
    // A styled string with one default run (or "" in its empty form).
    ByteString& Plain(std::string_view text) {
        (*this)({static_cast<int>(text.size())})(text);
        if (text.empty()) return (*this)({0x01, 0x00, 0x00});
        return (*this)({0x00, static_cast<int>(text.size()), 0x00});
    }
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// One row of a Validate table: a record changed from its defaults, and the
// member it must name (nullptr: accepted) with its page, control and message.
struct LimitCase {
    const char* what;
    std::function<CFieldFormatCheck()> validate;
    const char* member;
    UINT pageId;
    int controlId;
    const char* message;
};

// A default Record changed by change, then validated.
template <class Record>
std::function<CFieldFormatCheck()> With(std::function<void(Record&)> change) {
    return [change] {
        Record r;
        change(r);
        return r.Validate();
    };
}

inline CString Chars(int n) { return CString(static_cast<std::size_t>(n), 'x'); }

template <std::size_t N>
void ExpectLimits(const LimitCase (&cases)[N]) {
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CFieldFormatCheck check = c.validate();
        if (c.member == nullptr) {
            EXPECT_FALSE(check.has_value()) << check->member;
            continue;
        }
        ASSERT_TRUE(check.has_value());
        EXPECT_EQ(check->member, c.member);
        EXPECT_EQ(check->pageId, c.pageId);
        EXPECT_EQ(check->controlId, c.controlId);
        EXPECT_EQ(check->message, c.message);
    }
}

}  // namespace fmttest
