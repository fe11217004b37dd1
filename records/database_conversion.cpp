/*
 * Fills a newly created database with the records of another one, either through the paged copy
 * routine or by walking the blocks of the older format. Both ways open the source first, ask for a
 * destination, create it, settle the workforms and only then move records, since each record may
 * be remapped by the finished table. The new document is held by a CDocumentPtr throughout, so
 * giving up early closes it before it was ever shown. A frame is made for it as the last step. The
 * installer at the end hands these routines to the application as callbacks.
 */
#include "records/database_conversion.h"

#include "base/path_parts.h"
#include "framework/document_ptr.h"
#include "framework/file_document.h"
#include "framework/file_document_template.h"
#include "framework/file_locations.h"
#include "framework/open_files.h"
#include "framework/progress.h"
#include "framework/workform_doc.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "records/db_document.h"
#include "records/db_record_template.h"
#include "records/workform_migration.h"
#include "storage/db/database_copy.h"
#include "storage/db/db_database.h"
#include "storage/db/db_header_format.h"
#include "storage/db/db_record.h"
#include "storage/db/legacy_database.h"
#include "storage/db/workform.h"
#include "storage/value/text_utils.h"

namespace {

constexpr UINT kTitleSaveAs = 0xF001;   // "Save As"
constexpr DWORD kSaveFlags = 0x0806;    // overwrite prompt, hide read-only, path must exist
constexpr UINT kCreateFlags = kOpenCreateNew | kOpenCreateIfMissing | kOpenNoWindow;  // 19

// Null when the running application object is of another class, so callers test the result before
// using it.
CBibrexApp* App() { return dynamic_cast<CBibrexApp*>(AfxGetApp()); }

CString KeyPathOf(const CString& path) { return ChangeFileExtension(path, dbformat::kKeyExtension); }

// The new database's name, asked in the database template's save dialog
// and refused (with a message) when making it would cut the source or an
// open database short. Empty when cancelled or refused.
CString PromptForNewDatabase(CBibrexApp& app, const CString& sourcePath) {
    CString dest;
    const CPathParts parts(sourcePath);
    if (!app.PromptForFileName(dest, parts.m_name + ".bdt", kTitleSaveAs, kSaveFlags, FALSE,
                               app.m_pDatabaseTemplate))
        return {};
    // Creating a database also writes its key file, so both new paths are compared with both
    // source paths, four pairs in all. This has to happen before OpenDatabase runs with
    // kCreateFlags, which would already have replaced the file.
    for (const CString& mine : {dest, KeyPathOf(dest)}) {
        for (const CString& theirs : {sourcePath, KeyPathOf(sourcePath)}) {
            if (IsSameFile(mine, theirs)) {
                AfxMessageBox(FormatMessageId(kMsgCopyOntoSource, FromUtf8(dest)), MB_OK | MB_ICONEXCLAMATION);
                return {};
            }
        }
    }
    if (app.FindOpenDocument(dest) != nullptr) {
        AfxMessageBox(FormatMessageId(kMsgCopyOntoOpenDatabase, FromUtf8(dest)), MB_OK | MB_ICONEXCLAMATION);
        return {};
    }
    return dest;
}

// The remap table's dialog and settings; false when the user did not agree.
bool RunRemapSteps(IWorkformMigration& migration, CWorkformRemapTable& table) {
    if (table.empty())
        return true;
    migration.LoadWorkformRemapSettings(table);
    if (migration.RunUpdateJournalFieldsDialog(table) != IDOK)
        return false;
    migration.SaveWorkformRemapSettings(table);
    migration.UpdateRemappedWorkforms(table);
    return true;
}

// A record document of the new database (61700 when none can be made).
DBRecord* MakeRecordDocument(DBDocument& doc) {
    DBRecord* record = doc.GetRecordTemplate().OpenRecord(-1, FALSE);
    if (record == nullptr)
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK | MB_ICONEXCLAMATION);
    return record;
}

void Show(CBibrexApp& app, DBDocument& doc) {
    if (app.m_pDatabaseTemplate != nullptr)
        app.m_pDatabaseTemplate->CreateAndShowFrame(&doc);
}

}  // namespace

DBDocument* CopyToNewDatabase(const CString& path, UINT captionId, BOOL convertWorkforms) {
    CBibrexApp* app = App();
    if (app == nullptr)
        return nullptr;
    DBCopySourceFile source;
    CFileException error;
    // A header that does not match throws on to the caller from here.
    if (!source.OpenSource(path, &error)) {
        ReportSaveLoadException(path, &error, false, AFX_IDP_FAILED_TO_OPEN_DOC);
        return nullptr;
    }
    const CString dest = PromptForNewDatabase(*app, path);
    if (dest.empty())
        return nullptr;
    // From here on a plain return is enough to drop the new database, because held lets go of it
    // on the way out.
    CDocumentPtr held(app->OpenDatabase(dest, kCreateFlags));
    auto* doc = held.As<DBDocument>();
    if (doc == nullptr)
        return nullptr;
    DBDatabase& target = doc->GetDatabase();
    // The source's title and comments are taken over only when the new database has neither, so a
    // text already there is not overwritten.
    if (target.GetTitle().empty() && target.GetComments().empty()) {
        target.SetTitle(source.GetTitle());
        target.SetComments(source.GetComments());
    }
    // Null for a rebuild, and also when no migration is installed; the copy then runs without the
    // workform steps and without the migrate hook.
    IWorkformMigration* migration = convertWorkforms ? GetWorkformMigration() : nullptr;
    CWorkformRemapTable table;
    if (migration != nullptr) {
        migration->SetSourceDatabase(path);
        if (!migration->ImportPreviousVersionWorkforms())
            return nullptr;
        migration->CollectRemapWorkforms(table);
        if (!RunRemapSteps(*migration, table))
            return nullptr;
    }

    DBCopyOutcome outcome;
    {
        // The hooks below capture progress, record, noRecord and table by reference, so these must
        // outlive DBCopyRecords. Leaving the block removes the progress dialog and releases the
        // record before the database is shown.
        CProgressDlg progress(0, source.GetRecordCount(), captionId);
        std::unique_ptr<DBRecordReference> record;
        DBCopyHooks hooks;
        hooks.step = [&progress](long handled) { return progress.Step(handled) != FALSE; };
        if (migration != nullptr)
            hooks.migrate = [migration, &table](DBRecord& r) { migration->RemapJournalTitleField(r, &table); };
        // Tells a record document that could not be made, already reported to the user, from a
        // copy that ended in another way and still gets its window.
        bool noRecord = false;
        hooks.makeRecord = [&]() -> DBRecord* {
            DBRecord* r = MakeRecordDocument(*doc);
            if (r == nullptr) {
                noRecord = true;
                return nullptr;
            }
            record = std::make_unique<DBRecordReference>(r);
            return r;
        };
        outcome = DBCopyRecords(source, target, hooks);
        if (noRecord)
            return nullptr;  // 61700 was shown; the new database closes unseen
    }
    source.Close();
    Show(*app, *doc);
    // The number missing goes in first and the source's count second: 97 records copied out of 100
    // put "3" and "100" into the message.
    if (outcome.NotRecovered() > 0)
        AfxMessageBox(FormatMessageId(kMsgRecordsNotRecovered, std::to_string(outcome.NotRecovered()),
                                      std::to_string(outcome.sourceCount)),
                      MB_OK | MB_ICONEXCLAMATION);
    return doc;
}

DBDocument* RebuildDatabase(const CString& path) { return CopyToNewDatabase(path, kCaptionRebuilding, FALSE); }

CDocument* ConvertOldVersionDatabase(const CString& path, std::uint16_t kind, std::uint16_t) {
    // Tested before the question, so the user is not asked about a kind that would not be
    // converted.
    if (kind != dbformat::kKindData)
        return nullptr;
    if (AfxMessageBox(FormatMessageId(DBDatabase::kMsgConvert, FromUtf8(path)), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return nullptr;
    return CopyToNewDatabase(path, kCaptionConverting, TRUE);
}

// Picks the message by exception type first and cause second. A cause in none of the lists keeps
// defaultId: file cause 5 gives 61731, while 11 falls through to the default. The chosen id is
// also passed on as the help context of the message box.
void ReportConversionError(const CString& path, const CException& e, UINT defaultId) {
    if (dynamic_cast<const CUserException*>(&e) != nullptr)
        return;
    UINT id = defaultId;
    if (const auto* a = dynamic_cast<const CArchiveException*>(&e)) {
        if (a->m_cause == 3 || a->m_cause == 5 || a->m_cause == 6 || a->m_cause == 7)
            id = AFX_IDP_FAILED_INVALID_FORMAT;
    } else if (const auto* f = dynamic_cast<const CFileException*>(&e)) {
        switch (f->m_cause) {
        case 1: case 4: case 6: case 8: case 9: case 10: id = 61733; break;
        case 2: case 3: id = 61729; break;
        case 5: id = 61731; break;
        case 13: id = 61730; break;
        default: break;
        }
    }
    AfxMessageBox(FormatMessageId(id, FromUtf8(path)), MB_OK | MB_ICONEXCLAMATION, id);
}

DBDocument* ConvertLegacyDatabase(const CString& path) {
    CBibrexApp* app = App();
    IWorkformMigration* migration = GetWorkformMigration();
    if (app == nullptr || migration == nullptr)
        return nullptr;
    migration->SetSourceDatabase(path);
    if (AfxMessageBox(FormatMessageId(DBDatabase::kMsgConvert, FromUtf8(path)), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return nullptr;
    CLegacyDatabaseFile reader;
    try {
        // Only CArchiveException is swallowed here; a different exception, such as one for a file
        // that cannot be opened, goes on to the caller.
        reader.OpenOrThrow(path);
    } catch (const CArchiveException&) {
        return nullptr;  // not (or no longer) an old database: nothing to say
    }
    const CString dest = PromptForNewDatabase(*app, path);
    if (dest.empty())
        return nullptr;
    CDocumentPtr held(app->OpenDatabase(dest, kCreateFlags));
    auto* doc = held.As<DBDocument>();
    if (doc == nullptr)
        return nullptr;
    const bool mac = reader.GetMacText() != 0;
    // Takes its text by value, so the definition keeps its original characters. Titles have to be
    // converted before they are looked up, or an accented title would not match the workform that
    // already bears it.
    auto toAnsi = [mac](CString text) {
        if (mac)
            MacToAnsiString(text);
        else
            DosToAnsiString(text);
        return text;
    };

    // The user workforms: each definition of the ".BMT" file becomes the
    // workform of this version with its title, or a new one.
    CLegacyWorkformDefs defs;
    const CString defsPath = CLegacyWorkformDefs::DefinitionsPathFor(path);
    try {
        defs.Load(defsPath);
    } catch (const CException&) {
        AfxMessageBox(FormatMessageId(AFX_IDP_FAILED_TO_OPEN_DOC, FromUtf8(defsPath)), MB_OK | MB_ICONEXCLAMATION,
                      AFX_IDP_FAILED_TO_OPEN_DOC);
        // A failed load may have filled part of the object, so it is replaced by an empty one. The
        // conversion goes on: with a count of 0 the loops below do nothing, and each record with a
        // user workform gets workform 1.
        defs = CLegacyWorkformDefs();
    }
    // Slot j holds the new number for old workform 20 + j. The loops index it by definition
    // number, so the count must stay within six. The fill value 1 is the fallback workform.
    std::array<int, 6> mapped;
    mapped.fill(1);
    for (int j = 0; j < defs.GetCount(); ++j) {
        const CLegacyDefinition& def = defs.GetAt(j);
        const CString title = toAnsi(def.title);
        // A workform with the same title is reused as it stands; its fields and names are not
        // changed to those of the old definition.
        if (const CWorkform* existing = GetWorkformList().FindEntryByTitle(title)) {
            mapped[static_cast<std::size_t>(j)] = existing->GetID();
            continue;
        }
        CDocumentPtr made(app->OpenDocumentFileWithTemplate(nullptr, kOpenNoWindow | kOpenForWriting,
                                                            app->m_pWorkformTemplate));
        auto* form = made.As<CWorkformDoc>();
        if (form == nullptr)
            return nullptr;
        form->SetTitleText(title);
        // Exactly the definition's fields: a new workform's own set would
        // add fields the old one never had (field 9 among them, which would
        // offer every converted workform for the journal-title migration).
        CFieldSet fields;
        for (int n = 1; n <= 45; ++n) {
            if (!def.uses[static_cast<std::size_t>(n)])
                continue;
            form->SetFieldName(n, toAnsi(def.names[static_cast<std::size_t>(n)]));
            fields.Add(n);
        }
        form->SetUsedFields(fields);
        const CString file = GetWorkformSearchPath().MakeUniqueFileName(title, ".bwf");
        if (file.empty() || !form->SaveWorkform(file, FALSE))
            return nullptr;
        mapped[static_cast<std::size_t>(j)] = form->GetNumber();
    }

    // Mapped workforms whose field 9 may hold journal titles: every
    // definition's entry is looked at.
    CWorkformRemapTable table;
    for (int j = 0; j < defs.GetCount(); ++j) {
        const int w = mapped[static_cast<std::size_t>(j)];
        const CWorkform* form = w == 1 ? nullptr : GetWorkformList().FindEntryByID(w);
        if (form == nullptr)
            continue;
        // A workform qualifies if it already has a remap setting, or if it uses field 9 but not
        // field 10. The table is keyed by the new number, so two definitions mapped to one
        // workform share an entry.
        if (migration->GetWorkformRemapSetting(w) != 0 || (form->HasField(9) && !form->HasField(10)))
            table[static_cast<std::int16_t>(w)] = 0;
    }
    if (!RunRemapSteps(*migration, table))
        return nullptr;

    // One record document serves the whole walk, refilled and saved for each block. recordHold is
    // declared after held and is therefore released before the database.
    DBRecord* record = MakeRecordDocument(*doc);
    if (record == nullptr)
        return nullptr;
    DBRecordReference recordHold(record);
    DBDatabase& target = doc->GetDatabase();
    {
        // Progress is measured in blocks, not records, so the bar can move unevenly but needs no
        // record count beforehand.
        CProgressDlg progress(0, reader.GetBlockCount(), kCaptionConverting);
        try {
            reader.ReadFreeBlocks();
            // Declared outside the loop because its final value is tested afterwards: negative
            // means the walk reached the end, while a cancel or a failed save leaves it at the
            // current block.
            LONG block = reader.FirstRecordBlock();
            for (; block >= 0; block = reader.NextRecordBlock(block)) {
                if (!progress.Step(block))
                    break;
                reader.ReadRecord(block, *record, &defs);
                const int w = record->GetWorkformID();
                // A workform without a definition, or above the user
                // workforms, becomes 1 as a record of a missing ".BMT" does.
                if (w >= 20)
                    record->SetWorkformID(w - 20 < defs.GetCount() ? mapped[static_cast<std::size_t>(w - 20)] : 1);
                // Must follow the renumbering, because the table is keyed by the new workform
                // numbers.
                migration->RemapJournalTitleField(*record, &table);
                if (!record->Save(-1, 0))
                    break;
            }
            if (block < 0)
                progress.Step(reader.GetBlockCount());
        } catch (const CException& e) {
            // What was saved so far is committed before the message appears. An exception from
            // this commit is dropped so that the user sees the error that stopped the reading.
            try {
                target.Commit();
            } catch (const CException&) {
            }
            ReportConversionError(path, e, AFX_IDP_FAILED_TO_OPEN_DOC);
        }
        // Reached after a full walk, a cancel, a failed save and a reported error alike, so the
        // window shown next holds the records saved up to that point.
        target.Commit();
    }
    reader.Close();
    Show(*app, *doc);
    return doc;
}

void InstallDatabaseConverters(CBibrexApp& app) {
    app.m_converters.rebuildDatabase = [](const CString& path) -> CDocument* { return RebuildDatabase(path); };
    // Decided once, at this call, so a migration has to be installed beforehand. Without one the
    // callbacks are cleared explicitly, leaving no earlier converter in place; rebuilding stays
    // available because it needs no migration.
    if (GetWorkformMigration() == nullptr) {
        app.m_converters.convertOldVersion = nullptr;
        app.m_converters.isLegacyDatabase = nullptr;
        app.m_converters.convertLegacyDatabase = nullptr;
        DBDatabase::SetOldVersionConverter(nullptr);
        return;
    }
    app.m_converters.convertOldVersion = [](const CString& path, std::uint16_t kind, std::uint16_t version) {
        return ConvertOldVersionDatabase(path, kind, version);
    };
    app.m_converters.isLegacyDatabase = [](const CString& path) { return IsLegacyDatabaseFile(path) != FALSE; };
    app.m_converters.convertLegacyDatabase = [](const CString& path) -> CDocument* {
        return ConvertLegacyDatabase(path);
    };
    // Calls the copy directly instead of ConvertOldVersionDatabase, since question 5137 has been
    // answered by then and would otherwise be asked twice.
    DBDatabase::SetOldVersionConverter([](const CString& path) { CopyToNewDatabase(path, kCaptionConverting, TRUE); });
}
