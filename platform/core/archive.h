#pragma once
// CArchive: the binary stream that objects write themselves into and read
// themselves back from, over a CFile. The byte forms below are stored in every
// document file and database: they are frozen.
//
// Integers: little-endian, exactly as wide as their type (BYTE 1, WORD and
// int16 2, DWORD, LONG, int32 and float 4, int64, uint64 and double 8; float
// and double as IEEE-754 bits). char, int8 and BYTE are one byte. bool has no
// form of its own (write it as a BYTE or an integer of your choice).
//
// String (operator<< / >> on CString): the length, then the characters with
// no terminator:
//   length < 255            : BYTE length
//   length < 0xFFFE         : BYTE 0xFF, WORD length
//   otherwise               : BYTE 0xFF, WORD 0xFFFF, DWORD length
// Example: "abc" is 03 61 62 63; a 300-character string starts FF 2C 01.
// Reading also accepts a DWORD 0xFFFFFFFF followed by a 64-bit length, and the
// Unicode marker (FF, WORD 0xFFFE, then a length in this same form counting
// UTF-16 code units, then UTF-16LE text), which is converted to Windows-1252
// ('?' for what it lacks). Writing never produces either.
//
// Count (WriteCount / ReadCount):
//   count < 0xFFFF : WORD count
//   otherwise      : WORD 0xFFFF, DWORD count
//
// Objects (WriteObject / ReadObject, operator<< / >> on CObject pointers).
// Classes and objects share one index space per archive: index 0 is the null
// pointer, and each new class and each new object written takes the next
// index, starting at 1. An object is written as a tag WORD:
//   0x0000                     null pointer
//   0xFFFF                     new class: WORD schema, WORD name length, name
//                              bytes (no terminator); the object's data follow
//   0x8000 | i  (i < 0x7FFF)   an object of the class already stored at index
//                              i; the object's data follow
//   i           (i < 0x7FFF)   the object already stored at index i (nothing
//                              follows)
//   0x7FFF, DWORD d            the long form of the last two: d is
//                              0x80000000 | i for a class, i for an object
// Example: storing a, b, a where a and b are DBThing (schema 1) gives
//   FF FF 01 00 07 00 "DBThing" <a's data>   (class index 1, a index 2)
//   01 80 <b's data>                          (class 1 again, b index 3)
//   02 00                                     (a again)
//
// Checks while reading (every length comes from an untrusted file):
// 1. A string, byte block or count*minimum that runs past the bytes left in
//    the file is CArchiveException endOfFile, raised before anything is
//    allocated. When the file cannot tell its length, strings are read in
//    bounded pieces, so a false length costs at most what the file holds.
// 2. A short read of a fixed-size value is endOfFile.
// 3. A class name that is not registered, a class that cannot be created, a
//    class name longer than 64 bytes, or an object not of the requested class
//    is badClass; a stored schema other than the class's (unless the class is
//    VERSIONABLE_SCHEMA) is badSchema; a reference to an index not yet read,
//    or a class index where an object is expected (or the reverse), is
//    badIndex.
// 4. Reading from a storing archive is writeOnly; writing to a loading
//    archive is readOnly.
//
// Objects read are owned by the caller, as are the objects they own; the
// archive only remembers them to resolve later references.

#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/object.h"
#include "platform/core/types.h"

class CFile;

class CArchive {
public:
    enum Mode : UINT {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2,
    };

    // The archive uses pFile, which must outlive it, and does not own it.
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096);
    // Flushes a storing archive that was neither closed nor aborted, ignoring
    // errors (call Close to see them).
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_bLoading; }
    bool IsStoring() const { return !m_bLoading; }
    CFile* GetFile() const { return m_pFile; }

    // Schema of the object being read (in its Serialize), from the stored
    // class; a different one can be set for nested reads.
    UINT GetObjectSchema() const { return m_nObjectSchema; }
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // Storing: writes the buffer to the file. Loading: drops the read-ahead
    // and moves the file back to the archive's logical position.
    void Flush();
    // Flush, then detach from the file (the file stays open).
    void Close();
    // Detach from the file without writing anything; never throws.
    void Abort();

    // Raw bytes. Read returns the count read (less only at the end of file).
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nCount);
    // Reads exactly nCount bytes or throws endOfFile.
    void ReadExact(void* lpBuf, UINT nCount);

    // Throws endOfFile when the file can tell that fewer than nBytes are left.
    void EnsureAvailable(std::uint64_t nBytes);

    // Loading: every byte that follows as far as the buffer holds them,
    // without copying them out; the buffer is filled up first when it holds
    // fewer than nMin (nMin at most the buffer's size), so that only the end
    // of the file gives fewer. Valid until the next read. SkipBuffered(n)
    // then consumes n of them (n at most the size of the last peek).
    std::span<const BYTE> PeekBuffered(std::size_t nMin);
    void SkipBuffered(std::size_t n);

    // A line of text: WriteString writes the bytes as they are (put "\n" in
    // yourself); ReadString reads up to and without the next "\n" (a "\r"
    // before it is dropped) and returns false at the end of the file.
    void WriteString(const CString& text);
    bool ReadString(CString& text);

    void WriteCount(DWORD dwCount);
    // A count; when nMinBytesEach > 0, a count whose elements could not fit in
    // the bytes left (count * nMinBytesEach) throws endOfFile.
    DWORD ReadCount(UINT nMinBytesEach = 0);

    // Objects and classes, in the tag form above.
    void WriteObject(const CObject* pOb);
    // The object read (caller owns it; nullptr for a null tag). With
    // pClassRefRequested, an object not of that class is badClass.
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
    void WriteClass(const CRuntimeClass* pClassRef);
    // Reads a class tag (new class or class reference). The schema stored for
    // it goes to *pSchema, or to the object schema when pSchema is null.
    const CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr,
                                   UINT* pSchema = nullptr, DWORD* pObTag = nullptr);
    // WriteClass when storing, ReadClass when loading.
    void SerializeClass(const CRuntimeClass* pClassRef);
    // Gives an object an index without writing it (both sides must map the
    // same objects in the same order): later writes of it are references.
    void MapObject(const CObject* pOb);

    // A slot for the document layer: the document being saved or loaded.
    CObject* m_pDocument = nullptr;

    // Inserters.
    CArchive& operator<<(BYTE v);
    CArchive& operator<<(char v);
    CArchive& operator<<(std::int8_t v);
    CArchive& operator<<(WORD v);
    CArchive& operator<<(std::int16_t v);
    CArchive& operator<<(DWORD v);
    CArchive& operator<<(std::int32_t v);
    CArchive& operator<<(std::int64_t v);
    CArchive& operator<<(std::uint64_t v);
    CArchive& operator<<(long long v) { return *this << static_cast<std::int64_t>(v); }
    CArchive& operator<<(unsigned long long v) { return *this << static_cast<std::uint64_t>(v); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const char* s) { return *this << CString(s); }
    CArchive& operator<<(const CObject* pOb) {
        WriteObject(pOb);
        return *this;
    }
    CArchive& operator<<(bool) = delete;

    // Extractors.
    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(char& v);
    CArchive& operator>>(std::int8_t& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(std::int16_t& v);
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(std::int32_t& v);
    CArchive& operator>>(std::int64_t& v);
    CArchive& operator>>(std::uint64_t& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(CString& s);
    CArchive& operator>>(CObject*& pOb) {
        pOb = ReadObject(nullptr);
        return *this;
    }
    CArchive& operator>>(bool&) = delete;

    // The file's path, for exceptions.
    const CString& GetFileName() const { return m_strFileName; }

private:
    [[noreturn]] void ThrowArchive(int cause) const;
    void CheckLoading() const;
    void CheckStoring() const;
    void FillBuffer(UINT nNeeded);
    void FlushStore();
    std::uint64_t ReadStringLength(bool& bUnicode);
    void ReadBytesChecked(CString& out, std::uint64_t nLen);
    // Bytes left after the read position, or UINT64_MAX when unknown.
    std::uint64_t BytesLeft(bool refresh);
    template <class T> void WriteLE(T v);
    template <class T> T ReadLE();

    CFile* m_pFile;
    bool m_bLoading;
    bool m_bNoFlushOnDelete;
    bool m_bClosed = false;
    CString m_strFileName;
    UINT m_nObjectSchema = 0xFFFFFFFFu;

    // Loading: m_buf[m_nBufPos, m_nBufEnd) is read ahead of the logical
    // position. Storing: m_buf[0, m_nBufEnd) waits to be written.
    std::vector<BYTE> m_buf;
    std::size_t m_nBufPos = 0;
    std::size_t m_nBufEnd = 0;
    // Loading: the file's length when known (cached; refreshed before a
    // length check fails), and whether the file can tell it.
    bool m_bLengthKnown = false;
    bool m_bLengthUnknowable = false;
    std::uint64_t m_nFileLength = 0;

    // Index space shared by classes and objects; index 0 is null.
    DWORD m_nMapCount = 1;
    std::unordered_map<const void*, DWORD> m_storeMap;  // storing
    struct LoadEntry {
        const CRuntimeClass* pClass;  // set for a class entry
        CObject* pObject;             // set for an object entry (or null)
        UINT nSchema;                 // stored schema of a class entry
    };
    std::vector<LoadEntry> m_loadArray;  // loading; [0] is null
};

// Typed object extraction: ar >> pThing reads an object and checks it is a
// DBThing (or derived), else badClass.
template <class T>
    requires std::derived_from<T, CObject> && (!std::same_as<T, CObject>)
CArchive& operator>>(CArchive& ar, T*& pOb) {
    pOb = static_cast<T*>(ar.ReadObject(T::GetThisClass()));
    return ar;
}
