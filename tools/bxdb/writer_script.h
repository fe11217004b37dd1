#pragma once
// The script of a document that bxdb write and bxdb pages (and bxprint)
// drive through an output writer.
//
// SCRIPT, one command a line ('#' lines and blank lines skipped):
//   page KEY=V ... [face=FACE]   before the first text: left top right bottom
//                                (margins), numbers first title position
//                                align (numbering), size; face last, the
//                                rest of the line
//   para KEY=V ...               left right first align spacing after
//                                tabs=POS:TYPE,...  (keys not named stay)
//   font SIZE STYLE FACE         STYLE the font style bits (0x20 superscript)
//   text TEXT                    the rest of the line exactly; \t \n \r \f,
//                                \\ and \xHH (a Windows-1252 byte) are escapes,
//                                other characters are UTF-8
// The document is driven in the writers' calling order: the page, the
// document's beginning, the paragraph format from the page, the body's
// beginning, the lines, the body's end, the document's end.
//
// Text that reaches the writer is program text (Windows-1252).

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "output/output_writer.h"
#include "output/page_source.h"

namespace bxdb {

// A bad script: "line K: ..." (or the message alone).
struct ScriptError {
    std::string message;
};

// One para, font or text line, run on the writer.
using Action = std::function<void(COutputWriter&)>;

// Reads the script: page lines into page, the rest as actions in order.
// Throws ScriptError.
void ReadWriterScript(std::istream& in, CPageSetup& page, std::vector<Action>& actions);

// Drives writer through the whole document in the writers' calling order.
void RunWriterScript(COutputWriter& writer, const std::vector<Action>& actions);

// The same order one action at a time, as a feed of a page source: the
// first Next begins the document, each Next runs one action, and the Next
// after the last ends the body and the document and returns false.
class CScriptFeed : public IPageFeed {
public:
    CScriptFeed(COutputWriter& writer, const std::vector<Action>& actions)
        : m_writer(writer), m_actions(actions) {}
    bool Next() override;

private:
    COutputWriter& m_writer;
    const std::vector<Action>& m_actions;
    std::size_t m_next = 0;
    bool m_bBegun = false;
    bool m_bEnded = false;
};

}  // namespace bxdb
