/*
 * Serves single bytes by file position from a buffered window, which is refilled by a seek and a
 * read when a position falls outside it.
 */
#include "base/byte_reader.h"

#include <limits>

BYTE CByteReader::GetAt(ULONGLONG pos) {
    // Testing pos >= m_start first keeps the unsigned subtraction from wrapping.
    if (pos >= m_start && pos - m_start < m_count)
        return m_buffer[static_cast<std::size_t>(pos - m_start)];
    if (pos > static_cast<ULONGLONG>(std::numeric_limits<LONGLONG>::max()))
        CFileException::Throw(CFileException::endOfFile, m_pFile->GetFilePath());
    m_pFile->Seek(static_cast<LONGLONG>(pos), CFile::begin);
    m_start = pos;
    m_count = m_pFile->Read(m_buffer.data(), kBufferSize);
    if (m_count == 0)
        CFileException::Throw(CFileException::endOfFile, m_pFile->GetFilePath());
    return m_buffer[0];
}
