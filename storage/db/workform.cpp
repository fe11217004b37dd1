/*
 * Holds workforms, each a number, a title and a name for each of 45 fields, and the list that
 * finds, loads and numbers them. A field counts as present when its name differs from
 * kUnusedFieldName, and the field sets, number buffers and mapping tests all rest on that
 * comparison. Definitions enter the list from the files of a folder or directly from a caller,
 * while Serialize moves a single workform through an archive. Lookups that return a reference fall
 * back on a default workform kept outside the entries; those that return a pointer give null
 * instead.
 */
#include "storage/db/workform.h"

#include <algorithm>
#include <chrono>

#include "platform/core/archive.h"
#include "platform/core/charset.h"
#include "platform/core/exceptions.h"
#include "platform/core/file_system.h"
#include "storage/db/workform_file.h"

IMPLEMENT_SERIAL(CWorkform, CObject, 1)

const std::array<std::string_view, kWorkformFieldCount> kStandardFieldNames = {
    "Author, Analytic",     "Author Role",          "Author Affiliation",  "Title, Analytic",
    "Medium Designator",    "Connective Phrase",    "Author, Monographic", "Author Role",
    "Title, Monographic",   "Journal Title",        "Title",               "Date of Meeting",
    "Place of Meeting",     "Medium Designator",    "Edition",             "Author, Subsidiary",
    "Author Role",          "Place of Publication", "Publisher Name",      "Date of Publication",
    "Date of Copyright",    "Volume ID",            "Report ID",           "Issue ID",
    "Location in Work",     "Extent of Work",       "Packaging Method",    "Size",
    "Reproduction Ratio",   "Series Editor",        "Series Editor Role",  "Series Title",
    "Series Volume ID",     "Series Issue ID",      "Document Type",       "Connective Phrase",
    "Availability",         "Location/URL",         "CODEN",               "ISSN",
    "ISBN",                 "Notes",                "Abstract",            "Call Number",
    "Keywords",
};

// Index i holds the name of field i + 1, so index 9 is field 10, "Journal Title".
CWorkformNames StandardFieldNames() {
    CWorkformNames names;
    for (int i = 0; i < kWorkformFieldCount; ++i) names[i] = CString(kStandardFieldNames[i]);
    return names;
}

// ---- CWorkform -------------------------------------------------------------------

CWorkform::CWorkform() { m_names.fill(kUnusedFieldName); }

CWorkform::CWorkform(std::string_view title, std::int16_t number, const CWorkformNames& names,
                     const CString& path)
    : m_number(number), m_path(path) {
    SetTitleCut(title);
    // An empty name marks the field as unused in this constructor, which has no field set to go
    // by.
    for (int i = 0; i < kWorkformFieldCount; ++i) m_names[i] = names[i].empty() ? CString(kUnusedFieldName) : names[i];
}

CWorkform::CWorkform(std::string_view title, std::int16_t number, const CFieldSet& fields,
                     const CWorkformNames& names, const CString& path)
    : m_number(number), m_path(path) {
    SetTitleCut(title);
    // Here the set alone decides: a name outside it is dropped, and one inside it is kept as it
    // stands, even when empty. The set counts fields from 1, the array from 0.
    for (int i = 0; i < kWorkformFieldCount; ++i)
        m_names[i] = fields.Contains(i + 1) ? names[i] : CString(kUnusedFieldName);
}

CWorkform::CWorkform(const CWorkformDefinition& d) : CWorkform(d.title, d.number, d.fields, d.names, d.path) {}

void CWorkform::SetTitleCut(std::string_view title) {
    // The stored form keeps 31 characters and the NUL; a title cut at an
    // embedded NUL is what readers of the fixed field would see too.
    std::size_t nul = title.find('\0');
    if (nul != std::string_view::npos)
        title = title.substr(0, nul);
    // This cut also keeps the length Serialize writes, NUL included, within kWorkformTitleBytes,
    // the most its reading side accepts.
    m_title = CString(title.substr(0, kWorkformTitleBytes - 1));
}

// Field numbers run from 1 to 45. The static empty string gives the returned reference something
// lasting to point to when n is out of range; an unused field returns the marker, not an empty
// string.
const CString& CWorkform::GetFieldName(int n) const {
    static const CString empty;
    if (n < 1 || n > kWorkformFieldCount)
        return empty;
    return m_names[n - 1];
}

BOOL CWorkform::HasField(int n) const {
    if (n < 1 || n > kWorkformFieldCount)
        return FALSE;
    return m_names[n - 1] != kUnusedFieldName ? TRUE : FALSE;
}

// The buffer has one byte more than there are fields, so a zero ends the list even when all 45 are
// present. Fields 4, 10 and 11 give 4, 10, 11 and then zeros.
void CWorkform::GetFieldNumbers(BYTE (&buffer)[kWorkformFieldCount + 1]) const {
    int k = 0;
    for (int n = 1; n <= kWorkformFieldCount; ++n)
        if (HasField(n))
            buffer[k++] = static_cast<BYTE>(n);
    for (; k <= kWorkformFieldCount; ++k) buffer[k] = 0;
}

CFieldSet CWorkform::GetFieldSet() const {
    CFieldSet set;
    for (int n = 1; n <= kWorkformFieldCount; ++n)
        if (HasField(n))
            set.Add(n);
    return set;
}

// Unused fields get a line too, so line index i always belongs to field i + 1. Two digits suffice
// up to 45: field 7 starts with "(07) ".
CStringArray CWorkform::GetFieldListLines() const {
    CStringArray lines;
    for (int n = 1; n <= kWorkformFieldCount; ++n) {
        CString line = "(";
        line += static_cast<char>('0' + n / 10);
        line += static_cast<char>('0' + n % 10);
        line += ") ";
        line += m_names[n - 1];
        lines.push_back(std::move(line));
    }
    return lines;
}

// The record is the number, the title length with its NUL, the title, the length of the name
// block, then the names, each ended by a NUL. The path is not stored, and reading leaves it as it
// was.
void CWorkform::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_number;
        ar << static_cast<WORD>(m_title.size() + 1);
        ar.Write(m_title.data(), static_cast<UINT>(m_title.size()));
        ar << static_cast<BYTE>(0);
        std::size_t block = 0;
        // Summed in a size_t so that the limit test sees the true length; as a WORD, 65536 would
        // wrap to 0.
        for (const CString& name : m_names) block += name.size() + 1;
        if (block > 0xFFFF)
            CArchiveException::Throw(CArchiveException::generic, ar.GetFileName());
        ar << static_cast<WORD>(block);
        for (const CString& name : m_names) {
            ar.Write(name.data(), static_cast<UINT>(name.size()));
            ar << static_cast<BYTE>(0);
        }
        return;
    }

    // Every malformed record is reported the same way, as an unexpected end of file. The code
    // after each call relies on the throw and does not return by itself.
    auto refuse = [&ar]() { CArchiveException::Throw(CArchiveException::endOfFile, ar.GetFileName()); };
    std::int16_t number = 0;
    WORD titleLength = 0;
    ar >> number >> titleLength;
    // The length counts the NUL, so 0 is never valid. The upper bound must be tested before the
    // read, which fills a buffer of exactly that size.
    if (titleLength == 0 || titleLength > kWorkformTitleBytes)
        refuse();
    char title[kWorkformTitleBytes];
    ar.ReadExact(title, titleLength);
    // The later assign reads the title up to its first NUL, so there must be one inside the
    // buffer.
    if (title[titleLength - 1] != '\0')
        refuse();
    WORD blockLength = 0;
    ar >> blockLength;
    // Asked for before the vector is given a size that comes from the archive.
    ar.EnsureAvailable(blockLength);
    std::vector<char> block(blockLength);
    if (blockLength > 0)
        ar.ReadExact(block.data(), blockLength);

    // Exactly 45 names, each ended by a NUL inside the block.
    CWorkformNames names;
    // Start of the current name. In a block that begins "A", NUL, "B", NUL, the first name ends at
    // 1 and pos moves to 2, where "B" starts.
    std::size_t pos = 0;
    for (int i = 0; i < kWorkformFieldCount; ++i) {
        auto end = std::find(block.begin() + static_cast<std::ptrdiff_t>(pos), block.end(), '\0');
        if (end == block.end())
            refuse();
        std::size_t endPos = static_cast<std::size_t>(end - block.begin());
        names[i].assign(block.data() + pos, endPos - pos);
        pos = endPos + 1;
    }
    // Bytes left after the last name, such as a 46th name, also make the record invalid.
    if (pos != block.size())
        refuse();

    // Members change only from here on, so a refused record leaves the workform as it was.
    m_number = number;
    m_title.assign(title);
    m_names = std::move(names);
}

// ---- CWorkformList ---------------------------------------------------------------

CWorkformList::CWorkformList() : m_default(kDefaultWorkformTitle, kDefaultWorkformID, StandardFieldNames(), {}) {}

// The number is narrowed to the 16 bits a workform stores, so 65535 is looked up as -1.
const CWorkform* CWorkformList::FindEntryByID(int number) const {
    auto n16 = static_cast<std::int16_t>(number);
    for (const auto& wf : m_entries)
        if (wf->GetID() == n16)
            return wf.get();
    return nullptr;
}

// Titles need not be unique; the entry added first wins.
const CWorkform* CWorkformList::FindEntryByTitle(std::string_view title) const {
    for (const auto& wf : m_entries)
        if (charset::CompareNoCase(wf->GetTitle(), title) == 0)
            return wf.get();
    return nullptr;
}

// An unknown number yields the default workform with the standard field names, so callers that
// must tell the two apart need FindEntryByID or IsDefined.
const CWorkform& CWorkformList::FindByID(int number) const {
    const CWorkform* wf = FindEntryByID(number);
    return wf != nullptr ? *wf : m_default;
}

const CWorkform& CWorkformList::FindByTitle(std::string_view title) const {
    const CWorkform* wf = FindEntryByTitle(title);
    return wf != nullptr ? *wf : m_default;
}

CString CWorkformList::GetTitleByID(int number) const { return FindByID(number).GetTitle(); }

// Numbers 0 to 19 show as the letters A to T whether or not such an entry exists: 8 gives "I",
// while 20 gives a title.
CString CWorkformList::GetDisplayName(int number) const {
    if (number >= 0 && number <= 19)
        return CString(1, static_cast<char>('A' + number));
    return GetTitleByID(number);
}

// Reverses GetDisplayName: "i" and "I" both give 8. A single letter from A to T is never looked up
// as a title, and an unknown name gives -1, not the default's number.
int CWorkformList::FindIDByName(std::string_view text) const {
    if (text.size() == 1) {
        char c = text[0];
        if (c >= 'a' && c <= 't')
            return c - 'a';
        if (c >= 'A' && c <= 'T')
            return c - 'A';
    }
    const CWorkform* wf = FindEntryByTitle(text);
    return wf != nullptr ? wf->GetID() : -1;
}

CStringArray CWorkformList::GetTitles() const {
    CStringArray titles;
    for (const auto& wf : m_entries) titles.push_back(wf->GetTitle());
    return titles;
}

// Compared after narrowing, as FindEntryByID does, so 65535 counts as -1 as well.
BOOL CWorkformList::IsDefined(int number) const {
    return (static_cast<std::int16_t>(number) != -1 && FindEntryByID(number) != nullptr) ? TRUE : FALSE;
}

// The first definition of a number stays; a second is refused and changes nothing.
BOOL CWorkformList::AddFromDefinition(const CWorkformDefinition& definition) {
    if (FindEntryByID(definition.number) != nullptr)
        return FALSE;
    m_entries.push_back(std::make_unique<CWorkform>(definition));
    return TRUE;
}

void CWorkformList::UpdateFromDefinition(const CWorkformDefinition& definition) {
    for (auto& wf : m_entries) {
        if (wf->GetID() == definition.number) {
            // The new workform takes the old one's place in the order. The old object is destroyed
            // here, so pointers and references to it from earlier lookups must not be used
            // afterwards.
            wf = std::make_unique<CWorkform>(definition);
            return;
        }
    }
    m_entries.push_back(std::make_unique<CWorkform>(definition));
}

bool CWorkformList::IsReservedNumber(int number) {
    return number == -1 || (number >= 0 && number <= 25) || number == 17762 || number == 21426;
}

std::int16_t CWorkformList::GenerateUniqueID() {
    if (!m_bSeeded) {
        // Seeded once: two workforms made in the same second must not get
        // the same sequence.
        std::random_device device;
        auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::seed_seq seq{device(), device(), static_cast<unsigned>(now), static_cast<unsigned>(now >> 32)};
        m_random.seed(seq);
        m_bSeeded = true;
    }
    // The 28 in the test below is the count of reserved numbers within this range: 26 from 0 to
    // 25, plus 17762 and 21426. A number both issued and listed counts twice, so the sum can only
    // overstate how many are taken.
    std::uniform_int_distribution<int> draw(0, 32767);
    // The space holds 32768 numbers; the loop ends as long as any is free.
    if (m_issued.size() + m_entries.size() + 28 >= 32768)
        CArchiveException::Throw(CArchiveException::generic);
    for (;;) {
        int n = draw(m_random);
        if (IsReservedNumber(n) || FindEntryByID(n) != nullptr || m_issued.count(n) != 0)
            continue;
        // Remembered because the caller may not have added its workform yet; without this, a
        // second call could draw the same number.
        m_issued.insert(n);
        return static_cast<std::int16_t>(n);
    }
}

// True for a workform that has field 10 but lacks field 9, by the standard names "Journal Title"
// and "Title, Monographic". An unknown number is judged by the default workform.
BOOL CWorkformList::NeedsJournalTitleMapping(int number) const {
    const CWorkform& wf = FindByID(number);
    return (wf.HasField(10) && !wf.HasField(9)) ? TRUE : FALSE;
}

// Only number 8 can qualify, and then only with field 7 present and field 11 absent.
BOOL CWorkformList::NeedsMonographicAuthorMapping(int number) const {
    if (number != 8)
        return FALSE;
    const CWorkform& wf = FindByID(number);
    return (wf.HasField(7) && !wf.HasField(11)) ? TRUE : FALSE;
}

int CWorkformList::LoadFolder(const CString& folder, CStringArray* pSkipped) {
    CStringArray names;
    if (GetFileSystem().ListFolder(folder, names) != 0)
        return 0;
    int added = 0;
    for (const CString& name : names) {
        // The length test comes first, since size() - 4 would wrap around for a shorter name.
        if (name.size() < 4 || charset::CompareNoCase(std::string_view(name).substr(name.size() - 4), ".bwf") != 0)
            continue;
        // "forms" and "forms/" both lead to "forms/a.bwf"; an empty folder leaves the bare file
        // name.
        CString path = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
        CWorkformFileData data;
        if (!LoadWorkformFile(path, data)) {
            if (pSkipped != nullptr)
                pSkipped->push_back(path);
            continue;
        }
        // A file whose number is already taken is neither counted nor reported in pSkipped, which
        // lists only files that failed to load. Among files with the same number, the first one
        // listed wins.
        if (AddFromDefinition(data.ToDefinition(path)))
            ++added;
    }
    return added;
}

// Issued numbers are kept, so GenerateUniqueID does not hand them out again after the list is
// emptied.
void CWorkformList::RemoveAll() { m_entries.clear(); }

// One list shared by all callers, built at the first call.
CWorkformList& GetWorkformList() {
    static CWorkformList list;
    return list;
}
