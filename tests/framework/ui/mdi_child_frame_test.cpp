/*
 * The tests drive SECMDIChildWndX on its own: docking sides, delayed showing of bars, saved bar
 * state, and the command route and closing of a window that holds a view. Toolbars live in the
 * frame's inner window, and a CToolBarManager is attached where bars have to be defined or
 * recreated from the profile. Bar state makes a round trip through the in-memory profile under a
 * section name given by the caller. The last test joins frame, view and document, and follows a
 * close through the document's consent to the removal of the view.
 */
#include "framework/ui/mdi_child_frame.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QToolBar>

#include "platform/core/document.h"
#include "resources/commands.h"
#include "tests/support/scripted_ui.h"

namespace {

const unsigned kButtons[] = {57600, 57601, 0, 57603};

class FakeView : public CView {
public:
    void OnUpdate(CView*, long, CObject*) override {}
    void CloseFrame() override {}
};

// Stands in for a document with unsaved changes. While allow is false, SaveModified answers as if
// the user had cancelled the prompt. OnCloseDocument only counts and does not call the base class,
// so it is not what empties the view list in the closing test.
class ModifiedDoc : public CDocument {
public:
    BOOL SaveModified() override {
        ++asked;
        return allow ? TRUE : FALSE;
    }
    void OnCloseDocument() override { ++closed; }
    int asked = 0;
    int closed = 0;
    bool allow = false;
};

class ChildFrameTest : public ::testing::Test {
protected:
    bxtest::MemoryProfileStore profile;
    bxtest::ScopedProfile scoped{profile};
    CCommandRouter router;
};

TEST_F(ChildFrameTest, EnablingDockingTwiceMakesNoSecondDockBar) {
    SECMDIChildWndX frame;
    frame.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT);
    frame.EnableDocking(CBRS_ALIGN_ANY);
    frame.EnableDocking(CBRS_ALIGN_ANY);
    // The first call gives top and left, the second adds just the missing bottom and right, and
    // the third finds nothing to add.
    EXPECT_EQ(frame.Docking().DockBarIds(),
              (std::vector<UINT>{cmd::AFX_IDW_DOCKBAR_TOP, cmd::AFX_IDW_DOCKBAR_LEFT, cmd::AFX_IDW_DOCKBAR_BOTTOM,
                                 cmd::AFX_IDW_DOCKBAR_RIGHT}));
}

TEST_F(ChildFrameTest, DockingWithIdZeroTakesTheFirstSideTheBarAllows) {
    SECMDIChildWndX frame;
    frame.EnableDocking(CBRS_ALIGN_ANY);
    auto* left = new QToolBar(&frame.Inner());
    left->setAllowedAreas(Qt::LeftToolBarArea);
    // The id 0 names no side, so the bar's own allowed areas decide. This one allows the left area
    // alone and must land there although the frame has all four dock bars.
    frame.DockControlBarEx(*left, 0);
    EXPECT_EQ(frame.Inner().toolBarArea(left), Qt::LeftToolBarArea);
    auto* bottom = new QToolBar(&frame.Inner());
    frame.DockControlBarEx(*bottom, cmd::AFX_IDW_DOCKBAR_BOTTOM);
    EXPECT_EQ(frame.Inner().toolBarArea(bottom), Qt::BottomToolBarArea);
    // A dock bar the frame lacks: the first that fits.
    SECMDIChildWndX topOnly;
    topOnly.EnableDocking(CBRS_ALIGN_TOP);
    auto* bar = new QToolBar(&topOnly.Inner());
    topOnly.DockControlBarEx(*bar, cmd::AFX_IDW_DOCKBAR_RIGHT);
    EXPECT_EQ(topOnly.Inner().toolBarArea(bar), Qt::TopToolBarArea);
}

TEST_F(ChildFrameTest, ShowControlBarWithDelayWaitsForTheEventLoop) {
    SECMDIChildWndX frame;
    frame.show();
    auto* bar = new QToolBar(&frame.Inner());
    frame.Inner().addToolBar(bar);
    frame.ShowControlBar(*bar, FALSE, FALSE);
    EXPECT_FALSE(bar->isVisible());
    // The last argument asks for a delay: the bar is still hidden right after the call and appears
    // once events are processed. The hide above, without delay, works at once.
    frame.ShowControlBar(*bar, TRUE, TRUE);
    EXPECT_FALSE(bar->isVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(ChildFrameTest, BarStateIsSavedAndRestoredUnderTheFramesSection) {
    const resources::ToolBarDef def{7001, "Tools", kButtons, resources::DockSide::Top, 0, true};
    {
        SECMDIChildWndX frame;
        CToolBarManager manager(frame.Inner(), router);
        frame.SetToolBarManager(&manager);
        frame.EnableDocking(CBRS_ALIGN_ANY);
        CFrameToolBar* bar = manager.DefineDefaultToolBar(def);
        frame.show();
        // Both changes differ from the definition, which puts the bar at the top and visible. The
        // second frame can therefore get the right side and the hidden state only from the
        // profile.
        frame.Inner().addToolBar(Qt::RightToolBarArea, bar);
        bar->hide();
        frame.SaveBarState("Record List Frame");
    }
    EXPECT_TRUE(profile.GetBinary("Record List Frame", "Bar State").has_value());
    EXPECT_TRUE(profile.GetString("Record List Frame", "Toolbars").has_value());
    EXPECT_FALSE(profile.GetBinary("Other Frame", "Bar State").has_value());

    SECMDIChildWndX frame;
    CToolBarManager manager(frame.Inner(), router);
    frame.SetToolBarManager(&manager);
    frame.EnableDocking(CBRS_ALIGN_ANY);
    CFrameToolBar* bar = manager.DefineDefaultToolBar(def);
    frame.show();
    // Checked before loading, to show that a newly defined bar starts where its definition says.
    EXPECT_EQ(frame.Inner().toolBarArea(bar), Qt::TopToolBarArea);
    ASSERT_TRUE(frame.LoadBarState("Record List Frame"));
    EXPECT_EQ(frame.Inner().toolBarArea(bar), Qt::RightToolBarArea);
    EXPECT_FALSE(bar->isVisible());
    // Another frame's section holds nothing for it.
    EXPECT_FALSE(frame.LoadBarState("Other Frame"));
}

TEST_F(ChildFrameTest, AStoredUserToolbarIsRecreatedOnlyThroughAManager) {
    // A user's bar of the window's own buttons, and one naming a button the
    // window does not have.
    profile.WriteString("Search Frame", "Toolbars",
                        "59392|File|57600,57601|0;61001|Mine|57603,0,57600|1;61002|Odd|57603,4242|1");
    {
        // The buttons this window knows. The stored bar 61002 also names 4242, which is not among
        // them, so the whole bar is dropped and not just that button. Bar 61001 uses known buttons
        // and comes back in its stored order, with the 0 in the middle.
        static constexpr unsigned kOwn[] = {57600, 57601, 57603};
        SECMDIChildWndX frame;
        CToolBarManager manager(frame.Inner(), router);
        frame.SetToolBarManager(&manager);
        manager.DefineDefaultToolBar({7001, "Tools", kOwn, resources::DockSide::Top, 0, true});
        frame.LoadBarState("Search Frame");
        EXPECT_EQ(manager.FindToolBar(61002), nullptr);
        CFrameToolBar* mine = manager.FindToolBar(61001);
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->windowTitle(), QStringLiteral("Mine"));
        EXPECT_EQ(mine->GetButtons(), (std::vector<UINT>{57603, 0, 57600}));
        EXPECT_EQ(manager.FindToolBar(59392), nullptr);  // a default bar this frame does not define
    }
    // Without a manager the same stored text creates no toolbar at all.
    SECMDIChildWndX bare;
    bare.LoadBarState("Search Frame");
    EXPECT_TRUE(bare.Inner().findChildren<QToolBar*>().isEmpty());
}

TEST_F(ChildFrameTest, TheRouteIsViewDocumentFrameAndTheLastWindowAsksToSave) {
    QMdiArea area;
    auto* frame = new SECMDIChildWndX;
    area.addSubWindow(frame);
    ModifiedDoc doc;
    // The document is a local variable, so it must never be deleted by the framework when its last
    // window closes.
    doc.m_bAutoDelete = false;
    doc.SetTitle("Refs");
    FakeView view;
    doc.AddView(&view);
    // The command target is an object apart from the view. The route must begin with the target
    // handed to SetView, then go to the document, and end at the frame.
    CCmdTarget viewTarget;
    frame->SetView(new QLabel(QStringLiteral("view")), &view, &viewTarget);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Refs"));
    std::vector<CCmdTarget*> route;
    frame->AppendCommandRoute(route);
    EXPECT_EQ(route, (std::vector<CCmdTarget*>{&viewTarget, &doc, frame}));
    frame->show();

    // The user cancels at the save prompt: the window stays.
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(doc.asked, 1);
    EXPECT_EQ(doc.closed, 0);
    // A refused close must leave the view attached, or the window would stay open without its
    // document.
    EXPECT_EQ(doc.GetViews().size(), 1u);
    doc.allow = true;
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(doc.closed, 1);
    // The frame has to detach its view itself, as this document's OnCloseDocument does nothing but
    // count.
    EXPECT_TRUE(doc.GetViews().empty());
}

}  // namespace
