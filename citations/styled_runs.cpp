/*
 * Sends a styled string to an output writer as one write per style run, changing the writer's
 * current font before the characters go out.
 */
#include "citations/styled_runs.h"

#include <algorithm>

#include "output/font_spec.h"
#include "output/output_writer.h"
#include "storage/value/style_run.h"
#include "storage/value/styled_string.h"

namespace {

int WriterStyleOf(std::uint16_t flags) {
    int style = flags & (kStyleBold | kStyleItalic | kStyleUnderline);
    const bool super = (flags & kStyleSuperscript) != 0;
    const bool sub = (flags & kStyleSubscript) != 0;
    if (super && !sub)
        style |= kFontSuperscript;
    else if (sub && !super)
        style |= kFontSubscript;
    return style;
}

}  // namespace

void WriteStyledRuns(COutputWriter& writer, const CStyledString& text) {
    const CStyleRunArray& runs = text.GetRuns();
    const int length = text.GetLength();
    int pos = 0;
    for (int i = 0; i < runs.GetSize() && pos < length; ++i) {
        const CStyleRun& run = runs[i];
        writer.font.style = WriterStyleOf(run.flags);
        const std::string_view face = run.GetFace();
        // The view need not end in a null, so a temporary CString supplies one; it lives until
        // SetFace returns.
        writer.font.SetFace(face.empty() ? writer.page.font.face : CString(face).c_str());
        writer.font.size = run.pointSize != 0 ? run.pointSize : writer.page.font.size;
        // A negative run length counts as 0. With length 10, pos 8 and a run of 5, n is 2.
        const int n = std::min(std::max(run.length, 0), length - pos);
        if (n > 0)
            writer.Write(text.GetText().data() + pos, n);
        pos += n;
    }
}
