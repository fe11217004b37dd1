#pragma once
// CStyledStringWriter: keeps what is written as one styled string in
// memory. Each piece is appended as it is (control characters included) in a
// run of the current font's face and size with its style as run flags
// (superscript 0x20 becomes 0x100, subscript 0x40 becomes 0x200), merged
// with the last run when the style is the same. The caller reads and empties
// the result; the writer never empties it.

#include "output/output_writer.h"
#include "storage/value/styled_string.h"

class CStyledStringWriter : public COutputWriter {
    DECLARE_DYNAMIC(CStyledStringWriter)
public:
    CStyledStringWriter() = default;

    void WriteText(const char* piece, int length) override;

    CStyledString result;
};
