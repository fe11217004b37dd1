#pragma once
// DBRecordView: a record as the search's tests read it (its field texts, its
// number, id and workform, its database): either a loaded DBRecord, or the
// stored record image (db_record.h) read without decoding it.
//
// An image view decodes nothing: Parse walks the field entries once, each
// entry's text located by its length form and its style runs skipped by
// theirs, and notes where each text lies; FieldText then hands out a view of
// those bytes. Nothing is allocated per field and no styled string is
// built, so a search that tests one field of a few thousand records pays
// for reading each image and one walk over its entries, not for decoding
// 45 styled fields.
//
// The image view accepts the images DBRecord::Serialize reads, both forms;
// the texts it gives are the ones Serialize would load (cut at their first
// NUL). An image it cannot read this way (a text length form other than
// the 1-, 3- and 7-byte ones, a damaged entry) makes Parse return false,
// and the caller loads the record whole, which reports the damage as a
// load always has.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/types.h"

class DBDatabase;
class DBRecord;

class DBRecordView {
public:
    // A view of a loaded record (every test of the search language takes
    // one: a DBRecord converts).
    DBRecordView(const DBRecord& record);  // NOLINT: implicit on purpose
    // An empty image view; Parse fills it.
    DBRecordView() = default;

    // Makes this an image view of image for the record id of database. The
    // bytes must stay unchanged while the view is used. False when the
    // image does not read as a record image by the rules above.
    bool Parse(const std::vector<BYTE>& image, LONG id, DBDatabase* database);

    // The text of field n (1..45); "" for any other n and for a field the
    // record does not hold.
    std::string_view FieldText(int n) const;
    bool IsFieldEmpty(int n) const { return FieldText(n).empty(); }
    LONG GetRecordNumber() const;
    LONG GetRecordID() const;
    std::int16_t GetWorkformID() const;
    DBDatabase* GetDatabase() const;

private:
    const DBRecord* m_pRecord = nullptr;
    const BYTE* m_pImage = nullptr;
    DBDatabase* m_pDatabase = nullptr;
    LONG m_nRecordID = -1;
    LONG m_nRecordNumber = -1;
    std::int16_t m_nWorkform = -1;
    // Where each field's text lies in the image (offset, length; 0 length
    // for a field the image does not hold).
    std::array<std::uint32_t, 45> m_textAt{};
    std::array<std::uint32_t, 45> m_textLength{};
};
