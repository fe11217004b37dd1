#include "output/output_writer.h"

#include <cstring>

#include "platform/core/file.h"

IMPLEMENT_DYNAMIC(COutputWriter, CObject)
IMPLEMENT_DYNAMIC(CFileOutputWriter, COutputWriter)

namespace {

bool IsCuttingCharacter(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace

void COutputWriter::Write(const char* text, int length) {
    SplitControls(text, length, [this](const char* piece, int n) { WriteText(piece, n); });
}

void COutputWriter::WriteString(const char* text) {
    Write(text, static_cast<int>(std::strlen(text)));
}

void COutputWriter::WriteChar(char c) { Write(&c, 1); }

void COutputWriter::SplitControls(const char* text, int length, CPieceSink sink) {
    int start = 0;
    for (int i = 0; i < length; ++i) {
        if (IsCuttingCharacter(text[i])) {
            sink(text + start, i + 1 - start);
            start = i + 1;
        }
    }
    if (start < length) sink(text + start, length - start);
}

void COutputWriter::WriteText(const char*, int) {}

CFileOutputWriter::~CFileOutputWriter() {
    try {
        FlushBytes();
    } catch (const CException&) {
        // Nothing can report it from a destructor; EndDocument would have.
    }
    if (ownsFile) delete file;
}

void CFileOutputWriter::OpenFile(const char* path) {
    auto opened = std::make_unique<CFile>();
    CFileException error;
    if (!opened->Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive,
                      &error)) {
        throw error;
    }
    if (ownsFile) delete file;
    m_pending.clear();
    file = opened.release();
    ownsFile = TRUE;
}

void CFileOutputWriter::AttachFile(CFile* attached) {
    if (ownsFile) delete file;
    m_pending.clear();
    file = attached;
    ownsFile = FALSE;
}

void CFileOutputWriter::EndBody() { FlushBytes(); }

void CFileOutputWriter::PutBytes(const char* bytes, std::size_t count) {
    m_pending.append(bytes, count);
    if (m_pending.size() >= kGatherLimit) FlushBytes();
}

void CFileOutputWriter::FlushBytes() {
    if (m_pending.empty()) return;
    if (file == nullptr) {
        // No file to take them: they are dropped, as writes to nothing are.
        m_pending.clear();
        return;
    }
    // Cleared before the write: bytes a failed write may have left half
    // written are not offered again.
    CString bytes;
    bytes.swap(m_pending);
    file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

void CFileOutputWriter::CloseOwnedFile() {
    FlushBytes();
    // The file object itself stays until the writer is deleted.
    if (ownsFile && file != nullptr && file->IsOpen()) file->Close();
}
