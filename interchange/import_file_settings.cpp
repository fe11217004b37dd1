/*
 * Keeps the import window's choices in one profile section. Load begins with a default-constructed
 * struct, so an absent or out-of-range number, or an unusable face, leaves the default standing.
 * The Save functions write the members as they are, since ranges are checked on reading. Apart
 * from the settings themselves, a format number is turned into a delimited format and a recent
 * list into shortened display names.
 */
#include "interchange/import_file_settings.h"

#include "framework/file_locations_display.h"
#include "platform/core/recent_file_list.h"
#include "platform/core/ui_services.h"
#include "storage/value/style_run.h"

namespace {

const CString kSection(kImportFileSection);
constexpr const char* kType = "Type";
constexpr const char* kDelimitedFormatType = "Delimited Format Type";
constexpr const char* kConfiguration = "Configuration";
constexpr const char* kDatabase = "Database";
constexpr const char* kFontName = "Default Font Name";
constexpr const char* kFontSize = "Default Font Size";
constexpr const char* kShowInvisibles = "Show Invisibles";

// Both bounds are accepted, and an absent entry is treated like one out of range: a stored Type of
// 2 fails the test against 0 to 1 and reads as 1.
int IntIn(const char* entry, int low, int high, int fallback) {
    const std::optional<int> value = ui::Profile().GetInt(kSection, entry);
    return value && *value >= low && *value <= high ? *value : fallback;
}

CString PathOf(const char* entry) {
    return ProfileTextToPath(ui::Profile().GetString(kSection, entry).value_or(CString()));
}

}  // namespace

bool IsUsableImportFontName(const CString& face) {
    return !face.empty() && face.size() <= static_cast<std::size_t>(CStyleRun::kMaxFaceLength);
}

bool IsUsableImportFontSize(int points) { return points >= 1 && points <= CStyleRun::kMaxPointSize; }

CImportFileSettings CImportFileSettings::Load() {
    CImportFileSettings s;
    s.fileType = IntIn(kType, kImportTypeDelimited, kImportTypeTagged, s.fileType);
    s.delimitedFormatType = IntIn(kDelimitedFormatType, kDelimitedComma, kDelimitedCustom, s.delimitedFormatType);
    s.configuration = PathOf(kConfiguration);
    s.database = PathOf(kDatabase);
    const CString face = ui::Profile().GetString(kSection, kFontName).value_or(CString());
    if (IsUsableImportFontName(face)) s.fontName = face;
    s.fontSize = IntIn(kFontSize, 1, CStyleRun::kMaxPointSize, s.fontSize);
    // With 0 as the fallback, a stored 5 reads as off, although it is not zero.
    s.showInvisibles = IntIn(kShowInvisibles, 0, 1, 0) != 0;
    return s;
}

void CImportFileSettings::SaveBar() const {
    ui::Profile().WriteInt(kSection, kType, fileType);
    ui::Profile().WriteInt(kSection, kDelimitedFormatType, delimitedFormatType);
    SaveConfiguration();
    SaveDatabase();
}

void CImportFileSettings::SaveConfiguration() const {
    ui::Profile().WriteString(kSection, kConfiguration, PathToProfileText(configuration));
}

void CImportFileSettings::SaveDatabase() const {
    ui::Profile().WriteString(kSection, kDatabase, PathToProfileText(database));
}

void CImportFileSettings::SaveFontName() const { ui::Profile().WriteString(kSection, kFontName, fontName); }

void CImportFileSettings::SaveFontSize() const { ui::Profile().WriteInt(kSection, kFontSize, fontSize); }

void CImportFileSettings::SaveShowInvisibles() const {
    ui::Profile().WriteInt(kSection, kShowInvisibles, showInvisibles ? 1 : 0);
}

CDelimitedFormat ImportDelimitedFormat(int delimitedFormatType) {
    switch (delimitedFormatType) {
        case kDelimitedComma: return kCommaDelimited;
        case kDelimitedTab: return kTabDelimited;
        // Custom and every number without a case of its own end here.
        default: return LoadCustomImportFormat();
    }
}

CStringArray AbbreviatedRecentEntries(const CStringArray& entries, const CString& defaultFolder,
                                      const CString& ext) {
    CStringArray shown;
    // Empty entries are dropped, so a position in the result need not be the position in entries:
    // of {x, empty, y}, y moves from index 2 to 1.
    for (const CString& entry : entries)
        if (!entry.empty()) shown.push_back(AbbreviatePath(entry, defaultFolder, ext));
    return shown;
}
