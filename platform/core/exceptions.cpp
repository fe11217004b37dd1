/*
 * Gives the exception classes their message texts and turns errno values into the causes that file
 * exceptions carry. GetErrorMessage fills the caller's string and tells by its result whether
 * there is a text to show; a false result comes with an empty string. ThrowOsError picks the cause
 * through OsErrorToCause, while the two Throw functions take a cause the caller has already
 * chosen.
 */
#include "platform/core/exceptions.h"

#include <cerrno>

// The classes' own message texts. The file and archive exceptions have none
// of their own unless one was set: the reporting path then picks a standard
// message from the cause.

bool CException::GetErrorMessage(CString& text) const {
    text.clear();
    return false;
}

bool CUserException::GetErrorMessage(CString& text) const {
    text.clear();
    return false;
}

bool CMemoryException::GetErrorMessage(CString& text) const {
    text = "Out of memory.";
    return true;
}

bool CNotSupportedException::GetErrorMessage(CString& text) const {
    text = "An unsupported operation was attempted.";
    return true;
}

bool CResourceException::GetErrorMessage(CString& text) const {
    text = "A required resource was unavailable.";
    return true;
}

// Several errno values share one cause, so the mapping cannot be reversed: EROFS and EISDIR both
// give accessDenied (5). Values not listed give generic. The causes removeCurrentDir,
// directoryFull and endOfFile do not come from here; code that means them must pass them to Throw.
int CFileException::OsErrorToCause(int err) {
    switch (err) {
    case 0:
        return none;
    case ENOENT:
    case ENXIO:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ESPIPE:
        return badSeek;
    case EIO:
        return hardIO;
    case EBUSY:
        return sharingViolation;
    case EAGAIN:
    case EDEADLK:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    default:
        return generic;
    }
}

// Keeps the raw errno beside the cause: ENOSPC gives m_cause 13 (diskFull) with ENOSPC in
// m_lOsError.
void CFileException::ThrowOsError(int err, const CString& fileName) {
    throw CFileException(OsErrorToCause(err), err, fileName);
}

void CFileException::Throw(int cause, const CString& fileName, long osError) {
    throw CFileException(cause, osError, fileName);
}

// Has a text just when m_strMessage was set on the exception; neither the constructor nor the
// throw helpers set it.
bool CFileException::GetErrorMessage(CString& text) const {
    text = m_strMessage;
    return !text.empty();
}

void CArchiveException::Throw(int cause, const CString& fileName) {
    throw CArchiveException(cause, fileName);
}

bool CArchiveException::GetErrorMessage(CString& text) const {
    switch (m_cause) {
    case readOnly:
        text = "Tried to write to an archive opened for loading.";
        break;
    case endOfFile:
        text = "Reached the end of the file while reading an object.";
        break;
    case writeOnly:
        text = "Tried to read from an archive opened for storing.";
        break;
    case badIndex:
        text = "The file has an invalid format.";
        break;
    case badClass:
        text = "The file holds an unexpected object.";
        break;
    case badSchema:
        text = "The file holds an object of an unsupported version.";
        break;
    // The causes none and generic end here too.
    default:
        text = "An unexpected error occurred while reading or writing an archive.";
        break;
    }
    return true;
}

bool COleDispatchException::GetErrorMessage(CString& text) const {
    text = m_strDescription;
    return !text.empty();
}
