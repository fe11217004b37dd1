// A run given its face as an empty string_view without data (what a default
// std::string_view is) passed a null pointer to memchr and memcpy: undefined
// behaviour that the sanitizers stop at. The RTF reader gives every run whose
// font is missing from the font table such a face.

#include <gtest/gtest.h>

#include <string_view>

#include "storage/value/style_run.h"
#include "storage/value/styled_string_rtf.h"

namespace {

TEST(StyleRunEmptyFaceView, TakesAnEmptyViewWithoutData) {
    CStyleRun run(kStyleBold, 12, std::string_view(), 3);
    EXPECT_EQ(run.GetFace(), "");
    run.SetFace("Arial");
    run.SetFace(std::string_view());
    EXPECT_EQ(run.GetFace(), "");
    EXPECT_EQ(run.length, 3);
}

TEST(StyleRunEmptyFaceView, RtfWithoutAFontTableReads) {
    CStyledString s;
    ASSERT_EQ(ReadStyledStringRtf("{\\rtf1 x}", s), RtfReadStatus::kOk);
    ASSERT_EQ(s.GetRuns().GetSize(), 1);
    EXPECT_EQ(s.GetRuns()[0].GetFace(), "");
}

}  // namespace
