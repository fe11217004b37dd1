/*
 * Keeps each file as a shared node that the path map and the open handles both point to, so
 * renaming or removing a path changes the map and leaves the handles working. OpenWithMode finds
 * or makes the node, checks it against the opens recorded there, and returns a handle that records
 * itself and does the reading, writing and locking. Results are errno values, with 0 for success.
 * Handles refer back to the file system for the capacity check, so it must outlive any handle that
 * still writes or resizes. Nothing here synchronises threads.
 */
#include "platform/core/mem_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/core/file.h"

namespace {

constexpr std::uint64_t kUnlimited = ~std::uint64_t{0};

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives the empty
// string, which the constructor registers as a folder.
CString ParentOf(const CString& path) {
    const auto slash = path.rfind('/');
    if (slash == CString::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void Now(std::int64_t& sec, std::int64_t& nsec) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    sec = ts.tv_sec;
    nsec = ts.tv_nsec;
}

}  // namespace

// The state of one file, shared by its handles. The owner pointers in opens and locks are handle
// addresses used as identities, so a handle must take its entries out before it goes away.
struct CMemFileSystem::Node {
    std::vector<BYTE> data;
    std::int64_t mtime = 0, mtimeNsec = 0;
    UINT mode = 0644;
    struct Open {
        const void* owner;
        UINT access, deny;
    };
    std::vector<Open> opens;
    struct Lock {
        const void* owner;
        std::uint64_t pos, n;
    };
    std::vector<Lock> locks;
    void Touch() { Now(mtime, mtimeNsec); }
};

class CMemFileHandle final : public IFileHandle {
public:
    // A read-write open equals neither modeRead nor modeWrite and so gets both permissions. The
    // entry pushed here is what later opens of the node are checked against.
    CMemFileHandle(CMemFileSystem& fs, std::shared_ptr<CMemFileSystem::Node> node, UINT flags)
        : m_fs(fs), m_node(std::move(node)), m_bReadable((flags & CFile::modeMask) != CFile::modeWrite),
          m_bWritable((flags & CFile::modeMask) != CFile::modeRead) {
        m_node->opens.push_back({this, ShareAccessOf(flags), ShareDenyOf(flags)});
    }
    ~CMemFileHandle() override { Close(); }

    int Read(std::uint64_t offset, void* buf, std::size_t n, std::size_t& nDone) override {
        nDone = 0;
        if (!m_node || !m_bReadable) return EBADF;
        const auto& d = m_node->data;
        // Reading at or past the end succeeds with nDone 0, which is how a caller sees the end of
        // the file.
        if (offset >= d.size()) return 0;
        nDone = static_cast<std::size_t>(std::min<std::uint64_t>(n, d.size() - offset));
        if (nDone > 0) std::memcpy(buf, d.data() + offset, nDone);
        return 0;
    }

    int Write(std::uint64_t offset, const void* buf, std::size_t n, std::size_t& nDone) override {
        nDone = 0;
        if (!m_node || !m_bWritable) return EBADF;
        if (n == 0) return 0;
        auto& d = m_node->data;
        const std::uint64_t end = offset + n;
        if (end > d.size()) {
            // Growth is measured from the old end, so a gap before offset uses up capacity too.
            // Writes inside the present size skip this check and work even on a full file system.
            const std::uint64_t used = m_fs.UsedBytes();
            const std::uint64_t grow = end - d.size();
            if (m_fs.m_nCapacity != kUnlimited && used + grow > m_fs.m_nCapacity) {
                // Example: capacity 100, 90 bytes used, this file 20 long, 30 bytes written at
                // offset 15. The end would be 45, growth 25 and room 10, so availEnd is 30 and 15
                // bytes are written: 5 over old data and 10 new.
                const std::uint64_t room = m_fs.m_nCapacity > used ? m_fs.m_nCapacity - used : 0;
                // A short write of what fits, or ENOSPC when nothing does.
                const std::uint64_t availEnd = d.size() + room;
                if (offset >= availEnd) return ENOSPC;
                const std::size_t fits = static_cast<std::size_t>(availEnd - offset);
                d.resize(static_cast<std::size_t>(offset + fits));
                std::memcpy(d.data() + offset, buf, fits);
                nDone = fits;
                m_node->Touch();
                return 0;
            }
            // resize fills any gap between the old end and offset with zeros.
            d.resize(static_cast<std::size_t>(end));
        }
        std::memcpy(d.data() + offset, buf, n);
        nDone = n;
        m_node->Touch();
        return 0;
    }

    int GetSize(std::uint64_t& size) override {
        size = 0;
        if (!m_node) return EBADF;
        size = m_node->data.size();
        return 0;
    }

    int SetSize(std::uint64_t size) override {
        if (!m_node || !m_bWritable) return EBADF;
        auto& d = m_node->data;
        // Testing size > d.size() first keeps the subtraction from wrapping and lets a file shrink
        // even when the capacity is exceeded. Unlike Write, this does all or nothing.
        if (size > d.size() && m_fs.m_nCapacity != kUnlimited &&
            m_fs.UsedBytes() + (size - d.size()) > m_fs.m_nCapacity) {
            return ENOSPC;
        }
        d.resize(static_cast<std::size_t>(size));
        m_node->Touch();
        return 0;
    }

    int Sync() override { return m_node ? 0 : EBADF; }

    int Stat(FileInfo& info) override {
        info = FileInfo{};
        if (!m_node) return EBADF;
        info.bExists = true;
        info.nSize = m_node->data.size();
        info.nMtime = m_node->mtime;
        info.nMtimeNsec = m_node->mtimeNsec;
        info.nMode = m_node->mode;
        info.nDevice = 1;
        // The node's address serves as the inode number. CMemFileSystem::Stat reports the same
        // value, so a handle and a path can be matched, and the number survives a rename.
        info.nInode = reinterpret_cast<std::uintptr_t>(m_node.get());
        return 0;
    }

    int LockRange(std::uint64_t pos, std::uint64_t n) override {
        if (!m_node) return EBADF;
        for (const auto& l : m_node->locks) {
            // Ranges are half-open, so neighbours do not clash: with 10 to 14 locked, a request at
            // 15 passes. A handle's own locks never conflict, and locking a range twice stores two
            // entries.
            if (l.owner != this && pos < l.pos + l.n && l.pos < pos + n) return EAGAIN;
        }
        m_node->locks.push_back({this, pos, n});
        return 0;
    }

    int UnlockRange(std::uint64_t pos, std::uint64_t n) override {
        if (!m_node) return EBADF;
        auto& locks = m_node->locks;
        // The range must match a stored lock exactly; part of a lock cannot be released. One entry
        // is removed per call.
        const auto it = std::find_if(locks.begin(), locks.end(), [&](const auto& l) {
            return l.owner == this && l.pos == pos && l.n == n;
        });
        if (it == locks.end()) return ENOLCK;
        locks.erase(it);
        return 0;
    }

    // The entries must go before the pointer is reset, because that may destroy the node. A second
    // call returns EBADF, which makes the destructor's call harmless after an explicit Close.
    int Close() override {
        if (!m_node) return EBADF;
        std::erase_if(m_node->opens, [this](const auto& o) { return o.owner == this; });
        std::erase_if(m_node->locks, [this](const auto& l) { return l.owner == this; });
        m_node.reset();
        return 0;
    }

private:
    CMemFileSystem& m_fs;
    std::shared_ptr<CMemFileSystem::Node> m_node;
    bool m_bReadable, m_bWritable;
};

CMemFileSystem::CMemFileSystem() : m_nCapacity(kUnlimited) {
    m_folders.insert("/");
    m_folders.insert("");
}

CMemFileSystem::~CMemFileSystem() = default;

// Counts the files reachable by path; a removed file stops counting at once, even while handles
// keep its bytes.
std::uint64_t CMemFileSystem::UsedBytes() const {
    std::uint64_t used = 0;
    for (const auto& [path, node] : m_files) used += node->data.size();
    return used;
}

int CMemFileSystem::OpenWithMode(const CString& path, UINT nOpenFlags, UINT nCreateMode,
                                 std::unique_ptr<IFileHandle>& out) {
    out.reset();
    if ((nOpenFlags & CFile::modeMask) == CFile::modeMask) return EINVAL;
    if (m_folders.count(path) != 0) return EISDIR;
    auto it = m_files.find(path);
    if (it == m_files.end()) {
        if (!(nOpenFlags & CFile::modeCreate)) return ENOENT;
        const CString parent = ParentOf(path);
        // A parent that exists as a file gives ENOTDIR, a missing one ENOENT.
        if (m_folders.count(parent) == 0) return m_files.count(parent) != 0 ? ENOTDIR : ENOENT;
        auto node = std::make_shared<Node>();
        node->Touch();
        // For example, 0666 becomes 0644.
        node->mode = nCreateMode & 07777 & ~UINT{022};
        it = m_files.emplace(path, std::move(node)).first;
    }
    Node& node = *it->second;
    const UINT access = ShareAccessOf(nOpenFlags), deny = ShareDenyOf(nOpenFlags);
    // The check runs both ways: an earlier open may deny what this one wants, and this one may
    // deny what an earlier one already has. A node just created has no opens and passes.
    for (const auto& o : node.opens) {
        if ((o.deny & access) != 0 || (deny & o.access) != 0) return EBUSY;
    }
    // Truncation waits until the share check has passed, so a refused open leaves the bytes alone.
    // An empty file is skipped and keeps its time.
    if ((nOpenFlags & CFile::modeCreate) && !(nOpenFlags & CFile::modeNoTruncate) && !node.data.empty()) {
        node.data.clear();
        node.Touch();
    }
    out = std::make_unique<CMemFileHandle>(*this, it->second, nOpenFlags);
    return 0;
}

int CMemFileSystem::Remove(const CString& path) {
    if (m_folders.count(path) != 0) return EISDIR;
    return m_files.erase(path) != 0 ? 0 : ENOENT;
}

int CMemFileSystem::RenameNoReplace(const CString& from, const CString& to) {
    // The target is tested first, so renaming an existing file to its own name gives EEXIST.
    if (m_files.count(to) != 0 || m_folders.count(to) != 0) return EEXIST;
    const auto it = m_files.find(from);
    if (it == m_files.end()) return m_folders.count(from) != 0 ? EXDEV : ENOENT;
    if (m_folders.count(ParentOf(to)) == 0) return ENOENT;
    auto node = std::move(it->second);
    m_files.erase(it);
    m_files.emplace(to, std::move(node));
    return 0;
}

int CMemFileSystem::ReplaceFile(const CString& from, const CString& to) {
    if (m_folders.count(to) != 0) return EISDIR;
    const auto it = m_files.find(from);
    if (it == m_files.end()) return m_folders.count(from) != 0 ? EXDEV : ENOENT;
    if (m_folders.count(ParentOf(to)) == 0) return ENOENT;
    // Placed after the lookup, so replacing a missing file with itself still reports ENOENT.
    if (from == to) return 0;
    // Open handles of the replaced file keep its node.
    auto node = std::move(it->second);
    m_files.erase(it);
    // Assignment through the index overwrites an existing entry, where emplace would leave the old
    // node in place.
    m_files[to] = std::move(node);
    return 0;
}

int CMemFileSystem::Stat(const CString& path, FileInfo& info) {
    info = FileInfo{};
    if (m_folders.count(path) != 0) {
        info.bExists = true;
        info.bDirectory = true;
        info.nMode = 0700;
        return 0;
    }
    const auto it = m_files.find(path);
    if (it == m_files.end()) return ENOENT;
    info.bExists = true;
    info.bRegular = true;
    info.nSize = it->second->data.size();
    info.nMtime = it->second->mtime;
    info.nMtimeNsec = it->second->mtimeNsec;
    info.nMode = it->second->mode;
    info.nDevice = 1;
    info.nInode = reinterpret_cast<std::uintptr_t>(it->second.get());
    return 0;
}

int CMemFileSystem::ListFolder(const CString& path, CStringArray& names) {
    names.clear();
    if (m_folders.count(path) == 0) return m_files.count(path) != 0 ? ENOTDIR : ENOENT;
    // Picks direct children only. "/" and the empty path are their own parents and must be
    // excluded by name. For a bare name rfind returns npos, and adding 1 wraps to 0, which keeps
    // the whole name.
    auto add = [&](const CString& p) {
        if (p != path && !p.empty() && p != "/" && ParentOf(p) == path) names.push_back(p.substr(p.rfind('/') + 1));
    };
    for (const auto& [p, node] : m_files) add(p);
    for (const auto& p : m_folders) add(p);
    std::sort(names.begin(), names.end());
    return 0;
}

int CMemFileSystem::SyncFolder(const CString& path) {
    if (m_folders.count(path) == 0) return m_files.count(path) != 0 ? ENOTDIR : ENOENT;
    ++m_folderSyncs[path];
    return 0;
}

int CMemFileSystem::MakeFolder(const CString& path, UINT) {
    if (m_folders.count(path) != 0 || m_files.count(path) != 0) return EEXIST;
    const CString parent = ParentOf(path);
    if (m_folders.count(parent) == 0) return m_files.count(parent) != 0 ? ENOTDIR : ENOENT;
    m_folders.insert(path);
    return 0;
}

int CMemFileSystem::RemoveFolder(const CString& path) {
    if (path == "/" || path.empty()) return EBUSY;
    if (m_folders.count(path) == 0) return m_files.count(path) != 0 ? ENOTDIR : ENOENT;
    CStringArray names;
    ListFolder(path, names);
    if (!names.empty()) return ENOTEMPTY;
    m_folders.erase(path);
    return 0;
}

int CMemFileSystem::FreeSpace(const CString& path, std::uint64_t& bytes) {
    bytes = 0;
    FileInfo info;
    if (Stat(path, info) != 0) return ENOENT;
    if (m_nCapacity == kUnlimited) {
        // Unlimited capacity is reported as 2^40 bytes, a finite figure callers can calculate
        // with.
        bytes = std::uint64_t{1} << 40;
    } else {
        const std::uint64_t used = UsedBytes();
        // The capacity can be set below what is already stored, so the difference is held at 0
        // instead of wrapping.
        bytes = m_nCapacity > used ? m_nCapacity - used : 0;
    }
    return 0;
}

bool CMemFileSystem::CanWriteFolder(const CString& path) {
    FileInfo info;
    return Stat(path, info) == 0 && info.bDirectory;
}

int CMemFileSystem::MakeTempFile(const CString& prefix, CString& path) {
    path.clear();
    if (prefix.find('/') != CString::npos) return EINVAL;
    if (m_folders.count("/tmp") == 0) m_folders.insert("/tmp");
    for (;;) {
        char suffix[16];
        const unsigned n = ++m_nTempCounter;
        // Writes the counter in base 32, lowest digit first: 1 gives "100000" and 33 gives
        // "110000". Six digits hold 30 bits, after which suffixes repeat, and the loop passes over
        // names already taken.
        for (int k = 0; k < 6; ++k) suffix[k] = "0123456789abcdefghijklmnopqrstuv"[(n >> (5 * k)) & 31];
        suffix[6] = '\0';
        CString candidate = "/tmp/" + prefix + suffix;
        if (m_files.count(candidate) == 0 && m_folders.count(candidate) == 0) {
            auto node = std::make_shared<Node>();
            node->Touch();
            node->mode = 0600;
            m_files.emplace(candidate, std::move(node));
            path = std::move(candidate);
            return 0;
        }
    }
}

const std::vector<BYTE>* CMemFileSystem::TEST_GetBytes(const CString& path) const {
    const auto it = m_files.find(path);
    return it == m_files.end() ? nullptr : &it->second->data;
}

// Plants the file without checking parent folder, share modes or capacity. An existing node is
// reused, so open handles see the new bytes and the mode stays.
void CMemFileSystem::TEST_SetBytes(const CString& path, std::vector<BYTE> bytes) {
    auto& node = m_files[path];
    if (!node) node = std::make_shared<Node>();
    node->data = std::move(bytes);
    node->Touch();
}

void CMemFileSystem::TEST_SetCapacity(std::uint64_t bytes) {
    m_nCapacity = bytes;
}

int CMemFileSystem::TEST_GetFolderSyncCount(const CString& path) const {
    const auto it = m_folderSyncs.find(path);
    return it == m_folderSyncs.end() ? 0 : it->second;
}
