/*
 * Makes old list files in two ways: a text list is encoded in memory through an inverted DOS table
 * and returned, while a paged list is built on disk by the program's own document class and then
 * patched to carry the older version number.
 */
#include "tests/support/legacy/previous_list_writer.h"

#include <memory>
#include <stdexcept>

#include "interchange/list_doc.h"
#include "platform/core/file.h"
#include "storage/value/text_utils.h"

namespace legacytest {

std::string WriteDosTextList(const std::vector<std::string>& lines) {
    std::array<int, 256> inverse;
    inverse.fill(-1);
    // Counting down lets a lower byte overwrite a higher one: if 20 and 200 gave the same
    // character, 20 would stay. Entries still at -1 have no DOS byte.
    for (int b = 255; b >= 0; --b) inverse[DosToAnsiChar(static_cast<unsigned char>(b))] = b;
    std::string out;
    for (const std::string& line : lines) {
        for (char c : line) {
            const int dos = inverse[static_cast<unsigned char>(c)];
            if (dos < 0) throw std::invalid_argument("no DOS byte for a character of: " + line);
            out += static_cast<char>(dos);
        }
        out += "\r\n";
    }
    return out;
}

void WritePagedOldList(const std::string& path, std::uint16_t kind,
                       const std::vector<std::array<std::string, 3>>& entries) {
    {
        std::unique_ptr<CGenericListDoc> doc;
        if (kind == 0x8006)
            doc = std::make_unique<CTermListDoc>();
        else
            doc = std::make_unique<CJournalListDoc>();
        // The unique_ptr owns the document, so OnCloseDocument must not delete it too.
        doc->m_bAutoDelete = false;
        if (!doc->OpenFile(path, kOpenCreateIfMissing)) throw std::runtime_error("list not made: " + path);
        for (const auto& texts : entries) {
            CListEntry entry{CStyledString(texts[0]), CStyledString(texts[1]), CStyledString(texts[2])};
            if (!doc->GetFile().AddEntry(entry)) throw std::runtime_error("entry not added: " + texts[0]);
        }
        doc->GetFile().Commit();
        doc->OnCloseDocument();
    }
    // The document is closed and destroyed by now, which this exclusive open relies on.
    CFile f(path, CFile::modeReadWrite | CFile::shareExclusive);
    // Two 4-byte numbers and three 2-byte values come before the version: 4 + 4 + 2 + 2 + 2 = 14.
    // 768 is 0x0300, so the bytes written are 00 03.
    f.Seek(14, CFile::begin);
    const unsigned char version[2] = {static_cast<unsigned char>(kPreviousListVersion & 0xFF),
                                      static_cast<unsigned char>(kPreviousListVersion >> 8)};
    f.Write(version, 2);
    f.Close();
}

}  // namespace legacytest
