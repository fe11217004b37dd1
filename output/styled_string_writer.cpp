/*
 * Appends each non-empty piece to the result as a run built from the font set at that moment.
 */
#include "output/styled_string_writer.h"

IMPLEMENT_DYNAMIC(CStyledStringWriter, COutputWriter)

void CStyledStringWriter::WriteText(const char* piece, int length) {
    if (length <= 0) return;
    CStyleRun run(static_cast<std::uint16_t>(FontStyleToRunFlags(font.style)), font.size, font.face,
                  length);
    result.AppendRun(piece, length, run);
}
