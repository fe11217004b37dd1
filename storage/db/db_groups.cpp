// The database's groups: named record sets kept in the groups store under
// their normalised names, listed in case-insensitive name order.

#include <algorithm>

#include "platform/core/charset.h"
#include "storage/db/db_database.h"
#include "storage/db/term_key.h"

namespace {

// Text comparison of group names: case-insensitive, as the group list is
// ordered and searched.
int CompareGroupNames(const CString& a, const CString& b) { return charset::CompareNoCase(a, b); }

}  // namespace

// ---- groups --------------------------------------------------------------------------

void DBDatabase::CommitGroupStore() {
    // A read-only database keeps its groups in the scratch file.
    if (m_groupStore.GetFile() == this)
        CommitFiles();
    else
        m_groupStore.GetFile()->Commit();
}

// The result serves both as the group's key in m_groupStore and as its key in m_groupImages, so
// every method that touches either must build the key here. It depends on m_genericStopList as
// well as on the name.
CString DBDatabase::NormalizeGroupName(const CString& name) const {
    return NormalizeTermKey(name, m_genericStopList);
}

// Compares normalised keys, whereas FindGroup compares the names' text, so the two can answer
// differently for one name. AddGroup and RenameGroup do not test for a taken key themselves.
BOOL DBDatabase::IsGroupNameUsed(const CString& name) const {
    CString key = NormalizeGroupName(name);
    for (const auto& group : m_groups)
        if (NormalizeGroupName(group->GetName().GetText()) == key)
            return TRUE;
    return FALSE;
}

// Appends in list order and leaves whatever names already holds in place.
void DBDatabase::GetGroupNames(CStringArray& names) const {
    for (const auto& group : m_groups) names.push_back(group->GetName().GetText());
}

// Inserts before the first group whose name compares greater, or at the end if there is none. With
// "Alpha" and "Gamma" listed, "beta" goes between them; a name equal to a listed one lands after
// it.
void DBDatabase::InsertGroupSorted(std::unique_ptr<DBRecordSet> group) {
    const CString& name = group->GetName().GetText();
    auto it = std::find_if(m_groups.begin(), m_groups.end(), [&](const std::unique_ptr<DBRecordSet>& g) {
        return CompareGroupNames(g->GetName().GetText(), name) > 0;
    });
    m_groups.insert(it, std::move(group));
}

DBRecordSet* DBDatabase::AddGroup(const CString& name) {
    auto group = std::make_unique<DBRecordSet>(name);
    CString key = NormalizeGroupName(name);
    m_groupStore.WriteObject(*group, key);
    m_groupImages.erase(key);
    // Taken before the move empties group. The list owns the record set, and the pointer stays
    // good through RenameGroup, which moves the same object.
    DBRecordSet* result = group.get();
    InsertGroupSorted(std::move(group));
    CommitGroupStore();
    return result;
}

DBRecordSet* DBDatabase::FindGroup(const CString& name) {
    for (auto& group : m_groups)
        if (CompareGroupNames(group->GetName().GetText(), name) == 0)
            return group.get();
    return nullptr;
}

// The key comes from the set's current name, so a new name must go through RenameGroup, which also
// removes the old key and re-sorts the list.
BOOL DBDatabase::SaveGroup(DBRecordSet* group) {
    CString key = NormalizeGroupName(group->GetName().GetText());
    m_groupStore.RewriteObject(*group, key);
    m_groupImages.erase(key);
    CommitGroupStore();
    return TRUE;
}

// The returned pointer is a temporary, so the record set is destroyed here and earlier pointers to
// it dangle.
BOOL DBDatabase::DeleteGroup(const CString& name) { return TakeGroup(name) != nullptr ? TRUE : FALSE; }

// Ownership passes to the caller, who can still read the set after its stored copy is deleted. An
// unknown name gives null and changes nothing.
std::unique_ptr<DBRecordSet> DBDatabase::TakeGroup(const CString& name) {
    auto it = std::find_if(m_groups.begin(), m_groups.end(), [&](const std::unique_ptr<DBRecordSet>& g) {
        return CompareGroupNames(g->GetName().GetText(), name) == 0;
    });
    if (it == m_groups.end())
        return nullptr;
    std::unique_ptr<DBRecordSet> group = std::move(*it);
    m_groups.erase(it);
    CString key = NormalizeGroupName(name);
    m_groupStore.DeleteObject(key);
    m_groupImages.erase(key);
    CommitGroupStore();
    return group;
}

BOOL DBDatabase::RenameGroup(DBRecordSet* group, const CString& newName) {
    // Matches by address, not by name, so only a set held in this list can be renamed.
    auto it = std::find_if(m_groups.begin(), m_groups.end(),
                           [&](const std::unique_ptr<DBRecordSet>& g) { return g.get() == group; });
    if (group == nullptr || it == m_groups.end())
        return FALSE;
    std::unique_ptr<DBRecordSet> owned = std::move(*it);
    m_groups.erase(it);
    // Must be read before SetName, or the old key is lost.
    CString oldKey = NormalizeGroupName(owned->GetName().GetText());
    // Deleting before writing matters when both names normalise to the same key: the other order
    // would delete the copy just written.
    m_groupStore.DeleteObject(oldKey);
    m_groupImages.erase(oldKey);
    owned->SetName(CStyledString(newName));
    CString newKey = NormalizeGroupName(newName);
    m_groupStore.WriteObject(*owned, newKey);
    m_groupImages.erase(newKey);
    InsertGroupSorted(std::move(owned));
    CommitGroupStore();
    return TRUE;
}
