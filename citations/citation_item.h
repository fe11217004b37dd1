#pragma once
// One citation of a word-processor document and its options.
//
//   CCitationOptions    the options of one citation: the texts printed
//                       before and after it, hide author, hide all
//   CCitationItem       the record a citation names (database document and
//                       record id), the number and letter a citing run gives
//                       it, whether it joins the citation before it, and
//                       its options
//   CCitationItemArray  the citations of a document in document order
//
// Groups: a run of citations in which every citation after the first has
// its joined flag set stands for one in-text citation, such as
// "(Smith 1990; Jones 1991)". The joined flag of the array's first citation
// is never looked at. CitationGroupSize gives the length of the group that
// starts at an index.
//
// Items hold the database document without a reference: whoever owns the
// array keeps the documents open while the items are used. Items are never
// archived; where a run needs a database in a key or a file it uses the
// database's ordinal (CCitationDatabases), never an address.

#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/types.h"

class DBDocument;

class CCitationOptions : public CObject {
public:
    CCitationOptions() = default;
    CCitationOptions(const CCitationOptions&) = default;
    CCitationOptions& operator=(const CCitationOptions&) = default;

    bool operator==(const CCitationOptions& other) const {
        return m_strPreceding == other.m_strPreceding && m_strFollowing == other.m_strFollowing &&
               m_bHideAuthor == other.m_bHideAuthor && m_bHideAll == other.m_bHideAll;
    }

    CString m_strPreceding;  // printed before the citation
    CString m_strFollowing;  // printed after the citation
    int m_bHideAuthor = 0;   // formatted without its author part
    int m_bHideAll = 0;      // no in-text output; the record is still listed
};

class CCitationItem : public CObject {
public:
    CCitationItem() = default;
    // Minimum names and the letter index start at 0.
    CCitationItem(DBDocument* database, std::int32_t recordId, std::int32_t referenceNumber, BOOL joined,
                  const CCitationOptions& options)
        : m_pDatabase(database),
          m_nRecordID(recordId),
          m_nReferenceNumber(referenceNumber),
          m_bJoined(joined ? TRUE : FALSE),
          m_options(options) {}
    CCitationItem(const CCitationItem&) = default;
    CCitationItem& operator=(const CCitationItem&) = default;

    DBDocument* m_pDatabase = nullptr;  // not held
    std::int32_t m_nRecordID = 0;       // internal id, not the record number
    std::int32_t m_nReferenceNumber = 0;  // entry in the reference list; 0 until a run assigns it
    BOOL m_bJoined = FALSE;             // part of the in-text citation before it
    std::int32_t m_nMinimumNames = 0;   // least names the author element lists
    std::int32_t m_nLetterIndex = 0;    // 0 none; n > 0 the n-th year letter
    CCitationOptions m_options;
};

using CCitationItemArray = std::vector<CCitationItem>;

// The number of citations in the group that starts at first: first itself
// and every following citation whose joined flag is set. 0 when first is
// outside the array.
int CitationGroupSize(const CCitationItemArray& citations, int first);

// The databases of a run, numbered 1, 2, ... in the order of their first
// citation: the small number that stands for a database in sort entries and
// keys of a run.
class CCitationDatabases {
public:
    explicit CCitationDatabases(const CCitationItemArray& citations);
    // The ordinal of database; 0 for a database no citation names.
    std::uint32_t OrdinalOf(const DBDocument* database) const;
    // The database of ordinal; nullptr when there is none.
    DBDocument* DatabaseOf(std::uint32_t ordinal) const;
    int GetCount() const { return static_cast<int>(m_databases.size()); }

private:
    std::vector<DBDocument*> m_databases;
};
