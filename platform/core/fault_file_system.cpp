/*
 * Wraps another file system and makes chosen writes, syncs and opens fail, or plays a crash that
 * puts files back to their last synced contents. Before a file first changes after a sync, its
 * bytes are kept in m_images under its path; a successful sync drops that image, and Crash writes
 * the remaining ones back. The handles share the wrapper's counters, crash flag and images, and
 * enter themselves in a registry through which a crash drops their base handles and a move renames
 * their paths. After a crash, file operations fail until Reset.
 */
#include "platform/core/fault_file_system.h"

#include <algorithm>
#include <set>
#include <string>

#include "platform/core/file.h"

namespace {

// Reads a whole file through an open handle.
bool ReadAll(IFileHandle& h, std::vector<BYTE>& out) {
    std::uint64_t size = 0;
    if (h.GetSize(size) != 0) return false;
    out.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    // An empty file counts as read without a Read call. A short read counts as failure, so a
    // partial image is not kept.
    return out.empty() || (h.Read(0, out.data(), out.size(), done) == 0 && done == out.size());
}

}  // namespace

// An open file of the wrapper. It asks the wrapper whether a write or sync may go ahead, keeps the
// file's image before a change, and then passes the call to the base handle.
class CFaultFileHandle final : public IFileHandle {
public:
    CFaultFileHandle(CFaultFileSystem& fs, std::unique_ptr<IFileHandle> base, CString path)
        : m_fs(fs), m_base(std::move(base)), m_path(std::move(path)) {
        Registry().insert(this);
    }
    ~CFaultFileHandle() override { Registry().erase(this); }

    int Read(std::uint64_t offset, void* buf, std::size_t n, std::size_t& nDone) override {
        nDone = 0;
        if (m_fs.m_bCrashed || !m_base) return EIO;
        return m_base->Read(offset, buf, n, nDone);
    }

    // The write is counted before anything else happens, so one that fails outright changes no
    // bytes and takes no image. A partial failure writes the first half and still returns the
    // error: of 10 bytes, 5 reach the base file and nDone tells how many were written.
    int Write(std::uint64_t offset, const void* buf, std::size_t n, std::size_t& nDone) override {
        nDone = 0;
        if (m_fs.m_bCrashed || !m_base) return EIO;
        bool bPartial = false;
        const int err = m_fs.CheckWrite(bPartial);
        if (err != 0 && !bPartial) return err;
        KeepImage();
        m_fs.Note("write " + m_path + " " + std::to_string(offset));
        if (bPartial) {
            std::size_t ignored = 0;
            m_base->Write(offset, buf, n / 2, ignored);
            nDone = ignored;
            return err;
        }
        return m_base->Write(offset, buf, n, nDone);
    }

    int GetSize(std::uint64_t& size) override {
        size = 0;
        if (m_fs.m_bCrashed || !m_base) return EIO;
        return m_base->GetSize(size);
    }

    int SetSize(std::uint64_t size) override {
        if (m_fs.m_bCrashed || !m_base) return EIO;
        // Cutting a file loses bytes just as overwriting does, so the image must be taken first.
        KeepImage();
        m_fs.Note("cut " + m_path + " " + std::to_string(size));
        return m_base->SetSize(size);
    }

    // The image is dropped only after the base sync succeeded. After a failed sync, a later crash
    // still takes the file back to its earlier contents.
    int Sync() override {
        if (m_fs.m_bCrashed || !m_base) return EIO;
        bool bCrash = false;
        const int err = m_fs.CheckSync(bCrash);
        if (bCrash) {
            m_fs.Crash();
            return EIO;
        }
        if (err != 0) return err;
        const int e = m_base->Sync();
        if (e == 0) {
            m_fs.Note("sync " + m_path);
            m_fs.Synced(m_path);
        }
        return e;
    }

    int Stat(FileInfo& info) override {
        info = FileInfo{};
        if (m_fs.m_bCrashed || !m_base) return EIO;
        return m_base->Stat(info);
    }

    int LockRange(std::uint64_t pos, std::uint64_t n) override {
        if (m_fs.m_bCrashed || !m_base) return EIO;
        return m_base->LockRange(pos, n);
    }

    int UnlockRange(std::uint64_t pos, std::uint64_t n) override {
        if (m_fs.m_bCrashed || !m_base) return EIO;
        return m_base->UnlockRange(pos, n);
    }

    // Gives EBADF on a second Close, and also after a crash, because the crash has already dropped
    // the base handle.
    int Close() override {
        if (!m_base) return EBADF;
        const int err = m_base->Close();
        m_base.reset();
        return m_fs.m_bCrashed ? EIO : err;
    }

    // The crash drops the base handle (and its locks) before restoring.
    void Drop() { m_base.reset(); }

    // One set serves the handles of every wrapper in the process, so code that walks it must
    // compare m_fs before touching a handle.
    static std::set<CFaultFileHandle*>& Registry() {
        static std::set<CFaultFileHandle*> handles;
        return handles;
    }

    CFaultFileSystem& m_fs;
    // Null once the handle was closed or dropped.
    std::unique_ptr<IFileHandle> m_base;
    // The key into m_images. MoveFile changes it when the file is renamed while open.
    CString m_path;

private:
    // Keeps the first image only: a second write before a sync must not replace the synced bytes
    // with unsynced ones. It reads through the handle itself, which therefore needs read access.
    void KeepImage() {
        if (m_fs.m_images.count(m_path) != 0) return;
        std::vector<BYTE> bytes;
        if (ReadAll(*m_base, bytes)) m_fs.m_images.emplace(m_path, std::move(bytes));
    }
};

CFaultFileSystem::CFaultFileSystem(IFileSystem& base) : m_base(base) {}

CFaultFileSystem::~CFaultFileSystem() {
    // Handles that outlive the wrapper keep working on the base file system
    // only through their own base handle; they must not call back.
    for (CFaultFileHandle* h : CFaultFileHandle::Registry()) {
        if (&h->m_fs == this) h->Drop();
    }
}

// Counts n from now, not from the start: after 4 writes, n = 2 sets nAt to 6. With n at 0 or below
// the fault is switched off. A new call replaces the previous write fault.
void CFaultFileSystem::FailWrite(int n, int err, bool bPartial, bool bSticky) {
    m_write = Fault{n > 0 ? m_nWrites + n : 0, err, bPartial, bSticky};
}

void CFaultFileSystem::FailSync(int n, int err) {
    m_sync = Fault{n > 0 ? m_nSyncs + n : 0, err, false, false};
}

void CFaultFileSystem::FailOpen(int n, int err) {
    m_open = Fault{n > 0 ? m_nOpens + n : 0, err, false, false};
}

// Kept apart from the FailSync fault, so both can be set at once.
void CFaultFileSystem::CrashAtSync(int n) {
    m_crashSync = Fault{n > 0 ? m_nSyncs + n : 0, EIO, false, false};
}

namespace {
// With at = 3, the third call fires; the fourth and later ones fire only when sticky. An at of 0
// does not fire.
bool Fires(int count, int at, bool sticky) {
    return at > 0 && (count == at || (sticky && count > at));
}
}  // namespace

int CFaultFileSystem::CheckWrite(bool& bPartial) {
    bPartial = false;
    ++m_nWrites;
    if (Fires(m_nWrites, m_write.nAt, m_write.bSticky)) {
        bPartial = m_write.bPartial;
        return m_write.nErr;
    }
    return 0;
}

// File and folder syncs share this counter. When a crash and a plain failure are set for the same
// sync, the crash wins.
int CFaultFileSystem::CheckSync(bool& bCrash) {
    ++m_nSyncs;
    bCrash = Fires(m_nSyncs, m_crashSync.nAt, false);
    if (bCrash) return EIO;
    return Fires(m_nSyncs, m_sync.nAt, false) ? m_sync.nErr : 0;
}

// An entry without bytes (nullopt) means that the file did not exist, and tells Crash to remove
// it. An entry already present is left alone, as it holds the older, synced state.
void CFaultFileSystem::RememberImage(const CString& path) {
    if (m_images.count(path) != 0) return;
    FileInfo info;
    if (m_base.Stat(path, info) != 0 || !info.bExists) {
        m_images.emplace(path, std::nullopt);
        return;
    }
    std::unique_ptr<IFileHandle> h;
    if (m_base.Open(path, CFile::modeRead | CFile::shareDenyNone, h) != 0) return;
    std::vector<BYTE> bytes;
    if (ReadAll(*h, bytes)) m_images.emplace(path, std::move(bytes));
}

// The next change then takes a fresh image. For a new file this also drops the nullopt entry, so
// its creation survives a crash without a folder sync.
void CFaultFileSystem::Synced(const CString& path) {
    m_images.erase(path);
}

// The restore works on m_base directly, since calls through the wrapper already fail once
// m_bCrashed is set.
void CFaultFileSystem::Crash() {
    if (m_bCrashed) return;
    m_bCrashed = true;
    for (CFaultFileHandle* h : CFaultFileHandle::Registry()) {
        if (&h->m_fs == this) h->Drop();
    }
    for (auto& [path, image] : m_images) {
        if (!image) {
            m_base.Remove(path);
            continue;
        }
        std::unique_ptr<IFileHandle> h;
        if (m_base.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone, h) != 0) continue;
        std::size_t done = 0;
        if (!image->empty()) h->Write(0, image->data(), image->size(), done);
        h->SetSize(image->size());
        h->Close();
    }
    m_images.clear();
}

// Handles dropped by the crash stay dead and must be opened again. Read-only folders and recorded
// create modes are kept.
void CFaultFileSystem::Reset() {
    m_bCrashed = false;
    m_nWrites = m_nSyncs = m_nOpens = 0;
    m_write = m_sync = m_open = m_crashSync = Fault{};
}

void CFaultFileSystem::MakeReadOnly(const CString& folder) {
    // Trailing slashes go, since IsReadOnly expects the folder name to end at its last letter:
    // "/data//" becomes "/data", while "/" stays.
    CString f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    m_readOnly.push_back(f);
}

bool CFaultFileSystem::IsReadOnly(const CString& path) const {
    for (const CString& f : m_readOnly) {
        if (path.compare(0, f.size(), f) != 0) continue;
        // The prefix must end at a folder boundary: "/data" covers "/data" and "/data/x" but not
        // "/database". The root needs its own test because its slash is already part of the
        // prefix.
        if (path.size() == f.size() || path[f.size()] == '/' || f == "/") return true;
    }
    return false;
}

bool CFaultFileSystem::CanWriteFolder(const CString& path) {
    if (m_bCrashed || IsReadOnly(path)) return false;
    return m_base.CanWriteFolder(path);
}

// Modes are recorded under the name a file was created with; MoveFile and Remove leave them there.
// Gives 0 for a path with no record.
UINT CFaultFileSystem::GetCreateMode(const CString& path) const {
    const auto it = m_createModes.find(path);
    return it == m_createModes.end() ? 0 : it->second;
}

int CFaultFileSystem::OpenWithMode(const CString& path, UINT nOpenFlags, UINT nCreateMode,
                                   std::unique_ptr<IFileHandle>& out) {
    out.reset();
    if (m_bCrashed) return EIO;
    // Opens refused below for a read-only folder count too, which matters when choosing n for
    // FailOpen.
    ++m_nOpens;
    if (Fires(m_nOpens, m_open.nAt, false)) return m_open.nErr;
    UINT flags = nOpenFlags;
    const bool bWrites = (flags & CFile::modeMask) != CFile::modeRead;
    if ((bWrites || (flags & CFile::modeCreate)) && IsReadOnly(path)) return EACCES;
    // Write-only opens read too, so that the synced image can be kept.
    if ((flags & CFile::modeMask) == CFile::modeWrite) flags = (flags & ~CFile::modeMask) | CFile::modeReadWrite;
    // A truncating or creating open changes the file: keep its image first.
    bool bNew = false;
    if (bWrites && (flags & CFile::modeCreate)) {
        FileInfo info;
        // Must be found out before the base open, after which the file exists either way.
        bNew = m_base.Stat(path, info) != 0 || !info.bExists;
        RememberImage(path);
    }
    std::unique_ptr<IFileHandle> base;
    const int err = m_base.OpenWithMode(path, flags, nCreateMode, base);
    if (err != 0) return err;
    if (bNew) {
        m_createModes[path] = nCreateMode;
        Note("create " + path);
    }
    out = std::make_unique<CFaultFileHandle>(*this, std::move(base), path);
    return 0;
}

int CFaultFileSystem::Remove(const CString& path) {
    if (m_bCrashed) return EIO;
    if (IsReadOnly(path)) return EACCES;
    const int err = m_base.Remove(path);
    if (err == 0) {
        // A removal counts as durable at once: without its image the file does not come back in a
        // crash.
        m_images.erase(path);
        Note("remove " + path);
    }
    return err;
}

int CFaultFileSystem::RenameNoReplace(const CString& from, const CString& to) {
    return MoveFile(from, to, false);
}

int CFaultFileSystem::ReplaceFile(const CString& from, const CString& to) { return MoveFile(from, to, true); }

// Moves the file's image along with its name. If a new "a.tmp" replaces "a" without having been
// synced, its nullopt entry moves to "a", and a crash then removes "a".
int CFaultFileSystem::MoveFile(const CString& from, const CString& to, bool bReplace) {
    if (m_bCrashed) return EIO;
    if (IsReadOnly(from) || IsReadOnly(to)) return EACCES;
    const int err = bReplace ? m_base.ReplaceFile(from, to) : m_base.RenameNoReplace(from, to);
    // Moving a file onto itself must stop here, or the erase below would drop its own image.
    if (err != 0 || from == to) return err;
    Note((bReplace ? "replace " : "rename ") + from + " " + to);
    // A replaced file is gone for good (renames are durable when they
    // return); the moved one keeps its synced image under its new name.
    m_images.erase(to);
    const auto it = m_images.find(from);
    if (it != m_images.end()) {
        auto image = std::move(it->second);
        m_images.erase(it);
        m_images[to] = std::move(image);
    }
    // Open handles follow the new name, so that their later writes and syncs find the moved image.
    for (CFaultFileHandle* h : CFaultFileHandle::Registry()) {
        if (&h->m_fs != this) continue;
        if (h->m_path == to) h->m_path = CString();  // the replaced file has no name now
        else if (h->m_path == from) h->m_path = to;
    }
    return 0;
}

int CFaultFileSystem::Stat(const CString& path, FileInfo& info) {
    // As in the other queries, the result is cleared before the crash test, so a failed call
    // leaves no old values with the caller.
    info = FileInfo{};
    if (m_bCrashed) return EIO;
    return m_base.Stat(path, info);
}

int CFaultFileSystem::ResolvePath(const CString& path, CString& resolved) {
    resolved.clear();
    if (m_bCrashed) return EIO;
    return m_base.ResolvePath(path, resolved);
}

int CFaultFileSystem::ListFolder(const CString& path, CStringArray& names) {
    names.clear();
    if (m_bCrashed) return EIO;
    return m_base.ListFolder(path, names);
}

// Can fail or crash like a file sync, but drops no images: unsynced file contents stay unsynced.
int CFaultFileSystem::SyncFolder(const CString& path) {
    if (m_bCrashed) return EIO;
    bool bCrash = false;
    const int err = CheckSync(bCrash);
    if (bCrash) {
        Crash();
        return EIO;
    }
    if (err != 0) return err;
    const int e = m_base.SyncFolder(path);
    if (e == 0) Note("syncfolder " + path);
    return e;
}

// Folders get no image, so a crash does not undo making or removing one.
int CFaultFileSystem::MakeFolder(const CString& path, UINT nMode) {
    if (m_bCrashed) return EIO;
    if (IsReadOnly(path)) return EACCES;
    return m_base.MakeFolder(path, nMode);
}

int CFaultFileSystem::RemoveFolder(const CString& path) {
    if (m_bCrashed) return EIO;
    if (IsReadOnly(path)) return EACCES;
    return m_base.RemoveFolder(path);
}

int CFaultFileSystem::FreeSpace(const CString& path, std::uint64_t& bytes) {
    bytes = 0;
    if (m_bCrashed) return EIO;
    return m_base.FreeSpace(path, bytes);
}

// Goes straight to the base: it is not counted as an open, not checked against the read-only
// folders, and adds no image.
int CFaultFileSystem::MakeTempFile(const CString& prefix, CString& path) {
    path.clear();
    if (m_bCrashed) return EIO;
    return m_base.MakeTempFile(prefix, path);
}
