/*
 * Passes styled text to the writer and merges the punctuation where two pieces meet. Write and
 * Append both put their text in m_lastText and call Flush, which records the new end in m_tail and
 * lets WriteRuns output the runs. While m_bCommaHeld is set, m_tail has not been written yet, so
 * code that clears the flag must write the tail, carry it into the next text or replace it. A
 * Reset must follow the last text, or a held comma stays unwritten.
 */
#include "formatting/output_sink.h"

#include <algorithm>
#include <cstring>

#include "output/output_writer.h"

namespace {

bool IsTerminal(char c) { return c == '.' || c == '!' || c == '?'; }
bool IsPausing(char c) { return c == ',' || c == ':' || c == ';'; }

// Font bits of the writer for a run's flags.
int FontStyleOf(std::uint16_t flags) {
    // The three low style bits pass through unchanged; superscript wins when both are set, so
    // 0x300 gives 0x20.
    int style = flags & (kStyleBold | kStyleItalic | kStyleUnderline);
    if (flags & kStyleSuperscript) {
        style |= 0x20;
    } else if (flags & kStyleSubscript) {
        style |= 0x40;
    }
    return style;
}

}  // namespace

void COutputSink::Append(const CStyledString& text, const CStyleRun* override) {
    if (text.IsEmpty()) return;
    m_lastText = text;
    Flush(override);
}

void COutputSink::Write(const CStyledString& text) {
    if (text.IsEmpty()) return;
    const std::string_view tail(m_tail.GetText());
    const std::string_view next(text.GetText());
    const int n = static_cast<int>(next.size());

    int k = static_cast<int>(tail.size()) - 1;
    while (k >= 0 && tail[static_cast<std::size_t>(k)] == ' ') --k;
    const int spacesAfter = static_cast<int>(tail.size()) - 1 - k;
    int p0 = 0;
    while (p0 < n && next[static_cast<std::size_t>(p0)] == ' ') ++p0;

    int start = 0;
    bool dropTail = false;
    // Text of blanks only skips the merge: with "," held, " " becomes ", " and Flush holds it
    // again.
    if (k >= 0 && p0 < n) {
        const char mark = tail[static_cast<std::size_t>(k)];
        // Where N is written from when it begins with ordinary text.
        auto plainStart = [&](int p) { return (p == p0 && p0 > 0) ? 0 : p; };
        int p = p0;
        bool stopped = false;
        if (!IsTerminal(mark) && !IsPausing(mark)) {
            stopped = true;
            start = 0;
        }
        while (!stopped && p < n) {
            const char c = next[static_cast<std::size_t>(p)];
            if (IsTerminal(mark)) {
                if (IsTerminal(c)) {
                    ++p;
                } else if (IsPausing(c)) {
                    // After ". " the text ",y" loses its comma and "y" is written; after "." with
                    // no blank on either side, ",y" stays whole.
                    if (spacesAfter > 0 || p0 > 0) {
                        ++p;
                    } else {
                        start = p;
                        stopped = true;
                    }
                } else {
                    // Leading blanks survive only if no mark was dropped: after ".", " y" is
                    // written whole, but " .y" is written as "y".
                    start = plainStart(p);
                    stopped = true;
                }
            } else {
                if (IsTerminal(c)) {
                    dropTail = true;
                    start = p;
                    stopped = true;
                } else if (IsPausing(c)) {
                    ++p;
                } else {
                    start = plainStart(p);
                    stopped = true;
                }
            }
        }
        // The whole text was swallowed; the tail stays, so the next text still merges against the
        // same mark.
        if (!stopped) start = n;
    }
    if (dropTail) m_tail.Empty();

    CStyledString result;
    if (m_bCommaHeld) {
        // The held end travels at the front of the new text. The flag is cleared before Flush,
        // which would otherwise write the tail a second time.
        result = m_tail;
        m_bCommaHeld = false;
    }
    if (start < n) result += text.Mid(start);
    if (!result.IsEmpty()) {
        m_lastText = std::move(result);
        Flush(nullptr);
    }
}

void COutputSink::Flush(const CStyleRun* override) {
    if (m_bCommaHeld) {
        m_bCommaHeld = false;
        WriteRuns(m_tail, 0, nullptr);
    }
    const std::string_view text(m_lastText.GetText());
    const int length = static_cast<int>(text.size());
    // Counts the trailing blanks plus the last other character: "Title, " gives 2, and the tail
    // becomes ", ".
    int counted = 0;
    char end = ' ';
    while (counted < length) {
        end = text[static_cast<std::size_t>(length - 1 - counted)];
        ++counted;
        if (end != ' ') break;
    }
    if (end == ' ') {
        m_tail += m_lastText;  // spaces only: they lengthen the tail
    } else if (IsTerminal(end) || IsPausing(end)) {
        // Only a pausing end is held back. A terminal end is written at once and kept in the tail
        // just for comparison.
        m_bCommaHeld = IsPausing(end);
        m_tail = m_lastText.Right(counted);
    } else {
        m_tail.Empty();
    }
    if (override != nullptr && !m_tail.IsEmpty()) {
        // A held tail is written later without the override, so its runs must carry the override's
        // flags already.
        CStyleRunArray runs = m_tail.GetRuns();
        for (int i = 0; i < runs.GetSize(); ++i) runs[i].flags |= override->flags;
        m_tail.Set(m_tail.GetText(), runs);
    }
    WriteRuns(m_lastText, m_bCommaHeld ? counted : 0, override);
}

void COutputSink::WriteRuns(const CStyledString& text, int hold, const CStyleRun* override) {
    COutputWriter& writer = *m_pWriter;
    const int length = text.GetLength();
    // A run that crosses the limit is cut there: "Title, " with hold 2 has limit 5 and writes
    // "Title".
    const int limit = length - hold;
    const CStyleRunArray& runs = text.GetRuns();
    int pos = 0;
    for (int i = 0; i < runs.GetSize(); ++i) {
        const CStyleRun& run = runs[i];
        std::uint16_t flags = run.flags;
        if (override != nullptr) flags |= override->flags;
        writer.font.style = FontStyleOf(flags);

        std::string_view face = run.GetFace();
        if (face.empty() && override != nullptr) face = override->GetFace();
        if (face.empty()) face = writer.page.font.face;
        const std::size_t faceLength = std::min(face.size(), sizeof writer.font.face - 1);
        std::memcpy(writer.font.face, face.data(), faceLength);
        writer.font.face[faceLength] = '\0';

        int size = run.pointSize;
        if (size == 0 && override != nullptr) size = override->pointSize;
        if (size == 0) size = writer.page.font.size;
        writer.font.size = size;

        const int runLength = run.length;
        if (hold > 0) {
            const int end = std::min(pos + runLength, limit);
            if (runLength > 0 && pos < end) writer.Write(text.GetText().data() + pos, end - pos);
        } else if (runLength > 0 && pos + runLength <= length) {
            writer.Write(text.GetText().data() + pos, runLength);
        }
        // A negative run length counts as zero, so the position never moves backwards.
        pos += std::max(runLength, 0);
    }
}

void COutputSink::Reset() {
    if (m_bCommaHeld) {
        m_bCommaHeld = false;
        WriteRuns(m_tail, 0, nullptr);
    }
    m_tail.Empty();
}
