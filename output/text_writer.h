#pragma once
// CTextWriter: plain text. Every piece is written as its bytes (TAB, FF and
// bytes 128-255 included); a piece that ends with LF or CR ends its line with
// CR LF, and a CR (a paragraph end) is followed by one more CR LF for each
// step of the paragraph's space after (1 to 3). Fonts, styles, indents,
// alignment, tab stops and the page setup leave no mark in the file.
//
//   "Smith, J.\t" then "Title.\r" with spaceAfter 1
//     -> "Smith, J.\tTitle.\r\n\r\n"
//   "\n" alone -> "\r\n";  "page\f" -> "page\f"

#include "output/output_writer.h"

class CTextWriter : public CFileOutputWriter {
    DECLARE_DYNAMIC(CTextWriter)
public:
    CTextWriter() = default;

    // Hands over the gathered bytes and closes an owned file.
    void EndDocument() override;
    void WriteText(const char* piece, int length) override;
};
