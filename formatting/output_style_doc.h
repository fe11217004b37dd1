#pragma once
// COutputStyleDoc: an output style file (".bos") as a document: one
// reference-list section per workform (kept as archive images), the in-text
// section, the journal list path and the reference-list layout.
//
// File layout, little-endian (FROZEN: every style file holds it):
//
//   offset  size  value
//   0       4     0x005CF4B4         magic 1
//   4       4     0x009AC10C         magic 2
//   8       2     0xFFFF             header tag 1 (a plain archive stream)
//   10      2     0xFFFF             header tag 2
//   12      2     0x8005             file kind
//   14      2     0x0401 (1025)      file version
//   16      var   title              archive string: a length byte below
//                                    255, else FF + uint16, else FF FFFF +
//                                    uint32; then the bytes
//   ...     var   comments           archive string
//   body:
//           var   journal list path  archive string; "" when none, else
//                                    relative to the program's folder when
//                                    it lies below it
//           var   in-text section    CInTextSection (output_style_section.h)
//           2     N                  uint16 count of section records
//           N x:  2  workform number (0xFFFF: the default template)
//                 2  image length L
//                 L  the image: what COutputStyleSection::Serialize writes
//                    into a fresh archive (no header, no class tag)
//           68+   layout             CRefListSettings (ref_list_settings.h);
//                                    from version 1024 on
//
// Nothing follows the layout. Readers key section records by number (a later
// record of a number replaces an earlier one); this writer writes them in
// ascending number order.
//
// Invariants:
//   1. No 16-bit count or length is written that does not fit: StoreSection
//      refuses an image over 65,535 bytes and a 65,536th section, and a save
//      refuses the same before anything is written (the file stays as it
//      was).
//   2. After a load every image in the map is in the current layout: images
//      of files older than 1025 are read into a section, their field codes
//      adjusted for the workform (codes of field 9 become field 10 where the
//      workform uses 10 and not 9; codes of field 10 become field 7 for
//      workform 8 when it uses 7 and not 11) and written back; the stored
//      version is then 1025.
//   3. A save replaces the document's own file as a whole (the base's safe
//      save): a failure leaves the old file byte for byte.
//
// Versions: 1023 ends after the section records (the layout keeps its
// defaults); 1024 has the layout; 1025 adds the in-text sort order.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "formatting/output_style_section.h"
#include "formatting/ref_list_settings.h"
#include "framework/file_document.h"
#include "platform/core/mem_file.h"
#include "storage/file/b_file.h"

class COutputStyleDoc : public CFileBasedDocument {
    DECLARE_DYNCREATE(COutputStyleDoc)

public:
    // The number of the default template's section (the "<Default>"
    // workform, -1).
    static constexpr std::uint16_t kDefaultSection = 0xFFFF;
    // The format's 16-bit limits.
    static constexpr std::size_t kMaxSections = 0xFFFF;
    static constexpr std::size_t kMaxImageBytes = 0xFFFF;

    COutputStyleDoc();
    ~COutputStyleDoc() override;

    // ---- Sections -----------------------------------------------------------
    BOOL HasSection(std::uint16_t number) const;
    // Reads the image stored under number into section. True when nothing
    // is stored (section untouched) or the image read whole; false when
    // reading it failed: section then holds what was read before the failure
    // and its own values for the rest.
    bool LoadSection(std::uint16_t number, COutputStyleSection& section);
    // Writes section as the image of number (replacing any). An image over
    // 65,535 bytes or a 65,536th section is refused with a message naming
    // the workform (CUserException); the map is then unchanged. Does not set
    // the modified flag.
    void StoreSection(std::uint16_t number, COutputStyleSection& section);
    void RemoveSection(std::uint16_t number);
    // The numbers with an image, ascending.
    std::vector<std::uint16_t> GetSectionNumbers() const;
    // The image of number (empty when none).
    std::vector<BYTE> GetSectionImage(std::uint16_t number) const;

    // ---- Document -----------------------------------------------------------
    void Serialize(CArchive& ar) override;
    // Frees the section images; the in-text section, the journal list path
    // and the layout keep their values.
    void DeleteContents() override;
    // The base's, and with bAddToMRU the path enters "Recent Styles".
    void SetPathName(const CString& path, BOOL bAddToMRU = TRUE) override;
    BOOL OnNewDocument() override;
    // Refuses (with the message of invariant 1, nothing written or copied) a
    // style whose sections the format cannot hold; else the base's save.
    BOOL OnSaveDocument(const CString& path) override;

    CBFile& GetFile() override { return m_file; }
    std::uint16_t GetFileKind() const override { return 0x8005; }
    std::uint16_t GetFileVersion() const override { return kStyleVersionCurrent; }
    std::int16_t GetHeaderTag1() const override { return -1; }
    std::int16_t GetHeaderTag2() const override { return -1; }

    // Read and assigned directly by their users, who then call
    // SetModifiedFlag themselves.
    CInTextSection m_inTextSection;
    CString m_strJournalListPath;  // full path; "" when none
    CRefListSettings m_refListSettings;

    // The workform's name a message about section number gives.
    static CString SectionWorkformName(std::uint16_t number);

private:
    // Rewrites an image of a file older than the current version in the
    // current layout, adjusting its template's field codes (invariant 2).
    void UpgradeSectionImage(std::uint16_t number, CMemFile& image);
    // Invariant 1 for every image: a message and CUserException when one
    // breaks it.
    void CheckSectionLimits() const;
    // Checks invariant 1 for an image about to be written.
    static void CheckImageSize(std::uint16_t number, ULONGLONG length);

    std::map<std::uint16_t, std::unique_ptr<CMemFile>> m_sections;
    CBFile m_file;
};

// Rewrites, in place and four bytes at a time, every stored field code of
// field `from` in text (up to its first NUL) as a code of field `to`; the
// search starts again from the beginning after each replacement. Returns the
// number of codes changed.
int ReplaceStoredFieldCode(CStyledString& text, BYTE from, BYTE to);
