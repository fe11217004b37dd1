// bxdb convert-bnc: a punctuation file of the previous version made into an
// output style without prompts.
//
//   bxdb convert-bnc IN.bnc OUT.bos [--workform NAME=NUMBER]...
//
// A workform name the file uses that is neither found nor mapped abandons
// the conversion: "error: workform "NAME" not found" on stderr, exit 2, OUT
// untouched. Otherwise OUT is written once and read back, and printed:
//
//   in-text TEXT
//   section N TEXT      one per section, ascending (0xFFFF last, as -1)
//   converted K sections
//
// TEXT is a template in display form for "<Default>" with the citation
// number, escaped as EscapeStyledText (interchange/punctuation_file.h) says.

#include <charconv>
#include <iostream>
#include <map>

#include "formatting/output_style_doc.h"
#include "formatting/template_field_table.h"
#include "formatting/template_parse.h"
#include "framework/file_document_prompts.h"
#include "interchange/punctuation_file.h"
#include "platform/core/exceptions.h"
#include "platform/core/report.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "storage/db/workform.h"
#include "tools/bxdb/commands.h"
#include "tools/bxdb/quiet_prompts.h"

namespace bxdb {

namespace {

// The --workform answers; a name without one abandons.
class MappedSelect : public ISelectWorkformPrompt {
public:
    MappedSelect() : m_previous(SetSelectWorkformPrompt(this)) {}
    ~MappedSelect() override { SetSelectWorkformPrompt(m_previous); }
    bool SelectWorkform(const CString& name, std::int16_t& workform) override {
        const auto found = map.find(name);
        if (found == map.end()) {
            missing = name;
            return false;
        }
        workform = found->second;
        return true;
    }
    std::map<CString, std::int16_t> map;
    CString missing;

private:
    ISelectWorkformPrompt* m_previous;
};

std::string DisplayLine(const CStyledString& stored) {
    CStyledString display = stored;
    CTemplateParse parse;
    ConvertTemplateToDisplay(display, true, GetWorkformList().GetDefault(), parse);
    return EscapeStyledText(display);
}

int Error(std::ostream& err, const CString& programText) {
    err << "error: " << ToUtf8(programText) << "\n";
    return 2;
}

}  // namespace

int ConvertBncCommand(const Args& args, std::ostream& out, std::ostream& err) {
    const auto usage = [&] {
        err << "usage: bxdb convert-bnc IN.bnc OUT.bos [--workform NAME=NUMBER]...\n";
        return 2;
    };
    if (args.size() < 2) return usage();
    MappedSelect select;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] != "--workform" || i + 1 >= args.size()) return usage();
        const std::string& pair = args[++i];
        const std::size_t eq = pair.rfind('=');
        int number = 0;
        if (eq == std::string::npos || eq == 0 ||
            std::from_chars(pair.data() + eq + 1, pair.data() + pair.size(), number).ptr != pair.data() + pair.size() ||
            number < -32768 || number > 65535)
            return usage();
        select.map[FromUtf8(pair.substr(0, eq))] = static_cast<std::int16_t>(number);
    }
    LastMessage messages;
    KeepProperties properties;
    const CString in = args[0];
    const CString outPath = args[1];
    COutputStyleDoc doc;
    doc.m_bAutoDelete = false;
    try {
        if (!doc.OnNewDocument()) return Error(err, messages.last);
        if (!ReadPunctuationFile(in, doc)) {
            doc.OnCloseDocument();
            return Error(err, "workform \"" + select.missing + "\" not found");
        }
    } catch (const CException& e) {
        doc.OnCloseDocument();
        return Error(err, GetReportText(e));
    }
    doc.SetModifiedFlag(TRUE);
    if (!doc.OnSaveDocument(outPath)) {
        doc.OnCloseDocument();
        return Error(err, messages.last.empty() ? CString("the style was not saved") : messages.last);
    }
    doc.OnCloseDocument();

    COutputStyleDoc back;
    back.m_bAutoDelete = false;
    if (!back.OpenFile(outPath, kOpenReadOnly)) return Error(err, messages.last);
    out << "in-text " << DisplayLine(back.m_inTextSection.m_template) << "\n";
    std::vector<std::uint16_t> numbers = back.GetSectionNumbers();
    // Ascending, the default section (0xFFFF) last: its place already.
    for (const std::uint16_t n : numbers) {
        COutputStyleSection section;
        back.LoadSection(n, section);
        out << "section " << (n == COutputStyleDoc::kDefaultSection ? -1 : int{n}) << " "
            << DisplayLine(section.m_template) << "\n";
    }
    out << "converted " << numbers.size() << " sections\n";
    back.OnCloseDocument();
    return 0;
}

}  // namespace bxdb
