/*
 * Reads databases of the old block layouts, versions 12 to 14 and 20, and turns their records into
 * DBRecord objects. OpenOrThrow identifies the file from its header; FirstRecordBlock and
 * NextRecordBlock then scan for blocks that start a record, and ReadRecord joins the chain of such
 * a block and hands the bytes to ConvertLegacyRecord. For versions before 20, ReadFreeBlocks must
 * run between opening and scanning, because the scan consults the free map it fills. The workform
 * definitions tell which fields a user-defined workform has, which is needed to place the text
 * styles.
 */
#include "storage/db/legacy_database.h"

#include <algorithm>
#include <unordered_set>

#include "base/path_parts.h"
#include "platform/core/exceptions.h"
#include "platform/core/file_system.h"
#include "storage/db/db_record.h"
#include "storage/db/legacy_database_format.h"
#include "storage/value/text_utils.h"

using namespace legacydb;

namespace {

// The bytes are widened to DWORD before the shifts, so a top byte of 0x80 or more does not shift
// into the sign bit of an int.
std::int32_t I32LE(const BYTE* p) {
    return static_cast<std::int32_t>(DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24);
}
WORD U16LE(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
// Both byte orders occur in one file: the bytes 01 02 are 258 here and 513 in U16LE. The style
// table and the record numbers before version 20 are big-endian; block links and version 20 record
// numbers are little-endian.
WORD U16BE(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }
std::int16_t I16BE(const BYTE* p) { return static_cast<std::int16_t>(U16BE(p)); }
std::int32_t I32BE(const BYTE* p) {
    return static_cast<std::int32_t>(DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | DWORD(p[3]));
}

// Folds only A to Z and compares all other bytes exactly, so the result does not depend on a
// locale.
bool EqualNoCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(x) == lower(y);
           });
}

CString TrimSpaces(CString s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Reads up to n bytes at offset; the count read.
UINT ReadAt(CFile& file, std::uint64_t offset, BYTE* buffer, UINT n) {
    file.Seek(static_cast<LONGLONG>(offset), CFile::begin);
    UINT got = 0;
    // Read may deliver less than was asked for, so it is repeated until it returns 0 at the end of
    // the file. A short count is no error here; ReadExactAt makes it one.
    while (got < n) {
        const UINT r = file.Read(buffer + got, n - got);
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

// A face that holds from position start up to the start of the next item. Positions run on across
// the fields of a record.
struct StyleItem {
    std::int32_t start;
    BYTE face;
};

// The bold, italic and underline bits pass through unchanged, so their face and style constants
// must have equal values. Superscript wins when both it and subscript are set.
std::uint16_t FlagsOfFace(BYTE face) {
    std::uint16_t flags = face & (kFaceBold | kFaceItalic | kFaceUnderline);
    if (face & kFaceSuperscript)
        flags |= kStyleSuperscript;
    else if (face & kFaceSubscript)
        flags |= kStyleSubscript;
    return flags;
}

// The style table that starts at data[at]; false when there is none or it
// is not to be used.
bool ReadStyleTable(const std::vector<BYTE>& data, std::size_t at, std::vector<StyleItem>& items) {
    // The offset may lie past the end, as it does when the caller found no table; that counts as
    // no bytes left.
    const std::size_t left = at <= data.size() ? data.size() - at : 0;
    if (left < 4)
        return false;
    const BYTE* p = data.data() + at;
    if (p[0] == 0xFE && p[1] == 0xFE && p[2] == 0xFE && p[3] == 0xFE)
        return false;
    // This is the high byte of the count, so a count of 32768 or more, negative as a signed 16-bit
    // number, is refused.
    if (left < 6 || p[4] >= 0x80)
        return false;
    std::size_t n = U16BE(p + 4);
    if (n == 0)
        return false;
    // The count is bounded by the bytes that follow it.
    n = std::min(n, (left - 6) / kStyleItemSize);
    if (n == 0)
        return false;
    items.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const BYTE* it = p + 6 + i * kStyleItemSize;
        const std::int32_t start = I32BE(it);
        const std::int16_t height = I16BE(it + 4);
        const std::int16_t ascent = I16BE(it + 6);
        const BYTE face = it[10];
        const BYTE zero = it[11];
        const std::int16_t size = I16BE(it + 12);
        // One implausible item rejects the whole table. The list may then be partly filled, so the
        // caller must use it only when the result is true.
        if (height < ascent || (face & kFaceForbidden) != 0 || zero != 0 || size > 255)
            return false;
        items.push_back({start, face});
    }
    // ApplyStyleItems begins with the first item unchecked, so that item must cover position 0. If
    // the first start is 5, the inserted plain item covers positions 0 to 4.
    if (items.front().start != 0)
        items.insert(items.begin(), StyleItem{0, 0});
    // An item whose start does not pass every start before it covers
    // nothing: only rising starts are kept.
    std::vector<StyleItem> rising;
    // Starts of 0, 10, 5, 12 become 0, 10, 12. Of two items with the same start the first is kept.
    for (const StyleItem& item : items)
        if (rising.empty() || item.start > rising.back().start)
            rising.push_back(item);
    items = std::move(rising);
    return true;
}

// Runs over the field's text from the style items (starts rising), for the
// positions [pos, pos + length). k is the item in force, moved on as the
// positions go.
void ApplyStyleItems(CStyledString& field, long pos, const std::vector<StyleItem>& items, std::size_t& k) {
    const CString text = field.GetText();
    CStyledString styled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With item starts 0 and 4 and a field at position 3, the text "abc" takes its first
        // character from item 0 and the others from item 1. Since k only moves forward and is
        // shared between calls, the fields must come in rising position.
        const long p = pos + static_cast<long>(i);
        while (k + 1 < items.size() && items[k + 1].start <= p) ++k;
        styled.AppendRun(text.data() + i, 1, CStyleRun(FlagsOfFace(items[k].face), 0, "", 1));
    }
    field = styled;
}

// Each toggle character switches underlining and is itself dropped: with '_' as toggle, "a_b_c"
// becomes "abc" with only the b underlined. Text without a toggle leaves the field untouched.
void ApplyToggle(CStyledString& field, char toggle) {
    const CString text = field.GetText();
    if (text.find(toggle) == CString::npos)
        return;
    CStyledString out;
    bool underline = false;
    std::size_t begin = 0;
    // Runs one step past the last character, so that the stretch after the last toggle is written
    // too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != toggle)
            continue;
        if (i > begin)
            out.AppendRun(text.data() + begin, static_cast<int>(i - begin),
                          CStyleRun(underline ? kStyleUnderline : 0, 0, "", 0));
        underline = !underline;
        begin = i + 1;
    }
    field = out;
}

// Converts byte for byte, so the text keeps its length and the style runs still fit. The result is
// built apart because text and runs are references into the field.
void ConvertText(CStyledString& field, bool mac) {
    const CString& text = field.GetText();
    const CStyleRunArray& runs = field.GetRuns();
    CStyledString out;
    int run = 0;
    int inRun = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Moves past used-up runs and runs of length 0. Characters beyond the last run get a
        // default style.
        while (run < runs.GetSize() && inRun >= runs[run].length) {
            ++run;
            inRun = 0;
        }
        CStyleRun style = run < runs.GetSize() ? runs[run] : CStyleRun();
        ++inRun;
        const auto c = static_cast<unsigned char>(text[i]);
        char written = static_cast<char>(mac ? MacToAnsiChar(c) : DosToAnsiChar(c));
        // Some DOS characters are written as a code of the symbol font instead; the run keeps its
        // flags and point size and changes only the face.
        if (!mac) {
            for (const SymbolChar& s : kSymbolChars) {
                if (s.dos == c) {
                    written = static_cast<char>(s.symbol);
                    style = CStyleRun(style.flags, style.pointSize, kSymbolFace, 1);
                    break;
                }
            }
        }
        // The style was copied from a run with its full length, but it is appended for a single
        // character.
        style.length = 1;
        out.AppendRun(&written, 1, style);
    }
    field = out;
}

}  // namespace

// ---- workform definitions ------------------------------------------------------------

CString CLegacyWorkformDefs::DefinitionsPathFor(const CString& databasePath) {
    // Looks for the definitions file beside the database without regard to case, since the file
    // system may distinguish it: for "refs.dat" a file "refs.bmt" matches "refs.BMT".
    CPathParts parts(databasePath);
    const CString folder = parts.GetFolder();
    const CString wanted = parts.m_name + ".BMT";
    CStringArray names;
    if (GetFileSystem().ListFolder(folder.empty() ? CString(".") : folder, names) == 0) {
        // Sorted so that the choice does not depend on the listing order when several names differ
        // only in case.
        std::sort(names.begin(), names.end());
        for (const CString& n : names)
            if (EqualNoCase(n, wanted))
                return parts.m_drive + parts.m_dir + n;
    }
    // Without a match the expected name is returned, so a later Load fails with an error that
    // names it.
    return parts.m_drive + parts.m_dir + wanted;
}

void CLegacyWorkformDefs::Load(const CString& path) {
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        error.m_strFileName = path;
        throw error;
    }
    const ULONGLONG length = file.GetLength();
    // One leading block plus the largest number of definitions; anything beyond is not read.
    const auto want = static_cast<UINT>(std::min<ULONGLONG>(length, kDefinitionSize * (kMaxDefinitions + 1)));
    std::vector<BYTE> bytes(want);
    bytes.resize(ReadAt(file, 0, bytes.data(), want));
    LoadFromBytes(bytes, path);
}

void CLegacyWorkformDefs::LoadFromBytes(const std::vector<BYTE>& bytes, const CString& path) {
    m_defs.clear();
    // A file of exactly one block is accepted and gives no definitions. After this throw the list
    // is empty, as it was cleared first.
    if (bytes.size() < static_cast<std::size_t>(kDefinitionSize))
        CArchiveException::Throw(CArchiveException::endOfFile, path);
    for (int j = 0; j < kMaxDefinitions; ++j) {
        // The first block is skipped, so definition j lies in block j + 1 and belongs to workform
        // kFirstUserWorkform + j. A cut-off last block is ignored.
        const std::size_t at = static_cast<std::size_t>(kDefinitionSize) * (j + 1);
        if (at + kDefinitionSize > bytes.size())
            break;
        const BYTE* d = bytes.data() + at;
        CLegacyDefinition def;
        for (int n = 1; n <= kFieldCount; ++n) {
            const BYTE* slot = d + (n - 1) * kNameSlot;
            // Names are stored with a length byte in front; it is capped so that a wrong length
            // cannot reach beyond the slot's text.
            const int len = std::min<int>(slot[0], kMaxNameLength);
            def.names[static_cast<std::size_t>(n)] = TrimSpaces(CString(reinterpret_cast<const char*>(slot + 1), len));
            // Field n has bit n + 3, counted from the lowest bit of the first byte: field 1 is bit
            // 4 of byte 0, field 5 is bit 0 of byte 1.
            def.uses[static_cast<std::size_t>(n)] = (d[kFieldBitsOffset + ((n + 3) >> 3)] >> ((n + 3) & 7)) & 1;
        }
        const int tlen = std::min<int>(d[kTitleOffset], kMaxTitleLength);
        def.title = TrimSpaces(CString(reinterpret_cast<const char*>(d + kTitleOffset + 1), tlen));
        m_defs.push_back(std::move(def));
    }
}

bool LegacyWorkformUsesField(int w, int n, const CLegacyWorkformDefs* defs) {
    if (n < 1 || n > kFieldCount || w < 0)
        return false;
    // The standard sets are indexed by n itself, without the offset of 3 used in the definitions
    // file: field 10 is bit 2 of byte 1.
    if (w < kFirstUserWorkform)
        return (kStandardFieldSets[static_cast<std::size_t>(w)][static_cast<std::size_t>(n >> 3)] >> (n & 7)) & 1;
    const int j = w - kFirstUserWorkform;
    return defs != nullptr && j < defs->GetCount() && defs->GetAt(j).uses[static_cast<std::size_t>(n)];
}

// ---- identification ------------------------------------------------------------------

CLegacyIdentity IdentifyLegacyDatabase(const BYTE* h, std::size_t n) {
    // Version 0 stands for "not an old database"; every return before a version is set relies on
    // it.
    CLegacyIdentity id;
    if (n < static_cast<std::size_t>(kHeaderBytes))
        return id;
    // A current paged file is never an old database.
    if (I32LE(h) == kMagic1 && I32LE(h + 4) == kMagic2)
        return id;
    // Here the two magic numbers sit two bytes further on, behind a mark and a version byte. A
    // version other than 20 in this layout stays unidentified.
    if (h[0] == kPagedStyleMark && I32LE(h + 2) == kMagic1 && I32LE(h + 6) == kMagic2) {
        if (h[1] == 20) {
            id.version = 20;
            id.macText = h[kV20TextFlagOffset];
        }
        return id;
    }
    const BYTE v = h[kVersionOffset];
    if (v == 14 || v == 13) {
        id.version = v;
        id.macText = h[kTextFlagOffset];
        // A toggle character applies to DOS text only; Mac text has a style table instead.
        id.toggle = id.macText ? 0 : h[kToggleOffset];
    } else if (h[kV12MarkOffset] == 7 && h[kV12ZeroOffset] == 0) {
        // Version 12 is recognized by two marker bytes alone, so it is tried after the layouts
        // that state their version.
        id.version = 12;
        id.toggle = h[kV12ToggleOffset];
    }
    return id;
}

// The extension is tested before the file is opened, so other files are turned away untouched. A
// file that cannot be opened throws, whereas one too short for a header gives FALSE.
BOOL IsLegacyDatabaseFile(const CString& path) {
    const CString ext = CPathParts(path).m_ext;
    if (!ext.empty() && !EqualNoCase(ext, ".dat"))
        return FALSE;
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareExclusive, &error)) {
        error.m_strFileName = path;
        throw error;
    }
    std::vector<BYTE> head(kHeaderBytes);
    if (ReadAt(file, 0, head.data(), kHeaderBytes) < static_cast<UINT>(kHeaderBytes))
        return FALSE;
    return IdentifyLegacyDatabase(head.data(), head.size()).version != 0 ? TRUE : FALSE;
}

// ---- the reader ----------------------------------------------------------------------

CLegacyDatabaseFile::~CLegacyDatabaseFile() {
    // An exception that left a destructor would end the program, so a failure to close is dropped
    // here.
    try {
        Close();
    } catch (const CException&) {
    }
}

void CLegacyDatabaseFile::ThrowDamage() const { CFileException::Throw(CFileException::endOfFile, m_path); }

void CLegacyDatabaseFile::ReadExactAt(std::uint64_t offset, BYTE* buffer, UINT n) {
    if (ReadAt(*this, offset, buffer, n) < n)
        ThrowDamage();
}

void CLegacyDatabaseFile::OpenOrThrow(const CString& path) {
    m_path = path;
    CFileException error;
    if (!Open(path, CFile::modeRead | CFile::shareExclusive, &error)) {
        error.m_strFileName = path;
        throw error;
    }
    m_head.assign(kHeaderBytes, 0);
    const UINT got = ReadAt(*this, 0, m_head.data(), kHeaderBytes);
    const CLegacyIdentity id = IdentifyLegacyDatabase(m_head.data(), got);
    // Closed before the throw, so that a refused file does not stay open and locked.
    if (id.version == 0) {
        Close();
        CArchiveException::Throw(CArchiveException::endOfFile, path);
    }
    m_version = id.version;
    m_macText = id.macText;
    m_toggle = id.toggle;
    m_block0.assign(m_head.begin(), m_head.begin() + kBlockSize);
    // Counts whole blocks only, so a partial block at the end is out of reach, and caps the count
    // to fit a LONG.
    m_blocks = static_cast<LONG>(std::min<ULONGLONG>(GetLength() / kBlockSize, 0x7FFFFFFF));
    m_free.clear();
    // Sizes the map with no block marked free; ReadFreeBlocks fills it in a separate call.
    m_freeMap.assign(static_cast<std::size_t>(m_blocks), false);
}

void CLegacyDatabaseFile::Close() {
    m_head.clear();
    m_block0.clear();
    if (IsOpen())
        CFile::Close();
}

// Follows the list of free blocks from the link in block 0 until a link of 0: links 7, then 3,
// then 0 give the list 7, 3. It starts from the copy of block 0, which Close empties, so the file
// must be open. For version 20 the map stays without marks.
void CLegacyDatabaseFile::ReadFreeBlocks() {
    m_free.clear();
    m_freeMap.assign(static_cast<std::size_t>(m_blocks), false);
    if (m_version == 20)
        return;
    std::vector<bool> seen(static_cast<std::size_t>(m_blocks), false);
    DWORD next = U16LE(m_block0.data() + kBlockNextOffset);
    while (next != 0) {
        // A link beyond the file or back to a block already visited counts as damage; without the
        // second test a ring would loop forever.
        if (next >= static_cast<DWORD>(m_blocks) || seen[next])
            ThrowDamage();
        seen[next] = true;
        m_free.push_back(next);
        m_freeMap[next] = true;
        BYTE link[2];
        ReadExactAt(std::uint64_t{next} * kBlockSize + kBlockNextOffset, link, 2);
        next = U16LE(link);
    }
}

bool CLegacyDatabaseFile::IsFreeBlock(LONG block) const {
    return block >= 0 && static_cast<std::size_t>(block) < m_freeMap.size() && m_freeMap[static_cast<std::size_t>(block)];
}

bool CLegacyDatabaseFile::StartsRecord(LONG block) {
    BYTE b[kScanBytes];
    ReadExactAt(std::uint64_t(block) * kBlockSize, b, kScanBytes);
    // Version 20 marks the first block of a record by its type byte, so neither a pattern nor the
    // free map is needed.
    if (m_version == 20)
        return b[0] == kV20FirstType;
    // Older blocks have no such type, so a record start is told by fixed marker bytes and limits
    // on the values between them. The free map is asked as well, because a freed block may still
    // carry this pattern.
    return b[0] == 0xFD && b[1] == 0xFF && b[2] == 0xFE && b[3] == 0 && b[4] <= 25 && b[5] == 0xFE && b[6] == 1 &&
           b[9] == 0xFE && b[10] == 2 && b[35] == 0xFE && b[36] == 3 && b[41] == 0xFE && b[42] <= 49 &&
           !IsFreeBlock(block);
}

// One less than the first possible block, because NextRecordBlock starts its search behind the
// block it is given.
LONG CLegacyDatabaseFile::FirstRecordBlock() {
    return NextRecordBlock((m_version == 20 ? kV20FirstRecordBlock : kBlockFirstRecordBlock) - 1);
}

// Passing the last result back in walks through all records in file order; -1 ends the walk.
// Continuation blocks are passed over, as they do not look like a record start.
LONG CLegacyDatabaseFile::NextRecordBlock(LONG after) {
    for (LONG b = after + 1; b < m_blocks; ++b)
        if (StartsRecord(b))
            return b;
    return -1;
}

std::vector<BYTE> CLegacyDatabaseFile::ReadRecordData(LONG block) {
    std::vector<BYTE> data;
    // The blocks of this chain so far (chains are short; a map of the whole
    // file per record would cost more than the reading).
    std::unordered_set<std::int64_t> seen;
    BYTE b[kBlockSize];
    bool first = true;
    for (std::int64_t at = block;;) {
        // Block 0 holds the header and cannot be part of a chain. A negative link, one beyond the
        // file or one that closes a ring is damage.
        if (at <= 0 || at >= m_blocks || !seen.insert(at).second)
            ThrowDamage();
        ReadExactAt(static_cast<std::uint64_t>(at) * kBlockSize, b, kBlockSize);
        std::int64_t next = 0;
        if (m_version == 20) {
            // A block of the wrong type ends a version 20 chain without an error. If that is the
            // first block, the data stays empty and ReadRecord reports damage.
            if (b[0] != (first ? kV20FirstType : kV20NextType))
                break;
            data.insert(data.end(), b + 1, b + 1 + kV20DataBytes);
            next = I32LE(b + kV20NextOffset);
        } else {
            data.insert(data.end(), b + 1, b + 1 + kBlockDataBytes);
            next = U16LE(b + kBlockNextOffset);
        }
        first = false;
        if (next == 0)
            break;
        at = next;
    }
    return data;
}

void CLegacyDatabaseFile::ReadRecord(LONG block, DBRecord& record, const CLegacyWorkformDefs* defs) {
    const std::vector<BYTE> data = ReadRecordData(block);
    const std::size_t need = m_version == 20 ? kV20FieldsOffset : kBlockFieldsOffset;
    if (data.size() < need)
        ThrowDamage();
    ConvertLegacyRecord(data, m_version, m_macText, m_toggle, defs, record);
}

void ConvertLegacyRecord(const std::vector<BYTE>& data, BYTE version, BYTE macText, BYTE toggle,
                         const CLegacyWorkformDefs* defs, DBRecord& record) {
    const bool v20 = version == 20;
    const std::size_t from = v20 ? kV20FieldsOffset : kBlockFieldsOffset;
    // ReadRecord has made the same test with the file's path in the error; this one covers direct
    // callers and comes before the record is emptied.
    if (data.size() < from)
        CFileException::Throw(CFileException::endOfFile);
    record.DeleteContents();
    const int workform = v20 ? data[kV20WorkformOffset] : data[kBlockWorkformOffset];
    record.SetWorkformID(workform);
    record.SetRecordNumber(v20 ? I32LE(data.data() + kV20NumberOffset)
                               : static_cast<LONG>(U16BE(data.data() + kBlockNumberOffset)));

    // Field data.
    int code = -1;
    std::size_t textStart = 0;
    bool inText = false;
    std::size_t styleAt = data.size() + 1;  // none
    // Adds the text gathered so far to its field. Codes outside the field range are dropped here,
    // and a field that occurs twice gets both texts joined.
    auto flush = [&](std::size_t end) {
        if (code >= 1 && code <= kFieldCount && inText && end > textStart)
            record.FieldAt(code).AppendText(std::string_view(reinterpret_cast<const char*>(data.data()) + textStart,
                                                              end - textStart));
    };
    // The data is a row of fields, each a code byte, its text and an end byte. While code is -1
    // the next byte is a field code or one of the two end marks; inside a text those marks are
    // ordinary characters.
    std::size_t i = from;
    for (; i < data.size(); ++i) {
        const BYTE c = data[i];
        if (c == kFieldEnd) {
            flush(i);
            code = -1;
            inText = false;
        } else if (code == -1) {
            if (c == kFieldsEndA || c == kFieldsEndB) {
                styleAt = i + 1;
                break;
            }
            // A code that comes out as exactly -1 would look like "no field open", and its text
            // would be read as further codes, so it is moved to -2.
            code = c - kFieldCodeBias;
            // A code outside 1..45 still takes its text up to its end byte.
            if (code == -1)
                code = -2;
        } else if (!inText) {
            inText = true;
            textStart = i;
        }
    }
    // The data ended without an end mark, so a last field that was still open keeps its text.
    if (i >= data.size())
        flush(data.size());

    const bool mac = macText != 0;
    if (v20 || mac) {
        std::vector<StyleItem> items;
        bool use = styleAt <= data.size() && ReadStyleTable(data, styleAt, items);
        const int defCount = defs ? defs->GetCount() : 0;
        // Without a definition for the workform its fields are unknown, and style positions cannot
        // be assigned to them.
        if (use && workform >= kFirstUserWorkform + defCount)
            use = false;
        // Positions are counted over the workform's own fields. Text in any other field shows that
        // the count would not fit, so no styles are applied at all.
        for (int n = 1; use && n <= kFieldCount; ++n)
            if (!record.GetField(n).IsEmpty() && !LegacyWorkformUsesField(workform, n, defs))
                use = false;
        if (use) {
            long pos = 0;
            std::size_t k = 0;
            for (int n = 1; n <= kFieldCount; ++n) {
                if (!LegacyWorkformUsesField(workform, n, defs))
                    continue;
                CStyledString& f = record.FieldAt(n);
                ApplyStyleItems(f, pos, items, k);
                // Every field of the workform takes one position more than its length, even an
                // empty one: lengths 5, 0 and 3 start at 0, 6 and 7.
                pos += f.GetLength() + 1;
            }
        }
    } else if (toggle != 0) {
        for (int n = 1; n <= kFieldCount; ++n) ApplyToggle(record.FieldAt(n), static_cast<char>(toggle));
    }
    // Conversion comes last: the toggle is compared with the unconverted bytes, and both style
    // steps rebuild the runs, which would lose the symbol face set here.
    for (int n = 1; n <= kFieldCount; ++n)
        if (!record.GetField(n).IsEmpty())
            ConvertText(record.FieldAt(n), mac);
}
