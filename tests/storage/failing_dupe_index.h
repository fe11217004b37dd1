#pragma once
// A duplicate index that wraps the database's own and fails on demand once
// its own upkeep is done: the duplicate index is the last index a record
// change updates, so every other index (and, for an add, the record store)
// has changed by then. Tests of a record change that fails use it.

#include "platform/core/file.h"
#include "storage/db/db_database.h"

namespace bxtest {

class FailingDupeIndex : public DBDuplicateIndex {
public:
    // path: the file the thrown CFileException names.
    FailingDupeIndex(DBDuplicateIndex* inner, CString path) : m_inner(inner), m_path(std::move(path)) {}
    void AddRecord(const DBRecord& record) override {
        m_inner->AddRecord(record);
        MaybeFail();
    }
    void UpdateRecord(const DBRecord& oldRecord, const DBRecord& newRecord) override {
        m_inner->UpdateRecord(oldRecord, newRecord);
        MaybeFail();
    }
    void RemoveRecord(const DBRecord& record) override {
        m_inner->RemoveRecord(record);
        MaybeFail();
    }
    void RemoveAll() override { m_inner->RemoveAll(); }
    BOOL IsDuplicate(const DBRecord& record) override { return m_inner->IsDuplicate(record); }

    bool fail = false;

private:
    void MaybeFail() const {
        if (fail)
            throw CFileException(CFileException::hardIO, EIO, m_path);
    }
    DBDuplicateIndex* m_inner;
    CString m_path;
};

}  // namespace bxtest
