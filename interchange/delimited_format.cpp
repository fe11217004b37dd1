/*
 * Converts the delimited format and the export options to byte images and back, and keeps those
 * images in the profile. Saving runs the object's Serialize into a memory file and stores the
 * resulting bytes; loading starts from a default object and overwrites its fields in turn. The
 * order of the statements in a Serialize is the stored layout, so its storing and loading branches
 * must change together. The presets and the alias lookups work without the profile.
 */
#include "interchange/delimited_format.h"

#include "base/option_settings.h"
#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"
#include "platform/core/ui_services.h"

IMPLEMENT_SERIAL(CDelimitedFormat, CObject, 1)
IMPLEMENT_SERIAL(CDelimitedExportOptions, CObject, 1)

const CDelimitedFormat kCommaDelimited(',', '\r', TRUE, '"', '\'', TRUE, TRUE, TRUE);
// Holds the same values as a default-constructed CDelimitedFormat, so a change to either belongs
// in both.
const CDelimitedFormat kTabDelimited('\t', '\r', FALSE, 0, 0, TRUE, TRUE, FALSE);

// The short form is not just the long one without its comma, as the last pair shows, so both are
// spelled out.
const std::array<CWorkformAlias, 9> kWorkformAliases = {{
    {"Book, Chapter", "Book Chapter"},
    {"Book, Long Form", "Book Long Form"},
    {"Book, Short Form", "Book Short Form"},
    {"Book, Whole", "Book Whole"},
    {"Journal, Article", "Journal Article"},
    {"Journal, Long Form", "Journal Long Form"},
    {"Journal, Short Form", "Journal Short Form"},
    {"Journal, Whole", "Journal Whole"},
    {"Letter (Correspondence)", "Letter"},
}};

std::optional<std::string_view> LongAliasOf(std::string_view name) {
    for (const CWorkformAlias& a : kWorkformAliases)
        if (a.shortForm == name) return a.longForm;
    return std::nullopt;
}

std::optional<std::string_view> ShortAliasOf(std::string_view name) {
    for (const CWorkformAlias& a : kWorkformAliases)
        if (a.longForm == name) return a.shortForm;
    return std::nullopt;
}

namespace {

// Stored as four bytes whatever the width of BOOL. When loading, value is assigned only after the
// read succeeded, so a truncated image leaves it as it was.
void SerializeBool(CArchive& ar, BOOL& value) {
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(value);
    } else {
        std::int32_t v = 0;
        ar >> v;
        value = v;
    }
}

}  // namespace

void CDelimitedFormat::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << fieldSeparator << recordTerminator;
        SerializeBool(ar, quoteFields);
        ar << quoteChar << replacementChar;
    } else {
        // With a 6-byte image the first three fields are set, then reading quoteChar throws and
        // the remaining five keep their earlier values.
        ar >> fieldSeparator >> recordTerminator;
        SerializeBool(ar, quoteFields);
        ar >> quoteChar >> replacementChar;
    }
    // SerializeBool tests the direction itself, so these calls serve both storing and loading.
    SerializeBool(ar, includeWorkform);
    SerializeBool(ar, includeRecordNumber);
    SerializeBool(ar, allFields);
}

bool CDelimitedFormat::operator==(const CDelimitedFormat& o) const {
    // Flags are compared as true or false because a loaded one may hold any nonzero int32: 1 and 2
    // count as equal.
    return fieldSeparator == o.fieldSeparator && recordTerminator == o.recordTerminator &&
           (quoteFields != 0) == (o.quoteFields != 0) && quoteChar == o.quoteChar &&
           replacementChar == o.replacementChar && (includeWorkform != 0) == (o.includeWorkform != 0) &&
           (includeRecordNumber != 0) == (o.includeRecordNumber != 0) && (allFields != 0) == (o.allFields != 0);
}

void CDelimitedExportOptions::Serialize(CArchive& ar) {
    SerializeBool(ar, selectedFieldsOnly);
    if (ar.IsStoring()) {
        const auto& bytes = fields.GetBytes();
        ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    } else {
        std::array<std::uint8_t, CFieldSet::kBytes> bytes{};
        // Read reports a short count, which has to be turned into an exception here. The local
        // buffer keeps a partial set out of fields: a 7-byte image sets selectedFieldsOnly, gets 3
        // of the 6 bytes and leaves fields unchanged.
        if (ar.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size())
            throw CArchiveException(CArchiveException::endOfFile);
        fields = CFieldSet::FromBytes(bytes);
    }
    SerializeBool(ar, exportWorkformDefinitions);
}

std::vector<BYTE> MakeArchiveImage(CObject& obj) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, 4096);
        // Serialize is called directly, not through the archive's object operators, so the image
        // carries no class name or schema number.
        obj.Serialize(ar);
        // The bytes may still sit in the archive's buffer, so it must be closed before Detach
        // takes the file's contents.
        ar.Close();
    }
    return file.Detach();
}

void LoadArchiveImage(CObject& obj, const std::vector<BYTE>& image) {
    try {
        CMemFile file(image);
        CArchive ar(&file, CArchive::load, 4096);
        // Reads straight into obj, so the caller supplies the defaults; bytes after the object are
        // ignored.
        obj.Serialize(ar);
    } catch (const CException&) {
        // What was read before the damage stands.
    }
}

namespace {

template <class T>
T LoadProfileObject(const char* section, const char* entry) {
    T obj;
    if (auto image = ui::Profile().GetBinary(section, entry))
        LoadArchiveImage(obj, *image);
    return obj;
}

void SaveProfileObject(const char* section, const char* entry, CObject& obj) {
    ui::Profile().WriteBinary(section, entry, MakeArchiveImage(obj));
}

// Built during static initialisation, so the functions below must not be called from another
// file's static initialisers.
const CString kDatabaseSection(profile::kDatabaseSettings);

}  // namespace

CDelimitedFormat LoadCustomExportFormat() {
    return LoadProfileObject<CDelimitedFormat>(kDatabaseSection.c_str(), kCustomExportFormatEntry);
}
// The reference is not const because Serialize is a non-const method; storing leaves format
// unchanged.
void SaveCustomExportFormat(CDelimitedFormat& format) {
    SaveProfileObject(kDatabaseSection.c_str(), kCustomExportFormatEntry, format);
}
CDelimitedExportOptions LoadCustomExportOptions() {
    return LoadProfileObject<CDelimitedExportOptions>(kDatabaseSection.c_str(), kCustomExportOptionsEntry);
}
void SaveCustomExportOptions(CDelimitedExportOptions& options) {
    SaveProfileObject(kDatabaseSection.c_str(), kCustomExportOptionsEntry, options);
}
// Same type and layout as the custom export format but under another section, so saving one leaves
// the other alone.
CDelimitedFormat LoadCustomImportFormat() {
    return LoadProfileObject<CDelimitedFormat>(kImportFileSection, kCustomImportFormatEntry);
}
void SaveCustomImportFormat(CDelimitedFormat& format) {
    SaveProfileObject(kImportFileSection, kCustomImportFormatEntry, format);
}
