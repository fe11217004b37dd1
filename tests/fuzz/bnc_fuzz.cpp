// Any bytes as a punctuation file of the previous version, read into a new
// output style with every unknown workform answered by one number. Must
// never crash, hang or trip a sanitizer, and every section the reader
// stored loads back whole through LoadSection.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "formatting/output_style_doc.h"
#include "interchange/punctuation_file.h"
#include "platform/core/exceptions.h"
#include "platform/core/temp_file.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Answers every question with workform 3 (so reading goes on).
class AnswerThree : public ISelectWorkformPrompt {
public:
    bool SelectWorkform(const CString&, std::int16_t& workform) override {
        workform = 3;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static AnswerThree answer;
    SetSelectWorkformPrompt(&answer);
    CTempFile file("bxbnc");
    {
        std::ofstream out(file.GetPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    COutputStyleDoc doc;
    doc.m_bAutoDelete = false;
    try {
        Check(ReadPunctuationFile(file.GetPath(), doc));
    } catch (const CUserException&) {
        // A section over the format's limits is refused with a message.
    }
    for (const std::uint16_t number : doc.GetSectionNumbers()) {
        COutputStyleSection section;
        Check(doc.LoadSection(number, section));
    }
    return 0;
}
