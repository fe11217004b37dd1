#pragma once
// CWorkform: a record type (a number, a title such as "Journal, Article",
// and for each of the 45 fields the name records of that type show, or
// "---" when the type does not use the field), and CWorkformList, the one
// list of workforms the whole program consults.
//
// The archive form of a workform (CWorkform::Serialize), the image in which
// workforms are handed to automation clients. Little-endian:
//
//   order  size  field
//   1      2     workform number, int16
//   2      2     L = title length + 1 (the NUL), uint16; at most 32
//   3      L     the title bytes and a NUL
//   4      2     B = the sum over the 45 names of (name length + 1), uint16
//   5      B     the names block: the names of fields 1..45, each followed
//                by a NUL, in field order
//
// Worked example: workform 3 titled "Ab" whose 45 names are all "x" is
//   03 00 | 03 00 'A' 'b' 00 | 5A 00 | 'x' 00 'x' 00 ... (45 times)
//
// Reading refuses (CArchiveException endOfFile, nothing of the workform
// changed) a title length of 0 or above 32, a title without its NUL at the
// end, a block that runs past the bytes left, and a block that does not hold
// exactly 45 NUL-terminated names.
//
// FROZEN: the layout above and the meaning of the numbers: 0..19 are the
// standard workforms (shown as "A".."T"), -1 is the built-in "<Default>".

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "storage/value/field_set.h"

inline constexpr int kWorkformFieldCount = 45;
inline constexpr int kWorkformTitleBytes = 32;  // with the NUL
inline constexpr std::int16_t kDefaultWorkformID = -1;
inline constexpr char kUnusedFieldName[] = "---";
inline constexpr char kDefaultWorkformTitle[] = "<Default>";

// The 45 standard field names (fields 1..45), the built-in workform's.
extern const std::array<std::string_view, kWorkformFieldCount> kStandardFieldNames;

using CWorkformNames = std::array<CString, kWorkformFieldCount>;

// The 45 standard names as strings.
CWorkformNames StandardFieldNames();

// What a workform document gives the list: title, number, used fields and
// the names it keeps for all 45 fields, and its file.
struct CWorkformDefinition {
    CString title;
    std::int16_t number = 0;
    CFieldSet fields;
    CWorkformNames names;
    CString path;
};

class CWorkform : public CObject {
    DECLARE_SERIAL(CWorkform)

public:
    // An empty workform (number 0, no title, every field "---").
    CWorkform();
    // From 45 names; an empty name is stored as "---".
    CWorkform(std::string_view title, std::int16_t number, const CWorkformNames& names, const CString& path);
    // From a field set and 45 names; fields outside the set become "---".
    CWorkform(std::string_view title, std::int16_t number, const CFieldSet& fields, const CWorkformNames& names,
              const CString& path);
    explicit CWorkform(const CWorkformDefinition& definition);

    // The name of field n (1..45); "" for any other n.
    const CString& GetFieldName(int n) const;
    const CString& GetTitle() const { return m_title; }
    std::int16_t GetID() const { return m_number; }
    const CString& GetPathName() const { return m_path; }
    // TRUE when field n (1..45) is used: its name is not "---".
    BOOL HasField(int n) const;
    // The used field numbers in ascending order, then a 0 byte (46 bytes).
    void GetFieldNumbers(BYTE (&buffer)[kWorkformFieldCount + 1]) const;
    CFieldSet GetFieldSet() const;
    // One line "(%02d) %s" per field 1..45 with its name (the window layer
    // fills list and combo boxes with these).
    CStringArray GetFieldListLines() const;

    void Serialize(CArchive& ar) override;

private:
    void SetTitleCut(std::string_view title);

    CString m_title;  // at most 31 characters
    std::int16_t m_number = 0;
    CWorkformNames m_names;
    CString m_path;
};

class CWorkformList {
public:
    CWorkformList();
    CWorkformList(const CWorkformList&) = delete;
    CWorkformList& operator=(const CWorkformList&) = delete;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const CWorkform& GetAt(int index) const { return *m_entries.at(static_cast<std::size_t>(index)); }

    const CWorkform& GetDefault() const { return m_default; }
    // The first workform with that number (compared as 16-bit), else the
    // built-in one.
    const CWorkform& FindByID(int number) const;
    // The first workform whose title equals title ignoring case, else the
    // built-in one.
    const CWorkform& FindByTitle(std::string_view title) const;
    // nullptr instead of the built-in workform when nothing matches.
    const CWorkform* FindEntryByID(int number) const;
    const CWorkform* FindEntryByTitle(std::string_view title) const;
    CString GetTitleByID(int number) const;
    // "A".."T" for 0..19; else the title of that workform, or "<Default>".
    CString GetDisplayName(int number) const;
    // A single letter a..t / A..T gives 0..19; else the number of the first
    // workform with that title (any case); -1 when none.
    int FindIDByName(std::string_view text) const;
    // Every title in list order (the built-in one is not among them).
    CStringArray GetTitles() const;
    BOOL IsDefined(int number) const;

    // Appends a workform built from the definition unless one with its
    // number is in the list (the first one loaded wins). TRUE when added.
    BOOL AddFromDefinition(const CWorkformDefinition& definition);
    // Replaces the workform with the definition's number in place, else
    // appends it.
    void UpdateFromDefinition(const CWorkformDefinition& definition);
    // A number for a new workform: never one in the list, never a reserved
    // number (-1, 0..25, 17762, 21426), never one handed out before by this
    // list. The generator is seeded once.
    std::int16_t GenerateUniqueID();
    // TRUE when the reserved number is one the standard set or the previous
    // version's files use.
    static bool IsReservedNumber(int number);

    BOOL NeedsJournalTitleMapping(int number) const;
    BOOL NeedsMonographicAuthorMapping(int number) const;
    static int GetMonographicAuthorField() { return 7; }

    // Loads every ".bwf" file (extension in any case) of folder, in name
    // order, with AddFromDefinition. Damaged or foreign files are skipped and
    // their paths appended to pSkipped when given. Returns the number added.
    int LoadFolder(const CString& folder, CStringArray* pSkipped = nullptr);
    // Empties the list (tests, program exit).
    void RemoveAll();

private:
    std::vector<std::unique_ptr<CWorkform>> m_entries;
    CWorkform m_default;
    std::mt19937 m_random;
    bool m_bSeeded = false;
    std::set<int> m_issued;
};

// The program's one workform list.
CWorkformList& GetWorkformList();

// The folder beside the program that holds its standard workforms (the
// first folder the program lists workforms from; bxdb loads it).
inline constexpr const char* kProgramWorkformFolder = "Forms";
