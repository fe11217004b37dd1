#pragma once
// What the bibliography commands of bxdb (bib, subject) share: the job's
// document over the database, whose journal lists open as documents of
// their own, and the output style named on the command line.

#include <map>
#include <memory>
#include <string>

#include "base/path_parts.h"
#include "bibliography/bibliography_settings.h"
#include "bibliography/database_bibliography_document.h"
#include "formatting/output_style_doc.h"
#include "framework/file_document.h"
#include "framework/file_locations_display.h"
#include "interchange/list_doc.h"
#include "output/writer_factory.h"
#include "platform/core/utf8.h"
#include "tools/bxdb/print_messages.h"

namespace bxdb {

// Styles open as documents of their own; the journal list a style names
// abbreviates its journal titles.
class ToolBibliographyDocument : public CDatabaseBibliographyDocument {
public:
    using CDatabaseBibliographyDocument::CDatabaseBibliographyDocument;
    CDocument* OpenJournalList(const CString& path) override {
        auto list = std::make_unique<CJournalListDoc>();
        if (!list->OpenFile(path, kOpenNoWindow | kOpenReadOnly)) return nullptr;
        return list.release();
    }
};

// The --format names of the five kinds of saved bibliography.
inline std::map<std::string, int> SavedBibliographyKinds() {
    return {{"rtf", kWordProcessorMicrosoftWord},
            {"rtf-wp", kWordProcessorWordPerfect},
            {"rtf-wp6", kWordProcessorWordPerfect6},
            {"html", kWordProcessorHtml},
            {"text", kWordProcessorText}};
}

// STYLE read as the preview's style combo reads its text (a name below the
// Styles folder beside bxdb, ".bos" added; an absolute path as it is) into
// the settings' style path, and the style's reference-list layout into
// theirs. "" when it opened, else the error text.
inline std::string ReadCommandLineStyle(const std::string& style, CBibliographySettings& settings,
                                        const PrintMessages& messages) {
    settings.m_strStylePath = ExpandPath(style, GetProgramFolder() + "Styles/", ".bos");
    COutputStyleDoc doc;
    doc.m_bAutoDelete = false;
    if (!doc.OpenFile(settings.m_strStylePath, kOpenNoWindow | kOpenReadOnly))
        return messages.last.empty() ? "cannot open " + settings.m_strStylePath : ToUtf8(messages.last);
    settings.m_refList = doc.m_refListSettings;
    doc.OnCloseDocument();
    return {};
}

}  // namespace bxdb
