/*
 * Turns saved format numbers into output writers and runs the save dialog that picks one.
 * CreateWriterFromSaveDialog takes the remembered kind from the profile, hands the filter and
 * extensions to the installed prompt, and gives the answer to CreateFileWriter. CreateWriterOfKind
 * translates a second numbering into the first. FormatFilePrompt and SetFormatFilePrompt share one
 * static pointer; while it is null, a prompt that cancels stands in.
 */
#include "output/writer_factory.h"

#include "output/html_writer.h"
#include "output/rtf_writer.h"
#include "output/text_writer.h"
#include "platform/core/exceptions.h"
#include "platform/core/ui_services.h"

const char* const kWordProcessorFilter =
    "Microsoft Word (Rich Text Format)|*.rtf|WordPerfect (Rich Text Format)|*.rtf|"
    "WordPerfect 6.x (Rich Text Format)|*.rtf|HTML|*.htm|Text Only|*.txt||";

const char* WordProcessorExtension(int format) {
    static const char* const kExtensions[kWordProcessorFormatCount] = {"rtf", "rtf", "rtf", "htm",
                                                                        "txt"};
    if (format < 0 || format >= kWordProcessorFormatCount) return "";
    return kExtensions[format];
}

std::unique_ptr<CFileOutputWriter> CreateFileWriter(int wordProcessorFormat) {
    switch (wordProcessorFormat) {
        case kWordProcessorMicrosoftWord:
        case kWordProcessorWordPerfect:
            return std::make_unique<CRTFWriter>(0);
        case kWordProcessorWordPerfect6:
            return std::make_unique<CRTFWriter>(1);
        case kWordProcessorHtml:
            return std::make_unique<CHTMLWriter>();
        case kWordProcessorText:
            return std::make_unique<CTextWriter>();
        default:
            throw CNotSupportedException();
    }
}

// These numbers are not the stored ones: kind 1 becomes format 2, the second RTF dialect, and kind
// 2 becomes format 3, HTML.
std::unique_ptr<CFileOutputWriter> CreateWriterOfKind(int kind) {
    switch (kind) {
        case 0:
            return CreateFileWriter(kWordProcessorMicrosoftWord);
        case 1:
            return CreateFileWriter(kWordProcessorWordPerfect6);
        case 2:
            return CreateFileWriter(kWordProcessorHtml);
        case 3:
            return CreateFileWriter(kWordProcessorText);
        default:
            throw CNotSupportedException();
    }
}

namespace {

class CancellingFormatFilePrompt : public IFormatFilePrompt {
public:
    bool Prompt(CFormatFileRequest&) override { return false; }
};

// Returns the pointer by reference so that SetFormatFilePrompt can assign through it. The prompt
// is not owned and must outlive its installation.
IFormatFilePrompt*& InstalledPrompt() {
    static IFormatFilePrompt* installed = nullptr;
    return installed;
}

}  // namespace

namespace ui {

IFormatFilePrompt& FormatFilePrompt() {
    static CancellingFormatFilePrompt silent;
    IFormatFilePrompt* installed = InstalledPrompt();
    return installed != nullptr ? *installed : silent;
}

IFormatFilePrompt* SetFormatFilePrompt(IFormatFilePrompt* impl) {
    IFormatFilePrompt* previous = InstalledPrompt();
    InstalledPrompt() = impl;
    return previous;
}

}  // namespace ui

std::unique_ptr<CFileOutputWriter> CreateWriterFromSaveDialog() {
    int stored = ui::Profile().GetInt(kWordProcessorSection, kWordProcessorEntry).value_or(0);
    CFormatFileRequest request;
    request.filter = kWordProcessorFilter;
    for (int i = 0; i < kWordProcessorFormatCount; ++i) {
        request.extensions.emplace_back(WordProcessorExtension(i));
    }
    // A stored number outside the list (a damaged profile) shows the first
    // kind rather than no kind at all.
    if (stored < 0 || stored >= kWordProcessorFormatCount) stored = 0;
    // The dialog counts filters from 1: stored 3 (HTML) selects filter 4, and the subtraction
    // after the prompt turns it back into 3.
    request.filterIndex = stored + 1;
    if (!ui::FormatFilePrompt().Prompt(request)) return nullptr;

    int chosen = request.filterIndex - 1;
    // Written before the file is opened, so the choice is remembered even when OpenFile throws;
    // the unique_ptr then frees the writer.
    ui::Profile().WriteInt(kWordProcessorSection, kWordProcessorEntry, chosen);
    std::unique_ptr<CFileOutputWriter> writer = CreateFileWriter(chosen);
    writer->OpenFile(request.path.c_str());
    return writer;
}
