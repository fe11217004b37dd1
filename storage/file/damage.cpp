/*
 * Builds the user's message for damage in a file: a base text from the string table, or a fixed
 * English one, then the finding, page offset and path.
 */
#include "storage/file/damage.h"

#include <charconv>

#include "platform/core/utf8.h"
#include "resources/string_table.h"

void BTDamageException::Throw(const CString& path, LONG page, const CString& what) {
    throw BTDamageException(path, page, what);
}

bool BTDamageException::GetErrorMessage(CString& text) const {
    auto base = resources::FindString(kDamagedDatabaseMessage);
    text = base ? CString(*base) : CString("The database is damaged.");
    text += "\n\n";
    text += m_strWhat;
    // Offset 0 stands for the header area, so no page is named; 1024 would add " (page at offset
    // 1024)".
    if (m_page != 0) {
        char buf[16];
        auto r = std::to_chars(buf, buf + sizeof buf, m_page);
        text += " (page at offset ";
        text.append(buf, r.ptr);
        text += ")";
    }
    if (!m_strFileName.empty()) {
        text += "\nFile: ";
        text += FromUtf8(m_strFileName);
    }
    return true;
}
