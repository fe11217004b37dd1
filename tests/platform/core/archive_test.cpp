/*
 * Pins down the archive's byte format from both sides: values and objects are stored into a memory
 * file and compared with bytes spelled out in hex, then loaded back from those bytes. Store and
 * LoadCause run a test's lambda against a storing or a loading archive, and LoadCause turns the
 * archive exception into its cause, so damaged input can be checked by one number. Small
 * serializable classes supply the object graphs, whose classes and objects share one index
 * sequence that must advance alike on both sides. The global allocation operators are replaced for
 * the whole program, but sizes are recorded only while a flag is set.
 */
#include "platform/core/archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string_view>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/mem_file.h"
#include "tests/support/temp_dir.h"

// The largest single allocation made while g_trackAllocations is set, so a
// test can prove that a false length in a file was never allocated. The
// replacement pairs malloc with free throughout; GCC cannot see that once it
// inlines the two halves into one function.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Both variables are plain and shared by the whole program, so a measurement holds only if no
// other thread allocates while the flag is set.
bool g_trackAllocations = false;
std::size_t g_largestAllocation = 0;
}  // namespace

// The size is recorded before malloc is tried, so a huge request counts even if it fails. A
// request for 0 bytes becomes 1, because malloc(0) may return null while operator new must return
// a real pointer.
void* operator new(std::size_t n) {
    if (g_trackAllocations && n > g_largestAllocation) g_largestAllocation = n;
    if (void* p = std::malloc(n != 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
// Forwarding to the single-object form keeps array allocations inside the same measurement.
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The compiler may call the forms that take a size instead of the plain ones. They must be
// replaced too, so that memory from malloc goes back through free.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Bytes = std::vector<BYTE>;

// Characters that are not hex digits are skipped, so blanks can group the bytes freely. hi holds
// the first digit of a pair and is -1 between pairs: "AB" gives 10 * 16 + 11 = 171. A single digit
// left at the end adds no byte.
Bytes Hex(std::string_view text) {
    Bytes out;
    int hi = -1;
    for (char c : text) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (v < 0) continue;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(static_cast<BYTE>(hi * 16 + v));
            hi = -1;
        }
    }
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// The archive is closed and destroyed in the inner block before the bytes are taken out, so
// nothing is still waiting in its buffer when Detach runs.
Bytes Store(const std::function<void(CArchive&)>& write) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    return file.Detach();
}

// Returns none when read finishes without an exception. Only archive exceptions are turned into a
// cause; any other kind passes through to the test.
int LoadCause(const Bytes& bytes, const std::function<void(CArchive&)>& read) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    try {
        read(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

// A stream that cannot tell its length or position, as a pipe.
class CUntellableFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    // Throwing here means that the archive cannot compare a claimed length with the bytes left,
    // and has to find the end by reading.
    ULONGLONG GetLength() const override { throw CNotSupportedException(); }
    ULONGLONG GetPosition() const override { throw CNotSupportedException(); }
};

// Test classes. TPoint holds a child pointer so that graphs nest.
class TPoint : public CObject {
    DECLARE_SERIAL(TPoint)
public:
    LONG x = 0;
    CObject* child = nullptr;
    // A point owns its child, so a child must have one parent only and must not be deleted by the
    // test as well.
    ~TPoint() override { delete child; }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            // The loading branch must read the fields in this same order, since the stream holds
            // no field names or types.
            ar << x << child;
        } else {
            ar >> x >> child;
        }
    }
};
IMPLEMENT_SERIAL(TPoint, CObject, 1)

class TLabel : public CObject {
    DECLARE_SERIAL(TLabel)
public:
    CString text;
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << text;
        } else {
            ar >> text;
        }
    }
};
// The last argument is the schema number, which goes into the stream after the new-class tag:
// TLabel shows there as 0200 and TPoint as 0100.
IMPLEMENT_SERIAL(TLabel, CObject, 2)

class TVersioned : public CObject {
    DECLARE_SERIAL(TVersioned)
public:
    UINT schemaSeen = 0;
    void Serialize(CArchive& ar) override {
        // The schema is asked for while the object is being read, when it is the one found in the
        // stream. Storing writes nothing, so a stored TVersioned consists of its tag alone.
        if (ar.IsLoading()) schemaSeen = ar.GetObjectSchema();
    }
};
// The flag lets the class read schemas other than its own. It is not part of the stored number,
// which is plain 3.
IMPLEMENT_SERIAL(TVersioned, CObject, VERSIONABLE_SCHEMA | 3)

// Creatable but with no schema: cannot be archived.
class TNoSchema : public CObject {
    DECLARE_DYNCREATE(TNoSchema)
};
IMPLEMENT_DYNCREATE(TNoSchema, CObject)

// Serialize throws after reading one byte.
class TFailing : public CObject {
    DECLARE_SERIAL(TFailing)
public:
    // Storing writes the same single byte that loading consumes before it throws, so after the
    // failure the stream stands exactly at the next tag.
    void Serialize(CArchive& ar) override {
        if (ar.IsLoading()) {
            BYTE b;
            ar >> b;
            CArchiveException::Throw(CArchiveException::generic);
        }
        ar << BYTE{1};
    }
};
IMPLEMENT_SERIAL(TFailing, CObject, 1)

// ---------------------------------------------------------------------------

TEST(ArchiveIntegers, ExactLittleEndianBytes) {
    // Each operand has an explicit type, because the type chooses the overload and so the number
    // of bytes. The value -2 shows the sign carried through each width: FE, FEFF, FEFFFFFF.
    const Bytes bytes = Store([](CArchive& ar) {
        ar << BYTE{0xAB} << 'z' << std::int8_t{-2} << WORD{0x1234} << std::int16_t{-2} << DWORD{0x12345678}
           << std::int32_t{-2} << LONG{0x01020304} << std::int64_t{-2} << std::uint64_t{0x0102030405060708ULL}
           << 1.0f << -2.0;
    });
    EXPECT_EQ(bytes, Hex("AB 7A FE 3412 FEFF 78563412 FEFFFFFF 04030201 FEFFFFFFFFFFFFFF"
                         "0807060504030201 0000803F 00000000000000C0"));

    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    BYTE b;
    char c;
    std::int8_t i8;
    WORD w;
    std::int16_t i16;
    DWORD dw;
    std::int32_t i32;
    LONG l;
    std::int64_t i64;
    std::uint64_t u64;
    float f;
    double d;
    ar >> b >> c >> i8 >> w >> i16 >> dw >> i32 >> l >> i64 >> u64 >> f >> d;
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(c, 'z');
    EXPECT_EQ(i8, -2);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(dw, 0x12345678u);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(l, 0x01020304);
    EXPECT_EQ(i64, -2);
    EXPECT_EQ(u64, 0x0102030405060708ULL);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, -2.0);
}

TEST(ArchiveIntegers, ShortReadIsEndOfFile) {
    // One byte is present where two are needed. A partly available value must raise endOfFile, not
    // come back half filled.
    EXPECT_EQ(LoadCause(Hex("01"), [](CArchive& ar) { WORD w; ar >> w; }), CArchiveException::endOfFile);
    EXPECT_EQ(LoadCause(Hex("01 02 03"), [](CArchive& ar) { DWORD d; ar >> d; }), CArchiveException::endOfFile);
    EXPECT_EQ(LoadCause(Hex(""), [](CArchive& ar) { BYTE b; ar >> b; }), CArchiveException::endOfFile);
}

struct LengthForm {
    std::size_t length;
    const char* prefix;
};

TEST(ArchiveStrings, LengthFormsAtTheBoundaries) {
    const LengthForm cases[] = {
        {0, "00"},
        {1, "01"},
        {254, "FE"},
        {255, "FF FF00"},
        {300, "FF 2C01"},
        {0xFFFD, "FF FDFF"},
        {0xFFFE, "FF FFFF FEFF0000"},
        {0xFFFF, "FF FFFF FFFF0000"},
        {70000, "FF FFFF 70110100"},
    };
    // Lengths up to 254 take one byte. FF announces 16 bits, and FFFF after it announces 32.
    // 0xFFFE already needs the long form, since FFFE in the 16-bit place marks UTF-16. For
    // example, 300 is 0x012C, stored as FF 2C 01.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        CString s(c.length, 'x');
        // A run of changing letters shows a piece that was lost, repeated or moved, which a string
        // of equal characters would hide.
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + i % 26);
        const Bytes bytes = Store([&](CArchive& ar) { ar << s; });
        EXPECT_EQ(bytes, Cat({Hex(c.prefix), Text(s)}));

        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        // The old content has to disappear, also in the case of length 0, where no characters are
        // read to overwrite it.
        CString back = "old";
        ar >> back;
        EXPECT_EQ(back, s);
        EXPECT_EQ(ar.Read(&back[0], 1), 0u) << "nothing may follow the string";
    }
}

TEST(ArchiveStrings, HighBytesAndEmbeddedNulsSurvive) {
    // The length is given explicitly because the literal contains a NUL, at which a plain
    // conversion would stop. The 11 bytes are the source of the 0B prefix below.
    const CString s("\x93quoted\x94\0\x80\xFF", 11);
    const Bytes bytes = Store([&](CArchive& ar) { ar << s << "lit"; });
    EXPECT_EQ(bytes, Cat({Hex("0B"), Text(s), Hex("03"), Text("lit")}));
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CString a, b;
    ar >> a >> b;
    EXPECT_EQ(a, s);
    EXPECT_EQ(b, "lit");
}

TEST(ArchiveStrings, UnicodeMarkerIsConvertedToWindows1252) {
    // FF FFFE marks UTF-16; length 4: 'a', the euro sign, a Cyrillic letter
    // (not in Windows-1252), a curly quote.
    const Bytes bytes = Hex("FF FEFF 04 6100 AC20 3A04 1C20");
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CString s;
    ar >> s;
    // Four UTF-16 units become four single bytes: 20AC gives 80, 043A has no equivalent and gives
    // a question mark, and 201C gives 93.
    EXPECT_EQ(s, "a\x80?\x93");
}

TEST(ArchiveStrings, FalseLengthsAreEndOfFileWithoutAllocating) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The claims go beyond the data by very different amounts: 0x0100 is 256 characters with 255
    // present, and the byte form claims 5 with 2 present. The last case breaks off inside the
    // length itself.
    const Case cases[] = {
        // 10 bytes that claim a string of 0xFFFFFFF0 bytes (4 GB).
        {"4 GB", Hex("FF FFFF F0FFFFFF 616263")},
        // The 64-bit form: 2^62 bytes.
        {"64-bit", Hex("FF FFFF FFFFFFFF 0000000000000040 61")},
        // 16-bit length, one byte short.
        {"one short", Cat({Hex("FF 0001"), Bytes(255, 'x')})},
        {"byte length", Hex("05 6162")},
        // UTF-16 of 0x7FFFFFFF units.
        {"utf16", Hex("FF FEFF FF FFFF FFFFFF7F 6100")},
        {"cut in the length", Hex("FF FFFF F0FF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A stream that knows its length lets the archive refuse a claim at once. The other kind
        // must come to the same result by reading, still without reserving the claimed size first.
        for (bool tellable : {true, false}) {
            SCOPED_TRACE(tellable ? "tellable" : "untellable");
            std::unique_ptr<CMemFile> file = tellable ? std::make_unique<CMemFile>(c.bytes)
                                                      : std::make_unique<CUntellableFile>(c.bytes);
            CArchive ar(file.get(), CArchive::load);
            CString s;
            // The maximum is cleared before tracking starts, and tracking stops before the checks,
            // so that earlier allocations and those of the test framework do not count.
            g_largestAllocation = 0;
            g_trackAllocations = true;
            int cause = CArchiveException::none;
            try {
                ar >> s;
            } catch (const CArchiveException& e) {
                cause = e.m_cause;
            }
            g_trackAllocations = false;
            EXPECT_EQ(cause, CArchiveException::endOfFile);
            EXPECT_LT(g_largestAllocation, 256u * 1024u);
        }
    }
}

TEST(ArchiveStrings, UntellableStreamReadsLongStrings) {
    // The counterpart of the false lengths: a true length in the 32-bit form must still be
    // accepted when the stream cannot confirm it.
    const CString s(200000, 'q');
    const Bytes bytes = Store([&](CArchive& ar) { ar << s; });
    CUntellableFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CString back;
    ar >> back;
    EXPECT_EQ(back, s);
}

// Peeking at the buffer: the bytes in file order across refills, never past
// the end of the file, mixed freely with ordinary reads.
TEST(ArchiveBuffer, PeekedBytesFollowTheFileAcrossRefills) {
    std::vector<BYTE> bytes(300);
    // Steps of 7 modulo 256 repeat only after 256 bytes, so data shifted by one buffer of 128
    // bytes would not match by chance.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7);
    CMemFile file{std::vector<BYTE>(bytes)};
    CArchive ar(&file, CArchive::load, 128);
    std::size_t pos = 0;
    BYTE first = 0;
    ar >> first;
    EXPECT_EQ(first, bytes[pos++]);
    // Each step asks for at least 129 bytes (more than the buffer: what it
    // holds) or 100 (filled up to that), checks them and skips part of them.
    for (int step = 0; pos < bytes.size(); ++step) {
        const std::size_t want = step % 2 == 0 ? 100 : 129;
        const std::span<const BYTE> ahead = ar.PeekBuffered(want);
        ASSERT_FALSE(ahead.empty());
        ASSERT_LE(ahead.size(), 128u);
        // The third step starts at byte 77, so its 100 bytes reach to byte 176, beyond the first
        // 128. The archive has to keep the unread rest and add to it. Near the end of the file,
        // fewer bytes are allowed.
        if (want <= 128) {
            ASSERT_GE(ahead.size(), std::min(want, bytes.size() - pos));
        }
        for (std::size_t k = 0; k < ahead.size(); ++k) ASSERT_EQ(ahead[k], bytes[pos + k]) << "at " << pos + k;
        // At most 37 bytes are skipped, usually fewer than were seen, so the next peek must show
        // the remaining ones again.
        const std::size_t skip = std::min<std::size_t>(ahead.size(), 37);
        ar.SkipBuffered(skip);
        pos += skip;
        // An ordinary read between two peeks must continue at the same position. The check is
        // needed because the skip may have reached the end.
        if (pos < bytes.size()) {
            BYTE b = 0;
            ar >> b;
            ASSERT_EQ(b, bytes[pos++]);
        }
    }
    // At the end of the file peeking reports an empty span without throwing, while skipping a byte
    // that was never buffered is an error.
    EXPECT_TRUE(ar.PeekBuffered(10).empty());
    EXPECT_THROW(ar.SkipBuffered(1), CArchiveException);
}

TEST(ArchiveCounts, CountFormsAtTheBoundaries) {
    const struct {
        DWORD count;
        const char* bytes;
    } cases[] = {
        {0, "0000"},
        {254, "FE00"},
        {255, "FF00"},
        {0xFFFE, "FEFF"},
        {0xFFFF, "FFFF FFFF0000"},
        {70000, "FFFF 70110100"},
        {0xFFFFFFFFu, "FFFF FFFFFFFF"},
    };
    // Counts start with 16 bits, unlike string lengths, so 255 is simply FF00. Only FFFF announces
    // the 32-bit form, which makes 0xFFFE the largest short count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const Bytes bytes = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(bytes, Hex(c.bytes));
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(ar.ReadCount(), c.count);
    }
}

TEST(ArchiveCounts, CountBeyondTheBytesLeftIsEndOfFile) {
    // 70000 elements of at least 4 bytes, in a file of 6 + 8 bytes.
    const Bytes bytes = Cat({Hex("FFFF 70110100"), Bytes(8, 0)});
    // The argument is the least size of one element: 70000 * 4 = 280000 bytes cannot follow when 8
    // are left, so the count is refused before a caller can reserve room for it.
    EXPECT_EQ(LoadCause(bytes, [](CArchive& ar) { ar.ReadCount(4); }), CArchiveException::endOfFile);
    // Two elements of 4 bytes fit.
    EXPECT_EQ(LoadCause(Cat({Hex("0200"), Bytes(8, 0)}), [](CArchive& ar) { EXPECT_EQ(ar.ReadCount(4), 2u); }),
              CArchiveException::none);
}

TEST(ArchiveModes, WrongDirectionThrows) {
    CMemFile file;
    CArchive store(&file, CArchive::store);
    EXPECT_TRUE(store.IsStoring());
    EXPECT_EQ(store.GetFile(), &file);
    // The causes name what the archive is, not what was tried: reading from a storing archive
    // gives writeOnly, and writing to a loading one gives readOnly.
    try {
        BYTE b;
        store >> b;
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
    EXPECT_EQ(LoadCause(Hex("00"), [](CArchive& ar) { ar << BYTE{1}; }), CArchiveException::readOnly);
    EXPECT_EQ(LoadCause(Hex("00"), [](CArchive& ar) { ar << CString("x"); }), CArchiveException::readOnly);
}

TEST(ArchiveBuffer, FlushOnLoadPutsTheFileBackAtTheLogicalPosition) {
    bxtest::TempDir dir;
    const CString path = dir.File("a.bin");
    {
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store, 128);
        for (int i = 0; i < 1000; ++i) ar << static_cast<DWORD>(i);
        ar.Close();
        // Close detaches the archive from the file but leaves the file open, so its length can
        // still be asked: 1000 values of 4 bytes.
        EXPECT_EQ(ar.GetFile(), nullptr);
        EXPECT_EQ(f.GetLength(), 4000u);
    }
    CFile f(path, CFile::modeRead);
    CArchive ar(&f, CArchive::load, 512);
    DWORD v = 0;
    for (int i = 0; i < 10; ++i) ar >> v;
    EXPECT_EQ(v, 9u);
    // Ten values are 40 bytes, but the archive reads ahead into a buffer of 512. Flush moves the
    // file back to where the reader stands, so the direct read below gets the eleventh value, 10.
    ar.Flush();
    EXPECT_EQ(f.GetPosition(), 40u);
    DWORD next = 0;
    EXPECT_EQ(f.Read(&next, 4), 4u);
    EXPECT_EQ(next, 10u);  // the test machine is little-endian like the format
}

TEST(ArchiveBuffer, DestructorFlushesAndAbortDropsTheBuffer) {
    // No Close is called here, so the four bytes can reach the file only through the destructor.
    // After Abort, the same destructor must leave the file empty.
    CMemFile a;
    { CArchive ar(&a, CArchive::store); ar << DWORD{7}; }
    EXPECT_EQ(a.GetLength(), 4u);
    CMemFile b;
    {
        CArchive ar(&b, CArchive::store);
        ar << DWORD{7};
        ar.Abort();
    }
    EXPECT_EQ(b.GetLength(), 0u);
}

TEST(ArchiveLines, WriteStringAndReadString) {
    // WriteString puts out the bare characters without a length. ReadString accepts LF with or
    // without CR, keeps the empty line, and still returns the last line although no line end
    // follows it.
    const Bytes bytes = Store([](CArchive& ar) { ar.WriteString("one\r\ntwo\n\nlast"); });
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load, 128);
    CString line;
    std::vector<CString> lines;
    while (ar.ReadString(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<CString>{"one", "two", "", "last"}));
}

// ---------------------------------------------------------------------------
// Objects

TEST(ArchiveObjects, TagsForNewClassClassReferenceObjectReferenceAndNull) {
    TPoint a, b;
    a.x = 0x11;
    b.x = 0x22;
    TLabel* label = new TLabel;
    label->text = "hi";
    b.child = label;
    // Classes and objects draw their indexes from one sequence that starts at 1, in the order in
    // which they first appear. A class met again, or an object met again, takes no new class index
    // or object index of its own.
    const Bytes bytes = Store([&](CArchive& ar) {
        ar << &a;              // new class TPoint (index 1), a is index 2
        ar << &b;              // class reference 1, b is 3; its child: new class TLabel (4), label 5
        ar << &a;              // object reference 2
        ar << static_cast<CObject*>(nullptr);
        ar << label;           // object reference 5
    });
    // FFFF introduces a new class with its schema, name length and name. 0180 is 0x8001, the high
    // bit plus class index 1, followed by a new object's data. Without the high bit the number
    // refers to an object: 0200 is object 2, and 0000 is null.
    EXPECT_EQ(bytes, Cat({Hex("FFFF 0100 0600"), Text("TPoint"), Hex("11000000 0000"),
                          Hex("0180 22000000"),
                          Hex("FFFF 0200 0600"), Text("TLabel"), Hex("02"), Text("hi"),
                          Hex("0200"), Hex("0000"), Hex("0500")}));

    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    TPoint* ra = nullptr;
    TPoint* rb = nullptr;
    TPoint* ra2 = nullptr;
    // It starts out non-null so that the check below proves that the null was really stored into
    // it.
    CObject* rnull = &a;
    TLabel* rlabel = nullptr;
    ar >> ra >> rb >> ra2 >> rnull >> rlabel;
    // Only ra and rb are owned here. ra2 is the same object as ra, and rlabel is the child that rb
    // deletes, so owning either would free it twice.
    std::unique_ptr<TPoint> ownA(ra), ownB(rb);
    ASSERT_NE(ra, nullptr);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(ra->x, 0x11);
    EXPECT_EQ(ra->child, nullptr);
    EXPECT_EQ(rb->x, 0x22);
    EXPECT_EQ(ra2, ra);
    EXPECT_EQ(rnull, nullptr);
    ASSERT_NE(rlabel, nullptr);
    EXPECT_EQ(rlabel, rb->child);
    EXPECT_EQ(rlabel->text, "hi");
    EXPECT_TRUE(rlabel->IsKindOf(RUNTIME_CLASS(TLabel)));
}

TEST(ArchiveObjects, LongFormTagsPastIndex0x7FFE) {
    // 0x8000 objects push the indexes past the short forms.
    std::vector<std::unique_ptr<TLabel>> labels(0x8000);
    for (auto& l : labels) l = std::make_unique<TLabel>();
    TPoint late;
    const Bytes bytes = Store([&](CArchive& ar) {
        for (auto& l : labels) ar << l.get();
        ar << labels[0x7FFF].get();  // index 0x8001: long object reference
        ar << &late;                 // new class at index 0x8002
        ar << labels[5].get();       // short object reference 7
    });
    // First object: new class (index 1), object index 2; object k has index k + 2.
    const std::size_t first = 2 + 2 + 2 + 6 + 1;
    const std::size_t rest = (0x8000 - 1) * 3;  // class reference 8001 + empty text
    // After the labels come a long object reference (2 + 4), then the new TPoint, made of 6 bytes
    // of tag, schema and name length, 6 of name, 4 for x and 2 for the null child, and last a
    // short reference of 2.
    ASSERT_EQ(bytes.size(), first + rest + 6 + (6 + 6 + 4 + 2) + 2);
    // The label at 0x7FFF has index 0x7FFF + 2 = 0x8001, which the short form cannot hold because
    // its high bit marks a class. The tag 7FFF announces the 32-bit index.
    EXPECT_EQ(Bytes(bytes.begin() + first + rest, bytes.begin() + first + rest + 6), Hex("FF7F 01800000"));

    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    std::vector<std::unique_ptr<CObject>> read;
    for (int i = 0; i < 0x8000; ++i) {
        CObject* p = nullptr;
        ar >> p;
        read.emplace_back(p);
    }
    CObject* ref = nullptr;
    TPoint* point = nullptr;
    CObject* ref5 = nullptr;
    ar >> ref >> point >> ref5;
    std::unique_ptr<TPoint> ownPoint(point);
    EXPECT_EQ(ref, read[0x7FFF].get());
    EXPECT_NE(point, nullptr);
    EXPECT_EQ(ref5, read[5].get());
}

TEST(ArchiveObjects, LoadErrors) {
    // In the first new-class cases the second word is the schema and the third the name length:
    // 4100 is 65 characters. In the long form the class mark is the top bit of 32, so 09000080 is
    // class 9 while 09000000 is object 9.
    const struct {
        const char* name;
        Bytes bytes;
        int cause;
    } cases[] = {
        {"unknown class", Cat({Hex("FFFF 0100 0700"), Text("TNoSuch")}), CArchiveException::badClass},
        {"schema mismatch", Cat({Hex("FFFF 0200 0600"), Text("TPoint"), Hex("00000000 0000")}),
         CArchiveException::badSchema},
        {"class not archivable", Cat({Hex("FFFF FFFF 0900"), Text("TNoSchema")}), CArchiveException::badClass},
        {"class name too long", Cat({Hex("FFFF 0100 4100"), Bytes(65, 'A')}), CArchiveException::badClass},
        {"class name cut", Cat({Hex("FFFF 0100 0600"), Text("TPo")}), CArchiveException::endOfFile},
        {"class reference not read yet", Hex("0180"), CArchiveException::badIndex},
        {"object reference not read yet", Hex("0300"), CArchiveException::badIndex},
        {"long object reference", Hex("FF7F 09000000"), CArchiveException::badIndex},
        {"long class reference", Hex("FF7F 09000080"), CArchiveException::badIndex},
        // Index 1 is the class TPoint, not an object.
        {"object reference to a class", Cat({Hex("FFFF 0100 0600"), Text("TPoint"), Hex("01000000 0000"),
                                             Hex("0100")}),
         CArchiveException::badIndex},
        // Index 2 is an object, not a class.
        {"class reference to an object", Cat({Hex("FFFF 0100 0600"), Text("TPoint"), Hex("01000000 0000"),
                                              Hex("0280")}),
         CArchiveException::badIndex},
        {"cut inside the object", Cat({Hex("FFFF 0100 0600"), Text("TPoint"), Hex("0100")}),
         CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CObject>> owned;
        EXPECT_EQ(LoadCause(c.bytes,
                            [&](CArchive& ar) {
                                // The loop ends only by an exception, so cases whose first object
                                // is good fail at the second tag. owned frees the objects read
                                // until then; it would free one twice if a case held a valid
                                // object reference, and none does.
                                for (;;) {
                                    CObject* p = nullptr;
                                    ar >> p;
                                    owned.emplace_back(p);
                                }
                            }),
                  c.cause);
    }
}

TEST(ArchiveObjects, ObjectOfTheWrongClassIsBadClass) {
    TLabel label;
    // The second insertion is stored as an object reference, so the same bytes serve both checks:
    // a wrong class at creation and a wrong class behind a reference.
    const Bytes bytes = Store([&](CArchive& ar) { ar << &label << &label; });
    EXPECT_EQ(LoadCause(bytes, [](CArchive& ar) { TPoint* p; ar >> p; }), CArchiveException::badClass);
    // A reference to an object of the wrong class, too.
    EXPECT_EQ(LoadCause(bytes,
                        [](CArchive& ar) {
                            TLabel* first = nullptr;
                            ar >> first;
                            // The label is owned before the second read, because that read throws
                            // and leaves the lambda.
                            std::unique_ptr<TLabel> own(first);
                            TPoint* p;
                            ar >> p;
                        }),
              CArchiveException::badClass);
}

TEST(ArchiveObjects, VersionableSchemaReadsOtherSchemasAndTellsThem) {
    TVersioned v;
    const Bytes stored = Store([&](CArchive& ar) { ar << &v; });
    EXPECT_EQ(stored, Cat({Hex("FFFF 0300 0A00"), Text("TVersioned")}));

    // An older stream with schema 1, where the running class has 3. The second object has only a
    // class reference, without a schema of its own, so the archive must remember the number that
    // came with the class.
    const Bytes older = Cat({Hex("FFFF 0100 0A00"), Text("TVersioned"), Hex("0180")});
    CMemFile file(older);
    CArchive ar(&file, CArchive::load);
    TVersioned* a = nullptr;
    TVersioned* b = nullptr;
    ar >> a >> b;
    std::unique_ptr<TVersioned> ownA(a), ownB(b);
    EXPECT_EQ(a->schemaSeen, 1u);
    EXPECT_EQ(b->schemaSeen, 1u) << "a class reference keeps the stored schema";
}

TEST(ArchiveObjects, StoringAnObjectWithoutSchemaIsBadClass) {
    TNoSchema n;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    try {
        ar << &n;
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
    // Drops whatever the refused object left in the buffer, so that the destructor does not write
    // it out.
    ar.Abort();
}

TEST(ArchiveObjects, AnObjectWhoseSerializeThrowsIsDeletedAndNotReferenced) {
    TFailing f;
    // The class takes index 1 and the failing object would be 2, so the appended 0200 refers to
    // exactly that object.
    const Bytes bytes = Cat({Store([&](CArchive& ar) { ar << &f; }), Hex("0200")});
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CObject* p = nullptr;
    EXPECT_THROW(ar >> p, CArchiveException);
    EXPECT_EQ(p, nullptr);
    try {
        // The reference must give badIndex and not the address of the deleted object.
        ar >> p;
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
}

TEST(ArchiveObjects, SerializeClassAndMapObject) {
    TPoint mapped;
    // SerializeClass writes a class tag without an object, and a reference the second time.
    // MapObject writes nothing but uses up index 2, which is why inserting the mapped object gives
    // only 0200.
    const Bytes bytes = Store([&](CArchive& ar) {
        ar.SerializeClass(RUNTIME_CLASS(TPoint));  // index 1
        ar.SerializeClass(RUNTIME_CLASS(TPoint));
        ar.MapObject(&mapped);                     // index 2
        ar << &mapped;
    });
    EXPECT_EQ(bytes, Cat({Hex("FFFF 0100 0600"), Text("TPoint"), Hex("0180 0200")}));

    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    UINT schema = 0;
    // Asking for the base class accepts a class derived from it, and the result is the class found
    // in the stream.
    EXPECT_EQ(ar.ReadClass(RUNTIME_CLASS(CObject), &schema), RUNTIME_CLASS(TPoint));
    EXPECT_EQ(schema, 1u);
    ar.SerializeClass(RUNTIME_CLASS(TPoint));
    EXPECT_EQ(ar.GetObjectSchema(), 1u);
    TPoint target;
    // The loading side has to map its object at the same point in the sequence as the storing
    // side, or the indexes would differ. The reference then leads to target itself and no new
    // object is created, so there is nothing to delete.
    ar.MapObject(&target);
    CObject* p = nullptr;
    ar >> p;
    EXPECT_EQ(p, &target);
}

TEST(ArchiveObjects, ReadClassWhereAnObjectTagStandsIsBadIndex) {
    // 0000 is the null object, which is no class tag. In the second check the tag is well formed
    // and the schema fits TLabel, but SerializeClass insists on TPoint.
    EXPECT_EQ(LoadCause(Hex("0000"), [](CArchive& ar) { ar.ReadClass(); }), CArchiveException::badIndex);
    EXPECT_EQ(LoadCause(Cat({Hex("FFFF 0200 0600"), Text("TLabel")}),
                        [](CArchive& ar) { ar.SerializeClass(RUNTIME_CLASS(TPoint)); }),
              CArchiveException::badClass);
}

}  // namespace
