// Copy In-text Citations as a user meets it: the Copy Special toolbar's
// button in the database window, enabled with highlighted records, puts
// their in-text citation on the clipboard as RTF: one citation for them all
// (every record after the first joined), numbered from the Copy Special
// settings' start, in the in-text template's character style.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QToolBar>

#include "bibliography/bibliography_settings.h"
#include "citations/copy_in_text_citations.h"
#include "formatting/output_style_doc.h"
#include "formatting/style_text.h"
#include "records/list_bibliography.h"
#include "tests/formatting/style_test_app.h"
#include "tests/records/ui/record_window_fixture.h"

namespace {

// Superscript citation numbers between brackets, with ranges.
const char* const kStyle = R"style(bibrex-style 1
layout title="References" order=0 numbering=1 start=1 prefix="" suffix=". " alignment=1
section in-text
template "<Citation Number>"[17/256/0/]
punctuation left="[" right="]" separator="," ranges=1 range-separator="-" sort=0
section default
template "<Author>. <Title>."
)style";

class CopyInTextCitationsWindowTest : public rectest::RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        if (IsSkipped()) return;
        previous = SetCopyInTextCitationsHook({});
        InstallCopyInTextCitations();
        frame = StartWithDatabase("cite.bdt", 3, path);
        ASSERT_NE(frame, nullptr);
        doc = frame->GetDBDocument();
        Settle();
    }
    void TearDown() override {
        SetCopyInTextCitationsHook(std::move(previous));
        RecordWindowTest::TearDown();
    }

    // A style saved from its text form.
    CString SaveStyle() {
        fmttest::AcceptProperties accept;
        auto* style = dynamic_cast<COutputStyleDoc*>(
            app->OpenDocumentFileWithTemplate(nullptr, kOpenNoWindow, app->m_pOutputStyleTemplate));
        EXPECT_NE(style, nullptr);
        if (style == nullptr) return {};
        CString error;
        EXPECT_TRUE(ReadStyleText(kStyle, *style, error)) << error;
        const CString stylePath = dir.File("superscript.bos");
        EXPECT_TRUE(style->OnSaveDocument(stylePath));
        style->OnCloseDocument();
        return stylePath;
    }

    // The Copy Special toolbar's button of id, updated as the idle pass does.
    QAction* Button(UINT id) {
        QToolBar* bar = Frame().FindToolBar(cmd::ID_BAR_COPY_SPECIAL);
        if (bar == nullptr) return nullptr;
        Frame().Router().UpdateCommand(id);
        for (QAction* action : bar->actions())
            if (CCommandRouter::CommandId(action) == id) return action;
        return nullptr;
    }

    CopyInTextCitationsHook previous;
    CString path;
    DBQuickSearchFrame* frame = nullptr;
    DBDocument* doc = nullptr;
};

TEST_F(CopyInTextCitationsWindowTest, TheButtonCopiesOneCitationOfTheHighlightedRecords) {
    CCitationSettings settings;
    settings.m_strStylePath = SaveStyle();
    settings.m_refList.m_nStart = 5;
    doc->SetCopySpecialSettings(settings);
    QGuiApplication::clipboard()->clear();

    CRecordGridListBox& grid = frame->GetListView()->GetGrid();
    grid.ClearSelection();
    QAction* copy = Button(cmd::ID_COPY_INTEXT_CITATION);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isEnabled());

    grid.SelectAll();
    Settle();
    copy = Button(cmd::ID_COPY_INTEXT_CITATION);
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    Settle();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(QStringLiteral("text/rtf"))) << data->formats().join(',').toStdString();
    const std::string rtf = data->data(QStringLiteral("text/rtf")).toStdString();
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
    // The delimiters plain, the numbers superscript: 5, 6, 7 as one range.
    EXPECT_NE(rtf.find(" [}{"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\super 5-7}{"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find(" ]}"), std::string::npos) << rtf;
    EXPECT_TRUE(messages.empty());
}

}  // namespace
