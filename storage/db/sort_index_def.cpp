/*
 * Keeps the sort slots of a database: how a slot's definition is stored, how its entries are
 * ordered and how they follow record changes. The record operations build a key with MakeSortKey
 * and hand it to the B+-tree underneath, which calls back into CompareKeys and GetEntryLength to
 * place and measure entries. Since the definition drives that comparison, it has to be in place
 * before entries go in and must not change while they are there. A refused insert or delete ends
 * in DropForRebuild, which leaves the repair to a later rebuild. The same byte form of a
 * definition also serves the profile setting, through an image with a blank tree header.
 */
#include "storage/db/sort_index_def.h"

#include <algorithm>
#include <cstring>

#include "base/option_settings.h"
#include "base/string_utils.h"
#include "platform/core/archive.h"
#include "platform/core/charset.h"
#include "platform/core/mem_file.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "storage/tree/btree_format.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/file/paged_file_format.h"
#include "storage/db/workform.h"

namespace {

// ReadSpec tests only these five bits, so other bits set in stored data are dropped at the next
// write.
constexpr BYTE kOptEmptyFirst = 0x80;
constexpr BYTE kOptBuilt = 0x40;
constexpr BYTE kOptFirstAuthor = 0x20;
constexpr BYTE kOptSurname = 0x10;
constexpr BYTE kOptYear = 0x08;

// Five 4-byte integers and one 2-byte height make 22; the 26 bytes of WriteSpec bring a slot to
// 48.
constexpr int kTreeHeaderSize = 22;

// Walks the whole key array rather than keyCount entries, so the size is fixed at 1 + 6 * 4 + 1 =
// 26 bytes and the slots after this one stay at predictable offsets.
void WriteSpec(CArchive& ar, const DBSortSpec& spec, BOOL built) {
    ar << static_cast<BYTE>(spec.keyCount);
    for (const DBSortKeySpec& key : spec.keys) {
        BYTE bytes[4] = {key.code, 0, static_cast<BYTE>(key.ascending != 0 ? 1 : 0), 0};
        ar.Write(bytes, 4);
    }
    BYTE options = 0;
    if (spec.emptyValuesFirst) options |= kOptEmptyFirst;
    if (built) options |= kOptBuilt;
    if (spec.firstAuthorOnly) options |= kOptFirstAuthor;
    if (spec.surnameOnly) options |= kOptSurname;
    if (spec.yearOnly) options |= kOptYear;
    ar << options;
}

// All or nothing: the sort definition and its flag are set only when every byte was read.
void ReadSpec(CArchive& ar, DBSortSpec& spec, BOOL& built) {
    BYTE bytes[1 + 24 + 1];
    ar.ReadExact(bytes, sizeof bytes);
    DBSortSpec in;
    // The clamp keeps later loops over keyCount inside the six-element array.
    in.keyCount = bytes[0] > DBSortSpec::kMaxKeys ? DBSortSpec::kMaxKeys : bytes[0];
    for (int i = 0; i < DBSortSpec::kMaxKeys; ++i) {
        // Key i starts at 1 + 4 * i, so key 2 has its code at byte 9 and its direction at byte 11;
        // the options follow the sixth key at byte 25.
        in.keys[static_cast<std::size_t>(i)].code = bytes[1 + 4 * i];
        in.keys[static_cast<std::size_t>(i)].ascending = bytes[1 + 4 * i + 2] != 0 ? 1 : 0;
    }
    BYTE options = bytes[25];
    in.emptyValuesFirst = (options & kOptEmptyFirst) != 0;
    in.firstAuthorOnly = (options & kOptFirstAuthor) != 0;
    in.surnameOnly = (options & kOptSurname) != 0;
    in.yearOnly = (options & kOptYear) != 0;
    spec = in;
    built = (options & kOptBuilt) != 0 ? TRUE : FALSE;
}

}  // namespace

// ---- DBSortSpec --------------------------------------------------------------------

void DBSortSpec::AddSortKey(int code, bool ascending) {
    if (keyCount >= kMaxKeys)
        return;
    keys[static_cast<std::size_t>(keyCount)] = {static_cast<BYTE>(code), ascending ? 1 : 0};
    ++keyCount;
}

// Flags are compared as true or false, so two different nonzero values count as the same. Keys
// beyond keyCount may differ without effect.
bool DBSortSpec::IsSame(const DBSortSpec& other) const {
    if (keyCount != other.keyCount)
        return false;
    for (int i = 0; i < keyCount; ++i) {
        const DBSortKeySpec& a = keys[static_cast<std::size_t>(i)];
        const DBSortKeySpec& b = other.keys[static_cast<std::size_t>(i)];
        if (a.code != b.code || (a.ascending != 0) != (b.ascending != 0))
            return false;
    }
    return (emptyValuesFirst != 0) == (other.emptyValuesFirst != 0) &&
           (firstAuthorOnly != 0) == (other.firstAuthorOnly != 0) &&
           (surnameOnly != 0) == (other.surnameOnly != 0) && (yearOnly != 0) == (other.yearOnly != 0);
}

// Keys are added in order of precedence: a later key matters only when the earlier parts compare
// equal. A slot number outside the range gives a definition without keys.
DBSortSpec MakeDefaultSortSpec(int slot) {
    DBSortSpec spec;
    switch (slot) {
    case 0: spec.AddSortKey(kSortCodeRecordNumber); break;
    case 1:
        spec.AddSortKey(kSortCodeAuthor);
        spec.AddSortKey(kSortCodeTitle);
        spec.AddSortKey(kSortCodeDate);
        break;
    case 2:
        spec.AddSortKey(kSortCodeAuthor);
        spec.AddSortKey(kSortCodeDate);
        spec.AddSortKey(kSortCodeTitle);
        break;
    case 3:
        spec.AddSortKey(kSortCodeAuthorTitle);
        spec.AddSortKey(kSortCodeTitle);
        spec.AddSortKey(kSortCodeDate);
        break;
    case 4:
        spec.AddSortKey(kSortCodeTitle);
        spec.AddSortKey(kSortCodeDate);
        break;
    case 5:
        spec.AddSortKey(kSortCodeDate);
        spec.AddSortKey(kSortCodeAuthor);
        spec.AddSortKey(kSortCodeTitle);
        break;
    case 6:
        spec.AddSortKey(44);
        spec.AddSortKey(kSortCodeAuthor);
        spec.AddSortKey(kSortCodeTitle);
        break;
    case 7: spec = GetCustomSortSetting().Get(); break;
    case 8: spec.AddSortKey(kSortCodeWorkform); break;
    default:
        // The remaining slots sort by a single field: slot 9 gives code 1 and slot 53 gives code
        // 45.
        if (slot >= 9 && slot < kSortSlotCount)
            spec.AddSortKey(slot - 8);
        break;
    }
    return spec;
}

// ---- DBSortIndex -------------------------------------------------------------------

DBSortIndex::DBSortIndex() = default;

// Keys made before this call use empty stop lists, because the lists come from the database, and
// could differ from keys made afterwards for the same record.
void DBSortIndex::Attach(BTPagedFile* file, DBDatabase* database) {
    BTree::Attach(file);
    m_pDatabase = database;
}

void DBSortIndex::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        BTree::Serialize(ar);
        WriteSpec(ar, m_spec, m_bBuilt);
        return;
    }
    // Everything is read into locals first. A short archive throws out of ReadExact before
    // SetHeader runs, so the tree never gets a new root alongside an old definition.
    BYTE header[kTreeHeaderSize];
    ar.ReadExact(header, kTreeHeaderSize);
    DBSortSpec spec;
    BOOL built = FALSE;
    ReadSpec(ar, spec, built);
    BTreeHeader h;
    h.Load(header);
    SetHeader(h);
    m_spec = spec;
    m_bBuilt = built;
}

// Gives the same bytes as MakeSortKey does for a definition whose only key is the record number,
// without needing a record. The length byte is 8 digits + 1 NUL + 4 id bytes = 13, so out must
// have room for 14.
int DBSortIndex::MakeRecordNumberKey(std::int32_t recordNumber, std::int32_t recordID, BYTE* out) {
    char hex[9];
    FormatHex8(static_cast<DWORD>(recordNumber), hex);
    out[0] = 8 + 1 + 4;
    std::memcpy(out + 1, hex, 8);
    out[9] = 0;
    pagedfile::Put32(out + 10, static_cast<std::uint32_t>(recordID));
    return 14;
}

// A slot does not store its own number, so it is recognised by address. The count is tested first
// so that slot 0 is not asked for when there are none.
bool DBSortIndex::IsRecordNumberSlot() const {
    return m_pDatabase != nullptr && m_pDatabase->GetSortSlotCount() > 0 && &m_pDatabase->GetSortIndex(0) == this;
}

// The flag is raised before the early return, so slot 0 reports the mismatch too while keeping its
// entries and its built state.
void DBSortIndex::DropForRebuild() {
    m_bNeedsRebuild = true;
    if (IsRecordNumberSlot())
        return;
    RemoveAllKeys();
    m_bBuilt = FALSE;
}

void DBSortIndex::RemoveAllKeys() {
    RemoveAll();
    ++m_nChanges;
}

void DBSortIndex::AddRecord(const DBRecord& record) {
    BYTE key[kSortKeyMaxLength];
    int n = MakeSortKey(record, key);
    ++m_nChanges;
    if (Insert(key, n) != 0)
        DropForRebuild();
}

// The entry is found by computing its key again, so the record must still hold the values it was
// indexed with.
void DBSortIndex::RemoveRecord(const DBRecord& record) {
    BYTE key[kSortKeyMaxLength];
    int n = MakeSortKey(record, key);
    ++m_nChanges;
    if (Delete(key, n) != 0)
        DropForRebuild();
}

void DBSortIndex::UpdateRecord(const DBRecord& oldRecord, const DBRecord& newRecord) {
    BYTE oldKey[kSortKeyMaxLength];
    BYTE newKey[kSortKeyMaxLength];
    int nOld = MakeSortKey(oldRecord, oldKey);
    int nNew = MakeSortKey(newRecord, newKey);
    // An edit outside the sorted fields ends here, leaving the change count alone so that cursors
    // need not seek again. A result of 0 is reliable because CompareKeys gives it only for
    // identical bytes.
    if (nOld == nNew && CompareKeys(oldKey, nOld, newKey, nNew) == 0)
        return;
    ++m_nChanges;
    if (Delete(oldKey, nOld) != 0) {
        DropForRebuild();
        // An ordinary slot is now empty and not built, and inserting would leave a lone entry in
        // it. Slot 0 is still built and goes on to receive the new key.
        if (!m_bBuilt)
            return;
    }
    if (Insert(newKey, nNew) != 0)
        DropForRebuild();
}

// An empty tree counts as success. On FALSE the entries inserted so far remain in the target,
// which the caller has to deal with.
BOOL DBSortIndex::CopyKeysTo(BTree& tree) {
    if (GetRoot() == 0)
        return TRUE;
    BTreeCursor cursor(this);
    if (!cursor.First())
        return TRUE;
    BYTE buf[btree::kMaxEntryLength];
    do {
        int n = cursor.GetEntry(buf);
        if (n < 0 || tree.Insert(buf, n) != 0)
            return FALSE;
    } while (NextEntry(cursor));
    return TRUE;
}

std::string_view DBSortIndex::FirstPart(const BYTE* key, int len) {
    if (len < 5)
        return {};
    // For a 14-byte record number key the length byte is 13, so the id starts at 10 and the text
    // is sought in bytes 1 to 9. The result points into key and is valid only as long as that
    // buffer.
    int idStart = std::min(len, key[0] + 1) - 4;
    if (idStart <= 1)
        return {};
    const BYTE* nul = static_cast<const BYTE*>(std::memchr(key + 1, 0, static_cast<std::size_t>(idStart - 1)));
    int n = nul != nullptr ? static_cast<int>(nul - (key + 1)) : idStart - 1;
    return std::string_view(reinterpret_cast<const char*>(key + 1), static_cast<std::size_t>(n));
}

std::int32_t DBSortIndex::KeyRecordID(const BYTE* key, int len) {
    // Taking the smaller of the two lengths keeps the read inside the caller's buffer; -1 means
    // there is no room for an id.
    int n = len > 0 ? std::min(len, key[0] + 1) : 0;
    return n >= 5 ? pagedfile::GetS32(key + n - 4) : -1;
}

int DBSortIndex::CompareText(std::string_view a, std::string_view b) const {
    if (a.empty() != b.empty()) {
        // One test covers both settings: with empty values first the empty side is less, otherwise
        // the non-empty side is. The key's direction is not applied here.
        bool aFirst = a.empty() == (m_spec.emptyValuesFirst != 0);
        return aFirst ? -1 : 1;
    }
    return charset::Collate(a, b);
}

int DBSortIndex::GetEntryLength(const BYTE* entry, int avail) const {
    if (avail < 1)
        return -1;
    int n = entry[0] + 1;
    // A key holds at least its record id and at most 128 bytes.
    if (n < 5 || n > kSortKeyMaxLength || n > avail)
        return -1;
    return n;
}

int CompareSortKeyParts(const DBSortSpec& spec, const BYTE* a, int aEnd, const BYTE* b, int bEnd) {
    int pa = 1, pb = 1;
    for (int i = 0; pa < aEnd && pb < bEnd; ++i) {
        const BYTE* ea = static_cast<const BYTE*>(std::memchr(a + pa, 0, static_cast<std::size_t>(aEnd - pa)));
        const BYTE* eb = static_cast<const BYTE*>(std::memchr(b + pb, 0, static_cast<std::size_t>(bEnd - pb)));
        // A part without a NUL runs to the end of the region, and the step of la + 1 below then
        // passes the end and stops the walk.
        int la = ea != nullptr ? static_cast<int>(ea - (a + pa)) : aEnd - pa;
        int lb = eb != nullptr ? static_cast<int>(eb - (b + pb)) : bEnd - pb;
        if ((la == 0) != (lb == 0)) {
            // With empty values first, a second part that is empty in a and "ART" in b gives true
            // == true, hence -1, even if that key is descending.
            bool aFirst = (la == 0) == (spec.emptyValuesFirst != 0);
            return aFirst ? -1 : 1;
        }
        int c = charset::Collate(std::string_view(reinterpret_cast<const char*>(a + pa), static_cast<std::size_t>(la)),
                                 std::string_view(reinterpret_cast<const char*>(b + pb), static_cast<std::size_t>(lb)));
        if (c != 0) {
            // Parts beyond the definition's key count are compared as ascending.
            bool descending = i < spec.keyCount && spec.keys[static_cast<std::size_t>(i)].ascending == 0;
            return descending ? -c : c;
        }
        pa += la + 1;
        pb += lb + 1;
    }
    return 0;
}

int DBSortIndex::CompareKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const {
    // Lengths come from the entries themselves, bounded by what the caller
    // has; a key shorter than its record id compares by its bytes only.
    auto idStart = [](const BYTE* k, int len) {
        int n = len > 0 ? k[0] + 1 : 0;
        if (n > len) n = len;
        // A key too short for an id yields 1, which makes its part region empty, so the walk over
        // the parts ends at once.
        return n >= 5 ? n - 4 : 1;
    };
    int aId = idStart(a, aLen);
    int bId = idStart(b, bLen);
    if (int c = CompareSortKeyParts(m_spec, a, aId, b, bId); c != 0)
        return c;
    // The id is read only when four bytes are really there; otherwise it counts as 0.
    std::int32_t ida = aLen >= aId + 4 && aId >= 1 && aLen >= 5 ? pagedfile::GetS32(a + aId) : 0;
    std::int32_t idb = bLen >= bId + 4 && bId >= 1 && bLen >= 5 ? pagedfile::GetS32(b + bId) : 0;
    // Search keys carry id 0, so they sort before entries with equal parts and a positive id, and
    // a seek lands on the first of those.
    if (ida != idb)
        return ida < idb ? -1 : 1;
    // Equal parts and ids: only equal keys may compare 0.
    if (aLen != bLen)
        return aLen < bLen ? -1 : 1;
    return std::memcmp(a, b, static_cast<std::size_t>(aLen));
}

// ---- images and the setting --------------------------------------------------------

std::vector<BYTE> MakeSortSpecImage(const DBSortSpec& spec, BOOL built) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    BYTE header[kTreeHeaderSize] = {};
    ar.Write(header, kTreeHeaderSize);
    WriteSpec(ar, spec, built);
    // The archive is closed before the bytes are taken from the file it writes to.
    ar.Close();
    return file.Detach();
}

bool ParseSortSpecImage(const std::vector<BYTE>& image, DBSortSpec& spec) {
    try {
        CMemFile file{std::vector<BYTE>(image)};
        CArchive ar(&file, CArchive::load);
        BYTE header[kTreeHeaderSize];
        // The header is read only to move past it. The built flag is dropped as well, and bytes
        // after the definition are not examined.
        ar.ReadExact(header, kTreeHeaderSize);
        BOOL built = FALSE;
        ReadSpec(ar, spec, built);
        ar.Close();
        return true;
    } catch (const CException&) {
        return false;
    }
}

DBSortSpec CSortSetting::Get() const {
    std::optional<std::vector<BYTE>> image = ui::Profile().GetBinary(CString(m_section), CString(m_key));
    DBSortSpec spec = m_default;
    if (image.has_value() && !ParseSortSpecImage(*image, spec))
        spec = m_default;
    return spec;
}

void CSortSetting::Write(const DBSortSpec& spec) const {
    ui::Profile().WriteBinary(CString(m_section), CString(m_key), MakeSortSpecImage(spec));
}

CSortSetting& GetCustomSortSetting() {
    // Created on the first call and shared from then on. The setting holds only views of its
    // section and key names, so the text behind them must outlive it.
    static CSortSetting setting(profile::kDatabaseSettings, profile::kCustomSort, [] {
        DBSortSpec spec;
        spec.AddSortKey(kSortCodeAuthor);
        return spec;
    }());
    return setting;
}

// ---- names -------------------------------------------------------------------------

CString GetSortFieldName(int code) {
    if (code >= 1 && code <= kWorkformFieldCount)
        return CString(kStandardFieldNames[static_cast<std::size_t>(code - 1)]);
    switch (code) {
    case kSortCodeRecordNumber: return LoadStringResource(5201);
    case kSortCodeAuthor: return LoadStringResource(5202);
    case kSortCodeTitle: return LoadStringResource(5203);
    case kSortCodeDate: return LoadStringResource(5204);
    case kSortCodeWorkform: return LoadStringResource(5205);
    case kSortCodeAuthorTitle: return LoadStringResource(5206);
    default: return {};
    }
}

// Author ascending, then date descending, reads "Author/Date (Descending)". A code without a name
// still gets its slash.
CString GetSortSpecName(const DBSortSpec& spec) {
    CString name;
    for (int i = 0; i < spec.keyCount; ++i) {
        const DBSortKeySpec& key = spec.keys[static_cast<std::size_t>(i)];
        if (i > 0)
            name += '/';
        name += GetSortFieldName(key.code);
        if (key.ascending == 0)
            name += LoadStringResource(5197);
    }
    return name;
}

int SortOrderToComboPosition(int sortId) {
    // This table and kIds below are inverses and must change together: id 0 maps to position 6,
    // and kIds[6] is 0. Ids from 8 up do not survive the round trip, since they give -1, which
    // comes back as 1.
    static constexpr int kPositions[8] = {6, 0, 1, 2, 3, 4, 5, 7};
    return sortId >= 0 && sortId < 8 ? kPositions[sortId] : -1;
}

int ComboPositionToSortOrder(int position) {
    static constexpr int kIds[8] = {1, 2, 3, 4, 5, 6, 0, 7};
    return position >= 0 && position < 8 ? kIds[position] : 1;
}
