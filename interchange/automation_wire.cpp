#include "interchange/automation_wire.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/core/file_system.h"
#include "platform/core/utf8.h"

IMPLEMENT_SERIAL(CRecordReference, CObject, 0)
IMPLEMENT_SERIAL(CRecordMatch, CObject, 0)
IMPLEMENT_SERIAL(CRecordMatchList, CObject, 0)
IMPLEMENT_SERIAL(CRecordReferenceList, CObject, 0)

void CAutomationArgException::Throw(Kind kind, const CString& message) {
    throw CAutomationArgException(kind, message);
}

bool CAutomationArgException::GetErrorMessage(CString& text) const {
    text = m_message;
    return true;
}

void CRecordReference::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << m_id << m_path;
    else
        ar >> m_id >> m_path;
}

void CRecordMatch::Serialize(CArchive& ar) {
    m_reference.Serialize(ar);
    if (ar.IsStoring())
        WriteStyledString(ar, m_display);
    else
        ReadStyledString(ar, m_display);
}

namespace {

// Smallest images, for the count checks: a reference is an int32 and a
// one-byte empty string; a match adds a styled string of at least a length
// byte and a form byte.
constexpr UINT kMinReferenceBytes = 5;
constexpr UINT kMinMatchBytes = kMinReferenceBytes + 2;

template <class T>
void SerializeElements(CArchive& ar, std::vector<T>& elements, UINT nMinBytesEach) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(elements.size()));
        for (T& element : elements) element.Serialize(ar);
        return;
    }
    const DWORD count = ar.ReadCount(nMinBytesEach);
    elements.clear();
    elements.resize(count);
    for (T& element : elements) element.Serialize(ar);
}

}  // namespace

void CRecordMatchList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(m_more);
    } else {
        WORD more = 0;
        ar >> more;
        m_more = more;
    }
    SerializeElements(ar, m_matches, kMinMatchBytes);
}

void CRecordReferenceList::Serialize(CArchive& ar) {
    SerializeElements(ar, m_references, kMinReferenceBytes);
}

// ---- images ---------------------------------------------------------------------

namespace {

template <class Write>
std::vector<BYTE> StoreImage(Write write) {
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store, 4096);
        write(ar);
        ar.Close();
    }
    return file.Detach();
}

}  // namespace

std::vector<BYTE> WriteImage(CObject& object) {
    return StoreImage([&](CArchive& ar) { object.Serialize(ar); });
}

std::vector<BYTE> WriteStyledStringImage(const CStyledString& text) {
    return StoreImage([&](CArchive& ar) { WriteStyledString(ar, text); });
}

void wire_detail::CheckImageSize(std::span<const BYTE> image) {
    if (image.size() > kMaxImageBytes)
        CAutomationArgException::Throw(CAutomationArgException::limitsExceeded,
                                       "The data is larger than 16 MiB.");
}

void wire_detail::FinishImage(CArchive& ar, CMemFile& file) {
    // Closing a loading archive moves the file back to the logical position,
    // so what is left in the file is what the object did not read.
    ar.Close();
    if (file.GetPosition() != file.GetLength()) CArchiveException::Throw(CArchiveException::badIndex);
}

// ---- text and paths --------------------------------------------------------------

CString TextFromBus(std::string_view utf8) {
    if (utf8.size() > kMaxTextBytes)
        CAutomationArgException::Throw(CAutomationArgException::limitsExceeded,
                                       "The text is longer than 64 KiB.");
    return FromUtf8(utf8);
}

std::string TextToBus(const CString& text) {
    return ToUtf8(text);
}

namespace {

// path's folder resolved and its last name kept (a file still to be made);
// false when the folder does not resolve or the last name is "." or "..".
bool ResolveFolderOf(std::string_view path, CString& resolved) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return false;
    const CString folder = slash == 0 ? CString("/") : CString(path.substr(0, slash));
    if (GetFileSystem().ResolvePath(folder, resolved) != 0) return false;
    if (resolved != "/") resolved += '/';
    resolved.append(name);
    return true;
}

// The given path with its symbolic links resolved as the kernel resolves
// them (a ".." after a link goes up from the link's target): the whole path
// when it names something, else its folder with its last name kept (a
// database still to be made); when the given path does not resolve (a
// missing folder before ".."), the lexical form resolved the same way; the
// lexical form itself on a file system without links or when its folder is
// missing (the callers' checks refuse that).
CString ResolveLinks(std::string_view given, const CString& lexical) {
    CString resolved;
    if (GetFileSystem().ResolvePath(CString(given), resolved) == 0) return resolved;
    if (ResolveFolderOf(given, resolved)) return resolved;
    if (GetFileSystem().ResolvePath(lexical, resolved) == 0) return resolved;
    if (ResolveFolderOf(lexical, resolved)) return resolved;
    return lexical;
}

}  // namespace

CString CanonicalCallerPath(std::string_view path) {
    if (path.size() > kMaxPathBytes)
        CAutomationArgException::Throw(CAutomationArgException::limitsExceeded,
                                       "The path is longer than 4096 bytes.");
    if (path.empty() || path.front() != '/')
        CAutomationArgException::Throw(CAutomationArgException::invalidArgs, "The path is not absolute.");
    if (path.find('\0') != std::string_view::npos)
        CAutomationArgException::Throw(CAutomationArgException::invalidArgs, "The path holds a NUL byte.");
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();  // ".." of the root is the root
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    CString canonical;
    for (std::string_view part : parts) {
        canonical += '/';
        canonical.append(part);
    }
    if (canonical.empty()) canonical = "/";
    return ResolveLinks(path, canonical);
}

CString CallerDatabasePath(std::string_view path) {
    CString canonical = CanonicalCallerPath(path);
    constexpr std::string_view kExtension = ".bdt";
    const std::size_t slash = canonical.rfind('/');
    const std::string_view name = std::string_view(canonical).substr(slash + 1);
    const bool hasExtension =
        name.size() > kExtension.size() &&
        std::equal(kExtension.begin(), kExtension.end(), name.end() - kExtension.size(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        });
    if (!hasExtension)
        CAutomationArgException::Throw(CAutomationArgException::invalidArgs,
                                       "A database path must end in \".bdt\".");
    const CString folder = slash == 0 ? CString("/") : canonical.substr(0, slash);
    FileInfo info;
    if (GetFileSystem().Stat(folder, info) != 0 || !info.bDirectory)
        CAutomationArgException::Throw(CAutomationArgException::invalidArgs,
                                       "The folder of the database does not exist.");
    return canonical;
}

CString CallerReadFilePath(std::string_view path) {
    CString canonical = CanonicalCallerPath(path);
    FileInfo info;
    // A folder, a device or a pipe is refused: reading one could block the
    // program or never end.
    if (GetFileSystem().Stat(canonical, info) != 0 || !info.bExists || !info.bRegular)
        CAutomationArgException::Throw(CAutomationArgException::invalidArgs,
                                       "The file does not exist or is not a regular file.");
    return canonical;
}
