#pragma once
// An output writer for tests that keeps every Write with the font that was
// set for it, and the plain text of all of them.

#include <string>
#include <vector>

#include "output/output_writer.h"

namespace fmttest {

struct WrittenPiece {
    std::string text;
    std::string face;
    int style = 0;
    int size = 0;
};

class RecordingWriter : public COutputWriter {
public:
    void Write(const char* text, int length) override {
        if (length <= 0) return;
        pieces.push_back({std::string(text, static_cast<std::size_t>(length)), font.face, font.style, font.size});
        all.append(text, static_cast<std::size_t>(length));
    }
    void BeginDocument() override { calls += "begin-document;"; }
    void BeginBody() override { calls += "begin-body;"; }
    void EndBody() override { calls += "end-body;"; }
    void EndDocument() override { calls += "end-document;"; }

    std::vector<WrittenPiece> pieces;
    std::string all;
    std::string calls;
};

}  // namespace fmttest
