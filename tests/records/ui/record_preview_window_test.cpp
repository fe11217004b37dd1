// The preview bar of the database windows as a user meets it: docked at the
// bottom of the main window under "Record Preview", following the list's
// current record 350 ms after it settles, shown and hidden by 33059, and a
// screenshot of a list with its pane.
#include <gtest/gtest.h>

#include <QTableView>

#include "bibliography/bibliography_settings.h"
#include "formatting/output_style_doc.h"
#include "formatting/style_text.h"
#include "framework/file_locations_recent.h"
#include "records/ui/record_preview_view.h"
#include "tests/records/ui/record_window_fixture.h"

namespace rectest {
namespace {

const char* const kStyleText =
    "bibrex-style 1\n"
    "header title=\"Pane\" comments=\"\"\n"
    "layout title=\"Never Shown\" order=0 numbering=1 start=1 prefix=\"\" suffix=\". \" alignment=1\n"
    "section default\n"
    "template \"<Title>.\"\n";

class PreviewWindowTest : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        if (IsSkipped()) return;
        StartProgram();
        path = dir.File("papers.bdt");
        rectest::MakeDatabase(path, 20);
    }
    CString MakeStyle() {
        // A style document of its own (the database windows' program has
        // no style template), saved and closed.
        auto* style = new COutputStyleDoc;
        CString error;
        EXPECT_TRUE(ReadStyleText(kStyleText, *style, error)) << error;
        const CString stylePath = dir.File("pane.bos");
        EXPECT_TRUE(style->OnSaveDocument(stylePath));
        style->OnCloseDocument();
        return stylePath;
    }
    CString path;
};

TEST_F(PreviewWindowTest, TheBarFollowsTheCurrentRecordAndToggles) {
    DBQuickSearchFrame* frame = OpenWindow(path);
    ASSERT_NE(frame, nullptr);
    DBRecordPreviewBar* bar = frame->GetPreviewBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->windowTitle(), "Record Preview");
    EXPECT_EQ(bar->objectName(), "Bar42009");
    EXPECT_EQ(frame->Inner().dockWidgetArea(bar), Qt::BottomDockWidgetArea);
    DBRecordPreviewView& pane = bar->View();
    EXPECT_EQ(pane.GetFollowed(), frame->GetListView());

    CBibliographySettings settings;
    settings.m_strStylePath = MakeStyle();
    frame->GetDBDocument()->SetPreviewSettings(settings);

    QTableView& table = *frame->GetListWindow()->GetView();
    DBRecordListView& list = *frame->GetListView();
    for (int row = 0; row < 4; ++row) {
        table.setCurrentIndex(table.model()->index(row, 0));
        pane.OnIdle();
        EXPECT_TRUE(pane.Timer().isActive());
        EXPECT_EQ(pane.Timer().interval(), 350);
        EXPECT_EQ(pane.GetTextLength(), 0);
    }
    const LONG shown = list.GetGrid().GetCurrentRecord();
    EXPECT_EQ(pane.Preview().GetShownRecord(), shown);
    pane.Preview().OnTimer(pane.isVisible());
    const CString text = pane.GetText();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find("Never Shown"), CString::npos);
    Settle();
    SaveShot(*frame, "record_list_with_preview_pane.png");

    // 33059 hides the bar at once and shows it again.
    EXPECT_TRUE(frame->RouteCommand(cmd::ID_VIEW_PREVIEW_PANE));
    EXPECT_FALSE(bar->isVisibleTo(&frame->Inner()));
    EXPECT_TRUE(frame->RouteCommand(cmd::ID_VIEW_PREVIEW_PANE));
    EXPECT_TRUE(bar->isVisibleTo(&frame->Inner()));
}

TEST_F(PreviewWindowTest, WithoutAStyleThePaneStaysEmptyAndAsksNothing) {
    DBQuickSearchFrame* frame = OpenWindow(path);
    ASSERT_NE(frame, nullptr);
    DBRecordPreviewView& pane = *frame->GetPreviewView();
    GetRecentStyles().RemoveAll();  // nothing to fall back on
    const int promptsBefore = openPrompts;
    QTableView& table = *frame->GetListWindow()->GetView();
    table.setCurrentIndex(table.model()->index(1, 0));
    pane.OnIdle();
    pane.Preview().OnTimer(true);
    pane.Preview().OnTimer(true);
    EXPECT_EQ(pane.GetTextLength(), 0);
    EXPECT_EQ(openPrompts, promptsBefore);
}

TEST_F(PreviewWindowTest, ConfigureRecordListStoresThePreviewSettingsAndReformatsThePanes) {
    DBQuickSearchFrame* frame = OpenWindow(path);
    ASSERT_NE(frame, nullptr);
    DBRecordPreviewView& pane = *frame->GetPreviewView();
    const CString stylePath = MakeStyle();
    CBibliographySettings settings;
    settings.m_strStylePath = stylePath;
    frame->GetDBDocument()->SetPreviewSettings(settings);
    QTableView& table = *frame->GetListWindow()->GetView();
    table.setCurrentIndex(table.model()->index(2, 0));
    pane.OnIdle();
    pane.Timer().stop();
    ASSERT_EQ(pane.GetTextLength(), 0);

    // The sheet's OK with the columns as they were: the preview page's
    // settings are stored and hint 0x800A formats the pane at once.
    bool offered = false;
    const auto previous = DBRecordListView::SetConfigurePrompt([&](DBRecordListView&, RecordListLayoutChoice& choice) {
        offered = choice.hasPreview && choice.preview.m_strStylePath == stylePath;
        choice.preview.m_fields.m_bShowKeywords = 1;
        return true;
    });
    EXPECT_TRUE(frame->RouteCommand(cmd::ID_CONFIGURE_RECORD_LIST));
    DBRecordListView::SetConfigurePrompt(previous);
    EXPECT_TRUE(offered);
    EXPECT_GT(pane.GetTextLength(), 0);
    CBibliographySettings stored;
    ASSERT_TRUE(frame->GetDBDocument()->GetPreviewSettings(stored));
    EXPECT_EQ(stored.m_fields.m_bShowKeywords, 1);
}

}  // namespace
}  // namespace rectest
