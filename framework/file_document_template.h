#pragma once
// CFileDocTemplate: the template of the file documents. It recognises its
// files by the kind and version in their common header, whatever their
// extension, and opens documents with the open flags of file_document.h
// (with or without a window, read-only, for writing, creating).
//
// MatchDocType: the framework's answer (already open; else native by the
// extension, else foreign); then, for an existing file of at least the 16
// header bytes that this process can read, the header decides: native when
// IsFileOfKind accepts it. A file it does not accept is no attempt, except
// that a file of this kind with a newer version, and a file named with this
// kind's extension that has no common header at all, stay foreign: such a
// file then opens here (and fails with the unexpected-format message) unless
// another template accepts it, rather than being handed to an unrelated
// template. A missing, unreadable, empty or shorter file keeps the
// framework's answer, so its open fails with the document's own message.

#include <cstdint>

#include "platform/core/doc_template.h"

class CArchive;
class CView;

class CFileDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CFileDocTemplate)

public:
    CFileDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, std::uint16_t nFileKind,
                     std::uint16_t nFileVersion);

    std::uint16_t GetFileKind() const { return m_nFileKind; }
    std::uint16_t GetFileVersion() const { return m_nFileVersion; }

    Confidence MatchDocType(const CString& path, CDocument*& rpDocMatch) override;
    // Reads the 16 header bytes: TRUE when both magic numbers are there, the
    // kind is the template's and the version is not above the template's.
    virtual BOOL IsFileOfKind(CArchive& ar);

    // Opens path (or a new untitled document with nullptr) with open flags.
    // An open document of the template with this path is returned (given a
    // window unless flag 0x01), except that flag 0x04 refuses a read-only
    // one (61732). nullptr when nothing opened (the failure was reported).
    CDocument* OpenDocumentFile(const char* lpszPathName, UINT nOpenFlags);
    // Gives doc a frame and shows it; false (message 61700) when none can
    // be made. A document held by references is never deleted here.
    bool CreateAndShowFrame(CDocument* pDoc);
    // UpdateAllViews on every open document of the template.
    void UpdateAllDocuments(CView* pSender, long lHint, CObject* pHint);

protected:
    // The framework's open (the generic open of the document manager): with
    // a window unless bMakeVisible is FALSE, read-only when the setting
    // "Open Files Read-Only" is on.
    CDocument* OpenDocumentFileVisible(const char* lpszPathName, BOOL bMakeVisible) override;

    std::uint16_t m_nFileKind;
    std::uint16_t m_nFileVersion;
};
