#pragma once
// A document driven through a writer the way every driver does it (page,
// BeginDocument, para from the page, BeginBody, the steps, EndBody,
// EndDocument) into a memory file, for the writer tests.

#include <functional>
#include <string>

#include "output/output_writer.h"
#include "platform/core/mem_file.h"

namespace writer_test {

// One step of a document body: changes the writer's font or para, or writes.
using Step = std::function<void(COutputWriter&)>;

inline Step Text(std::string text) {
    return [text](COutputWriter& w) { w.Write(text.data(), static_cast<int>(text.size())); };
}
inline Step Font(int style, int size = 12, const char* face = "Times New Roman") {
    return [=](COutputWriter& w) { w.font = CFontSpec(face, style, size); };
}
inline Step Para(std::function<void(CParaFormat&)> change) {
    return [change](COutputWriter& w) { change(w.para); };
}

// The bytes of a document written by writer (whose page is already set).
inline std::string WriteDocument(CFileOutputWriter& writer, std::initializer_list<Step> steps) {
    CMemFile file;
    writer.AttachFile(&file);
    writer.BeginDocument();
    writer.para = writer.page.para;
    writer.BeginBody();
    for (const Step& step : steps) step(writer);
    writer.EndBody();
    writer.EndDocument();
    const std::vector<BYTE>& bytes = file.GetBytes();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace writer_test
