#pragma once
// The delimited text format: the format record that describes one flavour
// (separator, terminator, quoting, which columns a line has), the export
// options, the workform name aliases, and the profile values they are kept
// in. The exporter (delimited_export.h) and the importer
// (delimited_import.h) share everything here.
//
// Archive form of CDelimitedFormat (20 bytes, little-endian, no padding),
// the profile values "Database Settings"/"Custom Export Format" and
// "Import File"/"Custom Import Format Definition":
//
//   offset size field
//   0      1    fieldSeparator
//   1      1    recordTerminator
//   2      4    quoteFields, int32
//   6      1    quoteChar (0: none)
//   7      1    replacementChar (0: none)
//   8      4    includeWorkform, int32
//   12     4    includeRecordNumber, int32
//   16     4    allFields, int32
//
// Example: the Comma preset is
//   2C 0D 01 00 00 00 22 27 01 00 00 00 01 00 00 00 01 00 00 00
//
// Archive form of CDelimitedExportOptions (14 bytes), the profile value
// "Database Settings"/"Custom Export Options":
//
//   offset size field
//   0      4    selectedFieldsOnly, int32
//   4      6    fields: the raw field-set bytes, bit n = field n
//   10     4    exportWorkformDefinitions, int32
//
// A profile value holds the archive image of its object. Loading starts
// from the defaults; a short or damaged image keeps what was read before
// the damage, and a missing value keeps the defaults.
//
// FROZEN: both layouts (profiles of earlier installations hold them).

#include <array>
#include <optional>
#include <string_view>

#include "platform/core/object.h"
#include "storage/value/field_set.h"

class CDelimitedFormat : public CObject {
    DECLARE_SERIAL(CDelimitedFormat)

public:
    // The Tab preset (the custom format's start).
    CDelimitedFormat() = default;
    CDelimitedFormat(char separator, char terminator, BOOL quote, char quoteCh, char replacement, BOOL workform,
                     BOOL recordNumber, BOOL all)
        : fieldSeparator(separator), recordTerminator(terminator), quoteFields(quote), quoteChar(quoteCh),
          replacementChar(replacement), includeWorkform(workform), includeRecordNumber(recordNumber),
          allFields(all) {}

    void Serialize(CArchive& ar) override;
    bool operator==(const CDelimitedFormat& other) const;

    char fieldSeparator = '\t';
    char recordTerminator = '\r';
    BOOL quoteFields = FALSE;
    char quoteChar = 0;
    char replacementChar = 0;
    BOOL includeWorkform = TRUE;
    BOOL includeRecordNumber = TRUE;
    BOOL allFields = FALSE;
};

extern const CDelimitedFormat kCommaDelimited;
extern const CDelimitedFormat kTabDelimited;

class CDelimitedExportOptions : public CObject {
    DECLARE_SERIAL(CDelimitedExportOptions)

public:
    void Serialize(CArchive& ar) override;

    BOOL selectedFieldsOnly = FALSE;
    CFieldSet fields;
    BOOL exportWorkformDefinitions = TRUE;
};

// The nine (long form, short form) pairs of workform names, in table order.
struct CWorkformAlias {
    std::string_view longForm;
    std::string_view shortForm;
};
extern const std::array<CWorkformAlias, 9> kWorkformAliases;
// The long form of the first pair whose short form is name (exact bytes).
std::optional<std::string_view> LongAliasOf(std::string_view name);
// The short form of the first pair whose long form is name (exact bytes).
std::optional<std::string_view> ShortAliasOf(std::string_view name);

// The archive image of an object (through a memory file with a 4096-byte
// archive buffer), and loading one into obj: an exception while loading is
// swallowed and what was read stands.
std::vector<BYTE> MakeArchiveImage(CObject& obj);
void LoadArchiveImage(CObject& obj, const std::vector<BYTE>& image);

// The profile values (see above). Missing: the defaults.
inline constexpr const char* kCustomExportFormatEntry = "Custom Export Format";
inline constexpr const char* kCustomExportOptionsEntry = "Custom Export Options";
inline constexpr const char* kImportFileSection = "Import File";
inline constexpr const char* kCustomImportFormatEntry = "Custom Import Format Definition";
CDelimitedFormat LoadCustomExportFormat();
void SaveCustomExportFormat(CDelimitedFormat& format);
CDelimitedExportOptions LoadCustomExportOptions();
void SaveCustomExportOptions(CDelimitedExportOptions& options);
CDelimitedFormat LoadCustomImportFormat();
void SaveCustomImportFormat(CDelimitedFormat& format);
