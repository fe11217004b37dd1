#include "platform/core/file_system.h"

#include "platform/core/file.h"

namespace {
IFileSystem* g_pInstalled = nullptr;
}

IFileSystem& GetFileSystem() {
    return g_pInstalled != nullptr ? *g_pInstalled : PosixFileSystem();
}

IFileSystem* SetFileSystem(IFileSystem* fs) {
    IFileSystem* previous = g_pInstalled;
    g_pInstalled = fs;
    return previous;
}

UINT ShareAccessOf(UINT nOpenFlags) {
    switch (nOpenFlags & CFile::modeMask) {
    case CFile::modeRead:
        return kShareRead;
    case CFile::modeWrite:
        return kShareWrite;
    default:
        return kShareRead | kShareWrite;
    }
}

UINT ShareDenyOf(UINT nOpenFlags) {
    switch (nOpenFlags & CFile::shareMask) {
    case CFile::shareDenyWrite:
        return kShareWrite;
    case CFile::shareDenyRead:
        return kShareRead;
    case CFile::shareDenyNone:
        return 0;
    default:  // shareCompat and shareExclusive, and the unused values
        return kShareRead | kShareWrite;
    }
}
