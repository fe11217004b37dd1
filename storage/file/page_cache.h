#pragma once
// The page cache: buffers of 2048-byte pages shared by every open paged file
// under one process-wide limit.
//
// Limits (these are behaviour, not tuning):
//   - at most 2047 buffers exist in all (about 4 MB of pages);
//   - each file has a limit (unlimited by default; 50 for a database's data
//     file). Eviction starts only once a file holds MORE than its limit, so
//     a file holds at most limit + 1 buffers (51 for the data file).
//
// Getting a buffer for an uncached page (BTPageCache::Acquire):
//   1. the asking file holds more than its limit: evict one;
//   2. else fewer than 2047 buffers exist: make a new one;
//   3. else evict one.
//   Nothing evictable (every buffer pinned): CMemoryException, and no buffer
//   was changed.
// Eviction walks the open paged files from the most recently used (the
// asking file, which GetPage moved to the head) and in each file its buffers
// from the least recently used end, taking the first unpinned buffer; a file
// without one is passed over. A dirty victim is written first when its file
// is open for writing, else dropped. So the asking file recycles its own
// least recently used buffer first and takes other files' buffers only when
// all its own are pinned.
//
// A buffer's states:
//
//           Acquire                 SetDirty()
//   POOL -----------> CLEAN <-------------------> DIRTY
//    ^                  |    BTPagedFile::WritePage  |
//    |                  |                            |
//    +------------------+----------------------------+
//      evicted (a dirty one written first when its file is writable),
//      or dropped by its file (WriteHeader after writing, ReleaseContents,
//      destruction)
//
//   PINNED (m_nPins > 0) is orthogonal: a pinned buffer is never evicted.
//   Users pin a buffer while they hold its address and unpin it when done;
//   an unpinned buffer's address may be reused by the next GetPage.
//
// Within a file, buffers are found through a hash map (page offset ->
// buffer); the most-recently-used list only gives the eviction order.
//
// Single-threaded: the cache is process-wide and assumes one thread.

#include <cassert>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/types.h"
#include "storage/file/paged_file_format.h"

class BTPagedFile;

// One cached page.
struct BTPageBuffer {
    BTPageBuffer* m_pPrev = nullptr;  // neighbour toward the most recently used end
    BTPageBuffer* m_pNext = nullptr;  // neighbour toward the least recently used end
    BTPagedFile* m_pFile = nullptr;   // the file holding it, null in the pool
    LONG m_page = 0;                  // file offset of the cached page
    bool m_bDirty = false;            // differs from the file
    bool m_bChecked = false;          // a tree verified its node layout since it was read
    int m_nPins = 0;                  // > 0: may not be evicted
    std::uint32_t m_nImageMark = 0;   // the savepoint that noted its image (paged_file.h) ...
    std::uint32_t m_nImageIndex = 0;  // ... and where the image is
    alignas(8) BYTE m_data[pagedfile::kPageSize];

    bool IsPinned() const { return m_nPins > 0; }
    void Pin() { ++m_nPins; }
    void Unpin() {
        assert(m_nPins > 0);
        --m_nPins;
    }
    void SetDirty() { m_bDirty = true; }
    BYTE* Data() { return m_data; }
    const BYTE* Data() const { return m_data; }
    // Page byte 2046, where the slot array of a node page begins.
    BYTE* SlotArray() { return m_data + pagedfile::kPageSize - 2; }
};

// The buffers one file holds: a list from most to least recently used and a
// map from page offset to buffer.
class BTFileBuffers {
public:
    BTFileBuffers();

    BTPageBuffer* Find(LONG page) const {
        auto it = m_map.find(page);
        return it == m_map.end() ? nullptr : it->second;
    }
    void AddHead(BTPageBuffer* buffer);
    void Remove(BTPageBuffer* buffer);
    void MoveToHead(BTPageBuffer* buffer);
    BTPageBuffer* Head() const { return m_pHead; }
    BTPageBuffer* Tail() const { return m_pTail; }
    int Count() const { return m_nCount; }
    int Limit() const { return m_nLimit; }
    void SetLimit(int limit) { m_nLimit = limit; }

private:
    BTPageBuffer* m_pHead = nullptr;  // most recently used
    BTPageBuffer* m_pTail = nullptr;  // least recently used
    int m_nCount = 0;
    int m_nLimit;
    std::unordered_map<LONG, BTPageBuffer*> m_map;
};

class BTPageCache {
public:
    static constexpr int kGlobalLimit = 2047;

    static BTPageCache& Get();

    // Buffers attached to files now.
    int GetBufferCount() const { return m_nBuffers; }

    // The list of open paged files, most recently used first.
    void EnterFile(BTPagedFile* file);  // at the head; moved there when already in
    void LeaveFile(BTPagedFile* file);
    void MoveFileToHead(BTPagedFile* file);
    bool HasFile(const BTPagedFile* file) const;
    BTPagedFile* FirstFile() const { return m_pFirstFile; }

    // A buffer for the asking file (rules above), not yet attached to it.
    BTPageBuffer* Acquire(BTPagedFile* asking);
    // Attaches a buffer to a file's list and counts it.
    void Attach(BTPagedFile* file, BTPageBuffer* buffer, LONG page);
    // Detaches a buffer from its file and returns it to the pool.
    void Release(BTPageBuffer* buffer);

    // Checks that the counts agree with the lists (debug aid and tests).
    bool TEST_IsConsistent() const;

    ~BTPageCache();

private:
    BTPageCache() = default;
    BTPageBuffer* Evict();
    void Detach(BTPageBuffer* buffer);

    BTPagedFile* m_pFirstFile = nullptr;
    int m_nBuffers = 0;
    std::vector<BTPageBuffer*> m_pool;
};
