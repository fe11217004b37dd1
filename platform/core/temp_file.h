#pragma once
// Temporary files: made with an unpredictable name (mkstemp), mode 0600, in
// this user's own folder, never in a shared folder under a guessable name.
// The folder is $XDG_RUNTIME_DIR/bibrex when XDG_RUNTIME_DIR is set, else
// $TMPDIR/bibrex-UID (TMPDIR defaulting to /tmp); it is made with mode 0700,
// and an existing one is used only when it is a real folder (not a symbolic
// link) owned by this user and open to nobody else. Files go through the
// installed file system (file_system.h), so an in-memory one has its own
// temporary folder.

#include "platform/core/types.h"

// The per-user temporary folder, made when missing. Throws CFileException
// when it cannot be made or fails the checks above.
CString GetTempFolder();

// A new, empty temporary file whose name starts with prefix ("bx...").
// The caller removes it (or use CTempFile). Throws CFileException.
CString NewTempFilePath(const CString& prefix);

// Owns a temporary file and removes it when destroyed.
class CTempFile {
public:
    explicit CTempFile(const CString& prefix = "bx");
    ~CTempFile();
    CTempFile(CTempFile&& other) noexcept;
    CTempFile& operator=(CTempFile&& other) noexcept;
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    const CString& GetPath() const { return m_strPath; }
    // Gives up ownership: the file stays; returns its path.
    CString Release();
    // Removes the file now (errors ignored).
    void Remove();

private:
    CString m_strPath;
};
