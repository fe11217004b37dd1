/*
 * Keeps an output style in memory and moves it to and from its file. The reference-list sections
 * live in m_sections as archive images, not objects: LoadSection and StoreSection run an archive
 * over one image, while Serialize copies images as raw bytes. Each such archive gets this document
 * as its m_pDocument, because the records choose their layout by its m_nStoredVersion. That
 * version must therefore match the bytes whenever an image is read or written.
 */
#include "formatting/output_style_doc.h"

#include <cstring>

#include "base/path_parts.h"
#include "framework/file_locations_recent.h"
#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "storage/db/workform.h"

IMPLEMENT_DYNCREATE(COutputStyleDoc, CFileBasedDocument)

namespace {

// Archives over section images use the same buffer as the document's file.
constexpr UINT kSectionArchiveBuffer = 4096;
constexpr UINT kSectionGrowBytes = 1024;

// Shows why a section cannot be kept and abandons the operation.
[[noreturn]] void RefuseSection(const CString& text) {
    // The message is shown here, before the throw, so a caller that catches CUserException has
    // nothing left to report.
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    throw CUserException();
}

}  // namespace

// A stored code is four bytes: '<', 0x01, the field number, '>'. The two field numbers must
// differ: each round removes one code of the old field, and that alone ends the loop.
int ReplaceStoredFieldCode(CStyledString& text, BYTE from, BYTE to) {
    const char find[4] = {'<', '\x01', static_cast<char>(from), '>'};
    const char code[4] = {'<', '\x01', static_cast<char>(to), '>'};
    int changed = 0;
    for (;;) {
        const CString& s = text.GetText();
        // Without a NUL, find gives npos, and the minimum is then the full size.
        const std::size_t end = std::min(s.find('\0'), s.size());
        const std::size_t at = std::string_view(s.data(), end).find(std::string_view(find, 4));
        if (at == std::string_view::npos) return changed;
        text.ReplaceText(static_cast<int>(at), static_cast<int>(at + 4), code, 4);
        ++changed;
    }
}

COutputStyleDoc::COutputStyleDoc() {
    // Set in this constructor because virtual calls made while the base is being constructed would
    // not reach this class's overrides.
    m_nStoredKind = GetFileKind();
    m_nStoredVersion = GetFileVersion();
}

COutputStyleDoc::~COutputStyleDoc() = default;

CString COutputStyleDoc::SectionWorkformName(std::uint16_t number) {
    // The sign matters: 0xFFFF becomes -1, the id of the default workform.
    return GetWorkformList().GetTitleByID(static_cast<std::int16_t>(number));
}

// ---- Sections ------------------------------------------------------------------

BOOL COutputStyleDoc::HasSection(std::uint16_t number) const { return m_sections.count(number) != 0 ? TRUE : FALSE; }

bool COutputStyleDoc::LoadSection(std::uint16_t number, COutputStyleSection& section) {
    const auto it = m_sections.find(number);
    if (it == m_sections.end()) return true;
    CMemFile& image = *it->second;
    try {
        // The image keeps the file position of its last use, so each read has to rewind first.
        image.SeekToBegin();
        CArchive ar(&image, CArchive::load, kSectionArchiveBuffer);
        ar.m_pDocument = this;
        section.Serialize(ar);
        ar.Close();
        return true;
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void COutputStyleDoc::CheckImageSize(std::uint16_t number, ULONGLONG length) {
    // The length is stored as a WORD: 65535 still fits, while 65536 would be written as 0.
    if (length <= kMaxImageBytes) return;
    RefuseSection(AfxFormatStrings("The output style section for workform \"%1\" is %2 bytes long; a style can hold "
                                   "at most 65535 bytes for one section.",
                                   {SectionWorkformName(number), std::to_string(length)}));
}

void COutputStyleDoc::StoreSection(std::uint16_t number, COutputStyleSection& section) {
    // Replacing an existing section is allowed even at the limit, since the count does not grow.
    if (m_sections.count(number) == 0 && m_sections.size() >= kMaxSections)
        RefuseSection(AfxFormatStrings("The output style cannot hold a section for workform \"%1\": a style holds at "
                                       "most 65535 sections.",
                                       {SectionWorkformName(number)}));
    // Written aside first, so that a refusal or a failure keeps the old image.
    auto image = std::make_unique<CMemFile>(kSectionGrowBytes);
    {
        CArchive ar(image.get(), CArchive::store, kSectionArchiveBuffer);
        ar.m_pDocument = this;
        section.Serialize(ar);
        // Closing flushes the archive's buffer into the image; the length measured below is
        // complete only after that.
        ar.Close();
    }
    CheckImageSize(number, image->GetLength());
    m_sections[number] = std::move(image);
}

void COutputStyleDoc::RemoveSection(std::uint16_t number) { m_sections.erase(number); }

std::vector<std::uint16_t> COutputStyleDoc::GetSectionNumbers() const {
    std::vector<std::uint16_t> numbers;
    numbers.reserve(m_sections.size());
    for (const auto& [number, image] : m_sections) numbers.push_back(number);
    return numbers;
}

std::vector<BYTE> COutputStyleDoc::GetSectionImage(std::uint16_t number) const {
    const auto it = m_sections.find(number);
    return it == m_sections.end() ? std::vector<BYTE>() : it->second->GetBytes();
}

void COutputStyleDoc::UpgradeSectionImage(std::uint16_t number, CMemFile& image) {
    COutputStyleSection section;
    try {
        image.SeekToBegin();
        CArchive ar(&image, CArchive::load, kSectionArchiveBuffer);
        ar.m_pDocument = this;
        section.Serialize(ar);
        ar.Close();
    } catch (const CException&) {
        // A damaged image keeps what was read and defaults for the rest.
    }
    const CWorkformList& workforms = GetWorkformList();
    const int workform = static_cast<std::int16_t>(number);
    // The order matters: if both mappings apply, a code of field 9 first becomes 10 and is then
    // changed again by the second call.
    if (workforms.NeedsJournalTitleMapping(workform)) ReplaceStoredFieldCode(section.m_template, 9, 10);
    if (workforms.NeedsMonographicAuthorMapping(workform))
        ReplaceStoredFieldCode(section.m_template, 10, static_cast<BYTE>(CWorkformList::GetMonographicAuthorField()));
    // Written in the current layout: the archive's document must say so.
    const std::uint16_t stored = m_nStoredVersion;
    // Switched only for this write and put back below, because the loop in Serialize tests the
    // version for each image. Left at the current value, it would make the next old image skip its
    // upgrade.
    m_nStoredVersion = kStyleVersionCurrent;
    try {
        // Drops the old bytes, so that a shorter new image leaves none of them behind its end.
        image.SetLength(0);
        image.SeekToBegin();
        CArchive ar(&image, CArchive::store, kSectionArchiveBuffer);
        ar.m_pDocument = this;
        section.Serialize(ar);
        ar.Close();
    } catch (const CException&) {
    }
    m_nStoredVersion = stored;
}

// ---- Document ------------------------------------------------------------------

void COutputStyleDoc::CheckSectionLimits() const {
    if (m_sections.size() > kMaxSections)
        RefuseSection(AfxFormatStrings("The output style has %1 sections; a style holds at most 65535.",
                                       {std::to_string(m_sections.size())}));
    // StoreSection has checked the images it made, but those rewritten by UpgradeSectionImage did
    // not pass through that check.
    for (const auto& [number, image] : m_sections) CheckImageSize(number, image->GetLength());
}

BOOL COutputStyleDoc::OnSaveDocument(const CString& path) {
    // Refused before any file is made, copied or written.
    try {
        CheckSectionLimits();
    } catch (const CUserException&) {
        return FALSE;
    }
    return CFileBasedDocument::OnSaveDocument(path);
}

void COutputStyleDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Every limit is checked before the first byte is written.
        CheckSectionLimits();
        CFileBasedDocument::Serialize(ar);
        // An empty path bypasses the conversion here and on loading, so "no list" stays "".
        ar << (m_strJournalListPath.empty() ? CString() : GetProgramRelativePath(m_strJournalListPath));
        m_inTextSection.Serialize(ar);
        ar << static_cast<WORD>(m_sections.size());
        for (const auto& [number, image] : m_sections) {
            const std::vector<BYTE>& bytes = image->GetBytes();
            ar << number << static_cast<WORD>(bytes.size());
            if (!bytes.empty()) ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        }
        m_refListSettings.Serialize(ar);
        return;
    }

    // The base goes first: it handles the header, and the version tests below depend on the stored
    // version.
    CFileBasedDocument::Serialize(ar);
    CString path;
    ar >> path;
    m_strJournalListPath = path.empty() ? CString() : GetProgramAbsolutePath(path);
    m_inTextSection.Serialize(ar);
    WORD count = 0;
    ar >> count;
    for (WORD i = 0; i < count; ++i) {
        WORD number = 0, length = 0;
        ar >> number >> length;
        ar.EnsureAvailable(length);
        std::vector<BYTE> bytes(length);
        if (length != 0) ar.ReadExact(bytes.data(), length);
        auto image = std::make_unique<CMemFile>(kSectionGrowBytes);
        if (length != 0) image->Write(bytes.data(), length);
        if (m_nStoredVersion < kStyleVersionCurrent) UpgradeSectionImage(number, *image);
        m_sections[number] = std::move(image);
    }
    // DeleteContents leaves the layout alone, so a file without one must reset it here, or the
    // values of the previously loaded style would remain.
    if (m_nStoredVersion >= kStyleVersionLayout) m_refListSettings.Serialize(ar);
    else m_refListSettings = CRefListSettings();
    // Raised only at the end, because everything read above needs the file's own version.
    m_nStoredVersion = kStyleVersionCurrent;
}

void COutputStyleDoc::DeleteContents() {
    m_sections.clear();
    CFileBasedDocument::DeleteContents();
}

void COutputStyleDoc::SetPathName(const CString& path, BOOL bAddToMRU) {
    CFileBasedDocument::SetPathName(path, bAddToMRU);
    if (bAddToMRU) GetRecentStyles().Add(path);
}

BOOL COutputStyleDoc::OnNewDocument() {
    if (!CFileBasedDocument::OnNewDocument()) return FALSE;
    // The object may have held an older file before; a new style starts with the current kind and
    // version.
    m_nStoredKind = GetFileKind();
    m_nStoredVersion = GetFileVersion();
    return TRUE;
}
