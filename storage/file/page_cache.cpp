/*
 * Lends page buffers to paged files and takes them back, with two intrusive lists deciding who
 * loses one: files by recent use, and each file's buffers by recent use. A miss runs Acquire, then
 * Attach; until Attach the buffer belongs to no list and no count. Eviction and Release both go
 * through Detach, the one place that undoes Attach. Callers move the asking file to the head
 * before Acquire, since the search for a victim starts there.
 */
#include "storage/file/page_cache.h"

#include <limits>
#include <new>

#include "platform/core/exceptions.h"
#include "storage/file/paged_file.h"

// ---------------------------------------------------------------------------
// BTFileBuffers

BTFileBuffers::BTFileBuffers() : m_nLimit(std::numeric_limits<std::int32_t>::max()) {
    m_map.reserve(64);
}

void BTFileBuffers::AddHead(BTPageBuffer* buffer) {
    buffer->m_pPrev = nullptr;
    buffer->m_pNext = m_pHead;
    if (m_pHead)
        m_pHead->m_pPrev = buffer;
    m_pHead = buffer;
    if (!m_pTail)
        m_pTail = buffer;
    ++m_nCount;
    // emplace keeps an existing entry, so a second buffer for the same page would be listed but
    // never found; callers look the page up first.
    m_map.emplace(buffer->m_page, buffer);
}

void BTFileBuffers::Remove(BTPageBuffer* buffer) {
    if (buffer->m_pPrev)
        buffer->m_pPrev->m_pNext = buffer->m_pNext;
    else
        m_pHead = buffer->m_pNext;
    if (buffer->m_pNext)
        buffer->m_pNext->m_pPrev = buffer->m_pPrev;
    else
        m_pTail = buffer->m_pPrev;
    buffer->m_pPrev = buffer->m_pNext = nullptr;
    --m_nCount;
    // The key is read from the buffer, so m_page must not change while the buffer is listed.
    m_map.erase(buffer->m_page);
}

void BTFileBuffers::MoveToHead(BTPageBuffer* buffer) {
    if (buffer == m_pHead)
        return;
    // Unlink (it has a previous neighbour since it is not the head) ...
    buffer->m_pPrev->m_pNext = buffer->m_pNext;
    if (buffer->m_pNext)
        buffer->m_pNext->m_pPrev = buffer->m_pPrev;
    else
        m_pTail = buffer->m_pPrev;
    // ... and put it first.
    buffer->m_pPrev = nullptr;
    buffer->m_pNext = m_pHead;
    m_pHead->m_pPrev = buffer;
    m_pHead = buffer;
}

// ---------------------------------------------------------------------------
// BTPageCache

BTPageCache& BTPageCache::Get() {
    static BTPageCache cache;
    return cache;
}

BTPageCache::~BTPageCache() {
    for (BTPageBuffer* b : m_pool)
        delete b;
}

void BTPageCache::EnterFile(BTPagedFile* file) {
    if (file->m_bInOpenList) {
        MoveFileToHead(file);
        return;
    }
    file->m_pPrevOpen = nullptr;
    file->m_pNextOpen = m_pFirstFile;
    if (m_pFirstFile)
        m_pFirstFile->m_pPrevOpen = file;
    m_pFirstFile = file;
    file->m_bInOpenList = true;
}

void BTPageCache::LeaveFile(BTPagedFile* file) {
    if (!file->m_bInOpenList)
        return;
    if (file->m_pPrevOpen)
        file->m_pPrevOpen->m_pNextOpen = file->m_pNextOpen;
    else
        m_pFirstFile = file->m_pNextOpen;
    if (file->m_pNextOpen)
        file->m_pNextOpen->m_pPrevOpen = file->m_pPrevOpen;
    file->m_pPrevOpen = file->m_pNextOpen = nullptr;
    file->m_bInOpenList = false;
}

void BTPageCache::MoveFileToHead(BTPagedFile* file) {
    if (!file->m_bInOpenList) {
        EnterFile(file);
        return;
    }
    if (m_pFirstFile == file)
        return;
    // Leaving first clears m_bInOpenList; otherwise EnterFile would call straight back into this
    // method.
    LeaveFile(file);
    EnterFile(file);
}

bool BTPageCache::HasFile(const BTPagedFile* file) const {
    return file->m_bInOpenList;
}

BTPageBuffer* BTPageCache::Acquire(BTPagedFile* asking) {
    BTPageBuffer* buffer = nullptr;
    // With a limit of 50, a file holding 50 still gets an extra buffer; at 51 it evicts, and
    // Attach brings it back to 51.
    if (asking->m_buffers.Count() > asking->m_buffers.Limit()) {
        buffer = Evict();
    } else if (m_nBuffers < kGlobalLimit) {
        if (!m_pool.empty()) {
            buffer = m_pool.back();
            m_pool.pop_back();
        } else {
            try {
                buffer = new BTPageBuffer;
            } catch (const std::bad_alloc&) {
                throw CMemoryException();
            }
        }
    } else {
        buffer = Evict();
    }
    if (!buffer)
        throw CMemoryException();
    return buffer;
}

BTPageBuffer* BTPageCache::Evict() {
    for (BTPagedFile* file = m_pFirstFile; file; file = file->m_pNextOpen) {
        for (BTPageBuffer* b = file->m_buffers.Tail(); b; b = b->m_pPrev) {
            if (b->IsPinned())
                continue;
            // The write comes before Detach because WritePage needs the buffer's page and
            // savepoint mark, and a failed write must leave the buffer listed and dirty.
            if (b->m_bDirty && file->CanWriteBack())
                file->WritePage(b);  // may throw: nothing was changed then
            Detach(b);
            return b;
        }
    }
    return nullptr;
}

// m_data keeps its previous contents, so the caller must read the page or fill it. m_page is set
// before AddHead, which uses it as the map key. Mark 0 means no image noted, as BeginSavepoint
// skips 0.
void BTPageCache::Attach(BTPagedFile* file, BTPageBuffer* buffer, LONG page) {
    buffer->m_pFile = file;
    buffer->m_page = page;
    buffer->m_bDirty = false;
    buffer->m_bChecked = false;
    buffer->m_nPins = 0;
    buffer->m_nImageMark = 0;
    file->m_buffers.AddHead(buffer);
    ++m_nBuffers;
}

void BTPageCache::Detach(BTPageBuffer* buffer) {
    // Must run while m_pFile and the mark are intact: the file remembers where the page's image
    // is, so a later reread keeps the first image instead of noting changed bytes.
    if (buffer->m_nImageMark != 0)
        buffer->m_pFile->LeaveSavepointBuffer(buffer);
    buffer->m_pFile->m_buffers.Remove(buffer);
    buffer->m_pFile = nullptr;
    buffer->m_bDirty = false;
    // Release may drop a pinned buffer, as when a file discards everything, so the count is
    // cleared here.
    buffer->m_nPins = 0;
    --m_nBuffers;
}

void BTPageCache::Release(BTPageBuffer* buffer) {
    Detach(buffer);
    m_pool.push_back(buffer);
}

bool BTPageCache::TEST_IsConsistent() const {
    int total = 0;
    for (BTPagedFile* file = m_pFirstFile; file; file = file->m_pNextOpen) {
        int n = 0;
        for (BTPageBuffer* b = file->m_buffers.Head(); b; b = b->m_pNext) {
            // The map lookup also catches two listed buffers with the same page, since only one
            // can be the mapped one.
            if (b->m_pFile != file || file->m_buffers.Find(b->m_page) != b)
                return false;
            ++n;
        }
        if (n != file->m_buffers.Count())
            return false;
        total += n;
    }
    return total == m_nBuffers && m_nBuffers <= kGlobalLimit;
}
