#include "output/output_writer.h"

namespace {
bool IsCut(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
}  // namespace

void COutputWriter::Write(const char* text, int length) {
    int start = 0;
    for (int i = 0; i < length; ++i) {
        if (IsCut(text[i])) {
            WriteText(text + start, i + 1 - start);
            start = i + 1;
        }
    }
    if (start < length) WriteText(text + start, length - start);
}

CFileOutputWriter::~CFileOutputWriter() {
    if (ownsFile) delete file;
}

void CFileOutputWriter::OpenFile(const char* path) {
    file = new CFile();
    ownsFile = TRUE;
    CFileException error;
    if (!file->Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &error)) throw error;
}

void CTextWriter::WriteText(const char* piece, int length) {
    if (file == nullptr || length <= 0) return;
    const char last = piece[length - 1];
    if (last == '\n' || last == '\r') {
        file->Write(piece, static_cast<UINT>(length - 1));
        file->Write("\r\n", 2);
        if (last == '\r' && para.spaceAfter >= 1 && para.spaceAfter <= 3)
            for (int i = 0; i < para.spaceAfter; ++i) file->Write("\r\n", 2);
    } else {
        file->Write(piece, static_cast<UINT>(length));
    }
}

void CTextWriter::EndDocument() {
    if (ownsFile && file != nullptr) file->Close();
}
