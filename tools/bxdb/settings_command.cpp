// bxdb settings DB [--id N] [--style FILE]: a database's bibliography
// settings object (2000 by default; 2001 subject, 2002 Copy Special, 2003
// preview pane) resolved as the program resolves it, with the database
// opened read-only, so that nothing is stored. The program's recent styles
// are not consulted: when the object names no existing style, FILE answers
// the "Open Output Style" dialog (without --style the dialog is cancelled).
// Prints
//
//   style: PATH
//   font: FACE SIZE
//   margins: L T R B
//   page numbers: P first F title page T position N alignment A
//   bytes: N            (the object's archive image)
//
// Exit 0; 1 when no style was chosen or it could not be opened; 2 on usage
// errors and a database that does not open.

#include <memory>
#include <string>

#include "bibliography/bibliography_settings.h"
#include "formatting/output_style_doc.h"
#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"
#include "platform/core/report.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "records/stored_settings.h"
#include "storage/db/db_database.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

namespace {

// The file dialog answered with the path given (or cancelled without one).
class AnswerFilePrompt : public IFilePrompt {
public:
    explicit AnswerFilePrompt(CString answer) : m_answer(std::move(answer)), m_previous(ui::SetFilePrompt(this)) {}
    ~AnswerFilePrompt() override { ui::SetFilePrompt(m_previous); }
    CStringArray Prompt(FilePromptRequest&) override {
        if (m_answer.empty()) return {};
        return {m_answer};
    }

private:
    CString m_answer;
    IFilePrompt* m_previous;
};

bool ReadStyleFile(const CString& path, CStyleLayout& layout) {
    COutputStyleDoc style;
    style.m_bAutoDelete = false;
    if (!style.OpenFile(path, kOpenReadOnly)) return false;
    layout = LayoutOfStyle(style);
    return true;
}

std::unique_ptr<CBibliographySettings> SettingsOfId(long long id) {
    switch (id) {
        case kBibliographySettingsId:
        case kPreviewSettingsId:
            return std::make_unique<CBibliographySettings>();
        case kSubjectBibliographySettingsId:
            return std::make_unique<CSubjectBibliographySettings>();
        case kCopySpecialSettingsId:
            return std::make_unique<CCitationSettings>();
        default:
            return nullptr;
    }
}

constexpr const char* kUsage = "usage: bxdb settings DB [--id 2000|2001|2002|2003] [--style FILE]\n";

}  // namespace

int SettingsCommand(const Args& args, std::ostream& out, std::ostream& err) {
    std::string dbPath;
    std::string stylePath;
    long long id = kBibliographySettingsId;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--id" && i + 1 < args.size()) {
            if (!ParseNumber(args[++i], id)) {
                err << kUsage;
                return 2;
            }
        } else if (args[i] == "--style" && i + 1 < args.size()) {
            stylePath = args[++i];
        } else if (dbPath.empty()) {
            dbPath = args[i];
        } else {
            err << kUsage;
            return 2;
        }
    }
    std::unique_ptr<CBibliographySettings> settings = SettingsOfId(id);
    if (dbPath.empty() || !settings) {
        err << kUsage;
        return 2;
    }
    std::unique_ptr<DBDatabase> db = OpenDatabase(dbPath, false, err);
    if (!db) return 2;
    AnswerFilePrompt answer(stylePath);
    try {
        if (!ResolveStoredSettings(*db, static_cast<DWORD>(id), *settings, false, {}, ReadStyleFile)) {
            err << "error: no output style was chosen or it could not be opened\n";
            return 1;
        }
    } catch (const CException& e) {
        err << "error: " << ToUtf8(GetReportText(e)) << "\n";
        return 1;
    }
    CMemFile image;
    {
        CArchive ar(&image, CArchive::store);
        settings->Serialize(ar);
        ar.Close();
    }
    const CPageLayoutSettings& page = settings->m_pageLayout;
    out << "style: " << ToUtf8(settings->m_strStylePath) << "\n";
    out << "font: " << ToUtf8(settings->m_strFontName) << " " << settings->m_nFontSize << "\n";
    out << "margins: " << page.m_nLeftMargin << " " << page.m_nTopMargin << " " << page.m_nRightMargin << " "
        << page.m_nBottomMargin << "\n";
    out << "page numbers: " << page.m_bPageNumbers << " first " << page.m_nFirstPageNumber << " title page "
        << page.m_bTitlePage << " position " << page.m_nNumberPosition << " alignment " << page.m_nNumberAlignment
        << "\n";
    out << "bytes: " << image.GetBytes().size() << "\n";
    return 0;
}

}  // namespace bxdb
