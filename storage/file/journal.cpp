// The rollback journal (design and states: journal.h; file format and its
// invariants: journal_format.h).

#include "storage/file/journal.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <random>

#include "platform/core/file_system.h"

#include "storage/file/journal_format.h"
#include "storage/file/paged_file.h"

using namespace journal;
using pagedfile::Get32;
using pagedfile::kHeaderAreaSize;
using pagedfile::kPageSize;
using pagedfile::Put32;

namespace {

bool g_enabled = true;

// The journal's permission bits: owner read and write only.
constexpr UINT kJournalMode = 0600;

// A journal file up to this size is kept open between transactions (its
// header zeroed at each commit) instead of being made and removed for each:
// that saves two folder syncs and the file's creation per commit.
constexpr std::uint64_t kKeepLimit = 1u << 20;

// CRC-32 tables for eight bytes at a time: t[0] is the classic byte table,
// t[k][b] the CRC of byte b followed by k zero bytes.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

const CrcTables& Tables() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (std::uint32_t i = 0; i < 256; ++i)
            for (std::size_t k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    return tables;
}

std::uint32_t CrcUpdate(std::uint32_t crc, const BYTE* p, std::size_t n) {
    const CrcTables& t = Tables();
    while (n >= 8) {
        const std::uint32_t lo = crc ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                        std::uint32_t(p[3]) << 24);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
              t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        n -= 8;
    }
    for (; n > 0; --n, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
}

void Put64(BYTE* p, std::int64_t v) {
    Put32(p, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
    Put32(p + 4, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32));
}

std::int64_t Get64(const BYTE* p) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(Get32(p)) |
                                     (static_cast<std::uint64_t>(Get32(p + 4)) << 32));
}

// Reads exactly n bytes at offset; false when the file ends first.
bool ReadAt(CFile& file, std::uint64_t offset, BYTE* out, std::size_t n) {
    file.Seek(static_cast<LONGLONG>(offset), CFile::begin);
    std::size_t got = 0;
    while (got < n) {
        const UINT r = file.Read(out + got, static_cast<UINT>(n - got));
        if (r == 0)
            return false;
        got += r;
    }
    return true;
}

std::uint32_t NewSalt() {
    // Seeded once: a journal needs a salt unlike the last one, not a secret.
    static std::mt19937 generator{std::random_device{}()};
    const std::uint32_t salt = generator();
    return salt != 0 ? salt : 1;
}

// The length of the file at path, -1 when there is none.
std::int64_t LengthOnDisk(const CString& path) {
    CFileStatus status;
    if (path.empty() || !CFile::GetStatus(path, status) || !status.m_bExists)
        return -1;
    return static_cast<std::int64_t>(status.m_size);
}

// The folder that holds path ("" for a bare name: the current folder).
CString FolderOf(const CString& path) {
    const auto slash = path.rfind('/');
    if (slash == CString::npos)
        return {};
    return slash == 0 ? CString("/") : path.substr(0, slash);
}

// Makes the folder entries of the journal durable: its creation before a
// database page is overwritten, its removal before a commit is reported.
void SyncFolderOf(const CString& path) {
    const CString folder = FolderOf(path);
    const int err = GetFileSystem().SyncFolder(folder);
    if (err != 0)
        CFileException::ThrowOsError(err, folder.empty() ? CString(".") : folder);
}

struct ParsedHeader {
    std::uint32_t salt = 0;
    int fileCount = 0;
    std::array<std::int64_t, kMaxFiles> lengths{};
};

// The journal header; false when it is short or damaged (a torn journal).
bool ParseHeader(CFile& file, ParsedHeader& out) {
    BYTE h[kHeaderSize];
    if (file.GetLength() < static_cast<ULONGLONG>(kHeaderSize) || !ReadAt(file, 0, h, kHeaderSize))
        return false;
    if (!std::equal(std::begin(kMagic), std::end(kMagic), h + kMagicOffset))
        return false;
    out.salt = Get32(h + kSaltOffset);
    if (Checksum(out.salt, h, kHeaderChecksumOffset) != Get32(h + kHeaderChecksumOffset))
        return false;
    if (Get32(h + kVersionOffset) != kVersion || Get32(h + kPageSizeOffset) != static_cast<std::uint32_t>(kPageSize) ||
        Get32(h + kHeaderAreaOffset) != static_cast<std::uint32_t>(kHeaderAreaSize))
        return false;
    const std::uint32_t count = Get32(h + kFileCountOffset);
    if (count < 1 || count > static_cast<std::uint32_t>(kMaxFiles))
        return false;
    out.fileCount = static_cast<int>(count);
    for (int i = 0; i < kMaxFiles; ++i) out.lengths[static_cast<std::size_t>(i)] = Get64(h + kLengthsOffset + 8 * i);
    return true;
}

// Writes the images of a valid journal back through the files given (an
// entry may be null for a file that did not exist: its records are skipped),
// then gives every file its committed length and syncs it. Files whose
// committed length is -1 are left to the caller to remove.
void ApplyRecords(CFile& journalFile, const ParsedHeader& header, const std::vector<CFile*>& files) {
    const std::uint64_t end = journalFile.GetLength();
    std::uint64_t pos = kHeaderSize;
    std::vector<BYTE> record(kRecordHeadSize + kPageSize + kRecordTailSize);
    std::vector<bool> touched(files.size(), false);
    while (pos + kRecordHeadSize <= end) {
        if (!ReadAt(journalFile, pos, record.data(), kRecordHeadSize))
            break;
        const std::uint32_t index = Get32(record.data());
        const std::uint32_t offset = Get32(record.data() + 4);
        const std::uint32_t size = Get32(record.data() + 8);
        const bool sizeOk = (offset == 0 && size == static_cast<std::uint32_t>(kHeaderAreaSize)) ||
                            (offset != 0 && size == static_cast<std::uint32_t>(kPageSize) &&
                             pagedfile::IsPageOffset(static_cast<std::int64_t>(offset)));
        if (!sizeOk || index >= static_cast<std::uint32_t>(header.fileCount))
            break;  // a torn record: nothing after it was relied on
        const std::size_t total = kRecordHeadSize + size + kRecordTailSize;
        if (pos + total > end || !ReadAt(journalFile, pos, record.data(), total))
            break;
        const std::size_t body = kRecordHeadSize + size;
        if (Checksum(header.salt, record.data(), body) != Get32(record.data() + body))
            break;
        pos += total;
        CFile* target = index < files.size() ? files[index] : nullptr;
        if (target == nullptr)
            continue;
        target->Seek(offset, CFile::begin);
        target->Write(record.data() + kRecordHeadSize, size);
        touched[index] = true;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        CFile* f = files[i];
        const std::int64_t length = header.lengths[i];
        if (f == nullptr || length < 0)
            continue;
        if (static_cast<std::int64_t>(f->GetLength()) != length) {
            f->SetLength(static_cast<ULONGLONG>(length));
            touched[i] = true;
        }
        if (touched[i])
            f->Sync();
    }
}

}  // namespace

std::uint32_t journal::Checksum(std::uint32_t salt, const BYTE* bytes, std::size_t n) {
    BYTE s[4];
    Put32(s, salt);
    std::uint32_t crc = CrcUpdate(0xFFFFFFFFu, s, 4);
    return CrcUpdate(crc, bytes, n) ^ 0xFFFFFFFFu;
}

// ---------------------------------------------------------------------------

BTJournal::BTJournal() = default;

BTJournal::~BTJournal() {
    // An active journal is left on disk: the next open rolls it back. One
    // kept between transactions is removed.
    try {
        Close();
    } catch (...) {
    }
}

void BTJournal::SetPathName(const CString& path) {
    if (path != m_strPath && !IsActive())
        Close();
    m_strPath = path;
}

void BTJournal::TEST_SetEnabled(bool enabled) { g_enabled = enabled; }
bool BTJournal::IsEnabled() { return g_enabled; }

void BTJournal::AddFile(BTPagedFile* file) {
    if (static_cast<int>(m_files.size()) >= kMaxFiles)
        throw CNotSupportedException();
    FileState state;
    state.file = file;
    m_files.push_back(std::move(state));
    file->SetJournal(this);
}

int BTJournal::IndexOf(const BTPagedFile& file) const {
    for (std::size_t i = 0; i < m_files.size(); ++i)
        if (m_files[i].file == &file)
            return static_cast<int>(i);
    throw CNotSupportedException();
}

bool BTJournal::NeedsImage(int index, LONG offset) const {
    const FileState& fs = m_files[static_cast<std::size_t>(index)];
    // Before the journal exists, the committed length is the file's own.
    const std::int64_t committed = IsActive() ? fs.committedLength : fs.file->GetCommittedLength();
    // Bytes beyond the committed length held nothing committed: the length
    // given back by a rollback removes them.
    if (offset < 0 || std::int64_t(offset) >= committed)
        return false;
    return fs.journaled.count(offset) == 0;
}

void BTJournal::BeforeWrite(BTPagedFile& file, LONG offset) {
    if (!g_enabled)
        return;
    const int index = IndexOf(file);
    if (!NeedsImage(index, offset)) {
        if (!IsActive() && file.GetCommittedLength() > 0)
            Create();  // invariant 2: the lengths are durable before any change
        return;
    }
    std::vector<Saved> places{{index, offset}};
    CollectDirty(places);
    Append(places);
    // ACTIVE, with the image the write needs durable.
    assert(IsActive() && !NeedsImage(index, offset));
}

void BTJournal::BeforeCut(BTPagedFile& file, std::int64_t newLength) {
    if (!g_enabled)
        return;
    const int index = IndexOf(file);
    const std::int64_t committed = IsActive() ? m_files[static_cast<std::size_t>(index)].committedLength
                                              : file.GetCommittedLength();
    std::vector<Saved> places;
    if (newLength < kHeaderAreaSize && NeedsImage(index, 0))
        places.push_back({index, 0});
    // The first page that loses bytes, then every later committed page.
    std::int64_t page = kHeaderAreaSize;
    if (newLength > kHeaderAreaSize)
        page = pagedfile::PageAreaEnd(newLength) == newLength ? newLength : pagedfile::PageAreaEnd(newLength);
    for (; page < committed; page += kPageSize)
        if (NeedsImage(index, static_cast<LONG>(page)))
            places.push_back({index, static_cast<LONG>(page)});
    if (places.empty()) {
        if (!IsActive() && committed > 0)
            Create();
        return;
    }
    Append(places);
}

void BTJournal::CollectDirty(std::vector<Saved>& out) const {
    // out holds at most the one place a write asked for; each buffer is a
    // different page, so only that one can come twice.
    const bool hasAsked = !out.empty();
    const Saved asked = hasAsked ? out.front() : Saved{-1, 0};
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        BTPagedFile* f = m_files[i].file;
        if (!f->CFile::IsOpen())
            continue;
        for (BTPageBuffer* b = f->m_buffers.Head(); b; b = b->m_pNext) {
            if (!b->m_bDirty || !NeedsImage(static_cast<int>(i), b->m_page))
                continue;
            if (hasAsked && asked.file == static_cast<int>(i) && asked.offset == b->m_page)
                continue;
            out.push_back({static_cast<int>(i), b->m_page});
        }
    }
}

void BTJournal::StartHeader(std::vector<BYTE>& out) {
    std::uint32_t salt = NewSalt();
    while (salt == m_nSalt)
        salt = NewSalt();  // never the salt of the journal this file held last
    m_nSalt = salt;
    out.assign(kHeaderSize, 0);
    BYTE* h = out.data();
    std::copy(std::begin(kMagic), std::end(kMagic), h + kMagicOffset);
    Put32(h + kVersionOffset, kVersion);
    Put32(h + kPageSizeOffset, static_cast<std::uint32_t>(kPageSize));
    Put32(h + kHeaderAreaOffset, static_cast<std::uint32_t>(kHeaderAreaSize));
    Put32(h + kSaltOffset, m_nSalt);
    Put32(h + kFileCountOffset, static_cast<std::uint32_t>(m_files.size()));
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        BTPagedFile* f = m_files[i].file;
        const std::int64_t length = f->CFile::IsOpen() ? f->GetCommittedLength() : LengthOnDisk(f->GetPathName());
        m_files[i].committedLength = length;
        m_files[i].journaled.clear();
        Put64(h + kLengthsOffset + 8 * static_cast<int>(i), length);
    }
    Put32(h + kHeaderChecksumOffset, Checksum(m_nSalt, h, kHeaderChecksumOffset));
}

bool BTJournal::OpenFile() {
    if (m_pFile)
        return false;
    // The journal holds database pages: readable by its owner only.
    auto file = std::make_unique<CFile>();
    CFileException error;
    if (!file->OpenWithMode(m_strPath, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive,
                            kJournalMode, &error)) {
        error.m_strFileName = m_strPath;
        throw error;
    }
    m_pFile = std::move(file);
    return true;
}

void BTJournal::DropFile() {
    if (!m_pFile)
        return;
    m_pFile->Abort();
    m_pFile.reset();
    try {
        CFile::Remove(m_strPath);
    } catch (const CException&) {
        // A file left behind holds at most images of committed pages (the
        // database files were not touched yet): applying it changes nothing.
    }
}

void BTJournal::WriteDurably(const std::vector<BYTE>& bytes, std::uint64_t at, bool bStarts) {
    bool made = false;
    try {
        if (bStarts)
            made = OpenFile();
        m_pFile->Seek(static_cast<LONGLONG>(at), CFile::begin);
        m_pFile->Write(bytes.data(), static_cast<UINT>(bytes.size()));
        m_pFile->Sync();
        // A new journal's name must be durable before a page is overwritten.
        if (made)
            SyncFolderOf(m_strPath);
    } catch (...) {
        // A transaction that began here has nothing known durable: its
        // journal goes (the database files are untouched).
        if (bStarts)
            DropFile();
        throw;
    }
}

void BTJournal::Create() {
    if (IsActive())
        return;
    std::vector<BYTE> header;
    StartHeader(header);
    WriteDurably(header, 0, true);
    m_bActive = true;
    m_nEnd = kHeaderSize;
    m_nRecords = 0;
}

void BTJournal::Append(const std::vector<Saved>& places) {
    const bool starts = !IsActive();
    std::vector<BYTE> out;
    // A transaction that starts here writes its header with the records:
    // one write and one sync.
    if (starts)
        StartHeader(out);
    out.reserve(out.size() + places.size() * (kRecordHeadSize + kPageSize + kRecordTailSize));
    for (const Saved& s : places) {
        BTPagedFile& f = *m_files[static_cast<std::size_t>(s.file)].file;
        const std::size_t size = s.offset == 0 ? kHeaderAreaSize : kPageSize;
        const std::size_t at = out.size();
        out.resize(at + kRecordHeadSize + size + kRecordTailSize, 0);
        BYTE* r = out.data() + at;
        Put32(r, static_cast<std::uint32_t>(s.file));
        Put32(r + 4, static_cast<std::uint32_t>(s.offset));
        Put32(r + 8, static_cast<std::uint32_t>(size));
        // The committed image is what the file holds now: the page was not
        // written since the commit (else it would be journaled). A header
        // area cut short by a torn creation is saved with zeros after it.
        const ULONGLONG savedPosition = f.GetPosition();
        f.CFile::Seek(s.offset, CFile::begin);
        std::size_t got = 0;
        while (got < size) {
            const UINT n = f.CFile::Read(r + kRecordHeadSize + got, static_cast<UINT>(size - got));
            if (n == 0)
                break;
            got += n;
        }
        f.CFile::Seek(static_cast<LONGLONG>(savedPosition), CFile::begin);
        Put32(r + kRecordHeadSize + size, Checksum(m_nSalt, r, kRecordHeadSize + size));
    }
    WriteDurably(out, starts ? 0 : m_nEnd, starts);
    if (starts) {
        m_bActive = true;
        m_nEnd = 0;
        m_nRecords = 0;
    }
    // Only records known durable count (invariant 1).
    m_nEnd += out.size();
    m_nRecords += static_cast<int>(places.size());
    for (const Saved& s : places) m_files[static_cast<std::size_t>(s.file)].journaled.insert(s.offset);
}

void BTJournal::Begin() {
    if (g_enabled)
        Create();
}

void BTJournal::EndTransaction() {
    m_bActive = false;
    for (FileState& fs : m_files) fs.journaled.clear();
    m_nEnd = 0;
    m_nRecords = 0;
}

void BTJournal::Remove() {
    if (!m_pFile)
        return;
    // The state is CLEAN whatever the close or the removal report: no file
    // is held any more.
    std::unique_ptr<CFile> file = std::move(m_pFile);
    EndTransaction();
    file->Close();
    file.reset();
    CFile::Remove(m_strPath);
}

void BTJournal::Finish() {
    // Zeros over the header end the transaction (a journal with a damaged
    // header is discarded, never applied). The file stays for the next one,
    // which writes a new header and records with a new salt over it.
    const std::vector<BYTE> zeros(kHeaderSize, 0);
    m_pFile->Seek(0, CFile::begin);
    m_pFile->Write(zeros.data(), static_cast<UINT>(zeros.size()));
    m_pFile->Sync();
    const bool large = m_nEnd > kKeepLimit;
    EndTransaction();
    if (!large)
        return;
    // A large journal is not kept. The commit is durable already: a file
    // left by a failed removal holds nothing that would be applied.
    try {
        Remove();
        SyncFolderOf(m_strPath);
    } catch (const CException&) {
    }
}

void BTJournal::Close() {
    if (!m_pFile)
        return;
    if (IsActive()) {
        // A transaction that did not end: its journal stays for the next
        // open to roll back.
        m_pFile->Abort();
        m_pFile.reset();
        EndTransaction();
        return;
    }
    try {
        Remove();
        SyncFolderOf(m_strPath);
    } catch (const CException&) {
        // A journal whose header is zeros is harmless: the next open
        // discards it.
        m_pFile.reset();
    }
}

void BTJournal::Commit() {
    std::vector<BTPagedFile*> changed;
    for (auto it = m_files.rbegin(); it != m_files.rend(); ++it) {
        BTPagedFile* f = it->file;
        if (f->CFile::IsOpen() && f->IsWritable() && f->PrepareCommit())
            changed.push_back(f);
    }
    if (changed.empty() && !IsActive())
        return;
    if (g_enabled && !changed.empty()) {
        // Every image the writes below need, in one append and one sync.
        std::vector<Saved> places;
        CollectDirty(places);
        for (BTPagedFile* f : changed) {
            const int index = IndexOf(*f);
            if (!f->HeaderOnDiskIs(f->m_pendingHeader) && NeedsImage(index, 0))
                places.push_back({index, 0});
        }
        if (!places.empty())
            Append(places);
    }
    for (BTPagedFile* f : changed) f->WriteDirtyPages();
    for (BTPagedFile* f : changed) f->FitLength();
    for (BTPagedFile* f : changed) f->WritePendingHeader();
    for (BTPagedFile* f : changed) f->Sync();
    // The moment of the commit: the journal's header durably gone. A failure
    // here is reported with the transaction still open (Abort undoes it).
    if (IsActive())
        Finish();
    for (FileState& fs : m_files)
        if (fs.file->CFile::IsOpen())
            fs.file->MarkCommitted();
    assert(!IsActive());  // CLEAN
}

void BTJournal::Rollback() {
    for (FileState& fs : m_files) fs.file->DiscardBuffers();
    assert(!IsActive() || m_pFile);
    if (IsActive() && m_pFile) {
        ParsedHeader header;
        if (ParseHeader(*m_pFile, header)) {
            std::vector<std::unique_ptr<CFile>> opened;
            std::vector<CFile*> targets;
            for (std::size_t i = 0; i < m_files.size(); ++i) {
                BTPagedFile* f = m_files[i].file;
                if (f->CFile::IsOpen()) {
                    targets.push_back(f);
                    continue;
                }
                // A file closed meanwhile (or made in this transaction).
                auto raw = std::make_unique<CFile>();
                if (!raw->Open(f->GetPathName(), CFile::modeReadWrite | CFile::shareExclusive)) {
                    targets.push_back(nullptr);
                    opened.push_back(nullptr);
                    continue;
                }
                targets.push_back(raw.get());
                opened.push_back(std::move(raw));
            }
            ApplyRecords(*m_pFile, header, targets);
            opened.clear();
            for (std::size_t i = 0; i < m_files.size(); ++i) {
                if (header.lengths[i] >= 0)
                    continue;
                // The file did not exist at the last commit.
                BTPagedFile* f = m_files[i].file;
                if (f->CFile::IsOpen())
                    f->CFile::Abort();
                try {
                    if (CFile::Exists(f->GetPathName()))
                        CFile::Remove(f->GetPathName());
                } catch (const CException&) {
                }
            }
        }
        try {
            Remove();
        } catch (const CException&) {
            // The files are at their last commit: a journal left behind holds
            // only those images, and the next transaction overwrites it.
        }
    }
    for (FileState& fs : m_files) fs.file->ReloadCommitted();
    assert(!IsActive());  // CLEAN
}

bool BTJournal::Recover(const CString& journalPath, const std::vector<CString>& filePaths, CFileException* pError) {
    if (!CFile::Exists(journalPath))
        return true;
    CFile jf;
    if (!jf.Open(journalPath, CFile::modeReadWrite | CFile::shareExclusive, pError)) {
        if (pError != nullptr)
            pError->m_strFileName = journalPath;
        return false;
    }
    ParsedHeader header;
    if (ParseHeader(jf, header)) {
        std::vector<std::unique_ptr<CFile>> files;
        std::vector<CFile*> targets;
        for (std::size_t i = 0; i < filePaths.size() && i < static_cast<std::size_t>(header.fileCount); ++i) {
            const CString& path = filePaths[i];
            auto f = std::make_unique<CFile>();
            if (!CFile::Exists(path)) {
                targets.push_back(nullptr);  // made and lost, or never made: nothing to restore
                files.push_back(nullptr);
                continue;
            }
            if (!f->Open(path, CFile::modeReadWrite | CFile::shareExclusive, pError)) {
                if (pError != nullptr)
                    pError->m_strFileName = path;
                return false;
            }
            targets.push_back(f.get());
            files.push_back(std::move(f));
        }
        ApplyRecords(jf, header, targets);
        for (auto& f : files)
            if (f)
                f->Close();
        for (std::size_t i = 0; i < targets.size(); ++i)
            if (header.lengths[i] < 0 && CFile::Exists(filePaths[i]))
                CFile::Remove(filePaths[i]);
    }
    jf.Close();
    CFile::Remove(journalPath);
    return true;
}
