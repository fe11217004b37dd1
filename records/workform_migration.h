#pragma once
// The workform steps of converting a database of an earlier version: what
// the interchange module does when such a database is copied (the paged
// kind, CopyToNewDatabase) or read (the non-paged kind,
// ConvertLegacyDatabase). The conversions call them in this order:
//
//   CopyToNewDatabase                 ConvertLegacyDatabase
//   ImportPreviousVersionWorkforms    (workforms made from ".BMT")
//   CollectRemapWorkforms             the mapped workforms entered
//   when the table is not empty:      when the table is not empty:
//     LoadWorkformRemapSettings         LoadWorkformRemapSettings
//     RunUpdateJournalFieldsDialog      RunUpdateJournalFieldsDialog
//     SaveWorkformRemapSettings         SaveWorkformRemapSettings
//     UpdateRemappedWorkforms           UpdateRemappedWorkforms
//   per record: RemapJournalTitleField per record: RemapJournalTitleField
//
// Until an implementation is installed (SetWorkformMigration), the
// conversions are not offered: the program's converters stay empty and a
// database of an earlier version is refused as before.

#include <cstdint>
#include <map>

#include "platform/core/types.h"

class DBRecord;

// Workform number -> flag (non-zero: its field 9 holds journal titles and
// moves to field 10).
using CWorkformRemapTable = std::map<std::int16_t, int>;

class IWorkformMigration {
public:
    virtual ~IWorkformMigration() = default;
    // The database about to be converted (its folder is one place the
    // previous version's settings are looked for).
    virtual void SetSourceDatabase(const CString& /*path*/) {}
    // Brings the previous version's workform files over; FALSE ends the
    // conversion.
    virtual BOOL ImportPreviousVersionWorkforms() = 0;
    // Enters the user workforms that are candidates (flag 0).
    virtual void CollectRemapWorkforms(CWorkformRemapTable& table) = 0;
    // The user's stored choice for one workform ("User-Defined Workform
    // Remap"), 0 when none.
    virtual int GetWorkformRemapSetting(int workform) = 0;
    virtual void LoadWorkformRemapSettings(CWorkformRemapTable& table) = 0;
    // The "Update Journal Title Fields" dialog: IDOK, or what else ended it.
    virtual int RunUpdateJournalFieldsDialog(CWorkformRemapTable& table) = 0;
    virtual void SaveWorkformRemapSettings(const CWorkformRemapTable& table) = 0;
    virtual void UpdateRemappedWorkforms(const CWorkformRemapTable& table) = 0;
    // The journal-title field migration of one record being converted.
    virtual void RemapJournalTitleField(DBRecord& record, const CWorkformRemapTable* table) = 0;
};

// The installed migration (null: none); returns the one before.
IWorkformMigration* SetWorkformMigration(IWorkformMigration* migration);
IWorkformMigration* GetWorkformMigration();
