// The RTF writer ended a line right after a control word that filled the
// 80th column and wrote the control word's delimiting space at the start of
// the next line; LibreOffice then read that space as text (a saved
// bibliography showed "anis , 1931." for "anis, 1931.").

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "output/rtf_writer.h"
#include "platform/core/mem_file.h"

namespace {

// The line ends in a control word: a backslash, letters, an optional
// number.
bool EndsInControlWord(const std::string& line) {
    const std::size_t slash = line.rfind('\\');
    if (slash == std::string::npos || slash + 1 >= line.size()) return false;
    std::size_t i = slash + 1;
    const std::size_t letters = i;
    while (i < line.size() && std::islower(static_cast<unsigned char>(line[i])) != 0) ++i;
    if (i == letters) return false;
    if (i < line.size() && line[i] == '-') ++i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) != 0) ++i;
    return i == line.size();
}

TEST(RtfDelimiterAfterLineBreak, DelimiterStaysOnTheControlWordsLine) {
    for (int lead = 0; lead < 100; ++lead) {
        CMemFile file;
        {
            CRTFWriter writer(0);
            writer.AttachFile(&file);
            writer.BeginDocument();
            writer.para = writer.page.para;
            writer.BeginBody();
            writer.WriteString(std::string(static_cast<std::size_t>(lead), 'a').c_str());
            writer.font.style = kFontItalic;
            writer.WriteString("b");
            writer.font.style = 0;
            writer.WriteString(", c\r");
            writer.EndBody();
            writer.EndDocument();
        }
        const std::string rtf(file.GetBytes().begin(), file.GetBytes().end());
        std::size_t start = 0;
        for (std::size_t at; (at = rtf.find("\r\n", start)) != std::string::npos; start = at + 2) {
            const std::string line = rtf.substr(start, at - start);
            EXPECT_LE(line.size(), 80u);
            if (EndsInControlWord(line) && at + 2 < rtf.size()) {
                EXPECT_NE(rtf[at + 2], ' ') << "lead " << lead << ": " << line;
            }
        }
    }
}

}  // namespace
