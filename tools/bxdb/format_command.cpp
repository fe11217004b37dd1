// bxdb format FILE.bdt STYLE.bos [--out PATH] [--utf8]: every record, in
// record-number order, through a CBibliographyFormatter over the style into
// the text writer: entries only (no list title); numbering, start,
// alignment, prefix, suffix and space after from the style's layout; every
// field printed; alternate text off.
//
// The bytes go to PATH (stdout then says "formatted <records given to the
// formatter>") or to stdout; --utf8 converts them from Windows-1252. The
// messages the formatter shows go to stderr as "message <id>: <text>". A
// database or style that does not open: "error: <text>", exit 2.

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "formatting/output_style_doc.h"
#include "formatting/record_formatter.h"
#include "interchange/list_doc.h"
#include "output/text_writer.h"
#include "platform/core/mem_file.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "tools/bxdb/db_commands.h"
#include "tools/bxdb/print_messages.h"

namespace bxdb {

int FormatCommand(const Args& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> paths;
    std::string outPath;
    bool utf8 = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            outPath = args[++i];
        } else if (args[i] == "--utf8") {
            utf8 = true;
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.size() != 2) {
        err << "usage: bxdb format FILE.bdt STYLE.bos [--out PATH] [--utf8]\n";
        return 2;
    }
    std::unique_ptr<DBDatabase> db = OpenDatabaseForReading(paths[0], err);
    if (!db) return 2;
    // After the database's open, which installs a message box of its own.
    PrintMessages messages(err);
    COutputStyleDoc style;
    style.m_bAutoDelete = false;
    if (!style.OpenFile(paths[1], kOpenReadOnly))
        return Error(err, messages.last.empty() ? "cannot open " + paths[1] : ToUtf8(messages.last));
    // The journal list the style names abbreviates journal titles, as in the
    // program; one that does not open is reported by its open and the titles print whole.
    CJournalListDoc journals;
    journals.m_bAutoDelete = false;
    CDocument* journalList = nullptr;
    if (!style.m_strJournalListPath.empty()) {
        if (journals.OpenFile(style.m_strJournalListPath, kOpenReadOnly)) journalList = &journals;
    }

    std::vector<std::unique_ptr<DBRecord>> records;
    const DBRecordSet& all = db->GetAllRecords();
    try {
        for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
            auto record = std::make_unique<DBRecord>();
            record->m_bAutoDelete = false;
            db->LoadRecord(*record, id);
            records.push_back(std::move(record));
        }
    } catch (const CException&) {
        return Error(err, paths[0] + " is damaged");
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a->GetRecordNumber() < b->GetRecordNumber(); });

    const CRefListSettings& layout = style.m_refListSettings;
    CMemFile file;
    CTextWriter writer;
    writer.AttachFile(&file);
    writer.page.para.spaceAfter = layout.m_nSpaceAfter;
    {
        CBibliographyFormatter formatter(&style, journalList, layout.m_nStart);
        formatter.SetWriter(&writer);
        formatter.SetNumberingFlag(layout.m_bNumbering);
        formatter.SetAlternateTextFlag(FALSE);
        formatter.GetNumbering().Set(layout.m_bNumbering, layout.m_nAlignment, layout.m_prefix, layout.m_suffix);
        formatter.Begin(paths[0]);
        for (const auto& record : records) formatter.FormatRecord(*record);
        formatter.End();
    }
    const std::vector<BYTE> bytes = file.Detach();
    std::string text(bytes.begin(), bytes.end());
    if (utf8) text = ToUtf8(text);
    style.OnCloseDocument();
    if (journalList != nullptr) journals.OnCloseDocument();
    db->Close();
    if (outPath.empty()) {
        out << text;
        return 0;
    }
    std::ofstream file2(outPath, std::ios::binary | std::ios::trunc);
    file2 << text;
    if (!file2.flush()) return Error(err, "cannot write " + outPath);
    out << "formatted " << records.size() << "\n";
    return 0;
}

}  // namespace bxdb
