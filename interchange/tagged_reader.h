#pragma once
// The reader of tagged text files: the records of a file, one at a time, by
// a tagged-format description (tagged_format.h, which says how lines become
// records).
//
// Bytes. Lines end with LF, CR LF or CR. A UTF-8 byte-order mark at the
// start is skipped. Each line is program text (Windows-1252) as it is,
// unless it is well-formed UTF-8 holding a multi-byte character, which is
// decoded (a character Windows-1252 lacks becomes '?'). Deciding line by
// line lets the reader stream a file of any size.
//
// Limits, each refused with a CTaggedFormatError naming the line: a line
// over 64 KiB, a NUL byte, a field over 4 MiB; a file of 2 GiB or more is
// refused when it is opened (CTaggedFileInput).
//
// Progress is the count of bytes of the lines read so far (line ends
// included), from 0 to the file's size.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "interchange/tagged_format.h"
#include "platform/core/file.h"
#include "platform/core/types.h"

inline constexpr std::size_t kMaxTaggedFieldBytes = std::size_t{4} << 20;
inline constexpr std::uint64_t kMaxTaggedFileBytes = std::uint64_t{1} << 31;  // refused from here

// Where the reader's bytes come from.
class ITaggedInput {
public:
    virtual ~ITaggedInput() = default;
    // Up to n bytes; 0 at the end.
    virtual std::size_t Read(BYTE* buffer, std::size_t n) = 0;
};

class CMemoryTaggedInput : public ITaggedInput {
public:
    explicit CMemoryTaggedInput(std::span<const BYTE> bytes) : m_bytes(bytes) {}
    std::size_t Read(BYTE* buffer, std::size_t n) override;

private:
    std::span<const BYTE> m_bytes;
    std::size_t m_pos = 0;
};

// A file through the file layer. Opening throws CTaggedFormatError when the
// file cannot be opened or is 2 GiB or more.
class CTaggedFileInput : public ITaggedInput {
public:
    explicit CTaggedFileInput(const CString& path);
    std::size_t Read(BYTE* buffer, std::size_t n) override;
    std::uint64_t GetLength() const { return m_length; }

private:
    CFile m_file;
    CString m_path;
    std::uint64_t m_length = 0;
};

struct CTaggedRecord {
    std::int16_t m_nWorkform = 0;
    std::array<CString, 45> m_fields;  // field n at n - 1
    long m_nLine = 0;                  // the line it starts on
};

class CTaggedReader {
public:
    // name: the file's name in messages.
    CTaggedReader(const CTaggedFormat& format, ITaggedInput& input, CString name);

    // The next record; false at the end of the file. Throws
    // CTaggedFormatError at a limit.
    bool Next(CTaggedRecord& record);
    std::uint64_t GetPosition() const { return m_position; }
    long GetLine() const { return m_line; }

private:
    // The next line's bytes without its end; false at the end of the file.
    bool ReadLine(std::string& line);
    bool Fill();
    [[noreturn]] void Fail(long line, const CString& what) const;
    void Append(CTaggedRecord& record, int field, const CString& joiner, std::string_view value) const;

    const CTaggedFormat& m_format;
    ITaggedInput& m_input;
    CString m_name;
    std::string m_buffer;
    std::size_t m_head = 0;  // first byte of m_buffer not yet read
    std::size_t m_scan = 0;  // where the search for a line end goes on
    bool m_bEnd = false;
    std::uint64_t m_position = 0;
    long m_line = 0;
};
