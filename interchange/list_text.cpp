/*
 * Turns lines of text into list entries and entries back into lines. CListLineReader cuts a file
 * into lines through a buffer, and ParseImportLine picks the parser for the list kind. Both
 * parsers share ParseTextOne, which finishes lines without a TAB itself and hands back the
 * remainder of the others.
 */
#include "interchange/list_text.h"

#include "platform/core/file.h"
#include "storage/value/text_utils.h"

namespace {

// The line up to its first LF (lines from the reader have none).
std::string_view UpToLineFeed(std::string_view text) {
    const std::size_t lf = text.find('\n');
    return lf == std::string_view::npos ? text : text.substr(0, lf);
}

void SetText(CStyledString& out, std::string_view text) { out.SetText(text); }

// "text 1 {text 2}" or a plain text 1 (both kinds without a TAB).
void ParseWithoutTab(std::string_view line, CListEntry& entry) {
    // The pair counts only when "}" comes after "{": "cell {x" becomes text 1 whole, while "cell
    // {}" gives "cell " and an empty text 2.
    const std::size_t open = line.find('{');
    const std::size_t close = open == std::string_view::npos ? open : line.find('}', open + 1);
    if (close != std::string_view::npos) {
        SetText(entry.m_texts[0], line.substr(0, open));
        SetText(entry.m_texts[1], line.substr(open + 1, close - open - 1));
        return;
    }
    SetText(entry.m_texts[0], line);
}

// Clears entry and reads the line up to its first LF. Without a TAB the line
// is "text 1 {text 2}" or text 1 alone: false. With one, text 1 is what
// precedes the first TAB and rest what follows it: true.
bool ParseTextOne(std::string_view line, CListEntry& entry, std::string_view& rest) {
    // The parsers set only the texts they find, so a reused entry would otherwise keep texts of
    // the previous line.
    entry.Clear();
    line = UpToLineFeed(line);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
        ParseWithoutTab(line, entry);
        return false;
    }
    SetText(entry.m_texts[0], line.substr(0, tab));
    rest = line.substr(tab + 1);
    return true;
}

}  // namespace

void ParseTermImportLine(std::string_view line, CListEntry& entry) {
    std::string_view note;
    if (!ParseTextOne(line, entry, note)) return;
    // Only one TAB goes: a note ending in two keeps one. The empty test comes first because back()
    // needs a character.
    if (!note.empty() && note.back() == '\t') note.remove_suffix(1);
    SetText(entry.m_texts[1], note);
}

void ParseJournalImportLine(std::string_view line, CListEntry& entry) {
    std::string_view rest;
    if (!ParseTextOne(line, entry, rest)) return;
    const std::size_t second = rest.find('\t');
    if (second == std::string_view::npos) {
        SetText(entry.m_texts[1], rest);
        return;
    }
    SetText(entry.m_texts[1], rest.substr(0, second));
    // Further TABs stay inside text 3.
    SetText(entry.m_texts[2], rest.substr(second + 1));
}

void ParseImportLine(ListKind kind, std::string_view line, CListEntry& entry) {
    if (kind == ListKind::term)
        ParseTermImportLine(line, entry);
    else
        ParseJournalImportLine(line, entry);
}

void TranslateDosText(CStyledString& text) {
    CString bytes = text.GetText();
    DosToAnsiString(bytes);
    // Each byte is replaced by one byte, so the length is unchanged and the old runs still fit.
    text.Set(std::move(bytes), CStyleRunArray(text.GetRuns()));
}

CString FormatExportLine(const CListEntry& entry) {
    CString line;
    // The 4 covers two TABs, CR and LF.
    line.reserve(entry.m_texts[0].GetText().size() + entry.m_texts[1].GetText().size() +
                 entry.m_texts[2].GetText().size() + 4);
    line += entry.m_texts[0].GetText();
    line += '\t';
    line += entry.m_texts[1].GetText();
    line += '\t';
    line += entry.m_texts[2].GetText();
    line += "\r\n";
    return line;
}

int CListLineReader::Peek() {
    if (m_pos == m_len) {
        if (m_eof) return -1;
        m_len = m_file.Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
        m_pos = 0;
        if (m_len == 0) {
            m_eof = true;
            return -1;
        }
    }
    // The cast keeps bytes of 128 and above positive, so none can be mistaken for the -1 that
    // marks the end.
    return static_cast<unsigned char>(m_buffer[m_pos]);
}

int CListLineReader::Get() {
    const int c = Peek();
    if (c >= 0) {
        ++m_pos;
        // Counted here and not in Peek, so bytes that are merely buffered or looked at do not move
        // GetPosition.
        ++m_consumed;
    }
    return c;
}

bool CListLineReader::ReadLine(CString& line) {
    line.clear();
    int c = Get();
    // Only a read that finds no byte at all ends the file; an empty line gives true with an empty
    // text.
    if (c < 0) return false;
    for (; c >= 0; c = Get()) {
        if (c == '\n') break;
        if (c == '\r') {
            // Peek refills the buffer if needed, so CR LF split across two reads is still one line
            // end.
            if (Peek() == '\n') Get();
            break;
        }
        if (line.size() < kMaxLineLength) line += static_cast<char>(c);
    }
    return true;
}
