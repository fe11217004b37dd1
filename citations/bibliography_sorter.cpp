#include "citations/bibliography_sorter.h"

#include <cstring>

#include "base/option_settings.h"
#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "storage/db/db_record.h"
#include "storage/file/paged_file.h"
#include "storage/file/paged_file_format.h"
#include "storage/tree/btree_format.h"

namespace {

// The sorter's own file kind: nothing but the sorter ever reads the file.
constexpr WORD kKindSorter = 0x7F03;
constexpr WORD kVersionSorter = 1;

// Where the database ordinal starts in an entry of len bytes (the parts end
// there); 1 for an entry too short to hold the ordinal and the id.
int TailStart(const BYTE* entry, int len) {
    int n = len > 0 ? entry[0] + 1 : 0;
    if (n > len)
        n = len;
    return n >= 9 ? n - 8 : 1;
}

}  // namespace

CSortSpec MakeCitationSortSpec(int order) {
    CSortSpec spec;
    if (order < 1 || order > 6)
        return spec;
    switch ((order - 1) % 3) {
    case 0:
        spec.AddSortKey(kSortCodeAuthor);
        spec.AddSortKey(kSortCodeTitle);
        spec.AddSortKey(kSortCodeDate);
        break;
    case 1:
        spec.AddSortKey(kSortCodeAuthor);
        spec.AddSortKey(kSortCodeDate);
        spec.AddSortKey(kSortCodeTitle);
        break;
    default:
        spec.AddSortKey(kSortCodeAuthorTitle);
        spec.AddSortKey(kSortCodeTitle);
        spec.AddSortKey(kSortCodeDate);
        break;
    }
    spec.emptyValuesFirst = TRUE;
    spec.firstAuthorOnly = order >= 4 ? TRUE : FALSE;
    spec.surnameOnly = FALSE;
    spec.yearOnly = FALSE;
    return spec;
}

CBibliographySorter::CBibliographySorter()
    : m_authorStops(g_AuthorStopList.Get()), m_genericStops(g_GenericStopList.Get()) {
    m_pFile = OpenTempPagedFile(kKindSorter, kVersionSorter);
    m_strPath = m_pFile->GetPathName();
    Attach(m_pFile.get());
    m_walk.m_pTree = this;
}

CBibliographySorter::~CBibliographySorter() { RemoveFile(); }

void CBibliographySorter::RemoveFile() {
    if (m_pFile) {
        // Nothing of the file is worth writing: close it as it is.
        if (m_pFile->IsOpen())
            m_pFile->Abort();
        m_pFile.reset();
    }
    Attach(nullptr);
    if (!m_strPath.empty()) {
        try {
            CFile::Remove(m_strPath);
        } catch (const CException&) {
            // A file that cannot be removed stays in the per-user folder.
        }
        m_strPath.clear();
    }
}

int CBibliographySorter::BuildKey(const DBRecord& record, std::uint32_t database, BYTE* out) const {
    DBSortKeyBuilder builder(m_spec, m_authorStops, m_genericStops);
    int length = builder.MakeKeyParts(record, kPartsBudget, out + 1);
    pagedfile::Put32(out + 1 + length, database);
    pagedfile::Put32(out + 5 + length, static_cast<std::uint32_t>(record.GetRecordID()));
    length += 8;
    out[0] = static_cast<BYTE>(length);
    return length + 1;
}

void CBibliographySorter::AddRecord(const DBRecord& record, std::uint32_t database) {
    BYTE entry[kMaxEntryLength];
    int n = BuildKey(record, database, entry);
    // The same record again is the same entry: BT_DUPLICATE_KEY, left as is.
    Insert(entry, n);
    ++m_nRecords;
    m_bWalking = false;
}

void CBibliographySorter::Rewind() {
    m_bWalking = GetRoot() != 0 && m_walk.First();
}

BOOL CBibliographySorter::NextEntry(std::uint32_t& database, LONG& recordID) {
    if (!m_bWalking || !m_walk.IsOnEntry())
        return FALSE;
    BYTE entry[btree::kMaxEntryLength];
    int n = m_walk.GetEntry(entry);
    if (n < 9)
        return FALSE;
    database = pagedfile::Get32(entry + n - 8);
    recordID = pagedfile::GetS32(entry + n - 4);
    m_bWalking = m_walk.Next() != FALSE;
    return TRUE;
}

int CBibliographySorter::GetEntryLength(const BYTE* entry, int avail) const {
    if (avail < 1)
        return -1;
    int n = entry[0] + 1;
    // An entry holds at least its ordinal and record id.
    if (n < 9 || n > kMaxEntryLength || n > avail)
        return -1;
    return n;
}

int CBibliographySorter::CompareKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const {
    const int aTail = TailStart(a, aLen);
    const int bTail = TailStart(b, bLen);
    if (int c = CompareSortKeyParts(m_spec, a, aTail, b, bTail); c != 0)
        return c;
    if (aLen >= aTail + 8 && bLen >= bTail + 8 && aTail > 1 && bTail > 1) {
        std::uint32_t dba = pagedfile::Get32(a + aTail);
        std::uint32_t dbb = pagedfile::Get32(b + bTail);
        if (dba != dbb)
            return dba < dbb ? -1 : 1;
        std::int32_t ida = pagedfile::GetS32(a + aTail + 4);
        std::int32_t idb = pagedfile::GetS32(b + bTail + 4);
        if (ida != idb)
            return ida < idb ? -1 : 1;
    }
    // Only equal entries compare 0.
    if (aLen != bLen)
        return aLen < bLen ? -1 : 1;
    return std::memcmp(a, b, static_cast<std::size_t>(aLen));
}
