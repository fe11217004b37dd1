#pragma once
// The window layer's frame factory (IDocFrameFactory, platform/core/
// doc_template.h): it makes the document window of a template's kind in the
// main window's MDI area. Each document window kind registers a maker by
// its template's resource id; a template without one gets no window (the
// open then fails with the framework's "failed to create" message).
// Documents that never open (the stand-ins of app_pending_documents.h) need
// no window: their open refuses with its own message first.

#include <QPointer>
#include <functional>
#include <map>

#include "platform/core/doc_template.h"

class CMainFrame;
class SECMDIChildWndX;

class CChildFrameFactory : public IDocFrameFactory {
public:
    // Makes a frame with its view for doc (the view attached to doc); the
    // factory puts it into the MDI area. nullptr when it cannot.
    using Maker = std::function<SECMDIChildWndX*(CDocTemplate& tmpl, CDocument& doc)>;

    CChildFrameFactory();
    ~CChildFrameFactory() override;
    CChildFrameFactory(const CChildFrameFactory&) = delete;
    CChildFrameFactory& operator=(const CChildFrameFactory&) = delete;

    void SetMainFrame(CMainFrame* frame) { m_mainFrame = frame; }
    void RegisterFrameKind(UINT nIDResource, Maker maker) { m_makers[nIDResource] = std::move(maker); }

    bool CreateNewFrame(CDocTemplate& tmpl, CDocument& doc) override;
    // Shows the newest frame of doc (maximised when "Default to Maximized"
    // is on or the active window is) and activates it.
    void InitialUpdateFrame(CDocTemplate& tmpl, CDocument& doc, bool bMakeVisible) override;
    // Every document window of doc in the MDI area takes its title.
    void UpdateFrameTitles(CDocument& doc) override;
    // TRUE when a maker is registered for the kind.
    bool HasFrameKind(UINT nIDResource) const override { return m_makers.count(nIDResource) != 0; }

private:
    CMainFrame* m_mainFrame = nullptr;
    std::map<UINT, Maker> m_makers;
    std::map<CDocument*, QPointer<SECMDIChildWndX>> m_newest;
    IDocFrameFactory* m_previous;
};
