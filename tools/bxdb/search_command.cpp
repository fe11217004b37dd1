// bxdb search FILE EXPR [--stats]
//
// Runs the search expression EXPR (UTF-8 on the command line) over all
// records of the database FILE, as the search window does (SearchDatabase).
//
//   matches: N            the number of records found
//   candidates: N         with --stats: the candidates the indexes gave
//   loaded: N             with --stats: the records loaded for testing
//   then the record numbers found, ascending, one a line        exit 0
//
// An expression that does not parse prints what the user would see:
//   error <message id>: <message text with its inserts>         exit 2
//   error: <text>         for input that matches no token        exit 2
// A search that fails otherwise (a record that does not load) prints its
// message on the error stream and exits 1.

#include <algorithm>
#include <charconv>
#include <ostream>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/search/search_database.h"
#include "storage/db/sort_cursor.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

namespace {

// Shows nothing: the parse error is printed in the tool's own form.
class SilentParseMessages : public IMessageBox {
public:
    int Show(const CString&, UINT style, UINT) override { return ui::DefaultAnswer(style); }
};

// The record numbers of the members of set, ascending: from the record-number
// sort slot when it is built, else by loading each record.
std::vector<LONG> RecordNumbers(DBDatabase& db, const DBRecordSet& set) {
    std::vector<LONG> numbers;
    if (db.GetSortSlotCount() > 0 && db.GetSortIndex(0).IsBuilt()) {
        DBSortCursor cursor(&db.GetSortIndex(0));
        BYTE key[kSortKeyMaxLength];
        while (cursor.MoveNext(set, true) >= 0) {
            const int len = cursor.GetKey(key);
            const std::string_view hex = DBSortIndex::FirstPart(key, len);
            DWORD value = 0;
            std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
            numbers.push_back(static_cast<LONG>(value));
        }
    }
    if (static_cast<int>(numbers.size()) != set.GetCount()) {
        numbers.clear();
        for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) {
            DBRecord record;
            record.m_bAutoDelete = false;
            db.LoadRecord(record, id);
            numbers.push_back(record.GetRecordNumber());
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace

int SearchCommand(const Args& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> positional;
    bool withStats = false;
    for (const std::string& a : args) {
        if (a == "--stats")
            withStats = true;
        else
            positional.push_back(a);
    }
    if (positional.size() != 2) {
        err << "usage: bxdb search FILE EXPR [--stats]\n";
        return 2;
    }
    std::unique_ptr<DBDatabase> db = OpenDatabase(positional[0], false, err);
    if (!db) return 2;
    const CString expression = FromUtf8(positional[1]);

    DBRecordSet result;
    CSearchStats stats;
    BOOL found = FALSE;
    {
        // Parse messages are printed below; others (a record that does not
        // load) go to the error stream through the tool's message box.
        std::unique_ptr<CQueryNode> probe;
        SilentParseMessages silent;
        IMessageBox* previous = ui::SetMessageBox(&silent);
        probe = ParseSearchExpression(expression, db.get(), &stats.parseError);
        ui::SetMessageBox(previous);
        if (probe) found = SearchDatabase(expression, *db, db->GetAllRecords(), result, &stats);
    }
    if (!found) {
        const CSearchParseError& e = stats.parseError;
        if (e.messageId != 0) {
            out << "error " << e.messageId << ": " << ToUtf8(FormatMessageId(e.messageId, e.insert1, e.insert2))
                << "\n";
            return 2;
        }
        if (!e.lexerText.empty()) {
            out << "error: " << ToUtf8(e.lexerText) << "\n";
            return 2;
        }
        err << "bxdb: the search failed\n";
        return 1;
    }
    out << "matches: " << result.GetCount() << "\n";
    if (withStats) {
        out << "candidates: " << stats.candidates << "\n";
        out << "loaded: " << stats.loaded << "\n";
    }
    try {
        for (LONG n : RecordNumbers(*db, result)) out << n << "\n";
    } catch (const CException&) {
        err << "bxdb: a record found could not be read\n";
        return 1;
    }
    db->Close();
    return 0;
}

}  // namespace bxdb
