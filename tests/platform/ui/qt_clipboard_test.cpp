/*
 * Checks that a copy in several formats reaches Qt's clipboard together at Close, each under its
 * own MIME type, and that calls made out of order fail.
 */
#include "platform/ui/qt_clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/core/report.h"
#include "tests/support/scripted_ui.h"

namespace {

TEST(QtClipboard, PublishesAllFormatsOfACopyAtClose) {
    QtClipboard clipboard;
    bxtest::ScopedClipboard install(clipboard);
    {
        CClipboardGuard guard;
        guard.Open();
        guard.Empty();
        guard.SetData("Rich Text Format", {'{', '\\', 'r', 't', 'f', '1', '}'});
        guard.SetData("Bibrex4.RecordListData", {1, 0, 0, 0});
        // Windows-1252 text with its ending zero: 0xE9 must arrive as the UTF-8 pair C3 A9,
        // without the zero.
        guard.SetData("CF_TEXT", {'C', 'a', 'f', 0xE9, 0});
        // Nothing is published before Close.
        const QMimeData* before = QGuiApplication::clipboard()->mimeData();
        EXPECT_TRUE(before == nullptr || !before->hasFormat("text/rtf"));
        guard.Close();
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("text/rtf"), QByteArray("{\\rtf1}"));
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(data->data(QtClipboard::MimeTypeOf("Bibrex4.RecordListData")), QByteArray("\x01\0\0\0", 4));
    EXPECT_EQ(data->text(), QString::fromUtf8("Caf\xC3\xA9"));
}

TEST(QtClipboard, MisuseFailsWithAText) {
    QtClipboard clipboard;
    // SetData needs an open clipboard; likewise a second Open or a second Close must fail.
    EXPECT_FALSE(clipboard.SetData("CF_TEXT", {}));
    EXPECT_FALSE(clipboard.LastErrorText().empty());
    ASSERT_TRUE(clipboard.Open(nullptr));
    EXPECT_FALSE(clipboard.Open(nullptr));
    EXPECT_TRUE(clipboard.Close());
    EXPECT_FALSE(clipboard.Close());
}

}  // namespace
