// Object stores: the entry layouts and invariants are in object_store.h.

#include "storage/tree/object_store.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/core/archive.h"
#include "platform/core/charset.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"
#include "platform/core/report.h"
#include "storage/file/damage.h"

namespace {

// Assembles the value byte by byte, so it depends neither on the host's byte order nor on p being
// aligned. The caller must have made sure that 4 bytes are there.
DWORD U32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}
unsigned U16(const BYTE* p) { return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8; }
void PutU32(std::vector<BYTE>& out, DWORD v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<BYTE>(v >> (8 * k)));
}
// Keeps only the low 16 bits of v, so callers hold chunk numbers to 65535 and data lengths to 200.
void PutU16(std::vector<BYTE>& out, unsigned v) {
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}
// Compares instead of subtracting, because an unsigned difference wraps: 0 against 0xFFFFFFFF must
// give -1.
int CompareUnsigned(DWORD a, DWORD b) { return a < b ? -1 : (a > b ? 1 : 0); }

constexpr int kIntPrefix = 4;
constexpr int kPairPrefix = 8;
// Chunk number and data length after the object key.
constexpr int kChunkFields = 4;

}  // namespace

// ---- BTObjectStore ----------------------------------------------------------

unsigned BTObjectStore::ChunkOf(const BYTE* entry, int prefixLen) { return U16(entry + prefixLen); }

// The stored length is returned unchecked and can be anything from 0 to 65535. Callers compare it
// with kChunkBytes or with the bytes at hand before they copy data.
int BTObjectStore::DataLengthOf(const BYTE* entry, int prefixLen) {
    return static_cast<int>(U16(entry + prefixLen + 2));
}

// Orders by object key first and by chunk number second, which keeps the chunks of one object side
// by side in ascending order. The walks in CollectChunks and DeleteChunks depend on that.
int BTObjectStore::CompareKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const {
    const int pa = PrefixLength(a, aLen);
    const int pb = PrefixLength(b, bLen);
    if (pa < 0 || pb < 0) {
        // Only a damaged page gets here (its verification rejects it): any
        // consistent order over the raw bytes will do.
        const int n = std::min(aLen, bLen);
        const int c = n > 0 ? std::memcmp(a, b, static_cast<std::size_t>(n)) : 0;
        // When the shared bytes are equal the shorter key sorts first, so two keys of different
        // length never compare equal here.
        return c != 0 ? c : CompareUnsigned(static_cast<DWORD>(aLen), static_cast<DWORD>(bLen));
    }
    if (int c = ComparePrefixes(a, pa, b, pb); c != 0) return c;
    // A key that ends after its object key ranks as chunk 0. SeekFirstObject uses this when it
    // seeks with a bare 4-byte id.
    const unsigned ca = aLen >= pa + 2 ? ChunkOf(a, pa) : 0;
    const unsigned cb = bLen >= pb + 2 ? ChunkOf(b, pb) : 0;
    return CompareUnsigned(ca, cb);
}

// Leaves the chunk number out, so all chunks of one object compare equal. The chunk walks stop at
// the first entry for which this is not 0.
int BTObjectStore::CompareScanKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const {
    const int pa = PrefixLength(a, aLen);
    const int pb = PrefixLength(b, bLen);
    if (pa < 0 || pb < 0) return CompareKeys(a, aLen, b, bLen);
    return ComparePrefixes(a, pa, b, pb);
}

// An entry too short to hold a chunk number also gives 0 and so counts as the start of an object.
int BTObjectStore::IsContinuation(const BYTE* entry, int len) const {
    const int p = PrefixLength(entry, len);
    return p >= 0 && len >= p + 2 ? static_cast<int>(ChunkOf(entry, p)) : 0;
}

// Computes the length from the entry's own fields: an int entry with 200 data bytes gives 4 + 4 +
// 200 = 208. The result is -1 when the fields, or the data they announce, would run past avail.
int BTObjectStore::GetEntryLength(const BYTE* entry, int avail) const {
    const int p = PrefixLength(entry, avail);
    if (p < 0 || avail < p + kChunkFields) return -1;
    const int total = p + kChunkFields + DataLengthOf(entry, p);
    return total <= avail ? total : -1;
}

// The key is the object key plus the 2-byte chunk number, without the length word: 6 bytes in the
// int store. GetDataLength counts the length word instead, so the two add up to the whole entry.
int BTObjectStore::GetKeyLength(const BYTE* entry, int len) const {
    const int p = PrefixLength(entry, len);
    return p < 0 || len < p + 2 ? -1 : p + 2;
}

int BTObjectStore::GetDataLength(const BYTE* entry, int len) const {
    const int p = PrefixLength(entry, len);
    return p < 0 || len < p + kChunkFields ? -1 : DataLengthOf(entry, p) + 2;
}

std::vector<BYTE> BTObjectStore::ArchiveImage(CObject& object) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
    // Closing flushes what the archive still buffers into the file, so it has to come before
    // Detach takes the bytes.
    ar.Close();
    return file.Detach();
}

// Copies the image and hands the copy to the consuming overload, so the caller's vector stays
// intact.
void BTObjectStore::LoadImage(CObject& object, const std::vector<BYTE>& image) {
    LoadImage(object, std::vector<BYTE>(image));
}

void BTObjectStore::LoadImage(CObject& object, std::vector<BYTE>&& image) {
    // The archive's buffer need not be larger than the image.
    const int buffer = static_cast<int>(std::min<std::size_t>(image.size(), 4096));
    // The image is moved away here, which is why its size was read for the buffer beforehand.
    CMemFile file{std::move(image)};
    CArchive ar(&file, CArchive::load, buffer);
    object.Serialize(ar);
    ar.Close();
}

// A tree without a file reports an empty path. Callers that cannot tell which page is at fault
// pass page 0.
void BTObjectStore::ThrowDamage(LONG page, const char* what) const {
    BTDamageException::Throw(GetFile() != nullptr ? GetFile()->GetPathName() : CString(), page, what);
}

// Lays out object key, chunk number, n and data in the order of the leaf entry. HasChunks passes n
// = 0 with a null data pointer, which appends nothing.
std::vector<BYTE> BTObjectStore::MakeEntry(const std::vector<BYTE>& prefix, unsigned chunk, const BYTE* data,
                                           int n) const {
    std::vector<BYTE> e(prefix);
    PutU16(e, chunk);
    PutU16(e, static_cast<unsigned>(n));
    e.insert(e.end(), data, data + n);
    return e;
}

bool BTObjectStore::HasChunks(const std::vector<BYTE>& prefix) {
    if (GetRoot() == 0) return false;
    std::vector<BYTE> key = MakeEntry(prefix, 0, nullptr, 0);
    // Cuts the length word off again, leaving object key and chunk number 0: 8 bytes become 6 for
    // an int id.
    key.resize(prefix.size() + 2);
    BTreeCursor cursor(this);
    // The result of Seek is ignored on purpose. An object that lost its chunk 0 gives no exact
    // match, yet its later chunks must still be found, so the entry under the cursor is compared
    // instead.
    Seek(cursor, key.data(), static_cast<int>(key.size()));
    if (!cursor.IsOnEntry()) return false;
    std::vector<BYTE> e = cursor.GetEntry();
    return CompareScanKeys(e.data(), static_cast<int>(e.size()), prefix.data(), static_cast<int>(prefix.size())) ==
           0;
}

BOOL BTObjectStore::ReadImage(const std::vector<BYTE>& prefix, std::vector<BYTE>& image) {
    // Cleared before any test, so a FALSE return leaves an empty image and not the bytes of an
    // earlier read.
    image.clear();
    if (GetRoot() == 0) return FALSE;
    std::vector<BYTE> key(prefix);
    PutU16(key, 0);
    BTreeCursor cursor(this);
    // Only an exact match will do: without chunk 0 the object counts as not stored, even if later
    // chunks exist.
    if (!Seek(cursor, key.data(), static_cast<int>(key.size()))) return FALSE;
    CollectChunks(cursor, prefix.data(), static_cast<int>(prefix.size()), image);
    return TRUE;
}

BOOL BTObjectStore::ReadImageAt(const BTreeCursor& at, std::vector<BYTE>& image) {
    image.clear();
    BYTE first[btree::kMaxEntryLength];
    const int len = at.GetEntry(first);
    if (len < 0) return FALSE;
    const int p = PrefixLength(first, len);
    if (p < 0 || len < p + kChunkFields || ChunkOf(first, p) != 0) return FALSE;
    // CollectChunks moves the cursor it is given, so it gets a copy and the caller's walk keeps
    // its place.
    BTreeCursor cursor(at);
    CollectChunks(cursor, first, p, image);
    return TRUE;
}

// Walks from chunk 0 through neighbouring entries until the object key changes or the tree ends.
// The cursor must already be on chunk 0, and it is left behind the object or on its last chunk.
// Chunks already appended stay in image if a later one throws.
void BTObjectStore::CollectChunks(BTreeCursor& cursor, const BYTE* key, int p, std::vector<BYTE>& image) {
    // The key is copied first: it may be the caller's copy of the entry
    // that the buffer below overwrites.
    BYTE prefix[btree::kMaxEntryLength];
    std::memcpy(prefix, key, static_cast<std::size_t>(p));
    BYTE e[btree::kMaxEntryLength];
    // Starts at the full size so that chunk 0 passes the test that the chunk before was full. For
    // a 201-byte image chunk 0 has n = 200 and chunk 1 has n = 1; a chunk 2 would then be
    // reported, because lastLength is 1.
    int lastLength = kChunkBytes;
    for (unsigned chunk = 0;; ++chunk) {
        const int len = cursor.GetEntry(e);
        if (len < 0 || CompareScanKeys(e, len, prefix, p) != 0) break;
        // Must come before ChunkOf and DataLengthOf, which read these 4 bytes without checking the
        // length.
        if (len < p + kChunkFields) ThrowDamage(cursor.m_page, "A chunk of a stored object has a wrong length.");
        if (ChunkOf(e, p) != chunk) ThrowDamage(cursor.m_page, "A chunk of a stored object is missing.");
        const int n = DataLengthOf(e, p);
        if (n < 1 || n > kChunkBytes || lastLength != kChunkBytes || len < p + kChunkFields + n) {
            ThrowDamage(cursor.m_page, "A chunk of a stored object has a wrong length.");
        }
        image.insert(image.end(), e + p + kChunkFields, e + p + kChunkFields + n);
        lastLength = n;
        if (!NextEntry(cursor)) break;
    }
}

// Everything that can refuse the write is tested before the first Insert. An empty image skips the
// loop and only raises the object count.
BOOL BTObjectStore::WriteImage(const std::vector<BYTE>& prefix, const std::vector<BYTE>& image) {
    // The limit is 200 * 65536 bytes, so the last possible chunk number is 65535 and still fits
    // its 16-bit field.
    if (image.size() > kMaxImageBytes) CArchiveException::Throw(CArchiveException::generic);
    if (HasChunks(prefix)) return FALSE;
    unsigned chunk = 0;
    // 450 bytes become chunks 0, 1 and 2 with 200, 200 and 50 bytes. Only the last chunk can be
    // short, as the readers require.
    for (std::size_t pos = 0; pos < image.size(); pos += kChunkBytes, ++chunk) {
        const int n = static_cast<int>(std::min<std::size_t>(image.size() - pos, kChunkBytes));
        std::vector<BYTE> e = MakeEntry(prefix, chunk, image.data() + pos, n);
        // HasChunks has just found nothing under this key, so a duplicate means that the tree
        // contradicts itself.
        if (Insert(e.data(), static_cast<int>(e.size())) == BT_DUPLICATE_KEY) {
            ThrowDamage(0, "A chunk of a new object was stored already.");
        }
    }
    // A count read from a damaged header may be at its limit already.
    if (GetObjectCount() < std::numeric_limits<LONG>::max()) SetObjectCount(GetObjectCount() + 1);
    return TRUE;
}

// Removes leftovers too: chunks whose chunk 0 is missing are deleted, but the object count stays
// as it is and the result is FALSE.
BOOL BTObjectStore::DeleteChunks(const std::vector<BYTE>& prefix) {
    if (GetRoot() == 0) return FALSE;
    // Collect the chunk numbers first: deleting moves entries between pages.
    std::vector<BYTE> key(prefix);
    PutU16(key, 0);
    BTreeCursor cursor(this);
    // As in HasChunks, the result of Seek is not needed, because the loop compares the object key
    // of each entry it meets.
    Seek(cursor, key.data(), static_cast<int>(key.size()));
    std::vector<unsigned> chunks;
    const int p = static_cast<int>(prefix.size());
    while (cursor.IsOnEntry()) {
        std::vector<BYTE> e = cursor.GetEntry();
        if (CompareScanKeys(e.data(), static_cast<int>(e.size()), prefix.data(), p) != 0) break;
        chunks.push_back(ChunkOf(e.data(), p));
        if (!NextEntry(cursor)) break;
    }
    // The chunks were gathered in key order, so if chunk 0 exists it is at the front.
    const bool hadFirst = !chunks.empty() && chunks.front() == 0;
    for (unsigned chunk : chunks) {
        std::vector<BYTE> k(prefix);
        PutU16(k, chunk);
        Delete(k.data(), static_cast<int>(k.size()));
    }
    // Held at 0, so a count that was already too low in the header does not turn negative.
    if (hadFirst) SetObjectCount(GetObjectCount() > 0 ? GetObjectCount() - 1 : 0);
    return hadFirst ? TRUE : FALSE;
}

BOOL BTObjectStore::RewriteImage(const std::vector<BYTE>& prefix, const std::vector<BYTE>& image) {
    // WriteImage makes the same test, but only after the old chunks are gone. Testing here first
    // keeps the stored object when the new image is too large.
    if (image.size() > kMaxImageBytes) CArchiveException::Throw(CArchiveException::generic);
    DeleteChunks(prefix);
    return WriteImage(prefix, image);
}

// ---- BTIntKeyStore ----------------------------------------------------------

std::vector<BYTE> BTIntKeyStore::Prefix(DWORD id) {
    std::vector<BYTE> p;
    PutU32(p, id);
    return p;
}

int BTIntKeyStore::PrefixLength(const BYTE*, int len) const { return len >= kIntPrefix ? kIntPrefix : -1; }

int BTIntKeyStore::ComparePrefixes(const BYTE* a, int, const BYTE* b, int) const {
    return CompareUnsigned(U32(a), U32(b));
}

BOOL BTIntKeyStore::ReadObject(CObject& object, DWORD id) {
    std::vector<BYTE> image;
    if (!ReadImage(Prefix(id), image)) return FALSE;
    LoadImage(object, std::move(image));
    return TRUE;
}

BOOL BTIntKeyStore::WriteObject(CObject& object, DWORD id) { return WriteImage(Prefix(id), ArchiveImage(object)); }

BOOL BTIntKeyStore::RewriteObject(CObject& object, DWORD id) {
    // The object is archived before RewriteImage deletes anything, so an exception from its
    // Serialize leaves the old image in place.
    return RewriteImage(Prefix(id), ArchiveImage(object));
}

BOOL BTIntKeyStore::DeleteObject(DWORD id) { return DeleteChunks(Prefix(id)); }

// The result 0 is also a possible id, so a caller that must tell the two apart has to ask the
// cursor whether it is on an entry.
DWORD BTIntKeyStore::GetIntKey(const BTreeCursor& cursor) {
    std::vector<BYTE> e = cursor.GetEntry();
    return e.size() >= kIntPrefix ? U32(e.data()) : 0;
}

// Collects chunks like CollectChunks, but turns damage into a FALSE return and moves on, so that a
// recovery loop can continue. The loop should end when the cursor leaves the entries, not at the
// first FALSE.
BOOL BTIntKeyStore::ReadNextObject(CObject& object, BTreeCursor& cursor, DWORD& id) {
    if (!cursor.IsOnEntry()) return FALSE;
    std::vector<BYTE> first = cursor.GetEntry();
    if (first.size() < kIntPrefix) return FALSE;
    id = U32(first.data());
    const std::vector<BYTE> prefix = Prefix(id);

    std::vector<BYTE> image;
    bool broken = false;
    int lastLength = kChunkBytes;
    // Both reading an entry and stepping to the next one can meet a damaged page, so the whole
    // walk is inside the try.
    try {
        for (unsigned chunk = 0;; ++chunk) {
            std::vector<BYTE> e = cursor.GetEntry();
            const int len = static_cast<int>(e.size());
            const int c = CompareScanKeys(e.data(), len, prefix.data(), kIntPrefix);
            // A greater id ends the object normally, and the cursor then already stands on the
            // entry for the next call.
            if (c > 0) break;
            const int n = DataLengthOf(e.data(), kIntPrefix);
            // A smaller id means that the entries are out of order. A cursor that starts on a
            // later chunk fails the chunk test at once, since counting begins at 0.
            if (c < 0 || ChunkOf(e.data(), kIntPrefix) != chunk || n < 1 || n > kChunkBytes ||
                lastLength != kChunkBytes) {
                broken = true;
                break;
            }
            image.insert(image.end(), e.begin() + kIntPrefix + kChunkFields,
                         e.begin() + kIntPrefix + kChunkFields + n);
            lastLength = n;
            if (!NextEntry(cursor)) break;  // the end of the tree completes it
        }
    } catch (const BTDamageException&) {
        broken = true;
    }
    if (broken) {
        // The cursor may still be inside the broken object or on the damaged page, so it is moved
        // past id before returning.
        SkipToNextObject(cursor, id);
        return FALSE;
    }
    // The cursor has already passed the object here, so a failed load needs no skipping. Archive
    // and user exceptions count as an unreadable object without a report; other exceptions are
    // reported first.
    try {
        LoadImage(object, image);
    } catch (const CArchiveException&) {
        return FALSE;
    } catch (const CUserException&) {
        return FALSE;
    } catch (const CException& e) {
        ReportException(e);
        return FALSE;
    }
    return TRUE;
}

// Tries the cheap way first, stepping through the leaves. If that meets damage, the empty handler
// lets control fall through to the scan of the whole file.
void BTIntKeyStore::SkipToNextObject(BTreeCursor& cursor, DWORD afterId) {
    try {
        while (cursor.IsOnEntry()) {
            std::vector<BYTE> e = cursor.GetEntry();
            // The length is tested first because the id and the chunk number take 6 bytes.
            // Requiring a greater id keeps a recovery loop from returning to an object it has
            // visited.
            if (e.size() >= kIntPrefix + 2 && U32(e.data()) > afterId && ChunkOf(e.data(), kIntPrefix) == 0) return;
            if (!NextEntry(cursor)) return;
        }
        return;
    } catch (const BTDamageException&) {
    }
    FindNextObjectInFile(cursor, afterId);
}

void BTIntKeyStore::SeekFirstObject(BTreeCursor& cursor) {
    if (GetRoot() == 0) {
        cursor.SetPosition(0, 0, BTreeCursor::pastLast);
        return;
    }
    try {
        // Id 0 is the smallest unsigned id and the missing chunk number counts as 0, so no entry
        // sorts before this key.
        const std::vector<BYTE> key = Prefix(0);
        Seek(cursor, key.data(), static_cast<int>(key.size()));
        return;
    } catch (const BTDamageException&) {
    }
    // anyId is needed because the test for an id greater than 0 would pass over an object stored
    // under id 0.
    FindNextObjectInFile(cursor, 0, true);
}

// Looks at the pages by file position and ignores the links of the tree, so damaged internal nodes
// do not matter. Each sound leaf offers its first fitting object and the smallest id wins: after
// id 7, leaves with first chunks 5, 9, 12 and 8, 20 offer 9 and 8, and the cursor goes to 8.
void BTIntKeyStore::FindNextObjectInFile(BTreeCursor& cursor, DWORD afterId, bool anyId) {
    BTPagedFile* file = GetFile();
    bool found = false;
    DWORD bestId = 0;
    LONG bestPage = 0;
    int bestSlot = 0;
    for (LONG page = pagedfile::kHeaderAreaSize; page + pagedfile::kPageSize <= file->GetPageAreaEnd();
         page += pagedfile::kPageSize) {
        BTPageBuffer* buffer = nullptr;
        try {
            buffer = file->GetPage(page, TRUE);
        } catch (const BTDamageException&) {
            // An unreadable page is passed over, so its objects are lost to this search but the
            // scan goes on.
            continue;
        }
        // Pinned because d points into the buffer until the slots have been read. Each Pin is
        // matched by the Unpin below; the inner break leaves only the slot loop.
        buffer->Pin();
        const BYTE* d = buffer->Data();
        // Internal and free pages fail the type test. VerifyNode must find nothing to report
        // before the count, slots and entries are used as offsets.
        if (d[btree::kTypeOffset] == btree::kNodeLeaf && VerifyNode(d, page).empty()) {
            const int count = static_cast<int>(U16(d + btree::kCountOffset));
            for (int slot = 0; slot < count; ++slot) {
                // Slots grow down from the end of the page: slot 0 is at 2046, slot 1 at 2044, and
                // each holds the offset of its entry.
                const BYTE* e = d + U16(d + btree::kSlot0Offset - 2 * slot);
                const DWORD eid = U32(e);
                if ((anyId || eid > afterId) && ChunkOf(e, kIntPrefix) == 0) {
                    if (!found || eid < bestId) {
                        found = true;
                        bestId = eid;
                        bestPage = page;
                        bestSlot = slot;
                    }
                    break;  // keys ascend within a leaf
                }
            }
        }
        buffer->Unpin();
    }
    if (found) {
        cursor.SetPosition(bestPage, bestSlot, BTreeCursor::onEntry);
    } else {
        // With no candidate left the cursor goes past the end, which is what stops a recovery
        // loop.
        cursor.SetPosition(0, 0, BTreeCursor::pastLast);
    }
}

// ---- BTIntPairKeyStore ------------------------------------------------------

std::vector<BYTE> BTIntPairKeyStore::Prefix(DWORD type, DWORD id) {
    std::vector<BYTE> p;
    // The type comes first, so objects of one type lie next to each other, ordered by id.
    PutU32(p, type);
    PutU32(p, id);
    return p;
}

int BTIntPairKeyStore::PrefixLength(const BYTE*, int len) const { return len >= kPairPrefix ? kPairPrefix : -1; }

int BTIntPairKeyStore::ComparePrefixes(const BYTE* a, int, const BYTE* b, int) const {
    if (int c = CompareUnsigned(U32(a), U32(b)); c != 0) return c;
    return CompareUnsigned(U32(a + 4), U32(b + 4));
}

BOOL BTIntPairKeyStore::ReadObject(CObject& object, DWORD type, DWORD id) {
    std::vector<BYTE> image;
    if (!ReadImage(Prefix(type, id), image)) return FALSE;
    try {
        LoadImage(object, image);
    } catch (const CArchiveException&) {
        // The page is given as 0 because the chunks themselves were read without complaint and
        // only the loading failed.
        ThrowDamage(0, "A stored object could not be read.");
    }
    return TRUE;
}

BOOL BTIntPairKeyStore::WriteObject(CObject& object, DWORD type, DWORD id) {
    return WriteImage(Prefix(type, id), ArchiveImage(object));
}

BOOL BTIntPairKeyStore::RewriteObject(CObject& object, DWORD type, DWORD id) {
    return RewriteImage(Prefix(type, id), ArchiveImage(object));
}

BOOL BTIntPairKeyStore::DeleteObject(DWORD type, DWORD id) { return DeleteChunks(Prefix(type, id)); }

// ---- BTStringKeyStore -------------------------------------------------------

namespace {
// A NUL ends the key text inside an entry, so bytes behind it would be read as the chunk number. A
// key of "ab", NUL, "c" is therefore treated as "ab".
std::string_view CutAtNul(std::string_view key) {
    const std::size_t nul = key.find('\0');
    return nul == std::string_view::npos ? key : key.substr(0, nul);
}
}  // namespace

std::vector<BYTE> BTStringKeyStore::Prefix(std::string_view key) {
    key = CutAtNul(key);
    std::vector<BYTE> p(key.begin(), key.end());
    // The NUL belongs to the object key: "ab" gives the 3 bytes 61 62 00, and an empty text gives
    // a single 00.
    p.push_back(0);
    return p;
}

int BTStringKeyStore::PrefixLength(const BYTE* p, int len) const {
    if (len <= 0) return -1;
    const void* nul = std::memchr(p, 0, static_cast<std::size_t>(len));
    // The length includes the NUL, which is why ComparePrefixes takes 1 off before it collates the
    // texts.
    return nul == nullptr ? -1 : static_cast<int>(static_cast<const BYTE*>(nul) - p) + 1;
}

int BTStringKeyStore::ComparePrefixes(const BYTE* a, int aLen, const BYTE* b, int bLen) const {
    return charset::Collate(std::string_view(reinterpret_cast<const char*>(a), static_cast<std::size_t>(aLen - 1)),
                            std::string_view(reinterpret_cast<const char*>(b), static_cast<std::size_t>(bLen - 1)));
}

bool BTStringKeyStore::CompareTexts(const BYTE* a, int aLen, const BYTE* b, int bLen, int& textA, int& textB,
                                    int& order) {
    const int n = std::min(aLen, bLen);
    int same = 0;
    while (same < n && a[same] == b[same] && a[same] != 0) ++same;
    // Both texts end at the same place after equal bytes, so they are identical and need no
    // collation.
    if (same < n && a[same] == 0 && b[same] == 0) {
        textA = textB = same;
        order = 0;
        return true;
    }
    // The shared bytes contain no NUL, so the search for each end can start behind them. For "abc"
    // and "abd" same is 2, both lengths come out as 3, and only "c" and "d" are collated.
    const void* endA = std::memchr(a + same, 0, static_cast<std::size_t>(aLen - same));
    const void* endB = std::memchr(b + same, 0, static_cast<std::size_t>(bLen - same));
    if (endA == nullptr || endB == nullptr) return false;
    textA = static_cast<int>(static_cast<const BYTE*>(endA) - a);
    textB = static_cast<int>(static_cast<const BYTE*>(endB) - b);
    // The shared bytes weigh the same in every pass of the collation.
    order = charset::Collate(
        std::string_view(reinterpret_cast<const char*>(a + same), static_cast<std::size_t>(textA - same)),
        std::string_view(reinterpret_cast<const char*>(b + same), static_cast<std::size_t>(textB - same)));
    return true;
}

int BTStringKeyStore::CompareKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const {
    int textA = 0, textB = 0, order = 0;
    if (!CompareTexts(a, aLen, b, bLen, textA, textB, order)) return BTObjectStore::CompareKeys(a, aLen, b, bLen);
    if (order != 0) return order;
    // The chunk number lies behind the NUL, at textA + 1, and takes 2 bytes. For "ab" that means
    // bytes 3 and 4, so the key needs at least 5 bytes; a shorter one counts as chunk 0.
    const unsigned ca = aLen >= textA + 3 ? ChunkOf(a, textA + 1) : 0;
    const unsigned cb = bLen >= textB + 3 ? ChunkOf(b, textB + 1) : 0;
    return CompareUnsigned(ca, cb);
}

int BTStringKeyStore::CompareScanKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const {
    int textA = 0, textB = 0, order = 0;
    if (!CompareTexts(a, aLen, b, bLen, textA, textB, order)) return BTObjectStore::CompareScanKeys(a, aLen, b, bLen);
    return order;
}

BOOL BTStringKeyStore::ReadObject(CObject& object, std::string_view key) {
    key = CutAtNul(key);
    if (key.size() > static_cast<std::size_t>(kMaxKeyText)) return FALSE;
    std::vector<BYTE> image;
    if (!ReadImage(Prefix(key), image)) return FALSE;
    LoadImage(object, std::move(image));
    return TRUE;
}

BOOL BTStringKeyStore::WriteObject(CObject& object, std::string_view key) {
    key = CutAtNul(key);
    if (key.size() > static_cast<std::size_t>(kMaxKeyText)) CArchiveException::Throw(CArchiveException::generic);
    return WriteImage(Prefix(key), ArchiveImage(object));
}

BOOL BTStringKeyStore::RewriteObject(CObject& object, std::string_view key) {
    key = CutAtNul(key);
    // Thrown before the old chunks are deleted, so a refused key changes nothing in the store.
    if (key.size() > static_cast<std::size_t>(kMaxKeyText)) CArchiveException::Throw(CArchiveException::generic);
    return RewriteImage(Prefix(key), ArchiveImage(object));
}

BOOL BTStringKeyStore::DeleteObject(std::string_view key) {
    key = CutAtNul(key);
    if (key.size() > static_cast<std::size_t>(kMaxKeyText)) return FALSE;
    return DeleteChunks(Prefix(key));
}

void BTStringKeyStore::SetSearchKey(std::string_view key, unsigned chunk) {
    key = CutAtNul(key);
    // An overlong text is shortened here, not refused, so the search key has at most 571 + 3 = 574
    // bytes.
    key = key.substr(0, static_cast<std::size_t>(kMaxKeyText));
    std::vector<BYTE> k = Prefix(key);
    PutU16(k, chunk);
    // The current entry is state of the tree, not of a cursor. The Seek that takes only a cursor
    // uses it, so it must follow before another call replaces the entry.
    SetCurrentEntry(k.data(), static_cast<int>(k.size()));
}

CString BTStringKeyStore::GetStringKey(const BTreeCursor& cursor) {
    // The tree pointer is tested first, so a cursor not yet attached to a tree also gives an empty
    // text.
    if (cursor.m_pTree == nullptr || !cursor.IsOnEntry()) return {};
    std::vector<BYTE> e = cursor.GetEntry();
    auto nul = std::find(e.begin(), e.end(), BYTE{0});
    return CString(e.begin(), nul);
}

BOOL BTStringKeyStore::SeekKey(BTreeCursor& cursor, std::string_view key) {
    SetSearchKey(key, 0);
    return Seek(cursor);
}

BOOL BTStringKeyStore::ReadObject(CObject& object, const BTreeCursor& cursor) {
    if (!cursor.IsOnEntry()) return FALSE;
    std::vector<BYTE> image;
    // On a later chunk (a walk backwards may stop there) the key is sought.
    if (!ReadImageAt(cursor, image)) return ReadObject(object, GetStringKey(cursor));
    LoadImage(object, std::move(image));
    return TRUE;
}

// Counts by walking from the first entry, so the cost grows with the number of chunks before the
// text.
LONG BTStringKeyStore::GetOrdinal(BTreeCursor& cursor, std::string_view text) {
    if (GetRoot() == 0) return -1;
    const CString upper = charset::Upper(CutAtNul(text).substr(0, static_cast<std::size_t>(kMaxKeyText)));
    std::vector<BYTE> key = Prefix(upper);
    PutU16(key, 0);
    LONG count = 0;
    // The walk has its own cursor; the caller's is moved only by the Seek at the end, and not at
    // all when the store is empty.
    BTreeCursor walk(this);
    if (walk.First()) {
        do {
            std::vector<BYTE> e = walk.GetEntry();
            // The search key carries chunk 0, so the walk stops at the text's own first chunk and
            // does not count that object. With keys A, B and C, the text "c" gives 2.
            if (CompareKeys(e.data(), static_cast<int>(e.size()), key.data(), static_cast<int>(key.size())) >= 0) break;
            // Only chunk 0 is counted, so an object of several chunks adds 1.
            if (IsContinuation(e.data(), static_cast<int>(e.size())) == 0) ++count;
        } while (NextEntry(walk));
    }
    SetSearchKey(upper, 0);
    Seek(cursor);
    return count;
}
