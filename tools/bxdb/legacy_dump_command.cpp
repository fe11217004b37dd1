// bxdb legacy-dump FILE: a database of the old block format
// (storage/db/legacy_database_format.h) as the conversion reads it:
//   version: V
//   mac text: 0|1
//   underline toggle: T            (the character's code, 0 for none)
//   definitions: D                 (of FILE's ".BMT", 0 without one)
//   definition W: "<title>" fields <n ...>       one per definition
//   record K: number N, workform W               K from 1, W as stored
//     the field and run lines of dump --records for the converted text
//   records: R
// Exit 0; damage prints the records read so far, then "error: <what>", and
// exits 1; a file that is not such a database exits 2.

#include <ostream>

#include "platform/core/file.h"
#include "platform/core/report.h"
#include "platform/core/utf8.h"
#include "storage/db/db_record.h"
#include "storage/db/legacy_database.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

int LegacyDumpCommand(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: bxdb legacy-dump FILE\n";
        return 2;
    }
    const std::string& path = args[0];
    CLegacyDatabaseFile file;
    try {
        if (!IsLegacyDatabaseFile(path)) {
            err << "error: " << path << " is not a database of the old format\n";
            return 2;
        }
        file.OpenOrThrow(path);
    } catch (const CException& e) {
        err << "error: " << ToUtf8(GetReportText(e)) << "\n";
        return 2;
    }
    CLegacyWorkformDefs defs;
    const CString defsPath = CLegacyWorkformDefs::DefinitionsPathFor(path);
    if (CFile::Exists(defsPath)) {
        try {
            defs.Load(defsPath);
        } catch (const CException& e) {
            err << "bxdb: the definitions were not read: " << ToUtf8(GetReportText(e)) << "\n";
        }
    }
    out << "version: " << int(file.GetVersion()) << "\nmac text: " << (file.GetMacText() ? 1 : 0)
        << "\nunderline toggle: " << int(file.GetToggle()) << "\ndefinitions: " << defs.GetCount() << "\n";
    for (int j = 0; j < defs.GetCount(); ++j) {
        const CLegacyDefinition& d = defs.GetAt(j);
        out << "definition " << 20 + j << ": " << QuotedText(d.title) << " fields";
        for (int n = 1; n <= 45; ++n)
            if (d.uses[static_cast<std::size_t>(n)])
                out << " " << n;
        out << "\n";
    }
    long count = 0;
    try {
        file.ReadFreeBlocks();
        DBRecord record;
        record.m_bAutoDelete = false;
        for (LONG block = file.FirstRecordBlock(); block >= 0; block = file.NextRecordBlock(block)) {
            file.ReadRecord(block, record, &defs);
            ++count;
            out << "record " << count << ": number " << record.GetRecordNumber() << ", workform "
                << record.GetWorkformID() << "\n";
            DumpRecordFields(out, record);
        }
    } catch (const CException& e) {
        out << "error: " << ToUtf8(GetReportText(e)) << "\n";
        return 1;
    }
    out << "records: " << count << "\n";
    return 0;
}

}  // namespace bxdb
