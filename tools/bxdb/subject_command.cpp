// bxdb subject DB STYLE --fields N,... [--workforms] [--whole-authors] [--split]
//              [--terms all|ORD,...] [--terms-only] [--counts] [--numbers same|next]
//              [--repeat] [--no-recycle] [--descending]
//              [--format rtf|rtf-wp|rtf-wp6|html|text] --out FILE
//
// A subject bibliography of every record of the database (opened
// read-only), saved as the program saves it. The term index is built from
// the fields listed (1..45), the workform names with --workforms; authors
// are listed separately unless --whole-authors; other fields are split at
// "/" with --split. The settings are the database's subject bibliography
// settings (object 2001, or their defaults when it holds none) with STYLE
// (read as bxdb bib reads it) and its reference-list layout; the options
// override the subject section:
//
//   --terms-only    no reference list under the terms
//   --counts        each term's record count
//   --numbers W     the record-number list, on the heading's line (same) or
//                   the next
//   --repeat        the term repeated before each of its references
//   --no-recycle    reference numbers continue across terms
//   --descending    terms in reverse key order
//
// --terms picks the terms by ordinal (0 = the first in key order; default
// all). Prints "terms: N" (terms in the index), "selected: K" and last
// "entries: E" (the references written). Errors: "error: TEXT", exit 2.

#include <map>
#include <memory>
#include <sstream>

#include "bibliography/bibliography_save.h"
#include "bibliography/subject_index.h"
#include "bibliography/subject_job.h"
#include "output/text_measurer.h"
#include "output/writer_factory.h"
#include "platform/core/exceptions.h"
#include "tools/bxdb/bib_document.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

namespace {

constexpr const char* kUsage =
    "usage: bxdb subject DB STYLE --fields N,... [--workforms] [--whole-authors] [--split] [--terms all|ORD,...]"
    " [--terms-only] [--counts] [--numbers same|next] [--repeat] [--no-recycle] [--descending]"
    " [--format rtf|rtf-wp|rtf-wp6|html|text] --out FILE\n";

// The numbers of a comma-separated list within [low, high]; false when an
// item is not one.
bool ParseList(const std::string& text, long long low, long long high, std::vector<int>& out) {
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');) {
        long long n = 0;
        if (!ParseNumber(item, n) || n < low || n > high) return false;
        out.push_back(static_cast<int>(n));
    }
    return !out.empty();
}

}  // namespace

int SubjectCommand(const Args& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> positional;
    std::string format = "rtf", outPath, fields, terms = "all", numbers;
    bool workforms = false, wholeAuthors = false, split = false, termsOnly = false, counts = false, repeat = false,
         noRecycle = false, descending = false;
    const std::map<std::string, bool*> flags = {
        {"--workforms", &workforms}, {"--whole-authors", &wholeAuthors}, {"--split", &split},
        {"--terms-only", &termsOnly}, {"--counts", &counts},             {"--repeat", &repeat},
        {"--no-recycle", &noRecycle}, {"--descending", &descending}};
    const std::map<std::string, std::string*> values = {
        {"--format", &format}, {"--out", &outPath}, {"--fields", &fields}, {"--terms", &terms}, {"--numbers", &numbers}};
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (auto flag = flags.find(args[i]); flag != flags.end()) {
            *flag->second = true;
        } else if (auto value = values.find(args[i]); value != values.end() && i + 1 < args.size()) {
            *value->second = args[++i];
        } else {
            positional.push_back(args[i]);
        }
    }
    const std::map<std::string, int> kinds = SavedBibliographyKinds();
    CSubjectFieldChoice choice;
    std::vector<int> fieldList;
    if (!fields.empty() && !ParseList(fields, 1, 45, fieldList)) return Error(err, "not a field list: " + fields);
    for (int f : fieldList) choice.fields.Add(CSubjectFieldChoice::FieldBit(f));
    if (workforms) choice.fields.Add(CSubjectFieldChoice::kWorkformBit);
    choice.listAuthorsSeparately = wholeAuthors ? FALSE : TRUE;
    choice.splitOtherFields = split ? TRUE : FALSE;
    if (positional.size() != 2 || kinds.count(format) == 0 || outPath.empty() || choice.fields.IsEmpty() ||
        !(numbers.empty() || numbers == "same" || numbers == "next")) {
        err << kUsage;
        return 2;
    }
    std::vector<int> ordinals;
    if (terms != "all" && !ParseList(terms, 0, 0x7FFFFFFF, ordinals)) return Error(err, "not a term list: " + terms);

    std::unique_ptr<DBDatabase> db = OpenDatabaseForReading(positional[0], err);
    if (!db) return 2;
    PrintMessages messages(err);
    try {
        CSubjectBibliographySettings settings;
        if (db->LoadObject(settings, kSubjectBibliographySettingsId)) settings.CheckStoredValues();
        const std::string styleError = ReadCommandLineStyle(positional[1], settings, messages);
        if (!styleError.empty()) return Error(err, styleError);
        CSubjectSettings& subject = settings.m_subject;
        if (termsOnly) subject.m_bWithReferenceList = 0;
        if (counts) subject.m_bTermCounts = 1;
        if (!numbers.empty()) {
            subject.m_bRecordNumberList = 1;
            subject.m_nRecordNumbersOnNextLine = numbers == "next" ? 1 : 0;
        }
        if (repeat) subject.m_bRepeatingTerms = 1;
        if (noRecycle) subject.m_bRecycleNumbers = 0;
        if (descending) subject.m_bDescending = 1;

        std::unique_ptr<CSubjectTermIndex> index = BuildSubjectTermIndex(*db, db->GetAllRecords(), choice);
        if (!index) return Error(err, messages.last.empty() ? "the term index was not built" : ToUtf8(messages.last));
        const LONG termCount = index->GetTermCount();
        DBRecordSet selection;
        if (terms == "all") {
            for (LONG n = 0; n < termCount; ++n) selection.Add(static_cast<int>(n));
        } else {
            for (int n : ordinals) selection.Add(n);
        }

        ToolBibliographyDocument document(*db);
        CFixedTextMeasurer measurer;
        std::unique_ptr<CFileOutputWriter> writer = CreateFileWriter(kinds.at(format));
        writer->OpenFile(outPath.c_str());
        CSubjectSaveCounts done;
        const int selected = CountSelectedTerms(selection, termCount);
        const SaveResult result = SaveSubjectBibliography(document, *index, selection, settings, std::move(writer),
                                                          outPath, &measurer, &done);
        if (result != SaveResult::kSaved)
            return Error(err, messages.last.empty() ? "the subject bibliography was not saved" : ToUtf8(messages.last));
        out << "terms: " << termCount << "\n";
        out << "selected: " << selected << "\n";
        out << "entries: " << done.references << "\n";
    } catch (const CException& e) {
        return CommandError(err, e, messages);
    }
    db->Close();
    return 0;
}

}  // namespace bxdb
