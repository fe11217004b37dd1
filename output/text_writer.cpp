/*
 * Passes pieces through as bytes and rewrites only a line end in last position.
 */
#include "output/text_writer.h"

IMPLEMENT_DYNAMIC(CTextWriter, CFileOutputWriter)

void CTextWriter::EndDocument() { CloseOwnedFile(); }

void CTextWriter::WriteText(const char* piece, int length) {
    if (length <= 0) return;
    static constexpr char kLineEnd[2] = {'\r', '\n'};
    // Only the last byte is tested; a CR or LF inside the piece is written unchanged.
    char last = piece[length - 1];
    if (last != '\n' && last != '\r') {
        PutBytes(piece, static_cast<std::size_t>(length));
        return;
    }
    // For a lone CR or LF this length is 0.
    PutBytes(piece, static_cast<std::size_t>(length - 1));
    PutBytes(kLineEnd, 2);
    if (last == '\r' && para.spaceAfter >= 1 && para.spaceAfter <= 3) {
        for (int i = 0; i < para.spaceAfter; ++i) PutBytes(kLineEnd, 2);
    }
}
