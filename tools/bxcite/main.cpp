// bxcite DOC --database DB [--database DB ...] --style STYLE
//        [--kind rtf|wp|html|text] [--order N] [--sort N] [--in-text TEMPLATE]
//        [--left T] [--right T] [--separator T] [--ranges on|off]
//        [--range-separator T] [--out FILE] [--list FILE]
//
// The citing run of a word processor's add-in, without a word processor.
// DOC is a text (UTF-8 or Windows-1252) holding unformatted citation
// markers: each runs from "{" to the next "}"; a marker that starts right
// after another's "}" is joined to it (one in-text citation). A marker's
// record is the one its inner text finds over the databases in order
// (exactly one, else an error); its options are the text after its last
// record-number token ("#" and digits at the start or after a blank; the
// whole text when there is none).
//
// Settings as an add-in makes them: the style's reference-list layout with
// order 2 and the citation format of its in-text section; --order and
// --sort replace those values; --in-text (display form) and the
// punctuation options change the opened style in memory only. STYLE is a
// name below the Styles folder beside bxcite (".bos" added) or a path.
//
// Prints "citation <n>: <plain text>" per marker (from 1), then
// "references: <R>" (the entries of the reference list); exit 0. --out gets
// DOC with each marker replaced by its citation (plain for text, else
// written by the kind's writer with the citations' runs), --list the
// reference-list file. Errors: "error: marker <n> (line <l>) names <k>
// records" and "error: marker <n> (line <l>): <message>" exit 1, nothing
// written; usage and open errors "error: <text>", exit 2.

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/path_parts.h"
#include "bibliography/bibliography_job.h"
#include "bibliography/bibliography_settings.h"
#include "citations/citation_item.h"
#include "citations/citation_options_parser.h"
#include "citations/citation_search.h"
#include "citations/citing_run.h"
#include "citations/document_markers.h"
#include "citations/styled_runs.h"
#include "formatting/output_style_doc.h"
#include "formatting/template_field_table.h"
#include "framework/document_ptr.h"
#include "framework/file_document.h"
#include "framework/file_locations_display.h"
#include "framework/open_files.h"
#include "interchange/delimited_import.h"
#include "interchange/list_doc.h"
#include "output/writer_factory.h"
#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "records/db_document.h"
#include "records/stored_settings.h"
#include "storage/db/workform.h"
#include "storage/db/workform_file.h"
#include "storage/value/record_set.h"

namespace {

struct Options {
    std::string doc;
    std::vector<std::string> databases;
    std::string style;
    int kind = kCitationOutputRtf;
    std::optional<int> order, sort;
    std::optional<std::string> inText, left, right, separator, rangeSeparator;
    std::optional<bool> ranges;
    std::string out, list;
};

int Usage() {
    std::cerr << "usage: bxcite DOC --database DB [--database DB ...] --style STYLE [--kind rtf|wp|html|text]"
                 " [--order N] [--sort N] [--in-text TEMPLATE] [--left T] [--right T] [--separator T]"
                 " [--ranges on|off] [--range-separator T] [--out FILE] [--list FILE]\n";
    return 2;
}

int Fail(int code, const std::string& text) {
    std::cerr << "error: " << text << "\n";
    return code;
}

bool ParseInt(const std::string& text, int& value) {
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

// Messages go to standard error, as "message <id>: <text>".
class PrintedMessages : public IMessageBox {
public:
    PrintedMessages() : m_previous(ui::SetMessageBox(this)) {}
    ~PrintedMessages() override { ui::SetMessageBox(m_previous); }
    PrintedMessages(const PrintedMessages&) = delete;
    PrintedMessages& operator=(const PrintedMessages&) = delete;
    int Show(const CString& text, UINT style, UINT helpId) override {
        std::cerr << "message " << helpId << ": " << ToUtf8(text) << "\n";
        last = text;
        return ui::DefaultAnswer(style);
    }
    CString last;

private:
    IMessageBox* m_previous;
};

std::optional<Options> ParseArgs(int argc, char** argv) {
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        if (a.rfind("--", 0) == 0 && !(v = value())) return std::nullopt;
        int n = 0;
        if (a == "--database") {
            o.databases.push_back(*v);
        } else if (a == "--style") {
            o.style = *v;
        } else if (a == "--kind") {
            const char* const names[] = {"rtf", "wp", "html", "text"};
            int k = -1;
            for (int j = 0; j < 4; ++j)
                if (*v == names[j]) k = j;
            if (k < 0) return std::nullopt;
            o.kind = k;
        } else if (a == "--order" || a == "--sort") {
            if (!ParseInt(*v, n)) return std::nullopt;
            (a == "--order" ? o.order : o.sort) = n;
        } else if (a == "--in-text") {
            o.inText = *v;
        } else if (a == "--left") {
            o.left = *v;
        } else if (a == "--right") {
            o.right = *v;
        } else if (a == "--separator") {
            o.separator = *v;
        } else if (a == "--range-separator") {
            o.rangeSeparator = *v;
        } else if (a == "--ranges") {
            if (*v != "on" && *v != "off") return std::nullopt;
            o.ranges = *v == "on";
        } else if (a == "--out") {
            o.out = *v;
        } else if (a == "--list") {
            o.list = *v;
        } else if (a.rfind("--", 0) == 0) {
            return std::nullopt;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 1 || o.databases.empty() || o.style.empty()) return std::nullopt;
    o.doc = positional[0];
    return o;
}

std::optional<std::vector<BYTE>> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// The style's in-text section changed as the options ask (in memory).
bool ChangeStyle(const Options& o, COutputStyleDoc& style, std::string& error) {
    CInTextSection& s = style.m_inTextSection;
    if (o.inText) {
        CStyledString text(FromUtf8(*o.inText));
        CTemplateParse parse;
        if (ConvertTemplateToStored(text, true, GetWorkformList().GetDefault(), parse) != kTemplateOK) {
            error = "the in-text template does not parse";
            return false;
        }
        s.m_template = text;
    }
    if (o.left) s.m_leftDelimiter = CStyledString(FromUtf8(*o.left));
    if (o.right) s.m_rightDelimiter = CStyledString(FromUtf8(*o.right));
    if (o.separator) s.m_separator = CStyledString(FromUtf8(*o.separator));
    if (o.rangeSeparator) s.m_rangeSeparator = CStyledString(FromUtf8(*o.rangeSeparator));
    if (o.ranges) s.m_bNumberRanges = *o.ranges ? 1 : 0;
    return true;
}

// The settings an add-in builds from the style's default layouts.
CCitationSettings MakeSettings(const Options& o, const CString& stylePath, const COutputStyleDoc& style) {
    CCitationSettings settings;
    settings.m_strStylePath = stylePath;
    const CStyleLayout layout = LayoutOfStyle(style);
    settings.m_refList = layout.refList;
    settings.m_refList.m_nOrder = 2;
    settings.m_citation = layout.citation;
    if (o.order) settings.m_refList.m_nOrder = *o.order;
    if (o.sort) settings.m_citation.m_nSortOrder = *o.sort;
    return settings;
}

// DOC with each marker replaced by its citation, into path.
void WriteDocument(const Options& o, const CCitationSettings& settings, const std::vector<BYTE>& text,
                   const std::vector<CDocumentMarker>& markers, const CStyledStringArray& formatted, bool utf8) {
    auto piece = [&](std::size_t from, std::size_t to) {
        return std::string(reinterpret_cast<const char*>(text.data()) + from, to - from);
    };
    if (o.kind == kCitationOutputText) {
        std::string out;
        std::size_t pos = 0;
        for (std::size_t i = 0; i < markers.size(); ++i) {
            out += piece(pos, markers[i].start);
            out += formatted.GetAt(static_cast<int>(i)).GetText();
            pos = markers[i].end;
        }
        out += piece(pos, text.size());
        std::ofstream file(o.out, std::ios::binary | std::ios::trunc);
        file << (utf8 ? std::string(ToUtf8(out)) : out);
        if (!file) throw CFileException();
        return;
    }
    std::unique_ptr<CFileOutputWriter> writer = CreateWriterOfKind(o.kind);
    ApplyPageLayout(*writer, settings, static_cast<int>(markers.size()), NumberColumnMeasurer());
    writer->OpenFile(o.out.c_str());
    writer->BeginDocument();
    writer->para = writer->page.para;
    writer->BeginBody();
    std::size_t pos = 0;
    // The document's lines are paragraphs.
    auto plain = [&](const std::string& s) {
        std::string paragraphs;
        for (std::size_t k = 0; k < s.size(); ++k) {
            if (s[k] == '\r' && k + 1 < s.size() && s[k + 1] == '\n') continue;
            paragraphs += s[k] == '\n' ? '\r' : s[k];
        }
        writer->font = writer->page.font;
        writer->Write(paragraphs.data(), static_cast<int>(paragraphs.size()));
    };
    for (std::size_t i = 0; i < markers.size(); ++i) {
        plain(piece(pos, markers[i].start));
        WriteStyledRuns(*writer, formatted.GetAt(static_cast<int>(i)));
        pos = markers[i].end;
    }
    plain(piece(pos, text.size()));
    writer->EndBody();
    writer->EndDocument();
}

bool CopyFile(const CString& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return static_cast<bool>(out);
}

int Run(const Options& o) {
    PrintedMessages messages;
    const CString programFolder = GetProgramFolder();
    GetWorkformList().LoadFolder(programFolder + kProgramWorkformFolder, nullptr);

    CBibrexApp app;
    app.InitDocManager();
    CAppTemplateClasses classes;
    classes.database = RUNTIME_CLASS(DBDocument);
    classes.outputStyle = RUNTIME_CLASS(COutputStyleDoc);
    classes.journalList = RUNTIME_CLASS(CJournalListDoc);
    app.RegisterDocTemplates(classes);

    std::vector<CDocumentPtr> held;
    std::vector<DBDocument*> databases;
    for (const std::string& path : o.databases) {
        auto* db = dynamic_cast<DBDocument*>(app.OpenDatabase(FromUtf8(path), kOpenNoWindow | kOpenReadOnly));
        if (db == nullptr) return Fail(2, "cannot open the database " + path);
        held.emplace_back(db);
        databases.push_back(db);
    }
    const CString stylePath = ExpandPath(FromUtf8(o.style), programFolder + "Styles/", ".bos");
    CDocumentPtr styleRef(app.OpenOutputStyle(stylePath, kOpenNoWindow | kOpenReadOnly));
    auto* style = styleRef.As<COutputStyleDoc>();
    if (style == nullptr) return Fail(2, "cannot open the style " + ToUtf8(stylePath));
    std::string error;
    if (!ChangeStyle(o, *style, error)) return Fail(2, error);

    const std::optional<std::vector<BYTE>> raw = ReadBytes(o.doc);
    if (!raw) return Fail(2, "cannot read " + o.doc);
    std::size_t bad = 0;
    const std::optional<std::vector<BYTE>> text = DecodeImportText(*raw, &bad);
    if (!text) return Fail(2, o.doc + ": line " + std::to_string(LineOfOffset(*raw, bad)) +
                                  " holds a character Windows-1252 lacks");
    const bool utf8 = *text != *raw;
    const std::string body(text->begin(), text->end());

    const std::vector<CDocumentMarker> markers = FindDocumentMarkers(body);
    CCitationItemArray citations;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const CDocumentMarker& m = markers[i];
        const std::string where = "marker " + std::to_string(i + 1) + " (line " + std::to_string(m.line) + ")";
        const std::string inner = body.substr(m.start + 1, m.end - m.start - 2);
        DBDocument* found = nullptr;
        LONG foundId = -1;
        int count = 0;
        for (DBDocument* db : databases) {
            DBRecordSet result;
            FindCitationRecords(inner.c_str(), db, result);
            for (int id = result.GetNext(-1); id != -1; id = result.GetNext(id)) {
                found = db;
                foundId = id;
            }
            count += result.GetCount();
        }
        if (count != 1) return Fail(1, where + " names " + std::to_string(count) + " records");
        CCitationOptions options;
        try {
            options = ParseCitationOptions(MarkerOptionsText(inner));
        } catch (const CCitationSyntaxError& e) {
            return Fail(1, where + ": " + ToUtf8(e.m_strMessage));
        }
        citations.emplace_back(found, foundId, 0, m.joined ? TRUE : FALSE, options);
    }

    const CCitationSettings settings = MakeSettings(o, stylePath, *style);
    CStyledStringArray formatted;
    CString listPath;
    try {
        GenerateCitationOutput(citations, settings, o.kind, formatted, listPath);
    } catch (const CUserException&) {
        return Fail(1, messages.last.empty() ? "the citations were not generated" : ToUtf8(messages.last));
    } catch (const CException& e) {
        CString message;
        e.GetErrorMessage(message);
        return Fail(1, ToUtf8(message));
    }
    int status = 0;
    try {
        if (!o.out.empty()) WriteDocument(o, settings, *text, markers, formatted, utf8);
        if (!o.list.empty() && !CopyFile(listPath, o.list)) status = Fail(2, "cannot write " + o.list);
    } catch (const CException& e) {
        CString message;
        e.GetErrorMessage(message);
        status = Fail(2, "cannot write " + o.out + ": " + ToUtf8(message));
    }
    try {
        CFile::Remove(listPath);
    } catch (const CException&) {
    }
    if (status != 0) return status;

    std::vector<std::pair<DBDocument*, LONG>> entries;
    for (std::size_t i = 0; i < citations.size(); ++i) {
        const std::string plain = ToUtf8(formatted.GetAt(static_cast<int>(i)).GetText());
        std::cout << "citation " << i + 1 << ":" << (plain.empty() ? "" : " ") << plain << "\n";
        const std::pair<DBDocument*, LONG> key{citations[i].m_pDatabase, citations[i].m_nRecordID};
        bool seen = false;
        for (const auto& e : entries) seen = seen || e == key;
        if (!seen) entries.push_back(key);
    }
    std::cout << "references: " << entries.size() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseArgs(argc, argv);
    if (!options) return Usage();
    try {
        return Run(*options);
    } catch (const CException& e) {
        CString message;
        e.GetErrorMessage(message);
        return Fail(2, ToUtf8(message));
    }
}
