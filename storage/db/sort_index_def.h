#pragma once
// DBSortIndex: one of a database's 54 sort slots, a B+-tree of sort keys
// ordered by the slot's sort definition (DBSortSpec: up to six keys of field
// code and direction, and four options), with its built flag; and
// CSortSetting, the "Custom Sort" profile value.
//
// Stored form of one slot (Serialize; 48 bytes), inside the database's
// "SORT" block, little-endian:
//
//   offset  size  field
//   0       22    the tree header (root, first leaf, last leaf, entry count,
//                 object count: int32 each; height: int16)
//   22      1     key count, 0..6
//   23      24    six keys of 4 bytes: field code (uint8), 0, ascending flag
//                 (0 or 1), 0; all six are written, also beyond the count
//   47      1     options: bit 7 empty values first, bit 6 built, bit 5
//                 first author only, bit 4 surname only, bit 3 year only;
//                 bits 0..2 zero
//
// Reading takes bytes 0 and 2 of each key and ignores bytes 1 and 3; a key
// count above 6 is read as 6. Reading a slot is all or nothing: a slot cut
// short raises CArchiveException endOfFile and leaves the slot as it was.
//
// The "Custom Sort" profile image is the same 48 bytes (its tree header is
// not used).
//
// Sort key (an entry of the tree; key and entry are the same bytes):
//
//   byte 0          L, the length of everything that follows (at most 127)
//   bytes 1..L-4    one part per sort key, each a text followed by a NUL
//   last 4 bytes    the record id, int32
//
// Worked example: record number 26 with record id 7 in slot 0 (the record
// number sort) is 0D '0' '0' '0' '0' '0' '0' '1' 'A' 00 07 00 00 00.
//
// Comparison: the parts are compared in step by the program's collation;
// the walk ends when either key has no further part. An empty part against
// a non-empty one is less when "empty values first" is on, else greater,
// whatever the direction; otherwise a descending key negates the result.
// When every compared part is equal the record ids decide, as signed
// integers, lower first.
//
// FROZEN: the layout above, the option bits and the field codes: 0 record
// number, 1..45 fields, 250 author-title, 252 workform, 253 date, 254 title,
// 255 author.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "storage/tree/btree.h"

class DBDatabase;
class DBRecord;
class DBSortCursor;

struct DBSortKeySpec {
    BYTE code = 0;
    std::int32_t ascending = 0;
    bool operator==(const DBSortKeySpec&) const = default;
};

// A sort definition: the keys and the four options (not the built flag).
struct DBSortSpec {
    static constexpr int kMaxKeys = 6;

    int keyCount = 0;
    std::array<DBSortKeySpec, kMaxKeys> keys{};
    BOOL emptyValuesFirst = TRUE;
    BOOL firstAuthorOnly = FALSE;
    BOOL surnameOnly = FALSE;
    BOOL yearOnly = FALSE;

    // Appends a key; ignored when six are in use.
    void AddSortKey(int code, bool ascending = true);
    // Same key count, same used keys and the same four options.
    bool IsSame(const DBSortSpec& other) const;
};

// The pseudo-field codes of sort keys.
inline constexpr BYTE kSortCodeRecordNumber = 0;
inline constexpr BYTE kSortCodeAuthorTitle = 250;
inline constexpr BYTE kSortCodeWorkform = 252;
inline constexpr BYTE kSortCodeDate = 253;
inline constexpr BYTE kSortCodeTitle = 254;
inline constexpr BYTE kSortCodeAuthor = 255;

inline constexpr int kSortKeyMaxLength = 128;  // length byte included
inline constexpr int kSortSlotCount = 54;
inline constexpr int kSortSlotImageSize = 48;

// The parts of a sort key by a definition and two stop lists: what a sort
// slot's keys are made of (sort_key.cpp gives the rules), shared with every
// other tree that orders records by a sort definition.
class DBSortKeyBuilder {
public:
    DBSortKeyBuilder(const DBSortSpec& spec, const CStringArray& authorStops, const CStringArray& genericStops)
        : m_spec(spec), m_authorStops(authorStops), m_genericStops(genericStops) {}

    // Each writes at most limit bytes (text and NUL) to out and returns the
    // bytes written, NUL included.
    int MakeTextKey(std::string_view text, int limit, char* out) const;
    int MakeAuthorKey(std::string_view text, int limit, char* out) const;
    int MakeNameKey(std::string_view name, int limit, char* out) const;
    int MakeDateKey(std::string_view text, int limit, char* out) const;
    // The parts of the record's key, one per sort key while more than one
    // byte of budget is left, into out (budget bytes); returns the bytes
    // written.
    int MakeKeyParts(const DBRecord& record, int budget, BYTE* out) const;

private:
    const DBSortSpec& m_spec;
    const CStringArray& m_authorStops;
    const CStringArray& m_genericStops;
};

// Compares the parts of two keys in step, part i by key i of spec: an empty
// part against a non-empty one by "empty values first" whatever the
// direction, else the collation, negated for a descending key. The parts of
// a lie in [a + 1, a + aEnd), those of b in [b + 1, b + bEnd); the walk ends
// when either has no further part. 0 when every compared part is equal.
int CompareSortKeyParts(const DBSortSpec& spec, const BYTE* a, int aEnd, const BYTE* b, int bEnd);

class DBSortIndex : public BTree {
public:
    DBSortIndex();
    // Binds the tree to its file and remembers the database.
    void Attach(BTPagedFile* file, DBDatabase* database);
    DBDatabase* GetDatabase() const { return m_pDatabase; }

    const DBSortSpec& GetSortSpec() const { return m_spec; }
    void SetSortSpec(const DBSortSpec& spec) { m_spec = spec; }
    int GetKeyCount() const { return m_spec.keyCount; }
    const DBSortKeySpec& GetKey(int i) const { return m_spec.keys.at(static_cast<std::size_t>(i)); }
    void AddSortKey(const DBSortKeySpec& key) { m_spec.AddSortKey(key.code, key.ascending != 0); }
    // Copies the definition; the built flag stays.
    void CopySortSpec(const DBSortIndex& other) {
        if (this != &other)
            m_spec = other.m_spec;
    }
    BOOL IsSameSortSpec(const DBSortIndex& other) const { return m_spec.IsSame(other.m_spec) ? TRUE : FALSE; }

    BOOL IsBuilt() const { return m_bBuilt; }
    void SetBuilt(BOOL built) { m_bBuilt = built ? TRUE : FALSE; }

    // Tree header, then the definition (the layout above).
    void Serialize(CArchive& ar) override;

    // ---- keys and upkeep -------------------------------------------------------
    // Every definition's keys can be made (kept for callers that ask).
    BOOL CanMakeSortKeys() const { return TRUE; }
    // Builds the record's key into out (kSortKeyMaxLength bytes); returns
    // its length (L + 1). The parts are made as sort_key.cpp describes.
    int MakeSortKey(const DBRecord& record, BYTE* out) const;
    // The record-number key for a number and an id.
    static int MakeRecordNumberKey(std::int32_t recordNumber, std::int32_t recordID, BYTE* out);
    // The search key of typed text (by the code of the first key only) with
    // record id 0; returns its length.
    int MakeSearchKey(std::string_view text, BYTE* out) const;

    // The part builders. Each writes at most limit bytes (text and NUL) to
    // out and returns the bytes written, NUL included.
    int MakeTextKey(std::string_view text, int limit, char* out) const;
    int MakeAuthorKey(std::string_view text, int limit, char* out) const;
    int MakeNameKey(std::string_view name, int limit, char* out) const;
    int MakeDateKey(std::string_view text, int limit, char* out) const;

    // Index upkeep for built slots. A key that should be there and is not
    // (or is there already on insert) means the slot no longer matches the
    // records, for instance after a workform was renamed or the stop lists
    // changed: the slot is emptied and marked not built, to be built again
    // when next used, and the record operation completes. Slot 0 (record
    // numbers, which the next record number comes from) stays built and
    // only notes it (NeedsRebuild).
    void AddRecord(const DBRecord& record);
    void RemoveRecord(const DBRecord& record);
    void UpdateRecord(const DBRecord& oldRecord, const DBRecord& newRecord);
    // Inserts every entry, in index order, into tree; FALSE when an insert
    // fails.
    BOOL CopyKeysTo(BTree& tree);
    // Frees every page and counts a change.
    void RemoveAllKeys();
    bool NeedsRebuild() const { return m_bNeedsRebuild; }
    void ClearNeedsRebuild() { m_bNeedsRebuild = false; }
    // Raised by every change made through this class; cursors re-seek
    // their remembered key when it moved.
    std::uint32_t GetChangeCount() const { return m_nChanges; }

    // The first-part comparison of typed text: the empty rule of
    // CompareKeys, else the collation.
    int CompareText(std::string_view a, std::string_view b) const;
    // Positions the cursor at typed text: at the first entry not less than
    // the search key; for a descending list then on over the entries whose
    // first part begins with the search part (the last of them). Copies the
    // search key to copy (kSortKeyMaxLength bytes) when given. TRUE when
    // the cursor is on an entry.
    BOOL SeekText(std::string_view text, bool ascending, DBSortCursor& cursor, BYTE* copy = nullptr);

    // The text of part 0 of a key (up to its NUL or its record id).
    static std::string_view FirstPart(const BYTE* key, int len);
    // The record id of a whole key.
    static std::int32_t KeyRecordID(const BYTE* key, int len);

    int CompareKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const override;
    int CompareScanKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const override {
        return CompareKeys(a, aLen, b, bLen);
    }
    int IsContinuation(const BYTE*, int) const override { return 0; }
    int GetEntryLength(const BYTE* entry, int avail) const override;
    int GetKeyLength(const BYTE* entry, int len) const override { return GetEntryLength(entry, len); }
    int GetDataLength(const BYTE*, int) const override { return 0; }

private:
    bool IsRecordNumberSlot() const;
    void DropForRebuild();
    const CStringArray& AuthorStops() const;
    const CStringArray& GenericStops() const;
    DBSortKeyBuilder KeyBuilder() const { return DBSortKeyBuilder(m_spec, AuthorStops(), GenericStops()); }

    DBSortSpec m_spec;
    BOOL m_bBuilt = FALSE;
    DBDatabase* m_pDatabase = nullptr;
    bool m_bNeedsRebuild = false;
    std::uint32_t m_nChanges = 0;
};

// The 48-byte image of a definition with a tree header (the profile form).
std::vector<BYTE> MakeSortSpecImage(const DBSortSpec& spec, BOOL built = FALSE);
// The definition of a complete image; false when damaged or cut short.
bool ParseSortSpecImage(const std::vector<BYTE>& image, DBSortSpec& spec);

// A sort-definition setting stored as a binary profile value. No cache.
class CSortSetting {
public:
    CSortSetting(std::string_view section, std::string_view key, DBSortSpec defaultValue)
        : m_section(section), m_key(key), m_default(defaultValue) {}

    // The stored definition; the default when nothing is stored or the image
    // is damaged or cut short.
    DBSortSpec Get() const;
    const DBSortSpec& GetDefault() const { return m_default; }
    void Write(const DBSortSpec& spec) const;

private:
    std::string_view m_section;
    std::string_view m_key;
    DBSortSpec m_default;
};

// "Database Settings" / "Custom Sort": one key, author ascending.
CSortSetting& GetCustomSortSetting();

// The definition of default slot s (0..53) of a new database; slot 7 is
// the custom sort of the settings.
DBSortSpec MakeDefaultSortSpec(int slot);

// The display name of a field code: 1..45 the standard field name, 0
// "Record Number", 250 "Author-Title", 252 "Workform", 253 "Date", 254
// "Title", 255 "Author" (strings 5201..5206); "" for any other code.
CString GetSortFieldName(int code);
// The names of the used keys joined by "/", each descending key followed by
// " (Descending)" (string 5197).
CString GetSortSpecName(const DBSortSpec& spec);

// The sort-order combo box lists the orders as Author/Title/Date,
// Author/Date/Title, Author-Title/Title/Date, Title/Date, Date/Author/Title,
// Call Number/Author/Title, Record Number, Custom. The item position of sort
// id 0..7 (-1 for any other id), and the sort id of a position (1 for no
// selection or any other position).
int SortOrderToComboPosition(int sortId);
int ComboPositionToSortOrder(int position);

struct CDatePart;
// One end of a date value packed for a sort or term key: bit 31 clear for a
// B.C. era, set otherwise; bits 16-30 the year; 12-15 the year's letter;
// with withDay also bits 8-11 the month and 0-7 the day.
DWORD PackSortDate(const CDatePart& part, bool withDay);
