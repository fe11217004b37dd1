#pragma once
// COutputSink: the one path from the style elements to an output writer.
//
// It passes styled text to the writer run by run, setting the writer's font
// for each run (run flags 0x100 / 0x200 become the font's 0x20 / 0x40; a
// run's empty face and size 0 are filled from the style override, else from
// the page setup's default font), and it merges punctuation where two texts
// meet:
//
//   - after a terminal mark ('.', '!', '?') a following terminal mark is
//     dropped, and so is a pausing mark (',', ':', ';') when spaces lie on
//     either side of the join ('x.' then ',y' keeps 'x.,y');
//   - a text ending in a pausing mark (and blanks) holds that end back: it
//     is written when the next text begins with anything but punctuation,
//     gives way to a terminal mark ('Title,' then '. J' is 'Title. J'), and
//     swallows a repeated pausing mark;
//   - Reset ends an entry: a held end is written, the tail forgotten.
//
// Write merges at the join with the text before; Append writes its text
// without looking at what came before (only a held end goes out first) and
// ORs the override's flags into the runs it writes.
#include "platform/core/object.h"
#include "storage/value/styled_string.h"

class COutputWriter;

class COutputSink : public CObject {
public:
    explicit COutputSink(COutputWriter* writer) : m_pWriter(writer) {}

    virtual void Reset();
    virtual void Append(const CStyledString& text, const CStyleRun* override);
    virtual void Write(const CStyledString& text);

    COutputWriter* GetWriter() const { return m_pWriter; }
    bool IsCommaHeld() const { return m_bCommaHeld; }
    const CStyledString& GetTail() const { return m_tail; }

private:
    void Flush(const CStyleRun* override);
    void WriteRuns(const CStyledString& text, int hold, const CStyleRun* override);

    COutputWriter* m_pWriter;
    bool m_bCommaHeld = false;
    CStyledString m_tail;
    CStyledString m_lastText;
};
