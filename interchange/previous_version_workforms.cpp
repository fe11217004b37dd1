/*
 * Finds the previous version's workform files through its settings file, saves copies of them in
 * this version's form, and carries the user's choice of which workforms move field 9 to field 10.
 * The import runs from FindSettingsFile through GetFormFolders to ImportPreviousVersionWorkforms.
 * The field change works on a CWorkformRemapTable of workform number and flag, which is collected,
 * loaded from the profile, edited in the dialog, saved, and then applied to workforms and records.
 * A file or folder that cannot be read is skipped and does not end the work.
 */
#include "interchange/previous_version_workforms.h"

#include <cstdlib>
#include <memory>

#include "base/path_parts.h"
#include "framework/file_locations.h"
#include "framework/path_mapping.h"
#include "framework/workform_doc.h"
#include "interchange/journal_field_remap.h"
#include "platform/core/charset.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/ui_services.h"
#include "storage/db/workform.h"

// A const array at namespace scope has internal linkage by default. The extern declaration in the
// header, seen first, is what makes this one visible to other sources.
const char kUpdateJournalFieldsText[] =
    "Earlier versions of Bibrex used field 9 to store journal titles. This version of Bibrex has been revised to "
    "store journal titles in field 10, so that they can be treated separately from all other types of titles.\n\n"
    "The list below contains an entry for each user-defined workform that contains field 9. If any of these "
    "workforms are using field 9 as a journal title field, then you can choose to automatically update those "
    "workforms and any records based on those workforms.\n\nPlease indicate which workforms need updating by "
    "clicking in the checkbox next to each workform name.";

namespace {

constexpr std::size_t kMaxSettingChars = 4096;

// Returns a reference so that the setter can assign through it. As a local static the slot is
// ready on first use, whatever the order in which other static objects are built.
IUpdateJournalFieldsPrompt*& PromptSlot() {
    static IUpdateJournalFieldsPrompt* slot = nullptr;
    return slot;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (charset::ToUpper(static_cast<BYTE>(a[i])) != charset::ToUpper(static_cast<BYTE>(b[i]))) return false;
    return true;
}

// Returns a view into the caller's text, valid only while that text lives.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Reads at most 1 MB (1 << 20 bytes). The second resize cuts the buffer to what was really read,
// and a failure gives an empty buffer, which callers see as a file without settings.
std::vector<BYTE> ReadWholeFile(const CString& path) {
    std::vector<BYTE> bytes;
    try {
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
        bytes.resize(static_cast<std::size_t>(std::min<ULONGLONG>(file.GetLength(), 1 << 20)));
        bytes.resize(file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    } catch (const CException&) {
        bytes.clear();
    }
    return bytes;
}

// A workform document without a window on path (read-only unless writing).
std::unique_ptr<CWorkformDoc> OpenWorkformFile(const CString& path, bool writing) {
    // The unique_ptr owns the document, so automatic deletion is turned off; otherwise closing it
    // in CloseWorkformFile could delete it a second time.
    auto doc = std::make_unique<CWorkformDoc>();
    doc->m_bAutoDelete = false;
    try {
        if (!doc->OpenFile(path, kOpenNoWindow | (writing ? kOpenForWriting : kOpenReadOnly))) return nullptr;
    } catch (const CException&) {
        return nullptr;
    }
    return doc;
}

// Takes the document by value, so it is destroyed on return, after OnCloseDocument has run. A null
// pointer is accepted.
void CloseWorkformFile(std::unique_ptr<CWorkformDoc> doc) {
    if (doc) doc->OnCloseDocument();
}

bool IsStandardWorkform(int number) { return CWorkformList::IsReservedNumber(number); }

CString DecimalKey(int number) { return std::to_string(number); }

}  // namespace

IUpdateJournalFieldsPrompt* SetUpdateJournalFieldsPrompt(IUpdateJournalFieldsPrompt* prompt) {
    IUpdateJournalFieldsPrompt* previous = PromptSlot();
    PromptSlot() = prompt;
    return previous;
}

// Goes through the text line by line and returns the first matching key, even when its value is
// empty. A section that appears twice is searched in both places. For the line Path = "C:\Old" the
// blanks around the equals sign and the pair of quotation marks are removed, giving C:\Old.
CString ReadPrivateProfileString(const std::vector<BYTE>& file, std::string_view section, std::string_view key) {
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    bool inSection = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        // In a CR LF pair the LF is left for the next round, where it yields an empty line that is
        // skipped.
        start = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // A heading without its closing bracket ends the current section and starts none.
            inSection = close != std::string_view::npos && EqualNoCase(Trim(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || !EqualNoCase(Trim(line.substr(0, eq)), key)) continue;
        std::string_view value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return CString(value.substr(0, kMaxSettingChars));
    }
    return {};
}

CString GetProfileFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored and HOME is used. With neither the result is empty,
    // which FindSettingsFile passes over.
    CString base = config != nullptr && config[0] == '/' ? CString(config) : CString();
    if (base.empty()) {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == 0) return {};
        base = CString(home) + "/.config";
    }
    return base + "/Halvern Data Labs";
}

CString CPreviousVersionWorkforms::FindSettingsFile() const {
    std::vector<CString> folders = m_settingsFolders;
    // Folders set by SetSettingsFolders replace both defaults; they are not added to them.
    if (folders.empty()) {
        folders.push_back(GetProfileFolder());
        if (!m_sourcePath.empty()) folders.push_back(CPathParts(m_sourcePath).GetFolder());
    }
    for (CString folder : folders) {
        if (folder.empty()) continue;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        CStringArray names;
        // The folder is listed and its names compared, since opening a fixed spelling would miss
        // other letter cases on a case-sensitive file system. The path returned has the spelling
        // found on disk.
        if (GetFileSystem().ListFolder(folder, names) != 0) continue;
        for (const CString& name : names)
            if (EqualNoCase(name, kPreviousSettingsFile)) return folder + "/" + name;
    }
    return {};
}

std::vector<CString> CPreviousVersionWorkforms::GetFormFolders() const {
    std::vector<CString> out;
    const CString ini = FindSettingsFile();
    if (ini.empty()) return out;
    const std::vector<BYTE> bytes = ReadWholeFile(ini);
    const CString program = ReadPrivateProfileString(bytes, "Application Options", "Application Pathname");
    if (!program.empty()) {
        // The old program's drive and folder, then "Forms".
        const std::size_t cut = program.find_last_of("\\/:");
        // Keeps the separator: "C:\BIB\BIB.EXE" is cut after index 6, giving "C:\BIB\" and then
        // "C:\BIB\Forms". A colon counts as well, so "C:BIB.EXE" gives "C:Forms".
        const CString folder = cut == CString::npos ? CString() : program.substr(0, cut + 1);
        out.push_back(MapStoredPath(folder + "Forms"));
    }
    const CString forms = ReadPrivateProfileString(bytes, "Directories", "Workform File Path");
    if (!forms.empty()) out.push_back(MapStoredPath(forms));
    return out;
}

// Returns TRUE even when nothing was found or a file failed; GetImportedCount tells how many were
// really saved. The old files are opened read-only.
BOOL CPreviousVersionWorkforms::ImportPreviousVersionWorkforms() {
    m_nImported = 0;
    CFileSearchPath search;
    search.SetPattern("*.frm");
    for (const CString& folder : GetFormFolders()) search.AddDirectories(folder);
    CStringArray files;
    search.FindFiles(files);
    CWorkformList& list = GetWorkformList();
    for (const CString& path : files) {
        std::unique_ptr<CWorkformDoc> doc = OpenWorkformFile(path, false);
        if (!doc) continue;
        // A number the list already has is left alone, so an import does not replace or double a
        // workform the user has.
        if (list.FindEntryByID(doc->GetNumber()) == nullptr) {
            const CString target = GetWorkformSearchPath().MakeUniqueFileName(CPathParts(path).m_name, ".BWF");
            if (!target.empty() && !CFile::Exists(target) && doc->SaveWorkform(target, FALSE)) ++m_nImported;
        }
        CloseWorkformFile(std::move(doc));
    }
    return TRUE;
}

void CPreviousVersionWorkforms::CollectRemapWorkforms(CWorkformRemapTable& table) {
    const CWorkformList& list = GetWorkformList();
    for (int i = 0; i < list.GetCount(); ++i) {
        const CWorkform& w = list.GetAt(i);
        if (IsStandardWorkform(w.GetID())) continue;
        // A workform already rewritten has lost field 9 and would fail the second test. Its stored
        // setting keeps it in the table, so records of a further database can still be moved. The
        // 0 is a placeholder until LoadWorkformRemapSettings runs.
        if (GetWorkformRemapSetting(w.GetID()) != 0 || (w.HasField(9) && !w.HasField(10))) table[w.GetID()] = 0;
    }
}

int CPreviousVersionWorkforms::GetWorkformRemapSetting(int workform) {
    return ui::Profile().GetInt(kWorkformRemapSection, DecimalKey(workform)).value_or(0);
}

void CPreviousVersionWorkforms::LoadWorkformRemapSettings(CWorkformRemapTable& table) {
    for (auto& [number, flag] : table) flag = GetWorkformRemapSetting(number);
}

// The prompt works on a separate list, and the table is changed only after IDOK, so a cancelled
// dialog leaves every flag as it was.
int CPreviousVersionWorkforms::RunUpdateJournalFieldsDialog(CWorkformRemapTable& table) {
    std::vector<CJournalFieldsItem> items;
    for (const auto& [number, flag] : table)
        items.push_back({GetWorkformList().GetTitleByID(number), number, flag != 0});
    IUpdateJournalFieldsPrompt* prompt = PromptSlot();
    const int answer = prompt != nullptr ? prompt->Run(items) : IDCANCEL;
    if (answer != IDOK) return answer;
    for (const CJournalFieldsItem& item : items) table[item.number] = item.checked ? 1 : 0;
    return IDOK;
}

void CPreviousVersionWorkforms::SaveWorkformRemapSettings(const CWorkformRemapTable& table) {
    for (const auto& [number, flag] : table) ui::Profile().WriteInt(kWorkformRemapSection, DecimalKey(number), flag);
}

void CPreviousVersionWorkforms::UpdateRemappedWorkforms(const CWorkformRemapTable& table) {
    for (const auto& [number, flag] : table) {
        if (flag == 0) continue;
        const CWorkform* w = GetWorkformList().FindEntryByID(number);
        // A workform that already has field 10 is skipped, so its own field 10 is not overwritten
        // and a repeated run does not rewrite a converted one.
        if (w == nullptr || w->HasField(10) || w->GetPathName().empty()) continue;
        const CString path = w->GetPathName();
        std::unique_ptr<CWorkformDoc> doc = OpenWorkformFile(path, true);
        if (!doc) continue;
        // Field 10 takes over the name the user gave field 9, then replaces it in the set of used
        // fields. Both changes are needed before the save.
        doc->SetFieldName(10, doc->GetFieldName(9));
        CFieldSet fields = doc->GetUsedFields();
        fields.Remove(9);
        fields.Add(10);
        doc->SetUsedFields(fields);
        doc->SaveWorkform(path, FALSE);
        CloseWorkformFile(std::move(doc));
    }
}

// The leading :: selects the free function; without it the call would find this member again and
// recurse without end.
void CPreviousVersionWorkforms::RemapJournalTitleField(DBRecord& record, const CWorkformRemapTable* table) {
    ::RemapJournalTitleField(record, table);
}

void InstallPreviousVersionWorkforms() {
    // Static, because SetWorkformMigration is given its address and the object has to outlive this
    // call.
    static CPreviousVersionWorkforms migration;
    SetWorkformMigration(&migration);
}
