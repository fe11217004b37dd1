/*
 * Keeps named search expressions in the profile and edits them through a model that holds a
 * name-to-expression map beside a separately sorted list for display. Opening the model reads the
 * profile; adding, editing and deleting change only memory, and accepting writes the whole map
 * back. The count read at opening has to reach that write, since it tells which numbered keys may
 * be left over. A separate function builds the lines from which a search field is chosen.
 */
#include "records/search_dialogs.h"

#include <algorithm>

#include "platform/core/charset.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "storage/db/workform.h"

namespace {

constexpr const char* kCountKey = "Number of Expressions";
constexpr const char* kNameKey = "Expression Name";
constexpr const char* kExpressionKey = "Expression";
constexpr UINT kFirstFieldLine = 5209;
constexpr UINT kLastFieldLine = 5217;
constexpr int kFieldCount = 45;

CString Key(const char* prefix, int i) { return CString(prefix) + std::to_string(i); }

}  // namespace

CString EscapeSavedExpression(const CString& expression) {
    if (!expression.empty() && (expression[0] == '\\' || expression[0] == '"')) return "\\" + expression;
    return expression;
}

CString UnescapeSavedExpression(const CString& stored) {
    if (stored.size() >= 2 && stored[0] == '\\' && (stored[1] == '\\' || stored[1] == '"')) return stored.substr(1);
    return stored;
}

SavedExpressions ReadSavedExpressions(int* storedCount) {
    IProfileStore& profile = ui::Profile();
    const int n = std::max(0, profile.GetInt(kSearchOptionsSection, kCountKey).value_or(0));
    // This is the count of numbered keys, not of map entries: duplicate names collapse in the map,
    // the last one winning, so the map can be smaller.
    if (storedCount != nullptr) *storedCount = n;
    SavedExpressions map;
    for (int i = 1; i <= n; ++i) {
        const CString name = profile.GetString(kSearchOptionsSection, Key(kNameKey, i)).value_or(CString());
        const CString stored = profile.GetString(kSearchOptionsSection, Key(kExpressionKey, i)).value_or(CString());
        map[name] = UnescapeSavedExpression(stored);
    }
    return map;
}

void WriteSavedExpressions(const SavedExpressions& map, int oldCount) {
    IProfileStore& profile = ui::Profile();
    const int n = static_cast<int>(map.size());
    profile.WriteInt(kSearchOptionsSection, kCountKey, n);
    int i = 1;
    for (const auto& [name, expression] : map) {
        profile.WriteString(kSearchOptionsSection, Key(kNameKey, i), name);
        profile.WriteString(kSearchOptionsSection, Key(kExpressionKey, i), EscapeSavedExpression(expression));
        ++i;
    }
    // i continues after the last entry written. With 3 entries and an oldCount of 5, keys 4 and 5
    // are deleted; a longer map deletes nothing.
    for (; i <= oldCount; ++i) {
        profile.DeleteValue(kSearchOptionsSection, Key(kNameKey, i));
        profile.DeleteValue(kSearchOptionsSection, Key(kExpressionKey, i));
    }
}

// ---- CSearchExpressionsModel -----------------------------------------------------------

CSearchExpressionsModel::CSearchExpressionsModel(const CString& currentExpression) : m_current(currentExpression) {
    m_map = ReadSavedExpressions(&m_nStoredCount);
    for (const auto& entry : m_map) InsertSorted(entry.first);
}

void CSearchExpressionsModel::InsertSorted(const CString& name) {
    // The list must already be in this collation order, which need not be the map's key order.
    // Names that collate equal go after those present.
    auto at = std::upper_bound(m_listed.begin(), m_listed.end(), name,
                               [](const CString& a, const CString& b) { return charset::Collate(a, b) < 0; });
    m_listed.insert(at, name);
}

int CSearchExpressionsModel::FindPrefix(const CString& text) const {
    for (std::size_t i = 0; i < m_listed.size(); ++i) {
        const CString& name = m_listed[i];
        // The size test keeps shorter names from matching. An empty text matches the first entry
        // of a nonempty list.
        if (name.size() >= text.size() && charset::CompareNoCase(std::string_view(name).substr(0, text.size()), text) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

CString CSearchExpressionsModel::GetSelectedName() const {
    return m_nSelection >= 0 ? m_listed[static_cast<std::size_t>(m_nSelection)] : CString();
}

CString CSearchExpressionsModel::GetExpressionOf(const CString& name) const {
    auto it = m_map.find(name);
    return it == m_map.end() ? CString() : it->second;
}

void CSearchExpressionsModel::Add(const CString& name, const CString& contents) {
    m_map[name] = contents;
    if (FindPrefix(name) < 0) InsertSorted(name);
}

void CSearchExpressionsModel::Edit(const CString& newName, const CString& contents) {
    if (m_nSelection < 0) return;
    // A renamed entry keeps its old name listed and mapped; the new name is
    // listed when the dialog opens again.
    m_map[newName] = contents;
}

void CSearchExpressionsModel::DeleteSelected() {
    if (m_nSelection < 0) return;
    // The map entry goes first, because the name is looked up in the list through the selection.
    m_map.erase(GetSelectedName());
    m_listed.erase(m_listed.begin() + m_nSelection);
    m_nSelection = -1;
}

CString CSearchExpressionsModel::Accept() {
    const CString chosen = m_nSelection >= 0 ? GetExpressionOf(GetSelectedName()) : CString();
    WriteSavedExpressions(m_map, m_nStoredCount);
    // A second accept must clear leftovers against what was just written, not against the count
    // from opening.
    m_nStoredCount = static_cast<int>(m_map.size());
    return chosen;
}

CStringArray GetSearchFieldLines() {
    CStringArray lines;
    for (UINT id = kFirstFieldLine; id <= kLastFieldLine; ++id) lines.push_back(LoadStringResource(id));
    const CWorkform& form = GetWorkformList().GetDefault();
    for (int n = 1; n <= kFieldCount; ++n) lines.push_back("#" + std::to_string(n) + "\t" + form.GetFieldName(n));
    return lines;
}
