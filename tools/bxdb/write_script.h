#pragma once
// The document scripts of `bxdb write` (and bxprint), one command a line
// ('#' lines and blank lines skipped):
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
// A script is read into the page setup and a list of actions that drive a
// writer in order.

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "output/output_writer.h"

namespace bxdb {

struct ScriptError {
    std::string message;
};

// One line of the script run on a writer.
using WriteAction = std::function<void(COutputWriter&)>;

// Reads the script: page lines into page, the rest as actions in order.
// Throws ScriptError ("line K: ...") for a line it cannot read.
void ReadWriteScript(std::istream& in, CPageSetup& page, std::vector<WriteAction>& actions);

}  // namespace bxdb
