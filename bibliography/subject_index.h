#pragma once
// The term index of a subject bibliography: the terms of chosen fields of a
// set of records, each with the set of records that carry it, in a B-tree
// on a temporary file of its own.
//
//   CSubjectFieldChoice choice;               // which fields give terms
//   choice.fields.Add(CSubjectFieldChoice::FieldBit(45));
//   std::unique_ptr<CSubjectTermIndex> index =
//       BuildSubjectTermIndex(database, records, choice);   // null: cancelled or failed
//   index->GetTermCount();  index->GetTree();  // terms in key order
//
// The tree is a BTStringKeyStore: key = the term key, object = a
// DBRecordSet of record ids named by the term as displayed (the form of its
// first occurrence). Keys are made by the database's own term extractors
// (storage/db/term_key.h), so author, keyword, title and journal terms sort
// and merge exactly as the database's indexes keep them:
//
//   fields               terms
//   1, 7, 16, 30         each author name (listAuthorsSeparately), else the
//                        whole text as one term
//   45                   each '/' item, always
//   12, 20, 21           the text as one date: key = the packed start date
//                        as 8 hexadecimal digits, a range followed by its
//                        packed end (era first, so B.C. dates lead; then
//                        year, letter, month, day); a text without a year
//                        is one whole-text term
//   44                   splitOtherFields: each '/' item as a whole-text
//                        term; else the call number's sort key (cut to 79)
//   any other field      splitOtherFields: each '/' item; else the whole
//                        text as one term
//   workform (code 252)  the record's workform title as whole-text terms
//
// An item that is only a stop word has an empty key: it gives no term and
// the items after it still do (as in the database's indexes). A record that
// carries a term twice is counted once.
//
// The temporary file is made with NewTempFilePath (mode 0600, this user's
// folder) and opened through the installed file system; the index removes
// it when it is destroyed, and a build that fails or is cancelled destroys
// its index. Terms are gathered in memory and written to the tree in one
// pass when the build ends (Flush), so a set that grows with every record
// is archived once; every reader of the tree sees it flushed.

#include <unordered_map>
#include <memory>
#include <string_view>
#include <vector>

#include "storage/tree/object_store.h"
#include "storage/value/field_set.h"
#include "storage/value/record_set.h"

class BTPagedFile;
class DBDatabase;
class DBRecord;

// The field code that stands for the record's workform name.
inline constexpr BYTE kSubjectWorkformCode = 252;
// The progress caption of the index build.
inline constexpr UINT kCaptionBuildingSubjectTerms = 5193;

// The fields a term index is built from. Bit 1 of fields stands for the
// workform name, bit k + 1 for field k (k = 1..45); bit 0 is never set.
struct CSubjectFieldChoice {
    static constexpr int kWorkformBit = 1;
    static constexpr int FieldBit(int field) { return field + 1; }

    CFieldSet fields;
    BOOL listAuthorsSeparately = TRUE;
    BOOL splitOtherFields = FALSE;

    // The codes to read, in bit order, ended by 0: 252 for the workform
    // name, else the field number.
    std::vector<BYTE> GetFieldCodes() const;
};

class CSubjectTermIndex {
public:
    // A new, empty index on a new temporary file. Throws CFileException
    // (with the path) when the file cannot be made or opened.
    explicit CSubjectTermIndex(DBDatabase* database);
    // Closes the file without writing and removes it.
    ~CSubjectTermIndex();
    CSubjectTermIndex(const CSubjectTermIndex&) = delete;
    CSubjectTermIndex& operator=(const CSubjectTermIndex&) = delete;

    // The codes ExtractTerms reads (ended by 0); not owned, used only while
    // the index is filled.
    void SetFieldCodes(const BYTE* codes) { m_pFieldCodes = codes; }
    // Adds the terms of one record from the fields of SetFieldCodes.
    void ExtractTerms(const DBRecord& record, BOOL listAuthorsSeparately, BOOL splitOtherFields);
    // Adds id to the set of key (made, named by display, when it is new).
    // An empty key adds nothing.
    void AddTerm(LONG id, const CString& key, const CString& display);
    void AddDateTerm(LONG id, std::string_view text);
    void AddCallNumberTerm(LONG id, std::string_view text);

    // Writes the gathered sets to the tree. Write errors throw.
    void Flush();
    // The tree (flushed), its number of terms.
    BTStringKeyStore& GetTree();
    LONG GetTermCount();
    // The record set of the term with ordinal n (0 = first in key order);
    // FALSE when there is none.
    BOOL GetTerm(LONG ordinal, DBRecordSet& term);
    const CString& GetFilePath() const { return m_path; }

private:
    void AddItems(LONG id, std::string_view text, bool (*extractor)(DBDatabase*, std::string_view, std::size_t&,
                                                                     CString&, CString&));
    void AddWholeText(LONG id, std::string_view text);

    const BYTE* m_pFieldCodes = nullptr;
    BTStringKeyStore m_tree;
    std::unique_ptr<BTPagedFile> m_pFile;
    CString m_path;
    DBDatabase* m_pDatabase;
    // Terms gathered since the last Flush, by key: the display form of the
    // first occurrence and the record ids in the order added.
    struct Pending {
        CString display;
        std::vector<int> ids;
    };
    std::unordered_map<CString, Pending> m_pending;
};

// Builds the index of the records of a set (each loaded from database) for
// a field choice under a progress window (caption 5193). Returns null when
// the build was cancelled or failed: a failure (the temporary file not made,
// a write of the index failing) is reported, and the index and its file are
// gone either way. A record that does not load asks whether to go on, as in
// every pass over the database.
std::unique_ptr<CSubjectTermIndex> BuildSubjectTermIndex(DBDatabase& database, const DBRecordSet& records,
                                                         const CSubjectFieldChoice& choice);
