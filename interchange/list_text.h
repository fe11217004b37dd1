#pragma once
// List entries as lines of text: the import parsers of the two list kinds,
// the reader of an import file's lines, the DOS character table and the
// export line.
//
// Import lines (the reader takes CR LF, LF and CR as line ends; a line is
// handed over without its end):
//   term list     "term<TAB>note"      text 2 runs to the line's end; a
//                                      second TAB stays in it, except one
//                                      TAB that ends it (the empty third
//                                      column the export writes), which is
//                                      dropped so that a list exported and
//                                      imported again keeps its notes
//                 "term {note}"        text 1 keeps the space before "{";
//                                      what follows "}" is ignored
//                 "term"               text 2 empty
//   journal list  "title<TAB>abbr<TAB>note"  text 3 runs to the line's end
//                 "title<TAB>abbr"
//                 "title {abbr}", "title"    as for a term list
// Every text gets one plain run over its whole length (none when empty).
//
// Export lines: text 1, TAB, text 2, TAB, text 3, CR LF; no style runs.

#include <cstdint>
#include <string_view>
#include <vector>

#include "interchange/list_entry.h"

class CFile;

enum class ListKind { term, journal };

// Fills entry (cleared first) from one import line.
void ParseTermImportLine(std::string_view line, CListEntry& entry);
void ParseJournalImportLine(std::string_view line, CListEntry& entry);
void ParseImportLine(ListKind kind, std::string_view line, CListEntry& entry);

// Every byte of text from code page 437 to Windows-1252 (DosToAnsiChar,
// storage/value/text_utils.h); the runs stay.
void TranslateDosText(CStyledString& text);

// The export line of an entry, CR LF included.
CString FormatExportLine(const CListEntry& entry);

// Reads the lines of a text file from its current position. A line longer
// than kMaxLineLength keeps its first kMaxLineLength characters; the rest of
// it, up to its end, is dropped.
class CListLineReader {
public:
    static constexpr std::size_t kMaxLineLength = 1022;

    explicit CListLineReader(CFile& file) : m_file(file) {}

    // The next line without its line end; false at the end of the file.
    // File errors propagate (CFileException).
    bool ReadLine(CString& line);
    // Bytes of the file consumed so far (where the next line starts).
    std::int64_t GetPosition() const { return m_consumed; }

private:
    // The next byte, or -1 at the end of the file.
    int Get();
    int Peek();

    CFile& m_file;
    std::vector<char> m_buffer = std::vector<char>(8192);
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
    bool m_eof = false;
    std::int64_t m_consumed = 0;
};
