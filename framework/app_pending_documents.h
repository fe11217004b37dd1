#pragma once
// Stand-ins for the document classes whose code comes later (databases,
// output styles, term and journal lists, the import window). Their
// templates are registered now, with their resource ids, kinds, versions and
// document strings, so that the template order, the file matching and the
// "Restored Files" list behave as they will; a file that a template of such
// a kind recognises is refused with a message saying that this version
// cannot open it yet, and nothing opens. Each stand-in is replaced by the
// real class when that lands (see AppTemplateClasses).

#include <cstdint>

#include "framework/file_document.h"
#include "framework/open_files.h"
#include "storage/file/b_file.h"

// The base of the stand-ins with a file of their own.
class CUnavailableFileDocument : public CFileBasedDocument {
    DECLARE_DYNAMIC(CUnavailableFileDocument)

public:
    CBFile& GetFile() override { return m_file; }
    std::int16_t GetHeaderTag1() const override { return 0; }
    std::int16_t GetHeaderTag2() const override { return 0; }

    // Shows why nothing opens, and refuses.
    BOOL OpenFile(const CString& path, UINT nOpenFlags) override;
    BOOL OnNewDocument() override;

    // What users call a document of this kind ("database").
    virtual const char* KindName() const = 0;

private:
    CBFile m_file;
};

class CUnavailableDatabaseDoc : public CUnavailableFileDocument {
    DECLARE_DYNCREATE(CUnavailableDatabaseDoc)

public:
    std::uint16_t GetFileKind() const override { return 0x8002; }
    std::uint16_t GetFileVersion() const override { return 1030; }
    const char* KindName() const override { return "database"; }
};

class CUnavailableOutputStyleDoc : public CUnavailableFileDocument {
    DECLARE_DYNCREATE(CUnavailableOutputStyleDoc)

public:
    std::uint16_t GetFileKind() const override { return 0x8005; }
    std::uint16_t GetFileVersion() const override { return 1025; }
    std::int16_t GetHeaderTag1() const override { return -1; }
    std::int16_t GetHeaderTag2() const override { return -1; }
    const char* KindName() const override { return "output style"; }
};

class CUnavailableTermListDoc : public CUnavailableFileDocument {
    DECLARE_DYNCREATE(CUnavailableTermListDoc)

public:
    std::uint16_t GetFileKind() const override { return 0x8006; }
    std::uint16_t GetFileVersion() const override { return 769; }
    const char* KindName() const override { return "term list"; }
};

class CUnavailableJournalListDoc : public CUnavailableFileDocument {
    DECLARE_DYNCREATE(CUnavailableJournalListDoc)

public:
    std::uint16_t GetFileKind() const override { return 0x8007; }
    std::uint16_t GetFileVersion() const override { return 769; }
    const char* KindName() const override { return "journal list"; }
};

// The import window's stand-in: it opens no text file.
class CUnavailableImportFileDoc : public CDocument {
    DECLARE_DYNCREATE(CUnavailableImportFileDoc)

public:
    BOOL OnOpenDocument(const CString& path) override;
    BOOL OnNewDocument() override;
};

// True for the stand-ins above (their documents need no window: they never open).
bool IsUnavailableDocument(const CDocument& doc);

// The message shown for a refused file (path as the file system spells it;
// "" for a new document).
CString UnavailableKindMessage(const CString& path, const char* kindName);

// The classes of the program's six templates: the workform document, and
// the stand-ins where the real class has not landed.
CAppTemplateClasses AppTemplateClasses();
