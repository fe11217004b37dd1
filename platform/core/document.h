#pragma once
// CDocument: the document of the document/view model, without windows. A
// document holds data, a path and a title, a modified flag, and a list of
// views that it tells about changes through update hints. A view is the
// interface CView; its widget lives in the window layer, which implements
// it.
//
// Life cycle:
//
//   constructed --OnNewDocument()--> new (DeleteContents ran, not modified)
//        |                              |
//        +--(the subclass loads)--------+--> in use: views attach and
//                                            detach, SetModifiedFlag,
//                                            UpdateAllViews
//   in use --OnCloseDocument()--> every view's frame closed (each frame
//        removes its view), DeleteContents, then `delete this` when
//        auto-delete is on (the default: documents live on the heap).
//
// A document made on the stack or owned by a smart pointer must clear
// m_bAutoDelete before OnCloseDocument can run.

#include <vector>

#include "platform/core/cmd_target.h"

class CArchive;
class CDocument;
class CException;
class CDocTemplate;

// A view of a document: what the document asks of the window that shows it.
class CView {
public:
    virtual ~CView() = default;

    // The document changed; hint and pHint say what (0 = everything).
    virtual void OnUpdate(CView* pSender, long lHint, CObject* pHint) = 0;
    // Moves data between the view's controls and the document: bSave TRUE
    // pulls the controls into the document. FALSE when a control's value is
    // not acceptable.
    virtual BOOL UpdateData(BOOL bSave) {
        (void)bSave;
        return TRUE;
    }
    // Brings the view's frame to the front.
    virtual void ActivateFrame() {}
    // Closes the view's frame; the frame removes the view from its document
    // (CDocument::RemoveView) while closing.
    virtual void CloseFrame() = 0;

    CDocument* GetDocument() const { return m_pDocument; }

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
    DECLARE_MESSAGE_MAP()

public:
    CDocument();
    // Detaches the views that are still attached (they are not closed).
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const CString& GetTitle() const { return m_strTitle; }
    // Sets the title; the document's frames take it as their window title
    // (through the installed frame factory, platform/core/doc_template.h).
    virtual void SetTitle(const CString& title);
    const CString& GetPathName() const { return m_strPathName; }
    // Sets the path; the title becomes the path's file name.
    virtual void SetPathName(const CString& path, BOOL bAddToMRU = TRUE);

    BOOL IsModified() const { return m_bModified ? TRUE : FALSE; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified != 0; }

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void SetDocTemplate(CDocTemplate* pTemplate) { m_pDocTemplate = pTemplate; }

    // Views, in the order they were added.
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_views; }
    bool HasViews() const { return !m_views.empty(); }
    // Calls OnUpdate of every view except pSender, in view order.
    void UpdateAllViews(CView* pSender, long lHint = 0, CObject* pHint = nullptr);

    // A new, empty document: DeleteContents, not modified. TRUE.
    virtual BOOL OnNewDocument();
    // Closes every view's frame, then DeleteContents; deletes the document
    // when auto-delete is on.
    virtual void OnCloseDocument();
    // Drops the document's data.
    virtual void DeleteContents() {}
    // TRUE when the document may be closed (saved or not modified).
    virtual BOOL SaveModified() { return TRUE; }
    // Called when a view is added or removed.
    virtual void OnChangedViewList();

    void Serialize(CArchive& ar) override;

    // ---- Files (defined in doc_file_ops.cpp) ----------------------------
    // Opens path for reading (deny-write), DeleteContents, and loads the
    // document through a loading archive (Serialize). A failure is reported
    // (ReportSaveLoadException, default 61697) and gives FALSE.
    virtual BOOL OnOpenDocument(const CString& path);
    // Creates or replaces path and stores the document through a storing
    // archive; a failure is reported (default 61698) and gives FALSE.
    virtual BOOL OnSaveDocument(const CString& path);
    // Reports a failure to open or save path (the reporting path of
    // report.h); documents may show something else.
    virtual void ReportSaveLoadException(const CString& path, const CException* e, BOOL bSaving,
                                         UINT nIDPDefault);
    // Saves to path; with an empty path the user is asked for one (the
    // application's DoPromptFileName). bReplace: the document takes the new
    // path. FALSE when cancelled or failed.
    virtual BOOL DoSave(const CString& path, BOOL bReplace = TRUE);
    // Save: DoSave with the document's path, or asking when it has none.
    virtual BOOL DoFileSave();

    // Command Close (57602): SaveModified, then OnCloseDocument; a refused
    // save prompt keeps the document open.
    void OnFileClose();
    // The framework's save prompt for a modified document: 61699 "Save
    // changes to %1?" with Yes, No and Cancel; Yes saves. FALSE on Cancel or
    // a failed save; TRUE when not modified.
    BOOL PromptSaveModified();

    // When set (the default), OnCloseDocument deletes the document.
    bool m_bAutoDelete = true;

protected:
    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    bool m_bModified = false;
    std::vector<CView*> m_views;
};
