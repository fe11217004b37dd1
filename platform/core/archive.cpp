// The byte forms are described at the top of archive.h.

#include "platform/core/archive.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/core/file.h"
#include "platform/core/utf8.h"

namespace {

// Frozen tag values (see archive.h).
constexpr WORD wNullTag = 0x0000;
// This value also has the class bit set, so ReadClass must test for it before taking the low bits
// as an index.
constexpr WORD wNewClassTag = 0xFFFF;
constexpr WORD wClassTag = 0x8000;
// Announces a 32-bit tag. Indexes up to 0x7FFE use the short form, which also keeps a short class
// tag at 0xFFFE or below, clear of wNewClassTag.
constexpr WORD wBigObjectTag = 0x7FFF;
constexpr DWORD dwBigClassTag = 0x80000000u;
// Largest index the tags can carry.
constexpr DWORD nMaxMapCount = 0x3FFFFFFEu;
// Longest class name accepted when reading.
constexpr std::size_t nMaxClassName = 64;
// Piece size for strings from files that cannot tell their length.
constexpr std::uint64_t nUnknownChunk = 64 * 1024;

// No byte count is larger, so EnsureAvailable passes when the length cannot be told, and the reads
// themselves find the end.
constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

}  // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize)
    : m_pFile(pFile), m_bLoading((nMode & load) != 0), m_bNoFlushOnDelete((nMode & bNoFlushOnDelete) != 0) {
    if (m_pFile == nullptr) throw CArchiveException(CArchiveException::generic);
    m_strFileName = m_pFile->GetFilePath();
    // The lower bound keeps every integer smaller than the buffer, so one flush or refill is
    // enough to make room for it.
    m_buf.resize(static_cast<std::size_t>(std::clamp(nBufSize, 128, 1 << 20)));
    // Slot 0 is the null object. Real entries start at 1, and ReadObject can answer tag 0 from the
    // array like any other reference.
    if (m_bLoading) m_loadArray.push_back({nullptr, nullptr, 0});
}

// Writes what is still buffered when a storing archive was not closed. Unlike Close, it does not
// flush the file itself, and a loading archive does not give its unread bytes back.
CArchive::~CArchive() {
    if (m_pFile != nullptr && !m_bClosed && !m_bLoading && !m_bNoFlushOnDelete) {
        try {
            FlushStore();
        } catch (const CException&) {
            // Destructors must not throw; Close reports the error.
        }
    }
}

void CArchive::ThrowArchive(int cause) const {
    CArchiveException::Throw(cause, m_strFileName);
}

void CArchive::CheckLoading() const {
    if (m_pFile == nullptr) ThrowArchive(CArchiveException::generic);
    if (!m_bLoading) ThrowArchive(CArchiveException::writeOnly);
}

void CArchive::CheckStoring() const {
    if (m_pFile == nullptr) ThrowArchive(CArchiveException::generic);
    if (m_bLoading) ThrowArchive(CArchiveException::readOnly);
}

// ---------------------------------------------------------------------------
// Buffer

void CArchive::FlushStore() {
    if (m_nBufEnd > 0) {
        const std::size_t n = m_nBufEnd;
        // Cleared before the write, so that when the write throws, the destructor does not send
        // the same bytes again.
        m_nBufEnd = 0;
        m_pFile->Write(m_buf.data(), static_cast<UINT>(n));
    }
}

void CArchive::Flush() {
    if (m_pFile == nullptr) return;
    if (m_bLoading) {
        const std::size_t unread = m_nBufEnd - m_nBufPos;
        m_nBufPos = m_nBufEnd = 0;
        // The file is ahead of the reader by the unread bytes. With 4096 buffered and 100 used, it
        // steps back 3996, and the next user of the file continues where the archive stopped.
        if (unread > 0) m_pFile->Seek(-static_cast<LONGLONG>(unread), CFile::current);
    } else {
        FlushStore();
        m_pFile->Flush();
    }
}

void CArchive::Close() {
    if (m_pFile == nullptr) return;
    // When this throws, the lines below are skipped and the archive still counts as open.
    Flush();
    m_bClosed = true;
    m_pFile = nullptr;
}

// Gives up buffered data without touching the file. With m_pFile null, later calls of Flush and
// Close return at once, and reads or writes throw.
void CArchive::Abort() {
    m_bClosed = true;
    m_pFile = nullptr;
    m_nBufPos = m_nBufEnd = 0;
}

// Serves buffered bytes first and then refills; a short result means the file gave no more. With a
// 4096-byte buffer holding 1000 bytes, a request for 5000 copies 1000, refills because the
// remaining 4000 are fewer than 4096, and copies those.
UINT CArchive::Read(void* lpBuf, UINT nMax) {
    CheckLoading();
    auto* out = static_cast<BYTE*>(lpBuf);
    UINT total = 0;
    while (total < nMax) {
        // The file may be read directly only once the buffer is used up, or bytes would come out
        // of order.
        if (m_nBufPos == m_nBufEnd) {
            const UINT want = nMax - total;
            if (want >= m_buf.size()) {
                // Large reads go straight to the caller's buffer.
                const UINT got = m_pFile->Read(out + total, want);
                total += got;
                break;
            }
            m_nBufPos = 0;
            m_nBufEnd = m_pFile->Read(m_buf.data(), static_cast<UINT>(m_buf.size()));
            if (m_nBufEnd == 0) break;
        }
        const std::size_t n = std::min<std::size_t>(m_nBufEnd - m_nBufPos, nMax - total);
        std::memcpy(out + total, m_buf.data() + m_nBufPos, n);
        m_nBufPos += n;
        total += static_cast<UINT>(n);
    }
    return total;
}

// Shows buffered bytes without consuming them; SkipBuffered does that. The view holds only until
// the buffer is next refilled or moved. It can be shorter than nMin, at the end of the file or
// when nMin exceeds the buffer size, so callers must check its size.
std::span<const BYTE> CArchive::PeekBuffered(std::size_t nMin) {
    CheckLoading();
    if (m_nBufEnd - m_nBufPos < nMin && nMin <= m_buf.size()) {
        // Move what is left to the front and fill up behind it.
        std::memmove(m_buf.data(), m_buf.data() + m_nBufPos, m_nBufEnd - m_nBufPos);
        m_nBufEnd -= m_nBufPos;
        m_nBufPos = 0;
        // A file may deliver fewer bytes than asked, so only a read of zero counts as the end.
        while (m_nBufEnd < nMin) {
            const UINT got = m_pFile->Read(m_buf.data() + m_nBufEnd, static_cast<UINT>(m_buf.size() - m_nBufEnd));
            if (got == 0) break;
            m_nBufEnd += got;
        }
    }
    return {m_buf.data() + m_nBufPos, m_nBufEnd - m_nBufPos};
}

// Never reads from the file, so n may not go beyond what PeekBuffered has shown.
void CArchive::SkipBuffered(std::size_t n) {
    CheckLoading();
    if (n > m_nBufEnd - m_nBufPos) ThrowArchive(CArchiveException::generic);
    m_nBufPos += n;
}

void CArchive::ReadExact(void* lpBuf, UINT nCount) {
    if (Read(lpBuf, nCount) != nCount) ThrowArchive(CArchiveException::endOfFile);
}

void CArchive::Write(const void* lpBuf, UINT nCount) {
    CheckStoring();
    const auto* in = static_cast<const BYTE*>(lpBuf);
    if (nCount >= m_buf.size()) {
        // Earlier bytes must reach the file before this block, which then bypasses the buffer
        // because it would fill it anyway.
        FlushStore();
        m_pFile->Write(in, nCount);
        return;
    }
    // After the flush the block is sure to fit, since it is smaller than the whole buffer here.
    if (m_buf.size() - m_nBufEnd < nCount) FlushStore();
    std::memcpy(m_buf.data() + m_nBufEnd, in, nCount);
    m_nBufEnd += nCount;
}

// Counts the bytes not yet handed out. The file position is already past the buffered part, so
// that part is added back: length 10000, position 4096 and 96 unread bytes give 5904 + 96 = 6000.
// Once the file fails to answer, it is not asked again.
std::uint64_t CArchive::BytesLeft(bool refresh) {
    if (m_bLengthUnknowable) return kUnknown;
    std::uint64_t pos;
    try {
        if (!m_bLengthKnown || refresh) {
            m_nFileLength = m_pFile->GetLength();
            m_bLengthKnown = true;
        }
        pos = m_pFile->GetPosition();
    } catch (const CException&) {
        // A stream that cannot tell: strings are read in bounded pieces.
        m_bLengthUnknowable = true;
        return kUnknown;
    }
    const std::uint64_t inFile = m_nFileLength > pos ? m_nFileLength - pos : 0;
    return inFile + (m_nBufEnd - m_nBufPos);
}

void CArchive::EnsureAvailable(std::uint64_t nBytes) {
    CheckLoading();
    if (BytesLeft(false) >= nBytes) return;
    // The cached length may be out of date if the file has grown, so it is fetched again before
    // giving up.
    if (BytesLeft(true) >= nBytes) return;
    ThrowArchive(CArchiveException::endOfFile);
}

// ---------------------------------------------------------------------------
// Integers

template <class T>
void CArchive::WriteLE(T v) {
    using U = std::make_unsigned_t<T>;
    // Shifting an unsigned copy keeps negative values well defined. The low byte goes first:
    // 0x1234 is stored as 34 12 on every machine.
    auto u = static_cast<U>(v);
    BYTE bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<BYTE>(u & 0xFF);
        if constexpr (sizeof(T) > 1) u = static_cast<U>(u >> 8);
    }
    // The short path repeats the conditions of CheckStoring inline. Everything else goes to Write,
    // which flushes or throws the right error.
    if (m_pFile != nullptr && !m_bLoading && m_buf.size() - m_nBufEnd >= sizeof(T)) {
        std::memcpy(m_buf.data() + m_nBufEnd, bytes, sizeof(T));
        m_nBufEnd += sizeof(T);
        return;
    }
    Write(bytes, sizeof(T));
}

template <class T>
T CArchive::ReadLE() {
    using U = std::make_unsigned_t<T>;
    BYTE bytes[sizeof(T)];
    // Takes the short path only when the whole value is buffered; a value that straddles a refill
    // is put together by ReadExact, which throws at the end of the file.
    if (m_pFile != nullptr && m_bLoading && m_nBufEnd - m_nBufPos >= sizeof(T)) {
        std::memcpy(bytes, m_buf.data() + m_nBufPos, sizeof(T));
        m_nBufPos += sizeof(T);
    } else {
        ReadExact(bytes, sizeof(T));
    }
    U u = 0;
    // Runs from the most significant byte down: 34 12 gives 0x12 first and then 0x1234.
    for (std::size_t i = sizeof(T); i-- > 0;) {
        if constexpr (sizeof(T) > 1) u = static_cast<U>(u << 8);
        u = static_cast<U>(u | bytes[i]);
    }
    return static_cast<T>(u);
}

CArchive& CArchive::operator<<(BYTE v) { WriteLE(v); return *this; }
CArchive& CArchive::operator<<(char v) { WriteLE(static_cast<BYTE>(v)); return *this; }
CArchive& CArchive::operator<<(std::int8_t v) { WriteLE(v); return *this; }
CArchive& CArchive::operator<<(WORD v) { WriteLE(v); return *this; }
CArchive& CArchive::operator<<(std::int16_t v) { WriteLE(v); return *this; }
CArchive& CArchive::operator<<(DWORD v) { WriteLE(v); return *this; }
CArchive& CArchive::operator<<(std::int32_t v) { WriteLE(v); return *this; }
CArchive& CArchive::operator<<(std::int64_t v) { WriteLE(v); return *this; }
CArchive& CArchive::operator<<(std::uint64_t v) { WriteLE(v); return *this; }
// The bit pattern is stored, not a converted number, so nothing is rounded.
CArchive& CArchive::operator<<(float v) { WriteLE(std::bit_cast<std::uint32_t>(v)); return *this; }
CArchive& CArchive::operator<<(double v) { WriteLE(std::bit_cast<std::uint64_t>(v)); return *this; }

CArchive& CArchive::operator>>(BYTE& v) { v = ReadLE<BYTE>(); return *this; }
CArchive& CArchive::operator>>(char& v) { v = static_cast<char>(ReadLE<BYTE>()); return *this; }
CArchive& CArchive::operator>>(std::int8_t& v) { v = ReadLE<std::int8_t>(); return *this; }
CArchive& CArchive::operator>>(WORD& v) { v = ReadLE<WORD>(); return *this; }
CArchive& CArchive::operator>>(std::int16_t& v) { v = ReadLE<std::int16_t>(); return *this; }
CArchive& CArchive::operator>>(DWORD& v) { v = ReadLE<DWORD>(); return *this; }
CArchive& CArchive::operator>>(std::int32_t& v) { v = ReadLE<std::int32_t>(); return *this; }
CArchive& CArchive::operator>>(std::int64_t& v) { v = ReadLE<std::int64_t>(); return *this; }
CArchive& CArchive::operator>>(std::uint64_t& v) { v = ReadLE<std::uint64_t>(); return *this; }
CArchive& CArchive::operator>>(float& v) { v = std::bit_cast<float>(ReadLE<std::uint32_t>()); return *this; }
CArchive& CArchive::operator>>(double& v) { v = std::bit_cast<double>(ReadLE<std::uint64_t>()); return *this; }

// ---------------------------------------------------------------------------
// Strings and counts

CArchive& CArchive::operator<<(const CString& s) {
    CheckStoring();
    const std::uint64_t len = s.size();
    // The prefix grows with the length: 200 is C8, 300 is FF 2C 01, and 70000 is FF FF FF 70 11 01
    // 00. The WORD form stops before 0xFFFE because the reader takes that value as the UTF-16
    // marker.
    if (len < 0xFF) {
        WriteLE(static_cast<BYTE>(len));
    } else if (len < 0xFFFE) {
        WriteLE(BYTE{0xFF});
        WriteLE(static_cast<WORD>(len));
    } else {
        WriteLE(BYTE{0xFF});
        WriteLE(WORD{0xFFFF});
        if (len < 0xFFFFFFFFu) {
            WriteLE(static_cast<DWORD>(len));
        } else {
            WriteLE(DWORD{0xFFFFFFFFu});
            WriteLE(len);
        }
    }
    std::size_t done = 0;
    while (done < s.size()) {
        // Write takes a 32-bit count, so longer strings go out in pieces of at most 1 GiB.
        const std::size_t n = std::min<std::size_t>(s.size() - done, 1u << 30);
        Write(s.data() + done, static_cast<UINT>(n));
        done += n;
    }
    return *this;
}

// Reads the prefix written by the string operator and also accepts UTF-16 strings. FF FE FF 03
// sets bUnicode and returns 3, which then counts 16-bit units, not bytes.
std::uint64_t CArchive::ReadStringLength(bool& bUnicode) {
    bUnicode = false;
    BYTE b = ReadLE<BYTE>();
    if (b < 0xFF) return b;
    WORD w = ReadLE<WORD>();
    if (w == 0xFFFE) {
        // Marker of a UTF-16 string; its length follows in the same form.
        bUnicode = true;
        b = ReadLE<BYTE>();
        if (b < 0xFF) return b;
        w = ReadLE<WORD>();
    }
    if (w < 0xFFFF) return w;
    const DWORD d = ReadLE<DWORD>();
    if (d < 0xFFFFFFFFu) return d;
    return ReadLE<std::uint64_t>();
}

void CArchive::ReadBytesChecked(CString& out, std::uint64_t nLen) {
    out.clear();
    // Must come first: it rejects a length the file cannot hold before memory is taken, and it
    // settles m_bLengthUnknowable, which is consulted below.
    EnsureAvailable(nLen);
    if (nLen > out.max_size()) ThrowArchive(CArchiveException::endOfFile);
    // With a known length the check above bounds the allocation; without
    // one, the string grows one piece at a time as the bytes arrive.
    const bool bKnown = !m_bLengthUnknowable;
    if (bKnown) out.resize(static_cast<std::size_t>(nLen));
    std::uint64_t done = 0;
    while (done < nLen) {
        const std::uint64_t piece = std::min<std::uint64_t>(nLen - done, bKnown ? (1u << 30) : nUnknownChunk);
        if (!bKnown) out.resize(static_cast<std::size_t>(done + piece));
        ReadExact(out.data() + done, static_cast<UINT>(piece));
        done += piece;
    }
}

CArchive& CArchive::operator>>(CString& s) {
    CheckLoading();
    bool bUnicode = false;
    const std::uint64_t len = ReadStringLength(bUnicode);
    if (!bUnicode) {
        // Reading into a local string leaves s unchanged when the data ends early.
        CString text;
        ReadBytesChecked(text, len);
        s = std::move(text);
        return *this;
    }
    // Without this, doubling could wrap round and a huge length would pass the size check as a
    // small one.
    if (len > std::numeric_limits<std::uint64_t>::max() / 2) ThrowArchive(CArchiveException::endOfFile);
    CString raw;
    ReadBytesChecked(raw, len * 2);
    CString text;
    text.reserve(static_cast<std::size_t>(len));
    for (std::size_t i = 0; i < raw.size(); i += 2) {
        char32_t u = static_cast<BYTE>(raw[i]) | (static_cast<char32_t>(static_cast<BYTE>(raw[i + 1])) << 8);
        // The index test keeps the low half inside the data; a high surrogate at the very end
        // falls through and is treated as unpaired.
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < raw.size()) {
            const char32_t lo = static_cast<BYTE>(raw[i + 2]) | (static_cast<char32_t>(static_cast<BYTE>(raw[i + 3])) << 8);
            if (lo >= 0xDC00 && lo < 0xE000) {
                // A pair: outside Windows-1252 in any case.
                text += '?';
                i += 2;
                continue;
            }
        }
        // An unpaired surrogate becomes one question mark. So does a whole pair, which makes the
        // text shorter than len in that case.
        text += (u >= 0xD800 && u < 0xE000) ? '?' : Cp1252FromCodePoint(u);
    }
    s = std::move(text);
    return *this;
}

// Writes neither a length nor a line end. A caller that wants ReadString to find the line again
// must include the newline.
void CArchive::WriteString(const CString& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const std::size_t n = std::min<std::size_t>(text.size() - done, 1u << 30);
        Write(text.data() + done, static_cast<UINT>(n));
        done += n;
    }
}

// Returns false only when the file ends before any byte was read, so an empty line still gives
// true. The input "a", CR LF, LF, "b" yields "a", an empty text, "b", and then false.
bool CArchive::ReadString(CString& text) {
    CheckLoading();
    text.clear();
    bool bAny = false;
    for (;;) {
        if (m_nBufPos == m_nBufEnd) {
            m_nBufPos = 0;
            m_nBufEnd = m_pFile->Read(m_buf.data(), static_cast<UINT>(m_buf.size()));
            if (m_nBufEnd == 0) break;
        }
        bAny = true;
        const BYTE* begin = m_buf.data() + m_nBufPos;
        const BYTE* end = m_buf.data() + m_nBufEnd;
        const BYTE* nl = std::find(begin, end, BYTE{'\n'});
        text.append(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(nl - begin));
        if (nl != end) {
            m_nBufPos += static_cast<std::size_t>(nl - begin) + 1;
            // Tested on the collected text rather than the buffer, so a CR is removed even when
            // its LF arrived with the next refill.
            if (!text.empty() && text.back() == '\r') text.pop_back();
            return true;
        }
        m_nBufPos = m_nBufEnd;
    }
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return bAny;
}

void CArchive::WriteCount(DWORD dwCount) {
    // 0xFFFF itself needs the long form, because as a WORD it announces one: 65534 is FE FF, and
    // 65535 is FF FF FF FF 00 00.
    if (dwCount < 0xFFFF) {
        WriteLE(static_cast<WORD>(dwCount));
    } else {
        WriteLE(WORD{0xFFFF});
        WriteLE(dwCount);
    }
}

DWORD CArchive::ReadCount(UINT nMinBytesEach) {
    CheckLoading();
    const WORD w = ReadLE<WORD>();
    const DWORD count = w != 0xFFFF ? w : ReadLE<DWORD>();
    // Rejects a damaged count before the caller allocates for it: 1000 entries of at least 4 bytes
    // need 4000 bytes left. The product is 64-bit and cannot overflow.
    if (nMinBytesEach > 0) EnsureAvailable(std::uint64_t{count} * nMinBytesEach);
    return count;
}

// ---------------------------------------------------------------------------
// Classes and objects

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
    CheckStoring();
    if (pClassRef == nullptr || pClassRef->m_wSchema == NO_SCHEMA) ThrowArchive(CArchiveException::badClass);
    const auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        const DWORD index = it->second;
        if (index < wBigObjectTag) {
            WriteLE(static_cast<WORD>(wClassTag | index));
        } else {
            WriteLE(wBigObjectTag);
            WriteLE(static_cast<DWORD>(dwBigClassTag | index));
        }
        return;
    }
    const std::size_t nameLen = std::strlen(pClassRef->m_lpszClassName);
    WriteLE(wNewClassTag);
    // The versionable flag is not part of the stored number; ReadClass removes it from the class's
    // own schema before comparing.
    WriteLE(static_cast<WORD>(pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA));
    WriteLE(static_cast<WORD>(nameLen));
    Write(pClassRef->m_lpszClassName, static_cast<UINT>(nameLen));
    if (m_nMapCount >= nMaxMapCount) ThrowArchive(CArchiveException::badIndex);
    // Classes and objects draw from one counter, so the loading side must add its entries in
    // exactly this order.
    m_storeMap.emplace(pClassRef, m_nMapCount++);
}

void CArchive::WriteObject(const CObject* pOb) {
    CheckStoring();
    if (pOb == nullptr) {
        WriteLE(wNullTag);
        return;
    }
    // The map compares addresses. Stored objects must stay alive until the archive is done, or a
    // new object at a reused address would be written as a reference to the old one.
    const auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        const DWORD index = it->second;
        if (index < wBigObjectTag) {
            WriteLE(static_cast<WORD>(index));
        } else {
            WriteLE(wBigObjectTag);
            WriteLE(index);
        }
        return;
    }
    const CRuntimeClass* pClassRef = pOb->GetRuntimeClass();
    if (!pClassRef->IsSerializable()) ThrowArchive(CArchiveException::badClass);
    WriteClass(pClassRef);
    if (m_nMapCount >= nMaxMapCount) ThrowArchive(CArchiveException::badIndex);
    // Registered before Serialize, so an object that leads back to itself is written as a
    // reference instead of recursing forever. Its index comes after that of its class, as in
    // ReadObject.
    m_storeMap.emplace(pOb, m_nMapCount++);
    // Serialize is not const; storing does not change the object.
    const_cast<CObject*>(pOb)->Serialize(*this);
}

// Gives back a class, or nullptr with the tag in pObTag when the data holds an object reference
// instead. A class seen for the first time is looked up by name and added to the load array; a
// repeated one comes from that array with the schema stored at its first use.
const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema,
                                         DWORD* pObTag) {
    CheckLoading();
    const WORD wTag = ReadLE<WORD>();
    DWORD obTag;
    if (wTag == wBigObjectTag) {
        obTag = ReadLE<DWORD>();
    } else {
        // Moves the class bit from bit 15 to bit 31, so short and long tags are tested alike:
        // 0x8003 becomes 0x80000003, and 0x0005 stays 5.
        obTag = (static_cast<DWORD>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);
    }
    if (!(obTag & dwBigClassTag)) {
        // An object tag where a class was expected.
        if (pObTag == nullptr) ThrowArchive(CArchiveException::badIndex);
        *pObTag = obTag;
        return nullptr;
    }

    const CRuntimeClass* pClassRef;
    UINT nSchema;
    if (wTag == wNewClassTag) {
        nSchema = ReadLE<WORD>();
        const WORD nameLen = ReadLE<WORD>();
        // The limit is the size of the local array that receives the name.
        if (nameLen == 0 || nameLen > nMaxClassName) ThrowArchive(CArchiveException::badClass);
        char name[nMaxClassName];
        ReadExact(name, nameLen);
        pClassRef = CRuntimeClass::FromName(std::string_view(name, nameLen));
        if (pClassRef == nullptr || !pClassRef->IsSerializable()) ThrowArchive(CArchiveException::badClass);
        const UINT classSchema = pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA;
        // A versionable class accepts any stored schema and can adapt in its Serialize; other
        // classes must match exactly.
        if (classSchema != nSchema && !(pClassRef->m_wSchema & VERSIONABLE_SCHEMA)) {
            ThrowArchive(CArchiveException::badSchema);
        }
        if (m_nMapCount >= nMaxMapCount) ThrowArchive(CArchiveException::badIndex);
        m_loadArray.push_back({pClassRef, nullptr, nSchema});
        ++m_nMapCount;
    } else {
        const DWORD index = obTag & ~dwBigClassTag;
        // A slot without a class holds an object, or null at index 0, and a class tag must not
        // name either.
        if (index == 0 || index >= m_loadArray.size() || m_loadArray[index].pClass == nullptr) {
            ThrowArchive(CArchiveException::badIndex);
        }
        pClassRef = m_loadArray[index].pClass;
        nSchema = m_loadArray[index].nSchema;
    }

    if (pClassRefRequested != nullptr && !pClassRef->IsDerivedFrom(pClassRefRequested)) {
        ThrowArchive(CArchiveException::badClass);
    }
    // ReadObject passes its own variable, so the member changes only around Serialize; a direct
    // caller without one finds the schema in the member.
    if (pSchema != nullptr) {
        *pSchema = nSchema;
    } else {
        m_nObjectSchema = nSchema;
    }
    if (pObTag != nullptr) *pObTag = obTag;
    return pClassRef;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
    CheckLoading();
    UINT nSchema = 0;
    DWORD obTag = 0;
    const CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
    if (pClassRef == nullptr) {
        // A reference to an object read before, or null (index 0).
        if (obTag >= m_loadArray.size() || m_loadArray[obTag].pClass != nullptr) {
            ThrowArchive(CArchiveException::badIndex);
        }
        CObject* pOb = m_loadArray[obTag].pObject;
        // Beyond slot 0, a null pointer can be left by an object whose reading failed.
        if (obTag != 0 && pOb == nullptr) ThrowArchive(CArchiveException::badIndex);
        if (pOb != nullptr && pClassRefRequested != nullptr && !pOb->IsKindOf(pClassRefRequested)) {
            ThrowArchive(CArchiveException::badClass);
        }
        return pOb;
    }

    std::unique_ptr<CObject> pOb(pClassRef->CreateObject());
    if (!pOb) ThrowArchive(CArchiveException::badClass);
    if (m_nMapCount >= nMaxMapCount) ThrowArchive(CArchiveException::badIndex);
    const std::size_t slot = m_loadArray.size();
    // Entered before Serialize, so references back to this object from its own data resolve,
    // although it is only partly read at that moment.
    m_loadArray.push_back({nullptr, pOb.get(), 0});
    ++m_nMapCount;
    // Serialize may read further objects with other schemas. Saving and restoring the number gives
    // the outer object its own one back afterwards.
    const UINT nSchemaSave = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        // The half-read object is deleted; later references to it are bad.
        m_loadArray[slot].pObject = nullptr;
        m_nObjectSchema = nSchemaSave;
        throw;
    }
    m_nObjectSchema = nSchemaSave;
    // The caller now owns the object. The load array keeps a plain pointer for later references,
    // so the object must not be deleted while reading goes on.
    return pOb.release();
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
    if (IsStoring()) {
        WriteClass(pClassRef);
    } else {
        // No tag variable is passed, so an object tag at this place throws badIndex, and the
        // schema read goes to m_nObjectSchema.
        ReadClass(pClassRef);
    }
}

// Gives an index to an object that did not pass through WriteObject or ReadObject, so that later
// references can name it. Storing and loading must call this at the same point, because indexes
// follow from the order of entries alone. No data is written or read, and ownership does not
// change.
void CArchive::MapObject(const CObject* pOb) {
    if (m_bLoading) {
        if (m_nMapCount >= nMaxMapCount) ThrowArchive(CArchiveException::badIndex);
        m_loadArray.push_back({nullptr, const_cast<CObject*>(pOb), 0});
        ++m_nMapCount;
    } else if (pOb != nullptr && m_storeMap.count(pOb) == 0) {
        if (m_nMapCount >= nMaxMapCount) ThrowArchive(CArchiveException::badIndex);
        m_storeMap.emplace(pOb, m_nMapCount++);
    }
}
