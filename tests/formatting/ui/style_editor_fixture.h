#pragma once
// The whole program with the output style editor on the offscreen
// platform: styles written from their text form, opened as a user opens
// them, and their windows.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <fstream>
#include <iterator>
#include <vector>

#include "formatting/output_style_doc.h"
#include "formatting/style_text.h"
#include "formatting/ui/output_style_view.h"
#include "framework/file_document_template.h"
#include "framework/ui/main_frame.h"
#include "records/db_document.h"
#include "records/ui/record_windows.h"
#include "tests/formatting/style_test_app.h"
#include "tests/framework/ui/app_test_fixture.h"

namespace styletest {

inline std::vector<BYTE> ReadBytes(const CString& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

class StyleEditorTest : public apptest::AppTest {
protected:
    void StartProgram() {
        app.reset();
        ResetOptionSettings();
        CAppStartOptions options = apptest::TestOptions(dir, &shift);
        options.adjustTemplateClasses = [](CAppTemplateClasses& classes) {
            classes.database = RUNTIME_CLASS(DBDocument);
            classes.outputStyle = RUNTIME_CLASS(COutputStyleDoc);
        };
        options.installWindows = [](CBibrexWinApp& a) {
            InstallRecordWindows(a);
            InstallOutputStyleWindows(a);
        };
        app = std::make_unique<CBibrexWinApp>(std::move(options));
        apptest::Unattended(*app, &messages, &openPrompts);
        ASSERT_TRUE(app->InitInstance({}));
        QCoreApplication::processEvents();
        Frame().resize(1000, 700);
    }

    // Writes a style from its text form (style_text.h) to dir/name.
    CString MakeStyle(const char* name, const CString& text) {
        const CString path = dir.File(name);
        // A new style's first save asks for its properties: taken as shown.
        fmttest::AcceptProperties properties;
        auto* doc = dynamic_cast<COutputStyleDoc*>(
            app->OpenDocumentFileWithTemplate(nullptr, kOpenNoWindow, app->m_pOutputStyleTemplate));
        EXPECT_NE(doc, nullptr);
        if (doc == nullptr) return path;
        CString error;
        EXPECT_TRUE(ReadStyleText(text, *doc, error)) << error;
        EXPECT_TRUE(doc->OnSaveDocument(path));
        doc->OnCloseDocument();
        return path;
    }

    COutputStyleFrame* FrameOf(CDocument* doc, int nth = 0) {
        for (QMdiSubWindow* sub : Frame().MdiArea().subWindowList()) {
            auto* frame = dynamic_cast<COutputStyleFrame*>(sub);
            if (frame != nullptr && frame->GetActiveDocument() == doc && nth-- == 0) return frame;
        }
        return nullptr;
    }

    // Opens path as the user does and returns its window.
    COutputStyleFrame* OpenWindow(const CString& path) {
        CDocument* doc = app->OpenDocumentFile(path);
        EXPECT_NE(doc, nullptr);
        Settle();
        return doc != nullptr ? FrameOf(doc) : nullptr;
    }

    // A second window on the document of frame.
    COutputStyleFrame* SecondWindow(COutputStyleFrame& frame) {
        CDocument* doc = frame.GetActiveDocument();
        EXPECT_TRUE(app->m_pOutputStyleTemplate->CreateAndShowFrame(doc));
        Settle();
        return FrameOf(doc, 1);
    }

    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Saves what widget shows as <build>/screenshots/name.
    static void SaveShot(QWidget& widget, const char* name) {
        const QString folder = apptest::BuildFolder() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        ASSERT_TRUE(widget.grab().save(folder + QStringLiteral("/") + QString::fromLatin1(name)));
    }
};

}  // namespace styletest
