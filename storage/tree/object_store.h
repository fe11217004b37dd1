#pragma once
// Object stores: B+-trees that keep whole archived objects under a key.
//
// An object is archived (its Serialize, storing) into memory and the image is
// cut into chunks of at most 200 bytes; each chunk is one leaf entry under
// the object's key and its chunk number. Three stores differ only in the key:
//
//   BTIntKeyStore      uint32 id               records, the date index
//   BTIntPairKeyStore  uint32 type, uint32 id  typed blocks, stored objects
//   BTStringKeyStore   text                    groups, term, workform and
//                                              duplicate indexes, list files
//
// Leaf entries (little-endian; the key is the prefix internal nodes copy):
//
//   store   offset  size  field
//   int     0       4     id
//           4       2     chunk number
//           6       2     data length n (1..200)
//           8       n     data                      entry n + 8, key 6
//   pair    0       4     type (four-character code, see below)
//           4       4     id
//           8       2     chunk number
//           10      2     n
//           12      n     data                      entry n + 12, key 10
//   string  0       s+1   key text and its NUL byte
//           s+1     2     chunk number
//           s+3     2     n
//           s+5     n     data                      entry s + n + 5, key s + 3
//
// Worked example: a 201-byte image stored under int id 7 is two entries,
//   07 00 00 00 | 00 00 | C8 00 | 200 bytes      (chunk 0)
//   07 00 00 00 | 01 00 | 01 00 | 1 byte         (chunk 1)
//
// Order: ids, types and chunk numbers compare unsigned (pair: type, then id,
// then chunk); text keys compare with the program's fixed collation
// (charset::Collate), never the user's locale, then by chunk number.
//
// Invariants (checked when reading; a breach is BTDamageException, message
// 4096):
//   1. The chunks of one object are numbered 0, 1, 2, ... without gaps.
//   2. Every chunk holds 1 to 200 data bytes; every chunk but the last
//      exactly 200.
//   3. The tree header's object count counts stored objects. An object whose
//      image is empty writes no chunk but is still counted; reading it
//      finds no chunk 0 and returns FALSE.
//   4. At most 65,536 chunks (13,107,200 bytes) make one object; a text key
//      is at most 571 bytes (so that an entry fits in 776 bytes).
//
// FROZEN: the entry layouts, the chunk size and the type codes are stored in
// every database and list file.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "storage/tree/btree.h"

// Types of the typed-object store, compared as unsigned integers. FROZEN:
// these integers are stored in every database. For "RSET", "STR#" and "Obj "
// the little-endian bytes spell the code in file order; the integers of
// "SORT", "SMOD" and "DUPE" were fixed with the bytes the other way round
// (their file bytes read "TROS", "DOMS", "EPUD") and stay as they are.
inline constexpr DWORD kTypeRSET = 0x54455352;  // "RSET"
inline constexpr DWORD kTypeSTRN = 0x23525453;  // "STR#"
inline constexpr DWORD kTypeSORT = 0x534F5254;  // "SORT"
inline constexpr DWORD kTypeSMOD = 0x534D4F44;  // "SMOD"
inline constexpr DWORD kTypeDUPE = 0x44555045;  // "DUPE"
inline constexpr DWORD kTypeObj = 0x206A624F;   // "Obj "

// The part shared by the three stores: chunking, reading, writing, deleting.
class BTObjectStore : public BTree {
public:
    static constexpr int kChunkBytes = 200;
    static constexpr std::uint32_t kMaxChunks = 0x10000;
    static constexpr std::size_t kMaxImageBytes = std::size_t{kChunkBytes} * kMaxChunks;

    using BTree::BTree;

    int CompareKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const override;
    int CompareScanKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const override;
    // The chunk number: 0 starts an object.
    int IsContinuation(const BYTE* entry, int len) const override;
    int GetEntryLength(const BYTE* entry, int avail) const override;
    int GetKeyLength(const BYTE* entry, int len) const override;
    // n + 2: the length word and the data.
    int GetDataLength(const BYTE* entry, int len) const override;

    // The archived image of an object (its Serialize, storing).
    static std::vector<BYTE> ArchiveImage(CObject& object);
    // Loads object from an image (its Serialize, loading).
    static void LoadImage(CObject& object, const std::vector<BYTE>& image);
    static void LoadImage(CObject& object, std::vector<BYTE>&& image);

    // The image of the object whose first chunk is under the cursor (a walk
    // found it), read from there without seeking its key again. FALSE when
    // the cursor is on no entry or on a later chunk. Damaged chunks throw
    // BTDamageException. The cursor is not moved.
    BOOL ReadImageAt(const BTreeCursor& cursor, std::vector<BYTE>& image);

protected:
    // Bytes of the object key at the start of p (id, type + id, or text and
    // NUL); -1 when len bytes do not hold one.
    virtual int PrefixLength(const BYTE* p, int len) const = 0;
    // Order of two object keys of PrefixLength bytes.
    virtual int ComparePrefixes(const BYTE* a, int aLen, const BYTE* b, int bLen) const = 0;

    // The image stored under the object key; FALSE when there is no chunk 0.
    // Damaged chunks throw BTDamageException.
    BOOL ReadImage(const std::vector<BYTE>& prefix, std::vector<BYTE>& image);
    // TRUE when any chunk is stored under the object key.
    bool HasChunks(const std::vector<BYTE>& prefix);
    // Inserts the chunks of image and counts the object; FALSE (nothing
    // written) when the key holds chunks already.
    BOOL WriteImage(const std::vector<BYTE>& prefix, const std::vector<BYTE>& image);
    // Deletes every chunk of the key; lowers the object count and returns
    // TRUE when chunk 0 was there.
    BOOL DeleteChunks(const std::vector<BYTE>& prefix);
    // Delete, then write: the key holds exactly the new image.
    BOOL RewriteImage(const std::vector<BYTE>& prefix, const std::vector<BYTE>& image);

    // Fields of an entry whose object key has prefixLen bytes.
    static unsigned ChunkOf(const BYTE* entry, int prefixLen);
    static int DataLengthOf(const BYTE* entry, int prefixLen);
    // From the first chunk under cursor: appends the data of chunk 0, 1, ...
    // of the object key (the first prefixLen bytes of key) to image.
    void CollectChunks(BTreeCursor& cursor, const BYTE* key, int prefixLen, std::vector<BYTE>& image);

    [[noreturn]] void ThrowDamage(LONG page, const char* what) const;

private:
    std::vector<BYTE> MakeEntry(const std::vector<BYTE>& prefix, unsigned chunk, const BYTE* data, int n) const;
};

class BTIntKeyStore : public BTObjectStore {
public:
    using BTObjectStore::BTObjectStore;

    // TRUE when the object was stored (and is now loaded), FALSE with the
    // object untouched when there is no chunk 0. Damaged chunks throw
    // BTDamageException; exceptions of the object's loading propagate.
    BOOL ReadObject(CObject& object, DWORD id);
    // FALSE, with nothing written, when the id holds an object already.
    BOOL WriteObject(CObject& object, DWORD id);
    // The id holds exactly the object's new image afterwards.
    BOOL RewriteObject(CObject& object, DWORD id);
    // TRUE when an object was there; every chunk of the id is deleted.
    BOOL DeleteObject(DWORD id);
    // True when the id holds an object (or any chunk of one); reads only.
    bool HasObject(DWORD id) { return HasChunks(Prefix(id)); }
    // The stored image of the id, not loaded; FALSE when there is no chunk 0.
    // Damaged chunks throw BTDamageException.
    BOOL ReadStoredImage(DWORD id, std::vector<BYTE>& image) { return ReadImage(Prefix(id), image); }

    // Recovery of a damaged file: reads the object that starts at the cursor
    // and passes its id out. TRUE when it was read whole and loaded; FALSE
    // when the cursor is not on an entry, or the object is broken (a missing
    // or out-of-order chunk, a damaged page) or does not load. The cursor
    // always ends on a first chunk with a greater id, or past the end: after
    // a damaged page it continues on the sound leaf (found by scanning the
    // file's pages) that holds the smallest greater id, so repeated calls
    // visit every readable object once and in id order.
    BOOL ReadNextObject(CObject& object, BTreeCursor& cursor, DWORD& id);
    // Puts the cursor on the first entry of the store for ReadNextObject:
    // through the tree, or, when the way to the first leaf is damaged, on
    // the sound leaf (found by scanning the file's pages) that holds the
    // smallest first chunk. Past the end when the store is empty or no
    // sound leaf holds one.
    void SeekFirstObject(BTreeCursor& cursor);

    // The id of the entry under the cursor (0 when it is on none).
    static DWORD GetIntKey(const BTreeCursor& cursor);
    static std::vector<BYTE> Prefix(DWORD id);

protected:
    int PrefixLength(const BYTE* p, int len) const override;
    int ComparePrefixes(const BYTE* a, int aLen, const BYTE* b, int bLen) const override;

private:
    void SkipToNextObject(BTreeCursor& cursor, DWORD afterId);
    // anyId: every id counts, afterId is not looked at.
    void FindNextObjectInFile(BTreeCursor& cursor, DWORD afterId, bool anyId = false);
};

class BTIntPairKeyStore : public BTObjectStore {
public:
    using BTObjectStore::BTObjectStore;

    // As BTIntKeyStore::ReadObject, except that every failure to read a
    // stored object (damaged chunks, or an archive exception while loading)
    // is BTDamageException: the object is never returned half read. The
    // database catches it for its typed blocks, resets that member and opens.
    BOOL ReadObject(CObject& object, DWORD type, DWORD id);
    BOOL WriteObject(CObject& object, DWORD type, DWORD id);
    BOOL RewriteObject(CObject& object, DWORD type, DWORD id);
    BOOL DeleteObject(DWORD type, DWORD id);

    static std::vector<BYTE> Prefix(DWORD type, DWORD id);

protected:
    int PrefixLength(const BYTE* p, int len) const override;
    int ComparePrefixes(const BYTE* a, int aLen, const BYTE* b, int bLen) const override;
};

class BTStringKeyStore : public BTObjectStore {
public:
    // Longest key text: s + 205 bytes must fit in a 776-byte entry.
    static constexpr int kMaxKeyText = btree::kMaxEntryLength - 5 - kChunkBytes;

    using BTObjectStore::BTObjectStore;

    // Keys are cut at an embedded NUL. A key longer than kMaxKeyText is never
    // stored: reading and deleting it find nothing, writing it throws
    // CArchiveException generic.
    BOOL ReadObject(CObject& object, std::string_view key);
    BOOL WriteObject(CObject& object, std::string_view key);
    BOOL RewriteObject(CObject& object, std::string_view key);
    BOOL DeleteObject(std::string_view key);

    // Puts the text, its NUL and the chunk number into the current entry
    // buffer (length = text length + 3).
    void SetSearchKey(std::string_view key, unsigned chunk);
    // The text key of the entry under the cursor; "" when it is on none.
    static CString GetStringKey(const BTreeCursor& cursor);
    // Seeks chunk 0 of the text: TRUE on an exact match.
    BOOL SeekKey(BTreeCursor& cursor, std::string_view key);
    // ReadObject of the key under the cursor.
    BOOL ReadObject(CObject& object, const BTreeCursor& cursor);
    // The number of objects whose key sorts before the upper-cased text; -1
    // for an empty store. The cursor is left at the text's position.
    LONG GetOrdinal(BTreeCursor& cursor, std::string_view text);

    static std::vector<BYTE> Prefix(std::string_view key);

    // The order of BTObjectStore, found in one pass over both keys: the
    // bytes they share are passed once, then each text's end is sought.
    int CompareKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const override;
    int CompareScanKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const override;

protected:
    int PrefixLength(const BYTE* p, int len) const override;
    int ComparePrefixes(const BYTE* a, int aLen, const BYTE* b, int bLen) const override;

private:
    // The collation order of the two key texts in order, their lengths in
    // textA and textB; false when a key holds no NUL (a damaged page: the
    // general comparison takes over).
    static bool CompareTexts(const BYTE* a, int aLen, const BYTE* b, int bLen, int& textA, int& textB, int& order);
};
