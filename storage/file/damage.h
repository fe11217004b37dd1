#pragma once
// BTDamageException: damage found in a paged file (a node page whose layout
// is wrong, an offset outside the file, a free chain that points at a live
// page, a tree deeper than its header says). Storage code throws it as soon
// as it meets bytes it cannot trust, before using them; nothing is changed by
// the call that finds the damage.
//
// The message is the damaged-database message (string 4096) followed by what
// was found, the file and the page, so that one message is enough to tell
// what broke. Callers that must go on (a rebuild by copying) catch it like
// any other exception.

#include "platform/core/exceptions.h"
#include "platform/core/types.h"

class BTDamageException : public CException {
public:
    // path: the file (UTF-8 path); page: the file offset of the page where
    // the damage is, 0 for the header area; what: what was wrong.
    BTDamageException(CString path, LONG page, CString what)
        : m_strFileName(std::move(path)), m_page(page), m_strWhat(std::move(what)) {}

    [[noreturn]] static void Throw(const CString& path, LONG page, const CString& what);

    bool GetErrorMessage(CString& text) const override;

    CString m_strFileName;
    LONG m_page;
    CString m_strWhat;
};

// The string id of the damaged-database message.
inline constexpr unsigned kDamagedDatabaseMessage = 4096;
