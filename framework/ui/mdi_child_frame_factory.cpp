/*
 * Makes and shows a document's window in two steps. Creation runs the maker registered under the
 * template's resource id, adds the frame to the MDI area and remembers it for its document; the
 * initial update takes that entry out, then titles, shows and activates the frame. The object
 * installs itself as the frame factory on construction and puts the previous one back on
 * destruction.
 */
#include "framework/ui/mdi_child_frame_factory.h"

#include <QMdiArea>

#include "framework/app_pending_documents.h"
#include "base/window_placement.h"
#include "framework/ui/main_frame.h"
#include "framework/ui/mdi_child_frame.h"

CChildFrameFactory::CChildFrameFactory() : m_previous(ui::SetDocFrames(this)) {}

CChildFrameFactory::~CChildFrameFactory() { ui::SetDocFrames(m_previous); }

bool CChildFrameFactory::CreateNewFrame(CDocTemplate& tmpl, CDocument& doc) {
    if (IsUnavailableDocument(doc)) return true;
    auto it = m_makers.find(tmpl.GetResourceID());
    if (it == m_makers.end() || m_mainFrame == nullptr) return false;
    SECMDIChildWndX* frame = it->second(tmpl, doc);
    if (frame == nullptr) return false;
    m_mainFrame->AddChildFrame(frame);
    m_newest[&doc] = frame;
    return true;
}

void CChildFrameFactory::InitialUpdateFrame(CDocTemplate&, CDocument& doc, bool bMakeVisible) {
    auto it = m_newest.find(&doc);
    if (it == m_newest.end()) return;
    // The QPointer is null if the frame was destroyed after its creation. Erasing the entry first
    // makes a second call for the same document do nothing.
    QPointer<SECMDIChildWndX> frame = it->second;
    m_newest.erase(it);
    if (!frame || !bMakeVisible) return;
    frame->UpdateTitle();
    QMdiSubWindow* active = m_mainFrame != nullptr ? m_mainFrame->MdiArea().activeSubWindow() : nullptr;
    if (GetDefaultToMaximized() || (active != nullptr && active != frame && active->isMaximized()))
        frame->showMaximized();
    else
        frame->show();
    if (m_mainFrame != nullptr) m_mainFrame->MdiArea().setActiveSubWindow(frame);
}

void CChildFrameFactory::UpdateFrameTitles(CDocument& doc) {
    if (m_mainFrame == nullptr) return;
    for (QMdiSubWindow* sub : m_mainFrame->MdiArea().subWindowList()) {
        auto* frame = dynamic_cast<SECMDIChildWndX*>(sub);
        if (frame != nullptr && frame->GetActiveDocument() == &doc) frame->UpdateTitle();
    }
}
