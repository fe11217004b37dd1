#pragma once
// A page writer on the virtual printer with fixed metrics, its temporary
// page file in an in-memory file system: default margins give a text area
// of 8640 x 12960 twips, 72 characters of 12 points a line and 54 lines a
// page.

#include <string>
#include <vector>

#include "output/page_composer.h"
#include "output/page_writer.h"
#include "platform/core/file_system.h"
#include "platform/core/archive.h"
#include "platform/core/mem_file.h"
#include "platform/core/mem_file_system.h"

namespace pagetest {

inline std::string LineText(const CPageLine& line) { return JoinedCellTexts(line); }

// A paragraph that wraps at spaces into exactly lines lines: nine words of
// seven letters a line (the ninth word's space falls on the 72nd column and
// is dropped), the last line "end".
inline std::string Paragraph(int lines, char c = 'p') {
    std::string word(7, c);
    std::string text;
    for (int i = 0; i < 9 * (lines - 1); ++i) text += word + " ";
    return text + "end\r";
}

// A paragraph of one word cut into lines lines of 72 characters, the last
// of one character.
inline std::string LongWord(int lines, char c = 'w') {
    return std::string(static_cast<std::size_t>(72 * (lines - 1) + 1), c) + "\r";
}

struct Composition {
    CMemFileSystem fs;
    CFileSystemScope scope{fs};
    CFixedTextMeasurer measurer;
    CPageWriter writer;

    // BeginPrinting on the virtual printer, then the document's beginning.
    void Begin() {
        writer.BeginPrinting(measurer, VirtualDefaultPrinter());
        writer.BeginDocument();
        writer.para = writer.page.para;
        writer.BeginBody();
    }
    void Write(const std::string& text) { writer.Write(text.data(), static_cast<int>(text.size())); }
    void End() {
        writer.EndBody();
        writer.EndDocument();
    }
    // The whole document: Begin, text, End.
    void Compose(const std::string& text) {
        Begin();
        Write(text);
        End();
    }
    CPageComposer& Composer() { return writer.Composer(); }

    std::vector<int> LineCounts() {
        std::vector<int> counts;
        for (int i = 0; i < Composer().PageCount(); ++i) counts.push_back(Composer().GetPage(i).lines.GetCount());
        return counts;
    }
    // Per page, per line: the line's text.
    std::vector<std::vector<std::string>> Texts() {
        std::vector<std::vector<std::string>> pages;
        for (int i = 0; i < Composer().PageCount(); ++i) {
            std::vector<std::string> lines;
            for (const CPageLine& line : Composer().GetPage(i).lines) lines.push_back(LineText(line));
            pages.push_back(lines);
        }
        return pages;
    }
    // The lines of every page, in order.
    std::vector<std::string> AllLines() {
        std::vector<std::string> all;
        for (const auto& page : Texts()) all.insert(all.end(), page.begin(), page.end());
        return all;
    }
    // Files in the user's temporary folder of the in-memory file system.
    static CStringArray TempFiles() {
        CStringArray names;
        GetFileSystem().ListFolder("/tmp", names);
        return names;
    }
};

}  // namespace pagetest
