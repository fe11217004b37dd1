#pragma once
// The automation wire form: the values the automation objects exchange with
// other programs over the session bus, and the checks every argument passes
// before an object acts on it.
//
// Carrier. A structured value travels as a byte array ('ay' on the bus)
// holding exactly the object's archive image, as its Serialize writes it into
// a storing CArchive: no class name, no schema, no length word before it and
// nothing after it. The receiver knows from the method which object it holds.
// Integers are little-endian; strings and counts use CArchive's forms
// (platform/core/archive.h).
//
// Images (FROZEN: add-ins written against these bytes exist):
//   CRecordReference     int32 record id, CString database path
//   CRecordMatch         CRecordReference image, styled string (display text)
//   CRecordMatchList     WORD more flag (1 when a database gave more than 500
//                        hits), count, that many CRecordMatch images
//   CRecordReferenceList count, that many CRecordReference images
//   styled string        WriteStyledString's form
// Examples: an empty CRecordMatchList is 00 00 00 00; a CRecordReference with
// id 7 and path "C:\a.bdt" is 07 00 00 00 08 43 3A 5C 61 2E 62 64 74; a path of
// 255 characters or more starts FF and a WORD length.
//
// Reading an image (ReadImage):
// 1. an image over kMaxImageBytes is LimitsExceeded before anything is read;
// 2. the object is read into a temporary of its type; an archive exception
//    (a truncated image, a bad schema word) leaves the target as it was;
// 3. an image with bytes left over after the object is refused (badIndex
//    archive exception: "the data is not the object the method expects");
// 4. only then is the temporary assigned to the target.
//
// Text. Strings are UTF-8 on the bus and Windows-1252 inside the program
// (platform/core/utf8.h). Paths are the operating system's bytes (UTF-8) on
// both sides and are not converted.
//
// Bounds (LimitsExceeded beyond): an image 16 MiB, a text 64 KiB of UTF-8, a
// path 4096 bytes, 100,000 citations in one object, 256 objects handed out to
// one client.
//
// Caller paths: absolute (else InvalidArgs), made canonical by resolving ".",
// ".." and repeated separators, and symbolic links where the file system has
// them (the whole path, or the folder of a file still to be made); a database
// path ends in ".bdt" (any case) and names a file in an existing folder; a
// file to be read exists and is a regular file (no folder, device or pipe).
// Checks on the file system go through the installed IFileSystem.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"
#include "platform/core/object.h"
#include "platform/core/types.h"
#include "storage/value/styled_string.h"

inline constexpr std::size_t kMaxImageBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxTextBytes = std::size_t{64} << 10;
inline constexpr std::size_t kMaxPathBytes = 4096;
inline constexpr std::size_t kMaxCitationsPerObject = 100000;
inline constexpr std::size_t kMaxObjectsPerClient = 256;

// An argument refused before any object acts on it. The bus adaptors turn the
// kind into the bus's standard error names.
class CAutomationArgException : public CException {
public:
    enum Kind { invalidArgs, limitsExceeded, accessDenied };

    CAutomationArgException(Kind kind, CString message) : m_kind(kind), m_message(std::move(message)) {}
    [[noreturn]] static void Throw(Kind kind, const CString& message);

    bool GetErrorMessage(CString& text) const override;

    Kind m_kind;
    CString m_message;
};

class CRecordReference : public CObject {
    DECLARE_SERIAL(CRecordReference)

public:
    CRecordReference() = default;
    CRecordReference(std::int32_t id, CString path) : m_id(id), m_path(std::move(path)) {}
    CRecordReference(const CRecordReference&) = default;
    CRecordReference& operator=(const CRecordReference&) = default;

    void Serialize(CArchive& ar) override;
    bool operator==(const CRecordReference& other) const { return m_id == other.m_id && m_path == other.m_path; }

    std::int32_t m_id = -1;  // the record's internal id; -1 when new
    CString m_path;          // the database's path name; empty when new
};

class CRecordMatch : public CObject {
    DECLARE_SERIAL(CRecordMatch)

public:
    CRecordMatch() = default;
    CRecordMatch(CRecordReference reference, CStyledString display)
        : m_reference(std::move(reference)), m_display(std::move(display)) {}
    CRecordMatch(const CRecordMatch&) = default;
    CRecordMatch& operator=(const CRecordMatch&) = default;

    void Serialize(CArchive& ar) override;
    bool operator==(const CRecordMatch& other) const {
        return m_reference == other.m_reference && m_display == other.m_display;
    }

    CRecordReference m_reference;
    CStyledString m_display;  // author TAB title TAB date, with their runs
};

class CRecordMatchList : public CObject {
    DECLARE_SERIAL(CRecordMatchList)

public:
    CRecordMatchList() = default;
    CRecordMatchList(const CRecordMatchList&) = default;
    CRecordMatchList& operator=(const CRecordMatchList&) = default;

    void Serialize(CArchive& ar) override;
    bool operator==(const CRecordMatchList& other) const {
        return m_more == other.m_more && m_matches == other.m_matches;
    }

    int m_more = 0;  // written as a WORD
    std::vector<CRecordMatch> m_matches;
};

class CRecordReferenceList : public CObject {
    DECLARE_SERIAL(CRecordReferenceList)

public:
    CRecordReferenceList() = default;
    CRecordReferenceList(const CRecordReferenceList&) = default;
    CRecordReferenceList& operator=(const CRecordReferenceList&) = default;

    void Serialize(CArchive& ar) override;
    bool operator==(const CRecordReferenceList& other) const { return m_references == other.m_references; }

    std::vector<CRecordReference> m_references;
};

// ---- images ---------------------------------------------------------------------

// The image of an object, exactly as its Serialize stores it.
std::vector<BYTE> WriteImage(CObject& object);
std::vector<BYTE> WriteStyledStringImage(const CStyledString& text);

namespace wire_detail {
// Steps 1 and 3 of reading: the size check, and the check that the archive
// consumed every byte (the archive is closed by it).
void CheckImageSize(std::span<const BYTE> image);
void FinishImage(CArchive& ar, CMemFile& file);
}  // namespace wire_detail

// Steps 1 to 3 of reading into an object the caller keeps aside (a
// temporary of its own); it throws when the image is not exactly one object.
template <class T>
void ReadWholeImage(std::span<const BYTE> image, T& temporary) {
    wire_detail::CheckImageSize(image);
    CMemFile file(image);
    CArchive ar(&file, CArchive::load);
    if constexpr (std::is_same_v<T, CStyledString>)
        ReadStyledString(ar, temporary);
    else
        temporary.Serialize(ar);
    wire_detail::FinishImage(ar, file);
}

// Replaces target by the object read from image, or throws and leaves target
// as it was (see the reading rules above).
template <class T>
void ReadImage(std::span<const BYTE> image, T& target) {
    T temporary;
    ReadWholeImage(image, temporary);
    target = std::move(temporary);
}

// ---- text and paths --------------------------------------------------------------

// A text from the bus (UTF-8) as program text; LimitsExceeded over 64 KiB.
CString TextFromBus(std::string_view utf8);
// Program text as UTF-8 for the bus.
std::string TextToBus(const CString& text);

// An absolute path made canonical; InvalidArgs when relative or empty,
// LimitsExceeded over 4096 bytes.
CString CanonicalCallerPath(std::string_view path);
// A database path: canonical, ".bdt" in any case, its folder exists.
CString CallerDatabasePath(std::string_view path);
// A path of a file to be read: canonical, an existing regular file.
CString CallerReadFilePath(std::string_view path);
