#pragma once
// The exception classes of the object model. They are thrown by value and
// caught by const reference (catch (const CException& e)); each carries the
// numeric cause that the error-reporting path maps to a message.

#include <string>

#include "platform/core/types.h"

class CException {
public:
    virtual ~CException() = default;
    // The exception's own message text; false (and text left empty) when it
    // has none. The reporting path falls back to a standard message then.
    virtual bool GetErrorMessage(CString& text) const;
};

// Abandons the current operation silently: its message, if any, was shown
// where the failure was found.
class CUserException : public CException {
public:
    bool GetErrorMessage(CString& text) const override;
};

class CMemoryException : public CException {
public:
    bool GetErrorMessage(CString& text) const override;
};

class CNotSupportedException : public CException {
public:
    bool GetErrorMessage(CString& text) const override;
};

class CResourceException : public CException {
public:
    bool GetErrorMessage(CString& text) const override;
};

class CFileException : public CException {
public:
    // Frozen: these numbers select the standard file messages.
    enum Cause {
        none = 0,
        generic = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = generic, long osError = -1, CString fileName = {})
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}

    // Maps an errno value to a cause.
    static int OsErrorToCause(int err);
    // Throws a file exception for errno value err on the named file.
    [[noreturn]] static void ThrowOsError(int err, const CString& fileName = {});
    [[noreturn]] static void Throw(int cause, const CString& fileName = {}, long osError = -1);

    bool GetErrorMessage(CString& text) const override;

    int m_cause;
    long m_lOsError;
    CString m_strFileName;
    // A text of the exception's own, shown unchanged when present.
    CString m_strMessage;
};

class CArchiveException : public CException {
public:
    // Frozen: these numbers select the standard file messages.
    enum Cause {
        none = 0,
        generic = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
    };

    explicit CArchiveException(int cause = generic, CString fileName = {})
        : m_cause(cause), m_strFileName(std::move(fileName)) {}

    [[noreturn]] static void Throw(int cause, const CString& fileName = {});

    bool GetErrorMessage(CString& text) const override;

    int m_cause;
    CString m_strFileName;
};

// An automation failure: a code and a description that automation clients see.
class COleDispatchException : public CException {
public:
    COleDispatchException(CString description, unsigned helpId = 0, int code = 0)
        : m_strDescription(std::move(description)), m_dwHelpContext(helpId), m_wCode(code) {}

    bool GetErrorMessage(CString& text) const override;

    CString m_strDescription;
    unsigned m_dwHelpContext;
    int m_wCode;
};
