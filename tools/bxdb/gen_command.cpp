// bxdb gen FILE --records N [--seed S] [--commit-every K | --bulk] [--crash-at-sync M]
//              [--author-pool N] [--title-pool N] [--title-words N] [--no-abstracts] [--no-duplicates]
//
// Creates FILE as a new database (or opens the one there) and adds N
// generated records (storage/db/db_record_generator.h), deterministic for a
// seed (default 1). It commits after every K records (default: once, at
// the end) and after each commit prints "committed <records in database>"
// and flushes, so that a caller killing the process knows what was durable.
//
// --bulk adds the same records in one transaction with the indexes built
// once at the end (storage/db/bulk_add.h) instead of kept up per record: the
// way to make large test databases quickly. Size limit: the generator's
// authors and titles are mostly unique, and a record set is stored with
// every 1,024-id block below its highest member, so the key file grows
// with about the 1.8th power of the records; it reaches the 2 GB limit of
// a paged file at about 330,000 records (300,000 take 1.7 GB).
//
// Big databases therefore repeat themselves, as big real collections do:
// --author-pool N and --title-pool N draw the authors and titles from the
// first N met (titles cut to --title-words words), --no-abstracts leaves the
// abstracts out and --no-duplicates removes the duplicate criteria (no
// duplicate keys). A million records fit with
//   --bulk --author-pool 500 --title-pool 5000 --title-words 5 --no-abstracts --no-duplicates
//
// --crash-at-sync M (for crash tests): the M-th sync of any file does not
// happen; instead the files are put back to what their last syncs made
// durable, as a machine losing power would leave them
// (platform/core/fault_file_system.h), and the tool exits with code 3.

#include <memory>
#include <optional>
#include <ostream>
#include <unistd.h>

#include "platform/core/fault_file_system.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/report.h"
#include "platform/core/utf8.h"
#include "storage/db/bulk_add.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

int GenCommand(const Args& args, std::ostream& out, std::ostream& err) {
    auto usage = [&err]() {
        err << "usage: bxdb gen FILE --records N [--seed S] [--commit-every K | --bulk] [--crash-at-sync M]\n"
               "         [--author-pool N] [--title-pool N] [--title-words N] [--no-abstracts] [--no-duplicates]\n";
        return 2;
    };
    std::string path;
    long long records = -1, seed = 1, every = 0, crashAt = 0, authorPool = 0, titlePool = 0, titleWords = 0;
    bool bulk = false, abstracts = true, duplicates = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--bulk") {
            bulk = true;
            continue;
        }
        if (a == "--no-abstracts") {
            abstracts = false;
            continue;
        }
        if (a == "--no-duplicates") {
            duplicates = false;
            continue;
        }
        long long* target = a == "--records"         ? &records
                            : a == "--seed"          ? &seed
                            : a == "--commit-every"  ? &every
                            : a == "--crash-at-sync" ? &crashAt
                            : a == "--author-pool"   ? &authorPool
                            : a == "--title-pool"    ? &titlePool
                            : a == "--title-words"   ? &titleWords
                                                     : nullptr;
        if (target != nullptr) {
            if (i + 1 >= args.size() || !ParseNumber(args[i + 1], *target))
                return usage();
            ++i;
        } else if (!a.empty() && a[0] != '-' && path.empty()) {
            path = a;
        } else {
            return usage();
        }
    }
    if (path.empty() || records < 0 || every < 0 || seed < 0 || crashAt < 0 || crashAt > 1000000 ||
        (bulk && every != 0) || records > 100000000 || authorPool < 0 || titlePool < 0 || titleWords < 0 ||
        authorPool > 100000000 || titlePool > 100000000 || titleWords > 1000)
        return usage();
    std::unique_ptr<CFaultFileSystem> faults;
    std::optional<CFileSystemScope> scope;
    if (crashAt > 0) {
        faults = std::make_unique<CFaultFileSystem>(PosixFileSystem());
        faults->CrashAtSync(static_cast<int>(crashAt));
        scope.emplace(*faults);
    }
    // After the crash nothing more may reach the files: leave at once.
    auto crashed = [&faults]() {
        if (faults && faults->HasCrashed())
            _exit(3);
    };
    if (every == 0)
        every = records > 0 ? records : 1;

    if (!CreateDatabaseIfMissing(path, err)) {
        crashed();
        return 2;
    }
    std::unique_ptr<DBDatabase> db = OpenDatabase(path, true, err);
    crashed();
    if (!db)
        return 2;

    // Criteria taken away under stored duplicate keys would leave them
    // stale: only a new database goes without.
    if (!duplicates) {
        if (db->GetAllRecords().GetCount() > 0) {
            err << "bxdb: --no-duplicates needs a new database\n";
            return 2;
        }
        db->GetDupeCriteria().RemoveAll();
    }
    const DBGeneratorPools pools{static_cast<std::size_t>(authorPool), static_cast<std::size_t>(titlePool),
                                 static_cast<std::size_t>(titleWords), abstracts};
    DBRecordGenerator generator(static_cast<std::uint64_t>(seed), pools);
    try {
        // --bulk: one transaction, the indexes built once at its end;
        // otherwise each record is saved with its indexes and committed
        // every K records.
        std::optional<DBBulkAdd> adder;
        if (bulk) {
            adder.emplace(*db);
            adder->Begin();
        }
        for (long long i = 1; i <= records; ++i) {
            DBRecord record;
            record.m_bAutoDelete = false;
            record.SetDatabase(db.get());
            if (!record.InitNew())
                return 2;
            generator.Fill(record);
            if (adder) {
                adder->Add(record);
                continue;
            }
            if (!record.Save(-1, 0)) {
                err << "bxdb: record " << i << " was not saved\n";
                return 2;
            }
            if (i % every == 0 || i == records) {
                db->Commit();
                crashed();
                out << "committed " << db->GetAllRecords().GetCount() << "\n" << std::flush;
            }
        }
        if (adder) {
            adder->Commit();
            crashed();
            out << "committed " << db->GetAllRecords().GetCount() << "\n" << std::flush;
        }
        db->Close();
        crashed();
    } catch (const CException& e) {
        crashed();
        err << "bxdb: " << ToUtf8(GetReportText(e)) << "\n";
        return 2;
    }
    return 0;
}

}  // namespace bxdb
