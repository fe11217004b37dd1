#pragma once
// Document templates: what makes documents of one class, finds the open one
// for a path, and asks the window layer for their frames.
//
// A template is created with a resource id and a document class. The id
// names its document string in the string table, five fields separated by
// "\n": window title, document name, new-file name, filter name ("Databases
// (*.bdt)") and filter extension (".bdt").
//
// Templates make documents in the core; frames and views belong to the
// window layer, which the template reaches through IDocFrameFactory (the
// installed one, see ui::DocFrames below). So a document opens without any
// window in a test or a tool, and with one in the program. A frame factory
// creates a frame with its views for a document (the views attach
// themselves with CDocument::AddView) and later runs its initial update.
//
// Ownership: a template keeps raw pointers to its open documents; a
// document leaves its template when it is destroyed. The document manager
// owns the templates (doc_manager.h). The program is single-threaded.

#include <vector>

#include "platform/core/cmd_target.h"
#include "platform/core/types.h"

class CDocument;
class CDocTemplate;
struct CRuntimeClass;

// The window layer's side of a template.
class IDocFrameFactory {
public:
    virtual ~IDocFrameFactory() = default;
    // Creates a frame for doc with the template's views, which attach to doc.
    // false when no frame can be made.
    virtual bool CreateNewFrame(CDocTemplate& tmpl, CDocument& doc) = 0;
    // Runs the initial update of doc's newest frame and shows it when
    // bMakeVisible.
    virtual void InitialUpdateFrame(CDocTemplate& tmpl, CDocument& doc, bool bMakeVisible) = 0;
    // The title of doc changed: its frames show the new one.
    virtual void UpdateFrameTitles(CDocument& doc) { (void)doc; }
    // TRUE when frames of the kind of template resource nIDResource can be
    // made (a command that would open one is disabled otherwise).
    virtual bool HasFrameKind(UINT nIDResource) const {
        (void)nIDResource;
        return false;
    }
};

namespace ui {
// The installed frame factory. The default one makes no frames (every
// request fails), so only documents opened without a window open in a
// process that installed none.
IDocFrameFactory& DocFrames();
// Installs impl (nullptr: the default); returns the one installed before.
IDocFrameFactory* SetDocFrames(IDocFrameFactory* impl);
}  // namespace ui

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)

public:
    // The fields of the document string.
    enum DocStringIndex { windowTitle = 0, docName, fileNewName, filterName, filterExt };

    // How well a template can open a path, best last.
    enum Confidence {
        noAttempt = 0,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen,
    };

    CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass);
    // Documents still open lose their template pointer (they are not closed).
    ~CDocTemplate() override;
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    UINT GetResourceID() const { return m_nIDResource; }
    const CRuntimeClass* GetDocClass() const { return m_pDocClass; }

    // Field index of the document string; FALSE (and "") when it is empty.
    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
    // Replaces the document string (tests; templates without a string).
    void SetDocString(const CString& docString) { m_strDocStrings = docString; }

    // The open documents, in the order they were added.
    const std::vector<CDocument*>& GetDocuments() const { return m_docList; }
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);

    // yesAlreadyOpen (and the document) when a document of this template has
    // exactly this path; else yesAttemptNative when the path ends in the
    // filter extension (letter case ignored: patterns match whatever the
    // case), else yesAttemptForeign.
    virtual Confidence MatchDocType(const CString& path, CDocument*& rpDocMatch);

    // A new document of the template's class, added to the template;
    // nullptr when the class cannot be created.
    virtual CDocument* CreateNewDocument();
    // Asks the frame factory for a frame for pDoc.
    virtual bool CreateNewFrame(CDocument* pDoc);
    virtual void InitialUpdateFrame(CDocument* pDoc, bool bMakeVisible = true);

    // The framework's open: path (or, with nullptr, a new untitled
    // document) with a window. Templates change it through
    // OpenDocumentFileVisible (a derived template may then offer an
    // OpenDocumentFile of its own with other arguments).
    CDocument* OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible = TRUE) {
        return OpenDocumentFileVisible(lpszPathName, bMakeVisible);
    }
    // Gives a new document its untitled title.
    virtual void SetDefaultTitle(CDocument* pDoc) = 0;

    // Closes every document (OnCloseDocument), last one first.
    virtual void CloseAllDocuments(BOOL bEndSession);
    // Asks every modified document to save (SaveModified); FALSE when one
    // refused.
    virtual BOOL SaveAllModified();

protected:
    virtual CDocument* OpenDocumentFileVisible(const char* lpszPathName, BOOL bMakeVisible) = 0;

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    CString m_strDocStrings;
    std::vector<CDocument*> m_docList;
};

// The framework's template of a multiple-document program: any number of
// documents, each in frames of its own.
class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)

public:
    CMultiDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass);

    // Its open (OpenDocumentFile): a new document and its frame; then the
    // file is opened (OnOpenDocument) and the path set, adding it to the
    // recent-file list, or, without a path, a new untitled document
    // (OnNewDocument). Failures show their message and give nullptr; the
    // document is deleted.
    // The document name followed by the next untitled number, or "Untitled".
    void SetDefaultTitle(CDocument* pDoc) override;

    UINT m_nUntitledCount = 0;

protected:
    CDocument* OpenDocumentFileVisible(const char* lpszPathName, BOOL bMakeVisible) override;
};
