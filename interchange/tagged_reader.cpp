/*
 * Turns a stream of bytes into records. ReadLine cuts lines from a buffer that Fill tops up from
 * the input; Next sorts each line by the format and gathers values with Append until a record is
 * complete. Buffer offsets, line count and byte position carry over between calls, so a reader
 * goes through its input once, front to back. Exceeding a limit ends in Fail, which throws.
 */
#include "interchange/tagged_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/core/utf8.h"

namespace {

constexpr std::size_t kReadBlock = 64 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool HasText(const CTaggedRecord& record) {
    return std::any_of(record.m_fields.begin(), record.m_fields.end(), [](const CString& f) { return !f.empty(); });
}

}  // namespace

std::size_t CMemoryTaggedInput::Read(BYTE* buffer, std::size_t n) {
    // m_pos never passes the size, so the subtraction cannot wrap. At the end count is 0, and the
    // test below keeps memcpy away from an empty span's pointer, which may be null.
    const std::size_t count = std::min(n, m_bytes.size() - m_pos);
    if (count > 0) std::memcpy(buffer, m_bytes.data() + m_pos, count);
    m_pos += count;
    return count;
}

CTaggedFileInput::CTaggedFileInput(const CString& path) : m_path(path) {
    CFileException error;
    if (!m_file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        CString text;
        error.GetErrorMessage(text);
        throw CTaggedFormatError("The file " + FromUtf8(path) + " could not be opened: " + text);
    }
    m_length = m_file.GetLength();
    if (m_length >= kMaxTaggedFileBytes)
        throw CTaggedFormatError("The file " + FromUtf8(path) + " is 2 GiB or larger: it cannot be imported.");
}

std::size_t CTaggedFileInput::Read(BYTE* buffer, std::size_t n) {
    try {
        return m_file.Read(buffer, static_cast<UINT>(std::min<std::size_t>(n, kReadBlock)));
    } catch (const CFileException& e) {
        CString text;
        e.GetErrorMessage(text);
        throw CTaggedFormatError("The file " + FromUtf8(m_path) + " could not be read: " + text);
    }
}

CTaggedReader::CTaggedReader(const CTaggedFormat& format, ITaggedInput& input, CString name)
    : m_format(format), m_input(input), m_name(std::move(name)) {}

void CTaggedReader::Fail(long line, const CString& what) const {
    throw CTaggedFormatError("Line " + std::to_string(line) + " of " + m_name + ": " + what);
}

// Drops the bytes already handed out, then appends one block, so the buffer stays small however
// long the file is. m_scan moves back with m_head: 150 and 100 become 50 and 0. Offsets a caller
// took earlier no longer hold.
bool CTaggedReader::Fill() {
    if (m_bEnd) return false;
    if (m_head > 0) {
        m_buffer.erase(0, m_head);
        m_scan -= m_head;
        m_head = 0;
    }
    const std::size_t old = m_buffer.size();
    m_buffer.resize(old + kReadBlock);
    const std::size_t n = m_input.Read(reinterpret_cast<BYTE*>(m_buffer.data() + old), kReadBlock);
    // A short read is normal: the unfilled rest is cut off, or it would be searched as text. Only
    // a count of 0 means the end.
    m_buffer.resize(old + n);
    if (n == 0) m_bEnd = true;
    return n > 0;
}

bool CTaggedReader::ReadLine(std::string& line) {
    for (;;) {
        const std::size_t at = m_buffer.find_first_of("\r\n", m_scan);
        if (at != std::string::npos) {
            // A CR at the end of what was read may be the first half of CR LF.
            if (m_buffer[at] == '\r' && at + 1 == m_buffer.size() && !m_bEnd) {
                Fill();  // moves the bytes: search again
                continue;
            }
            const std::size_t length = at - m_head;
            if (length > kMaxTaggedLineBytes) Fail(m_line + 1, "the line is longer than 64 KiB.");
            // For "AB" CR LF "C" from offset 0, at is 2, length 2 and endLength 2, so the next
            // line starts at 4.
            const std::size_t endLength =
                (m_buffer[at] == '\r' && at + 1 < m_buffer.size() && m_buffer[at + 1] == '\n') ? 2 : 1;
            line.assign(m_buffer, m_head, length);
            m_head = at + endLength;
            m_scan = m_head;
            m_position += length + endLength;
            ++m_line;
            return true;
        }
        // These bytes hold no line end, so the search resumes behind them after Fill. The size
        // test below stops a file without line ends from filling memory.
        m_scan = m_buffer.size();
        if (m_buffer.size() - m_head > kMaxTaggedLineBytes) Fail(m_line + 1, "the line is longer than 64 KiB.");
        if (!Fill()) {
            // A file that ends with a line end gives no extra empty line; text after the last line
            // end still counts as a line.
            if (m_head == m_buffer.size()) return false;
            line.assign(m_buffer, m_head, std::string::npos);
            m_position += line.size();
            m_head = m_scan = m_buffer.size();
            ++m_line;
            return true;
        }
    }
}

void CTaggedReader::Append(CTaggedRecord& record, int field, const CString& joiner, std::string_view value) const {
    CString& text = record.m_fields[static_cast<std::size_t>(field - 1)];
    // The joiner counts only when it will be added. The limit is tested before the text changes;
    // field must be 1 to 45 to index the array.
    const std::size_t added = (text.empty() ? 0 : joiner.size()) + value.size();
    if (text.size() + added > kMaxTaggedFieldBytes)
        Fail(m_line, "field " + std::to_string(field) + " of the record that starts on line " +
                         std::to_string(record.m_nLine) + " is longer than 4 MiB.");
    if (!text.empty()) text += joiner;
    text += value;
}

bool CTaggedReader::Next(CTaggedRecord& record) {
    CTaggedRecord current;
    bool open = false;
    const CTaggedFieldRule* last = nullptr;
    std::string raw;
    CString line;
    while (ReadLine(raw)) {
        if (m_line == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
        if (raw.find('\0') != std::string::npos) Fail(m_line, "the line holds a NUL byte: this is not a text file.");
        // tag and value are views into line, so they hold only until the next pass; Append copies
        // what it keeps.
        line = LooksLikeUtf8(raw) ? FromUtf8(raw) : raw;
        std::string_view tag, value;
        if (m_format.SplitTagLine(line, tag, value)) {
            if (!open) {
                open = true;
                current = CTaggedRecord();
                current.m_nWorkform = m_format.m_nDefaultWorkform;
                current.m_nLine = m_line;
            }
            // Any tag line ends the previous value. After an end tag, type tag or unlisted tag
            // last stays null, so continuation lines that follow are dropped.
            last = nullptr;
            if (tag == m_format.m_strEndTag) {
                open = false;
                if (HasText(current)) {
                    record = std::move(current);
                    return true;
                }
            } else if (tag == m_format.m_strTypeTag) {
                // Affects only the tags still to come; values already appended stay in the fields
                // chosen under the earlier workform.
                current.m_nWorkform = m_format.WorkformOfType(value);
            } else if ((last = m_format.FieldRule(tag, current.m_nWorkform)) != nullptr && !value.empty()) {
                Append(current, last->m_nField, last->m_strJoiner, value);
            }
            continue;
        }
        const std::string_view more = Trim(line);
        if (!open || last == nullptr || more.empty()) continue;
        Append(current, last->m_nField, m_format.m_strContinuationJoiner, more);
    }
    // The last record may lack its end tag. A further call finds no line and returns false,
    // leaving the caller's record untouched.
    if (open && HasText(current)) {
        record = std::move(current);
        return true;
    }
    return false;
}
