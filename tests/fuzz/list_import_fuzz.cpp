// Any bytes as a list import file: read into lines and parsed by both list
// kinds, with and without the DOS translation, keyed and written back as
// export lines. Must never crash, hang or trip a sanitizer, and:
//   - no line holds CR or LF or exceeds 1022 characters;
//   - every text of an entry is a piece of its line (no LF in it) and gets
//     one run over its whole length (none when empty);
//   - a key is at most 255 characters, upper case, without a space at either
//     end or two in a row;
//   - an export line holds the three texts and two TABs and ends in CR LF.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "interchange/list_entry.h"
#include "interchange/list_text.h"
#include "platform/core/charset.h"
#include "platform/core/mem_file.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckEntry(const CString& line, const CListEntry& entry) {
    std::size_t total = 0;
    for (const CStyledString& t : entry.m_texts) {
        Check(t.GetText().find('\n') == CString::npos);
        Check(t.GetRuns().GetSize() == (t.IsEmpty() ? 0 : 1));
        total += t.GetText().size();
    }
    Check(total <= line.size());
    const CString key = BuildListKey(entry.m_texts[0].GetText());
    Check(key.size() <= kListKeyMax);
    Check(key == charset::Upper(key));
    Check(key.empty() || (key.front() != ' ' && key.back() != ' '));
    Check(key.find("  ") == CString::npos);
    const CString exported = FormatExportLine(entry);
    Check(exported.size() == total + 4);
    Check(exported.compare(exported.size() - 2, 2, "\r\n") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024) return 0;
    CMemFile file(std::vector<BYTE>(data, data + size), 0);
    CListLineReader reader(file);
    CString line;
    std::int64_t last = 0;
    while (reader.ReadLine(line)) {
        Check(line.size() <= CListLineReader::kMaxLineLength);
        Check(line.find('\r') == CString::npos && line.find('\n') == CString::npos);
        Check(reader.GetPosition() > last && reader.GetPosition() <= static_cast<std::int64_t>(size));
        last = reader.GetPosition();
        for (ListKind kind : {ListKind::term, ListKind::journal}) {
            CListEntry entry;
            ParseImportLine(kind, line, entry);
            CheckEntry(line, entry);
            if (kind == ListKind::term) Check(entry.m_texts[2].IsEmpty());
            for (CStyledString& t : entry.m_texts) TranslateDosText(t);
            Check(entry.m_texts[0].GetRuns().GetSize() == (entry.m_texts[0].IsEmpty() ? 0 : 1));
            BuildListKey(entry.m_texts[0].GetText());
        }
    }
    Check(last == static_cast<std::int64_t>(size));
    return 0;
}
