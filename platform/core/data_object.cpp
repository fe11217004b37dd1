/*
 * Serves bytes by format name, either copied from a map held in memory or by passing each request
 * on to the clipboard.
 */
#include "platform/core/data_object.h"

#include "platform/core/ui_services.h"

std::optional<std::vector<BYTE>> CMemDataObject::GetData(const CString& format) const {
    const auto it = m_formats.find(format);
    if (it == m_formats.end())
        return std::nullopt;
    return it->second;
}

bool CClipboardDataObject::HasFormat(const CString& format) const { return m_clipboard.HasFormat(format); }

std::optional<std::vector<BYTE>> CClipboardDataObject::GetData(const CString& format) const {
    return m_clipboard.GetData(format);
}
