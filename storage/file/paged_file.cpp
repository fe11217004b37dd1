#include "storage/file/paged_file.h"

#include <algorithm>
#include <cstring>

#include "base/file_utils.h"
#include "platform/core/archive.h"
#include "platform/core/mem_file.h"
#include "storage/file/damage.h"
#include "storage/file/journal.h"

using namespace pagedfile;

BTPagedFile::BTPagedFile(WORD kind, WORD version) : m_nKind(kind), m_nVersion(version) {}

BTPagedFile::~BTPagedFile() {
    FreeBuffers(false);
    BTPageCache::Get().LeaveFile(this);
}

void BTPagedFile::ThrowDamage(LONG page, const CString& what) const {
    BTDamageException::Throw(m_strPathName, page, what);
}

bool BTPagedFile::CanWriteBack() const {
    return CFile::IsOpen() && IsWritable();
}

// ---------------------------------------------------------------------------
// Header

void BTPagedFile::SerializeHeader(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kMagic1 << kMagic2 << kPagedFileTag << kPagedFileTag;
        ar << static_cast<std::int16_t>(m_nKind) << m_nVersion;
        ar << m_strTitle << m_strComments;
        ar << m_nFreePages << m_nFirstFree;
        return;
    }
    std::int32_t magic1 = 0, magic2 = 0;
    ar >> magic1 >> magic2;
    if (magic1 != kMagic1 || magic2 != kMagic2)
        CArchiveException::Throw(CArchiveException::badSchema, m_strPathName);
    std::int16_t tag1 = 0, tag2 = 0;
    ar >> tag1 >> tag2;
    if (tag1 != kPagedFileTag || tag2 != kPagedFileTag)
        CArchiveException::Throw(CArchiveException::badSchema, m_strPathName);
    std::int16_t kind = 0;
    WORD version = 0;
    ar >> kind >> version;
    if (static_cast<WORD>(kind) != m_nKind || version > m_nVersion)
        CArchiveException::Throw(CArchiveException::badSchema);
    m_nVersion = version;
    ar >> m_strTitle >> m_strComments;
    ar >> m_nFreePages >> m_nFirstFree;
}

std::vector<BYTE> BTPagedFile::StoreHeaderImage() {
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store, 4096);
        SerializeHeader(ar);
        ar.Close();
    }
    std::vector<BYTE> image = mem.Detach();
    if (image.size() > static_cast<std::size_t>(kHeaderAreaSize)) {
        CFileException e(CFileException::generic, -1, m_strPathName);
        e.m_strMessage =
            "The file's header does not fit in its 1024-byte header area: shorten the title or the comments.";
        throw e;
    }
    return image;
}

int BTPagedFile::GetHeaderRecordSize() {
    CMemFile mem;
    CArchive ar(&mem, CArchive::store, 4096);
    SerializeHeader(ar);
    ar.Close();
    return static_cast<int>(mem.GetLength());
}

bool BTPagedFile::HeaderOnDiskIs(const std::vector<BYTE>& image) const {
    return m_diskHeader.size() >= image.size() && std::equal(image.begin(), image.end(), m_diskHeader.begin());
}

void BTPagedFile::WriteHeaderImage(const std::vector<BYTE>& image) {
    if (HeaderOnDiskIs(image))
        return;  // the bytes are there already
    if (m_writtenSinceCommit.insert(0).second)
        OnFirstPageWrite(0);
    if (m_pJournal != nullptr)
        m_pJournal->BeforeWrite(*this, 0);
    Seek(0, begin);
    try {
        Write(image.data(), static_cast<UINT>(image.size()));
    } catch (...) {
        m_diskHeader.clear();  // unknown now
        throw;
    }
    Seek(0, begin);
    if (m_diskHeader.size() < static_cast<std::size_t>(kHeaderAreaSize))
        m_diskHeader.resize(kHeaderAreaSize, 0);
    std::copy(image.begin(), image.end(), m_diskHeader.begin());
}

void BTPagedFile::ArchiveHeader(bool bStoring) {
    if (bStoring) {
        WriteHeaderImage(StoreHeaderImage());
        return;
    }
    // Load from a copy of the header area, so that no length in it can make
    // the archive read past it.
    std::vector<BYTE> area(kHeaderAreaSize);
    Seek(0, begin);
    UINT got = 0;
    while (got < area.size()) {
        const UINT n = Read(area.data() + got, static_cast<UINT>(area.size()) - got);
        if (n == 0)
            break;
        got += n;
    }
    Seek(0, begin);
    if (got < area.size())
        CArchiveException::Throw(CArchiveException::endOfFile, m_strPathName);
    m_diskHeader = area;
    CMemFile mem(std::move(area), 0);
    CArchive ar(&mem, CArchive::load, 4096);
    SerializeHeader(ar);
    ar.Close();
}

void BTPagedFile::InitNew() {
    BTPageCache::Get().EnterFile(this);
    m_nFreePages = 0;
    m_nFirstFree = 0;
    m_nPageEnd = kHeaderAreaSize;
    m_writtenSinceCommit.clear();
    // A new file (made or replaced by the open): nothing of it was committed.
    m_nCommittedEnd = 0;
    std::vector<BYTE> zeros(kHeaderAreaSize, 0);
    Seek(0, begin);
    Write(zeros.data(), kHeaderAreaSize);
    SetLength(kHeaderAreaSize);
    m_diskHeader = zeros;
    ArchiveHeader(true);
}

void BTPagedFile::ReadHeader() {
    BTPageCache::Get().EnterFile(this);
    m_writtenSinceCommit.clear();
    ArchiveHeader(false);
    TakeLengthFromFile();
}

void BTPagedFile::TakeLengthFromFile() {
    const auto length = static_cast<std::int64_t>(GetLength());
    m_nCommittedEnd = length;
    // A torn page at the end is not one of the file's pages, nor is a page
    // past the last offset a page may end at.
    m_nPageEnd = std::min(PageAreaEnd(length), PageAreaEnd(kMaxFileEnd));
}

void BTPagedFile::ReloadCommitted() {
    EndSavepoint();
    FreeBuffers(false);
    m_writtenSinceCommit.clear();
    m_diskHeader.clear();
    m_pendingHeader.clear();
    if (!CFile::IsOpen())
        return;
    ArchiveHeader(false);
    TakeLengthFromFile();
}

void BTPagedFile::ResetContents() {
    FreeBuffers(false);
    m_nFreePages = 0;
    m_nFirstFree = 0;
    m_nPageEnd = kHeaderAreaSize;
}

void BTPagedFile::ReleaseContents() {
    EndSavepoint();
    FreeBuffers(false);
    BTPageCache::Get().LeaveFile(this);
}

void BTPagedFile::WriteHeader() {
    // The header image is made first: a record that does not fit is refused
    // before any page is written.
    const std::vector<BYTE> image = StoreHeaderImage();
    FreeBuffers(true);
    FitLength();
    WriteHeaderImage(image);
    // A journal's file is committed only by the journal's Commit.
    if (m_pJournal == nullptr)
        MarkCommitted();
}

// ---------------------------------------------------------------------------
// The steps of a journal's commit

bool BTPagedFile::PrepareCommit() {
    m_pendingHeader = StoreHeaderImage();
    if (!HeaderOnDiskIs(m_pendingHeader) || !m_writtenSinceCommit.empty())
        return true;
    if (static_cast<std::int64_t>(GetLength()) != m_nPageEnd)
        return true;
    for (BTPageBuffer* b = m_buffers.Head(); b; b = b->m_pNext)
        if (b->m_bDirty)
            return true;
    return false;
}

void BTPagedFile::WriteDirtyPages() {
    std::vector<BTPageBuffer*> dirty;
    for (BTPageBuffer* b = m_buffers.Head(); b; b = b->m_pNext)
        if (b->m_bDirty)
            dirty.push_back(b);
    std::sort(dirty.begin(), dirty.end(),
              [](const BTPageBuffer* a, const BTPageBuffer* b) { return a->m_page < b->m_page; });
    for (BTPageBuffer* b : dirty)
        WritePage(b);
}

void BTPagedFile::FitLength() {
    const auto length = static_cast<std::int64_t>(GetLength());
    if (length == m_nPageEnd)
        return;
    if (length > m_nPageEnd && m_pJournal != nullptr)
        m_pJournal->BeforeCut(*this, m_nPageEnd);
    SetLength(static_cast<ULONGLONG>(m_nPageEnd));
}

void BTPagedFile::WritePendingHeader() {
    if (!m_pendingHeader.empty())
        WriteHeaderImage(m_pendingHeader);
    m_pendingHeader.clear();
}

void BTPagedFile::MarkCommitted() {
    m_writtenSinceCommit.clear();
    m_nCommittedEnd = CFile::IsOpen() ? static_cast<std::int64_t>(GetLength()) : m_nPageEnd;
}

void BTPagedFile::DiscardBuffers() {
    FreeBuffers(false);
}

void BTPagedFile::FreeBuffers(bool bWriteDirty) {
    BTPageCache& cache = BTPageCache::Get();
    if (bWriteDirty) {
        // Write in file order; a failed write leaves every buffer in place.
        std::vector<BTPageBuffer*> dirty;
        for (BTPageBuffer* b = m_buffers.Head(); b; b = b->m_pNext)
            if (b->m_bDirty)
                dirty.push_back(b);
        std::sort(dirty.begin(), dirty.end(),
                  [](const BTPageBuffer* a, const BTPageBuffer* b) { return a->m_page < b->m_page; });
        for (BTPageBuffer* b : dirty)
            WritePage(b);
    }
    for (BTPageBuffer* b = m_buffers.Head(); b;) {
        BTPageBuffer* next = b->m_pNext;
        // A pinned buffer is in use by a caller that holds its address; it is
        // kept (written above when dirty) rather than pulled from under it.
        if (!b->IsPinned() || !bWriteDirty)
            cache.Release(b);
        b = next;
    }
}

bool ParseHeaderRecord(const std::vector<BYTE>& area, BTHeaderRecord& out) {
    std::vector<BYTE> bytes(area.begin(), area.begin() + static_cast<long>(std::min<std::size_t>(area.size(), kHeaderAreaSize)));
    CMemFile mem(std::move(bytes), 0);
    try {
        CArchive ar(&mem, CArchive::load, 4096);
        ar >> out.m_magic1 >> out.m_magic2 >> out.m_tag1 >> out.m_tag2;
        std::int16_t kind = 0;
        ar >> kind >> out.m_version;
        out.m_kind = static_cast<WORD>(kind);
        ar >> out.m_strTitle >> out.m_strComments >> out.m_nFreePages >> out.m_nFirstFree;
        ar.Close();
        out.m_nDataOffset = static_cast<int>(mem.GetPosition());
        return true;
    } catch (const CException&) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Pages

namespace {
// The end no page may pass: the format's limit, lower in tests.
std::int64_t g_fileEndLimit = 0;
std::int64_t FileEndLimit() { return g_fileEndLimit > 0 ? g_fileEndLimit : pagedfile::kMaxFileEnd; }
}  // namespace

BTPageBuffer* BTPagedFile::GetPage(LONG page, BOOL read) {
    BTPageCache& cache = BTPageCache::Get();
    cache.MoveFileToHead(this);
    if (read ? !IsValidPage(page) : !IsPageOffset(page))
        ThrowDamage(page, "A page offset is outside the file or not on a page boundary.");
    if (BTPageBuffer* found = m_buffers.Find(page)) {
        m_buffers.MoveToHead(found);
        if (m_bInSavepoint && page < m_nSavedPageEnd && found->m_nImageMark != m_nSavepointMark)
            NotePageImage(found);
        return found;
    }
    BTPageBuffer* buffer = cache.Acquire(this);
    cache.Attach(this, buffer, page);
    if (read) {
        buffer->Pin();
        try {
            Seek(page, begin);
            UINT got = 0;
            while (got < static_cast<UINT>(kPageSize)) {
                const UINT n = Read(buffer->m_data + got, kPageSize - got);
                if (n == 0)
                    break;
                got += n;
            }
            if (got < static_cast<UINT>(kPageSize))
                ThrowDamage(page, "A page ends past the end of the file.");
        } catch (...) {
            // A buffer whose read failed must not stay in the cache.
            cache.Release(buffer);
            throw;
        }
        buffer->Unpin();
    }
    if (m_bInSavepoint && page < m_nSavedPageEnd && buffer->m_nImageMark != m_nSavepointMark)
        NotePageImage(buffer);
    return buffer;
}

void BTPagedFile::WritePage(BTPageBuffer* buffer) {
    // Marked before the write: after a failed one the page may hold
    // anything.
    if (m_bInSavepoint && buffer->m_nImageMark == m_nSavepointMark)
        m_pageImages[buffer->m_nImageIndex]->written = true;
    buffer->Pin();
    try {
        if (m_writtenSinceCommit.insert(buffer->m_page).second)
            OnFirstPageWrite(buffer->m_page);
        if (m_pJournal != nullptr)
            m_pJournal->BeforeWrite(*this, buffer->m_page);
        Seek(buffer->m_page, begin);
        Write(buffer->m_data, kPageSize);
    } catch (...) {
        buffer->Unpin();
        throw;
    }
    buffer->m_bDirty = false;
    buffer->Unpin();
}

BTPageBuffer* BTPagedFile::AllocPage() {
    BTPageBuffer* buffer;
    if (m_nFreePages > 0) {
        const LONG page = m_nFirstFree;
        if (!IsValidPage(page))
            ThrowDamage(page, "The free-page chain names a page outside the file.");
        buffer = GetPage(page, TRUE);
        if (buffer->m_data[0] != kFreeMarker)
            ThrowDamage(page, "The free-page chain names a page that is not free.");
        const LONG next = GetS32(buffer->m_data + kFreeNextOffset);
        if (next != 0 && !IsValidPage(next))
            ThrowDamage(page, "A free page links to a page outside the file.");
        if ((next == 0) != (m_nFreePages == 1))
            ThrowDamage(page, "The free-page chain and the free-page count disagree.");
        m_nFirstFree = next;
        --m_nFreePages;
    } else {
        if (m_nFreePages < 0 || m_nFirstFree != 0)
            ThrowDamage(0, "The free-page count in the header is wrong.");
        const std::int64_t page = m_nPageEnd;
        if (page + kPageSize > FileEndLimit()) ThrowFull();
        // The file grows when the page is first written (or at the commit).
        buffer = GetPage(static_cast<LONG>(page), FALSE);
        m_nPageEnd = page + kPageSize;
    }
    std::memset(buffer->m_data, 0, kPageSize);
    buffer->m_bChecked = false;
    buffer->SetDirty();
    return buffer;
}

std::int64_t BTPagedFile::GetRoomLeft() const {
    return std::max<std::int64_t>(FileEndLimit() - m_nPageEnd, 0) + std::int64_t{m_nFreePages} * kPageSize;
}

void BTPagedFile::ThrowFull() const {
    CFileException e(CFileException::diskFull, -1, m_strPathName);
    e.m_strMessage = "The database is full: its file cannot grow beyond 2 GB.";
    throw e;
}

void BTPagedFile::TEST_SetFileEndLimit(std::int64_t limit) { g_fileEndLimit = limit; }

LONG BTPagedFile::FreePage(LONG page) {
    BTPageBuffer* buffer = GetPage(page, TRUE);
    if (buffer->m_data[0] == kFreeMarker)
        ThrowDamage(page, "A page that is already free was freed again.");
    buffer->m_data[0] = kFreeMarker;
    Put32(buffer->m_data + kFreeNextOffset, static_cast<std::uint32_t>(m_nFirstFree));
    buffer->m_bChecked = false;
    buffer->SetDirty();
    m_nFirstFree = page;
    ++m_nFreePages;
    return m_nFreePages;
}

// ---------------------------------------------------------------------------
// Savepoint

void BTPagedFile::BeginSavepoint() {
    // A mark of its own (over all files), so that a buffer noted in an
    // earlier savepoint, or for another file, is noted again.
    static std::uint32_t s_nLastMark = 0;
    if (++s_nLastMark == 0)
        ++s_nLastMark;
    m_nSavepointMark = s_nLastMark;
    m_bInSavepoint = true;
    m_nSavedFreePages = m_nFreePages;
    m_nSavedFirstFree = m_nFirstFree;
    m_nSavedPageEnd = m_nPageEnd;
    m_nPageImages = 0;
    m_leftImages.clear();
}

void BTPagedFile::NotePageImage(BTPageBuffer* buffer) {
    // A cached buffer carries the mark and its image's place; a page read
    // again after its buffer left keeps the image noted first.
    buffer->m_nImageMark = m_nSavepointMark;
    if (!m_leftImages.empty()) {
        auto it = m_leftImages.find(buffer->m_page);
        if (it != m_leftImages.end()) {
            buffer->m_nImageIndex = it->second;
            return;
        }
    }
    buffer->m_nImageIndex = static_cast<std::uint32_t>(m_nPageImages);
    if (m_nPageImages == m_pageImages.size())
        m_pageImages.push_back(std::make_unique<PageImage>());
    PageImage& image = *m_pageImages[m_nPageImages++];
    image.page = buffer->m_page;
    image.dirty = buffer->m_bDirty;
    image.written = false;
    std::memcpy(image.bytes, buffer->m_data, kPageSize);
}

void BTPagedFile::LeaveSavepointBuffer(const BTPageBuffer* buffer) {
    if (m_bInSavepoint && buffer->m_nImageMark == m_nSavepointMark)
        m_leftImages.emplace(buffer->m_page, buffer->m_nImageIndex);
}

void BTPagedFile::EndSavepoint() {
    m_bInSavepoint = false;
    m_nPageImages = 0;
    m_leftImages.clear();
    // A change that touched many pages (a sort slot dropped whole) does not
    // keep their memory for good.
    constexpr std::size_t kKeptImages = 256;
    if (m_pageImages.size() > kKeptImages)
        m_pageImages.resize(kKeptImages);
}

void BTPagedFile::RestoreSavepoint() {
    if (!m_bInSavepoint)
        return;
    // The savepoint stays open until the end: a page that an eviction below
    // writes (of this file or of another one in a savepoint) is marked as
    // written, so that the restore of its file brings it back.
    BTPageCache& cache = BTPageCache::Get();
    // Pages added since the savepoint lie past the noted end: they go.
    for (BTPageBuffer* b = m_buffers.Head(); b;) {
        BTPageBuffer* next = b->m_pNext;
        if (b->m_page >= m_nSavedPageEnd)
            cache.Release(b);
        b = next;
    }
    m_nFreePages = m_nSavedFreePages;
    m_nFirstFree = m_nSavedFirstFree;
    m_nPageEnd = m_nSavedPageEnd;
    auto put = [](BTPageBuffer* b, const PageImage& image) {
        std::memcpy(b->m_data, image.bytes, kPageSize);
        b->m_bChecked = false;
        // Clean only when the file still holds these bytes.
        b->m_bDirty = image.dirty || image.written;
    };
    // First the pages still cached, in place: no buffer is needed, so no
    // eviction writes a page that is not back yet.
    bool evicted = false;
    for (std::size_t i = 0; i < m_nPageImages; ++i) {
        const PageImage& image = *m_pageImages[i];
        if (BTPageBuffer* b = m_buffers.Find(image.page)) {
            if (image.written || std::memcmp(b->m_data, image.bytes, kPageSize) != 0)
                put(b, image);
        } else {
            evicted = evicted || image.written;
        }
    }
    // Then the pages the cache wrote and let go of. An eviction for their
    // buffers writes only pages that hold what they should.
    for (std::size_t i = 0; evicted && i < m_nPageImages; ++i) {
        const PageImage& image = *m_pageImages[i];
        if (!image.written || m_buffers.Find(image.page) != nullptr)
            continue;  // unchanged in the file, or put back above
        cache.MoveFileToHead(this);
        BTPageBuffer* b = cache.Acquire(this);  // may evict (and write) another buffer
        cache.Attach(this, b, image.page);
        put(b, image);
    }
    EndSavepoint();
}

std::unique_ptr<BTPagedFile> OpenTempPagedFile(WORD kind, WORD version) {
    auto file = std::make_unique<BTPagedFile>(kind, version);
    CString path = MakeTempFileName();  // mkstemp, mode 0600, per-user folder
    file->SetPathName(path);
    try {
        file->Create();
        CFileException error;
        if (!file->Open(CFile::modeReadWrite | CFile::shareExclusive, &error)) {
            error.m_strFileName = path;
            throw error;
        }
    } catch (...) {
        try {
            CFile::Remove(path);
        } catch (...) {
            // The first failure is the one reported.
        }
        throw;
    }
    return file;
}
