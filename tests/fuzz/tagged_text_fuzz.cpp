// Any bytes as a tagged text file, read by the shipped description of the
// common two-letter format, in one read and in reads of the first byte's
// size. Must never crash, hang or trip a sanitizer, and:
//   - both ways give the same records, or the same error;
//   - every record has some field text, no field over 4 MiB and no CR or LF;
//   - records start on increasing lines, and progress never passes the input
//     and reaches its end when no error stopped the reader.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "interchange/tagged_format.h"
#include "interchange/tagged_reader.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The shipped description's directives (resources/config/Tagged.cfg), held
// here so the target needs no file.
const char kDescription[] =
    "end-tag ER\ntype-tag TY\ntype JOUR 0\ntype BOOK 1\ntype CHAP 2\ncontinuation \" \"\n"
    "field AU 1 \"//\"\nfield TI 4 \" \"\nfield JO 10\nfield PY 20\nfield VL 22\nfield IS 24\n"
    "field SP 25\nfield EP 25 \"-\"\nfield UR 38\nfield AB 43 \" \"\nfield KW 45 \"/\"\n"
    "workform-field 1 AU 7 \"//\"\nworkform-field 1 TI 9\n";

class CSteppedInput : public ITaggedInput {
public:
    CSteppedInput(const std::uint8_t* data, std::size_t size, std::size_t step) : m_data(data), m_size(size), m_step(step) {}
    std::size_t Read(BYTE* buffer, std::size_t n) override {
        const std::size_t count = std::min({n, m_step, m_size - m_pos});
        for (std::size_t i = 0; i < count; ++i) buffer[i] = m_data[m_pos + i];
        m_pos += count;
        return count;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_step;
    std::size_t m_pos = 0;
};

std::vector<std::string> ReadAll(const CTaggedFormat& format, ITaggedInput& input, std::size_t size, CString& error) {
    std::vector<std::string> out;
    CTaggedReader reader(format, input, "fuzz.txt");
    CTaggedRecord record;
    long lastLine = 0;
    try {
        while (reader.Next(record)) {
            Check(record.m_nLine > lastLine);
            lastLine = record.m_nLine;
            bool any = false;
            std::string flat = std::to_string(record.m_nWorkform);
            for (const CString& field : record.m_fields) {
                Check(field.size() <= kMaxTaggedFieldBytes && field.find_first_of("\r\n") == CString::npos);
                any = any || !field.empty();
                flat += '\x01' + field;
            }
            Check(any);
            Check(reader.GetPosition() <= size);
            out.push_back(flat);
        }
        Check(reader.GetPosition() == size);
    } catch (const CTaggedFormatError& e) {
        error = e.m_strMessage;
        Check(!error.empty());
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const CTaggedFormat format = CTaggedFormat::Parse(kDescription, "Tagged.cfg");
    CMemoryTaggedInput whole({data, size});
    CString wholeError;
    const std::vector<std::string> a = ReadAll(format, whole, size, wholeError);
    CSteppedInput stepped(data, size, size == 0 ? 1 : 1 + data[0] % 17);
    CString steppedError;
    const std::vector<std::string> b = ReadAll(format, stepped, size, steppedError);
    Check(a == b && wholeError == steppedError);
    return 0;
}
