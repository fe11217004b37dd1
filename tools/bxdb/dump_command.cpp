// bxdb dump FILE [--records] [--indexes]: the header data, the typed blocks
// and the sort slots of a database, and the workform folder bxdb loaded; with
// --records every record as text (id, number, workform, times, each non-empty
// field with its style runs); with --indexes every index entry
// (dump_indexes.cpp). Texts are quoted, with " and \ escaped.

#include <ostream>

#include "base/string_utils.h"
#include "storage/db/db_database.h"
#include "storage/db/db_header_format.h"
#include "storage/db/db_record.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

namespace {

void TreeLine(std::ostream& out, const char* name, const BTreeHeader& h) {
    out << "  " << name << ": root " << h.m_root << ", first leaf " << h.m_firstLeaf << ", last leaf "
        << h.m_lastLeaf << ", entries " << h.m_entryCount << ", objects " << h.m_objectCount << ", height "
        << h.m_height << "\n";
}

// Walks the set with GetNext, starting from -1 and stopping at a negative id, so id 0 counts as a
// member. An empty set prints "0 ids" with no colon, because the colon comes with the first id.
void SetLine(std::ostream& out, const char* name, const DBRecordSet& set) {
    out << "  " << name << ": " << set.GetCount() << " ids";
    int shown = 0;
    // The count printed above is the full one; only the ids are cut off at ten, which keeps the
    // line short for a large database.
    for (int id = set.GetNext(-1); id >= 0 && shown < 10; id = set.GetNext(id), ++shown)
        out << (shown == 0 ? ": " : " ") << id;
    // Tests the set's count rather than shown, since shown is also 10 when the set holds exactly
    // ten ids. Ten ids print without dots, eleven print ten ids and then " ...".
    if (set.GetCount() > 10)
        out << " ...";
    out << "\n";
}

// Unlike SetLine, this prints the whole list. Each word is quoted, so a comma or space inside a
// word cannot be taken for the separator.
void ListLine(std::ostream& out, const char* name, const CStringArray& list) {
    out << "  " << name << ": " << list.size() << " words";
    for (std::size_t i = 0; i < list.size(); ++i) out << (i == 0 ? ": " : ", ") << QuotedText(list[i]);
    out << "\n";
}

// Names the codes of both the duplicate criteria and the sort keys. A code without a case is
// printed as a field number, so 7 gives "field 7".
std::string CodeName(int code) {
    switch (code) {
    case 0: return "record number";
    case 250: return "author-title";
    case 252: return "workform";
    case 253: return "date";
    case 254: return "title";
    case 255: return "author";
    default: return "field " + std::to_string(code);
    }
}

// Has no handler of its own: a CException from loading the record reaches DumpCommand, which ends
// the dump there, so the records after it are not printed.
void DumpRecord(std::ostream& out, DBDatabase& db, LONG id) {
    DBRecord r;
    // r is a local that ends with this function, so its auto-delete flag is cleared before the
    // record is loaded.
    r.m_bAutoDelete = false;
    db.LoadRecord(r, id);
    out << "record " << id << ": number " << r.GetRecordNumber() << ", workform " << r.GetWorkformID()
        << ", created " << r.GetCreated() << ", modified " << r.GetModified() << "\n";
    DumpRecordFields(out, r);
}

}  // namespace

// Fields are numbered from 1 up to and including kRecordFieldCount. Empty ones are skipped but the
// numbers are kept, so a gap between two printed numbers means the fields between are empty.
void DumpRecordFields(std::ostream& out, const DBRecord& r) {
    for (int f = 1; f <= kRecordFieldCount; ++f) {
        const CStyledString& s = r.GetField(f);
        if (s.IsEmpty())
            continue;
        out << "  field " << f << ": " << QuotedText(s.GetText()) << "\n";
        const CStyleRunArray& runs = s.GetRuns();
        for (int i = 0; i < runs.GetSize(); ++i) out << "    " << RunLine(runs[i]) << "\n";
    }
}

// Checks all arguments before opening anything, then prints section by section straight to out.
// Returns 0 for a full dump, 1 when a CException interrupts it, and 2 for bad usage or a database
// that cannot be opened.
int DumpCommand(const Args& args, std::ostream& out, std::ostream& err) {
    bool records = false;
    bool indexes = false;
    bool bad = false;
    std::string path;
    for (const std::string& a : args) {
        if (a == "--records")
            records = true;
        else if (a == "--indexes")
            indexes = true;
        else if (path.empty() && !a.empty() && a[0] != '-')
            path = a;
        else
            bad = true;
    }
    if (path.empty() || bad) {
        err << "usage: bxdb dump FILE [--records] [--indexes]\n";
        return 2;
    }
    // Opened read-only, as a dump changes nothing. OpenDatabase has already written its message
    // when it gives null.
    std::unique_ptr<DBDatabase> db = OpenDatabase(path, false, err);
    if (!db)
        return 2;
    try {
        out << "kind: " << db->GetKind() << "\nversion: " << db->GetVersion() << "\n";
        out << "title: " << QuotedText(db->GetTitle()) << "\ncomments: " << QuotedText(db->GetComments()) << "\n";
        out << "workforms: " << GetWorkformCount() << " from " << GetWorkformFolder() << "\n";
        out << "free pages: " << db->GetFreePageCount() << ", first free page " << db->GetFirstFreePage() << "\n";
        out << "header data:\n";
        // Indexed by the numeric value of DBDatabase::HeaderTree, so the names must stay in that
        // enum's order, with one for each value below kHeaderTreeCount. A new tree needs its name
        // here at the same position.
        static const char* const names[] = {"record store", "groups store", "typed-object store", "workform index",
                                            "authors index", "journal index", "titles index",
                                            "date index (start)", "date index (end)", "keywords index",
                                            "word index", "duplicate index"};
        for (int t = 0; t < DBDatabase::kHeaderTreeCount; ++t)
            TreeLine(out, names[t], db->GetTreeHeader(static_cast<DBDatabase::HeaderTree>(t)));
        out << "  reserved words: " << db->GetReservedA() << " " << db->GetReservedB() << "\n";
        out << "  starting record number: " << db->GetStartingRecordNumber() << "\n";
        out << "  record number increment: " << db->GetRecordNumberIncrement() << "\n";
        out << "  renumber order: " << db->GetRenumberOrder() << "\n";
        out << "  next record number: " << db->GetNextRecordNumber() << "\n";
        out << "typed blocks:\n";
        SetLine(out, "RSET 0 all records", db->GetAllRecords());
        SetLine(out, "RSET 1 marked", db->GetMarkedRecords());
        SetLine(out, "RSET 2 duplicates", db->GetDuplicateRecords());
        ListLine(out, "STR# 1000 author stop list", db->GetAuthorStopList());
        ListLine(out, "STR# 1001 generic stop list", db->GetGenericStopList());
        const DBDupeCriteria& dupe = db->GetDupeCriteria();
        out << "  DUPE 0: " << dupe.GetCount() << " codes";
        for (int i = 0; i < dupe.GetCount(); ++i) out << (i == 0 ? ": " : ", ") << CodeName(dupe.GetCode(i));
        out << "; last names only " << dupe.GetAuthorsLastNameOnly() << ", years only " << dupe.GetDatesYearOnly()
            << "\n";
        // Covers every id from kObjBibliography to kObjColumnLayout, both included, so absent
        // objects get a line too.
        for (DWORD id = dbformat::kObjBibliography; id <= dbformat::kObjColumnLayout; ++id) {
            // Only the presence of the object is wanted, so the cursor seeks the type and id
            // prefix and the stored data is not read.
            std::vector<BYTE> prefix = BTIntPairKeyStore::Prefix(kTypeObj, id);
            BTreeCursor c(&db->GetTypedStore());
            // The root is tested first: a root of 0 means a tree without entries, and && then
            // skips the seek.
            bool present = db->GetTypedStore().GetRoot() != 0 &&
                           db->GetTypedStore().Seek(c, prefix.data(), static_cast<int>(prefix.size()));
            out << "  Obj  " << id << ": " << (present ? "stored" : "absent") << "\n";
        }
        out << "sort slots (SORT 0, SMOD 0): " << db->GetSortSlotCount() << "\n";
        for (int s = 0; s < db->GetSortSlotCount(); ++s) {
            const DBSortIndex& slot = db->GetSortIndex(s);
            out << "  slot " << s << ": ";
            // Keys are joined with slashes in slot order and only descending ones are marked: code
            // 255 ascending, then 253 descending, gives "author/date (descending)".
            for (int k = 0; k < slot.GetKeyCount(); ++k)
                out << (k == 0 ? "" : "/") << CodeName(slot.GetKey(k).code)
                    << (slot.GetKey(k).ascending ? "" : " (descending)");
            // The options are printed only when set, so a slot line without them has all four off.
            const DBSortSpec& spec = slot.GetSortSpec();
            out << (slot.IsBuilt() ? ", built" : ", not built") << ", entries " << slot.GetEntryCount()
                << (spec.emptyValuesFirst ? ", empty first" : "") << (spec.firstAuthorOnly ? ", first author" : "")
                << (spec.surnameOnly ? ", surname only" : "") << (spec.yearOnly ? ", year only" : "")
                << ", used " << db->GetSortTimeStamp(s) << "\n";
        }
        out << "groups: " << db->GetGroupCount() << "\n";
        for (int i = 0; i < db->GetGroupCount(); ++i) {
            const DBRecordSet* g = db->GetGroup(i);
            out << "  " << QuotedText(g->GetName().GetText()) << ": " << g->GetCount() << " records\n";
        }
        if (records) {
            const DBRecordSet& all = db->GetAllRecords();
            // The same -1 start and negative end as in SetLine, but without a limit: every member
            // of the all-records set is dumped.
            for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) DumpRecord(out, *db, id);
        }
        if (indexes)
            DumpIndexes(*db, out);
    } catch (const CException&) {
        // What was printed before the exception stays on out, so the last section there shows how
        // far the reading got. The unique_ptr releases the database on this path.
        err << "bxdb: " << path << " is damaged\n";
        return 1;
    }
    db->Close();
    return 0;
}

}  // namespace bxdb
