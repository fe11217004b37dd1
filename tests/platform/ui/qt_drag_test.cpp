#include "platform/ui/qt_drag.h"

#include <gtest/gtest.h>

#include <QMimeData>

#include "platform/ui/qt_clipboard.h"

namespace {

// A drag's QMimeData read as the core reads data objects: each named format
// under the clipboard's MIME type, bytes as offered, 0x00 and 0xFF kept.
TEST(QtMimeDataObject, ReadsTheNamedFormatsOfADrag) {
    QMimeData mime;
    mime.setData(QtClipboard::MimeTypeOf("Bibrex4.RecordListData"), QByteArray("\x01\x00\xFF", 3));
    mime.setData(QtClipboard::MimeTypeOf("Bibrex4.DragDropSource"), QByteArray());
    const QtMimeDataObject offered(&mime);
    EXPECT_TRUE(offered.HasFormat("Bibrex4.RecordListData"));
    EXPECT_EQ(offered.GetData("Bibrex4.RecordListData"), (std::vector<BYTE>{0x01, 0x00, 0xFF}));
    // Offered empty is not the same as not offered.
    EXPECT_TRUE(offered.HasFormat("Bibrex4.DragDropSource"));
    EXPECT_EQ(offered.GetData("Bibrex4.DragDropSource"), std::vector<BYTE>{});
    EXPECT_FALSE(offered.HasFormat("Rich Text Format"));
    EXPECT_FALSE(offered.GetData("Rich Text Format").has_value());

    const QtMimeDataObject nothing(nullptr);
    EXPECT_FALSE(nothing.HasFormat("Bibrex4.RecordListData"));
    EXPECT_FALSE(nothing.GetData("Bibrex4.RecordListData").has_value());
}

}  // namespace
