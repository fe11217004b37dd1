// The automation wire form: the exact bytes of the exchanged objects, reading
// an image all-or-nothing, and the argument checks on texts and paths.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "interchange/automation_wire.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/mem_file_system.h"
#include "tests/support/temp_dir.h"

namespace {

// The values come in as int so that characters and numbers above 127 can stand in one list without
// casts; each is narrowed to its low eight bits, so a value over 0xFF would lose its upper part
// without notice.
std::vector<BYTE> Bytes(std::initializer_list<int> values) {
    std::vector<BYTE> out;
    for (int v : values) out.push_back(static_cast<BYTE>(v));
    return out;
}

// Appends the raw characters only, with neither length nor terminator, so the caller has to spell
// out any prefix in the first argument. That argument is taken by value, which leaves the caller's
// vector as it was.
std::vector<BYTE> Concat(std::vector<BYTE> a, std::string_view b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One match holds a text with tabs and the other an empty text, and m_more is set to 1, so a
// reader that dropped the flag or mishandled an empty string would show in the comparison.
CRecordMatchList SampleMatches() {
    CRecordMatchList list;
    list.m_more = 1;
    list.m_matches.emplace_back(CRecordReference(3, "/home/u/a.bdt"), CStyledString("Smith\tA title\t1999"));
    list.m_matches.emplace_back(CRecordReference(12, "/home/u/b.bdt"), CStyledString(""));
    return list;
}

TEST(AutomationWire, ImagesAreByteExact) {
    CRecordMatchList empty;
    EXPECT_EQ(WriteImage(empty), Bytes({0, 0, 0, 0}));

    CRecordReference ref(7, "C:\\a.bdt");
    // The number 7 goes out as four bytes, lowest first, then the length 8, then the eight
    // characters of the path without a terminator. The writer takes a drive-letter path as it is;
    // CanonicalCallerPath is what refuses one.
    EXPECT_EQ(WriteImage(ref), Concat(Bytes({7, 0, 0, 0, 8}), "C:\\a.bdt"));

    // The length prefix grows to FF + WORD at 255 characters.
    const struct {
        std::size_t length;
        std::vector<BYTE> prefix;
    } pathCases[] = {
        {254, Bytes({254})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {300, Bytes({0xFF, 0x2C, 0x01})},
    };
    // For 300 characters the prefix is FF and then 0x012C with its low byte first, 2C 01. At 255
    // the byte FF can no longer be a length because it marks the longer form, so even 255 needs
    // three bytes. The record number -1 gives the four leading FF bytes.
    for (const auto& c : pathCases) {
        const std::string path(c.length, 'p');
        CRecordReference longRef(-1, path);
        std::vector<BYTE> expected = Bytes({0xFF, 0xFF, 0xFF, 0xFF});
        expected.insert(expected.end(), c.prefix.begin(), c.prefix.end());
        EXPECT_EQ(WriteImage(longRef), Concat(expected, path)) << c.length;
    }

    CRecordReferenceList refs;
    refs.m_references = {CRecordReference(1, "x"), CRecordReference(2, "")};
    // The count takes two bytes (2, 0). The first reference is 1, 0, 0, 0, then length 1 and 'x';
    // the second is 2, 0, 0, 0 and a length of 0 with nothing after it, 13 bytes in all.
    EXPECT_EQ(WriteImage(refs), Bytes({2, 0, 1, 0, 0, 0, 1, 'x', 2, 0, 0, 0, 0}));
}

TEST(AutomationWire, RoundTripsEveryExchangedObject) {
    CRecordMatchList matches = SampleMatches();
    CRecordMatchList matchesBack;
    ReadImage(WriteImage(matches), matchesBack);
    EXPECT_EQ(matchesBack, matches);

    CRecordReferenceList refs;
    refs.m_references = {CRecordReference(5, "/a.bdt"), CRecordReference(6, "/b.bdt")};
    CRecordReferenceList refsBack;
    ReadImage(WriteImage(refs), refsBack);
    EXPECT_EQ(refsBack, refs);

    // The text is held in Windows-1252, so E9 is a single byte here and has to come back as that
    // byte, not as UTF-8. The braces and the comma must also survive unchanged.
    CStyledString text("\xE9t\xE9 {Smith, 1999}");
    CStyledString textBack;
    ReadImage(WriteStyledStringImage(text), textBack);
    EXPECT_EQ(textBack, text);
}

// A refused image leaves the target exactly as it was.
TEST(AutomationWire, BadImagesAreRefusedAndLeaveTheTargetUnchanged) {
    CRecordMatchList sample = SampleMatches();
    const std::vector<BYTE> good = WriteImage(sample);
    std::vector<BYTE> trailing = good;
    // The objects in this image decode in full, so the reader can refuse it only by checking that
    // no byte is left over.
    trailing.push_back(0);
    // After two zero bytes, FF FF announces a wider count, and the next four bytes give
    // 0x7FFFFFFF, over two thousand million entries with no data behind them. The count has to end
    // in CArchiveException, not in an attempt to make room for that many.
    std::vector<BYTE> hugeCount = Bytes({0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});

    struct Case {
        const char* name;
        std::vector<BYTE> image;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"one byte", Bytes({0})},
        {"trailing byte", trailing},
        {"count beyond the bytes", hugeCount},
    };
    // Cuts at 1, 8, 15 and so on, so the end falls inside different parts of the image. Each
    // shortened image must fail, whichever value is being read at that point.
    for (std::size_t cut = 1; cut < good.size(); cut += 7)
        cases.push_back({"truncated", std::vector<BYTE>(good.begin(), good.begin() + static_cast<long>(cut))});

    for (const Case& c : cases) {
        CRecordMatchList target;
        // The target starts with an entry of its own, so the comparison below catches both a
        // target cleared before the failure and one filled with the matches read up to it.
        target.m_matches.emplace_back(CRecordReference(99, "/keep.bdt"), CStyledString("kept"));
        const CRecordMatchList before = target;
        EXPECT_THROW(ReadImage(c.image, target), CArchiveException) << c.name;
        EXPECT_EQ(target, before) << c.name;
    }

    CRecordReference ref(4, "/keep.bdt");
    // The five bytes are a complete reference with number 1 and an empty path; only the 'x' after
    // it is wrong. The number 4 must still stand, so nothing may be stored before the end of the
    // image is checked.
    EXPECT_THROW(ReadImage(Concat(Bytes({1, 0, 0, 0, 0}), "x"), ref), CArchiveException);
    EXPECT_EQ(ref, CRecordReference(4, "/keep.bdt"));
}

TEST(AutomationWire, ImagesTextsAndPathsBeyondTheirBoundsExceedLimits) {
    // Turns the outcome of a call into one int for comparison: the m_kind of the exception, or -1
    // when nothing was thrown. Exceptions of other types are not caught here and fail the test by
    // themselves.
    auto kindOf = [](auto&& call) {
        try {
            call();
        } catch (const CAutomationArgException& e) {
            return static_cast<int>(e.m_kind);
        }
        return -1;
    };
    constexpr int limits = CAutomationArgException::limitsExceeded;

    // One byte over the limit is a different failure from a malformed image: it is reported as
    // limitsExceeded through CAutomationArgException, while the images of the test above give
    // CArchiveException. The target keeps its single entry here too.
    std::vector<BYTE> oversized(kMaxImageBytes + 1, 0);
    CRecordReferenceList target;
    target.m_references.emplace_back(1, "/x.bdt");
    EXPECT_EQ(kindOf([&] { ReadImage(oversized, target); }), limits);
    EXPECT_EQ(target.m_references.size(), 1u);

    // The limit itself is still allowed and the first length refused is one more. Plain ASCII
    // keeps the byte count the same before and after the conversion.
    EXPECT_EQ(TextFromBus(std::string(kMaxTextBytes, 'a')).size(), kMaxTextBytes);
    EXPECT_EQ(kindOf([] { TextFromBus(std::string(kMaxTextBytes + 1, 'a')); }), limits);

    // The slash counts towards the limit, so kMaxPathBytes - 1 letters make a path of exactly
    // kMaxPathBytes. It is already canonical and comes back unchanged; one more letter is too
    // long.
    const std::string longestPath = "/" + std::string(kMaxPathBytes - 1, 'd');
    EXPECT_EQ(CanonicalCallerPath(longestPath), longestPath);
    EXPECT_EQ(kindOf([&] { CanonicalCallerPath(longestPath + "d"); }), limits);
}

TEST(AutomationWire, TextsAreUtf8OnTheBusAndWindows1252Inside) {
    // The two bytes C3 A9 become E9 and the three bytes of the euro sign become 0x80, its place in
    // Windows-1252. TextToBus must give the same UTF-8 back.
    EXPECT_EQ(TextFromBus("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 \x80");
    EXPECT_EQ(TextToBus("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
    // A character that cannot be mapped turns into a question mark and the call succeeds, so such
    // a text does not survive a trip in both directions. The delimited import is stricter and
    // refuses a file that holds one.
    EXPECT_EQ(TextFromBus("\xE2\x98\x83"), "?");  // no Windows-1252 snowman
}

// Runs the path checks against a file system in memory that holds just the folder /data and the
// file notes.txt in it, so the results do not depend on the machine's own folders.
class CallerPaths : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_fs.MakeFolder("/data"), 0);
        std::unique_ptr<IFileHandle> handle;
        ASSERT_EQ(m_fs.Open("/data/notes.txt", CFile::modeCreate | CFile::modeWrite, handle), 0);
    }

    CMemFileSystem m_fs;
    // Declared after m_fs because it is built from it. Members are destroyed in reverse order, so
    // the scope ends while the file system still exists.
    CFileSystemScope m_scope{m_fs};
};

// A ".." at the root stays at the root, so "/../../data/a.bdt" gives "/data/a.bdt". The folder x
// does not exist, and x/.. is then removed as text.
TEST_F(CallerPaths, AreAbsoluteAndMadeCanonical) {
    const struct {
        const char* given;
        const char* canonical;
    } cases[] = {
        {"/data/a.bdt", "/data/a.bdt"},
        {"//data///./a.bdt", "/data/a.bdt"},
        {"/data/x/../a.bdt", "/data/a.bdt"},
        {"/../../data/a.bdt", "/data/a.bdt"},
        {"/", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(CanonicalCallerPath(c.given), c.canonical) << c.given;

    // A path has to begin with a slash. The drive-letter form fails for that reason, although
    // WriteImage and ReadImage can carry it as plain text.
    for (const char* bad : {"", "data/a.bdt", "./a.bdt", "C:\\a.bdt"}) {
        try {
            CanonicalCallerPath(bad);
            ADD_FAILURE() << bad;
        } catch (const CAutomationArgException& e) {
            EXPECT_EQ(e.m_kind, CAutomationArgException::invalidArgs) << bad;
        }
    }
}

// A database path may name a file that does not exist yet, but its folder must exist, must be a
// folder and not a file such as notes.txt, and the name needs at least one character before the
// extension. The extension is matched in either case and returned as it was given. A path to read
// must name an existing file.
TEST_F(CallerPaths, DatabaseAndReadPathsAreCheckedOnTheFileSystem) {
    const struct {
        const char* given;
        bool database;    // checked as a database path, else as a file to read
        const char* result;  // nullptr: InvalidArgs
    } cases[] = {
        {"/data/new.bdt", true, "/data/new.bdt"},
        {"/data/UPPER.BDT", true, "/data/UPPER.BDT"},
        {"/data/./x/../Mixed.Bdt", true, "/data/Mixed.Bdt"},
        {"/data/a.bdx", true, nullptr},
        {"/data/.bdt", true, nullptr},
        {"/data/bdt", true, nullptr},
        {"/missing/a.bdt", true, nullptr},
        {"/data/notes.txt/a.bdt", true, nullptr},
        {"/data/notes.txt", false, "/data/notes.txt"},
        {"/data//notes.txt", false, "/data/notes.txt"},
        {"/data/absent.txt", false, nullptr},
        {"/data", false, nullptr},
    };
    for (const auto& c : cases) {
        try {
            const CString got = c.database ? CallerDatabasePath(c.given) : CallerReadFilePath(c.given);
            EXPECT_NE(c.result, nullptr) << c.given << " accepted as " << got;
            // A null result has already been reported as a failure above; the guard keeps the null
            // pointer out of the string comparison.
            if (c.result != nullptr) {
                EXPECT_EQ(got, c.result) << c.given;
            }
        } catch (const CAutomationArgException& e) {
            EXPECT_EQ(c.result, nullptr) << c.given;
            EXPECT_EQ(e.m_kind, CAutomationArgException::invalidArgs) << c.given;
        }
    }
}

// On the disk: symbolic links resolved as the kernel resolves them, and a
// file to read must be a regular file.
TEST(CallerPathsOnDisk, LinksAreResolvedAndOnlyRegularFilesAreRead) {
    namespace fs = std::filesystem;
    bxtest::TempDir dir;
    // The temporary folder may itself be reached through a link. The functions return resolved
    // paths, so the expected ones have to start from the resolved root.
    const std::string root = fs::canonical(dir.Path()).string();
    fs::create_directories(root + "/a/b");
    std::ofstream(root + "/a/b/notes.txt") << "notes";
    // With this link, deep/.. is the parent of a/b, which is root/a. Removing "deep/.." as text
    // would give root, so up.bdt tells the two readings apart.
    fs::create_directory_symlink(root + "/a/b", root + "/deep");
    fs::create_symlink(root + "/a/b/notes.txt", root + "/notes-link");
    // A pipe exists and has a name like a file, but opening one to read can block until a writer
    // comes, so it has to be refused by its type.
    ASSERT_EQ(::mkfifo((root + "/pipe").c_str(), 0600), 0);
    const struct {
        std::string given;
        bool database;
        std::string result;  // empty: InvalidArgs
    } cases[] = {
        {root + "/deep/new.bdt", true, root + "/a/b/new.bdt"},
        {root + "/deep/../up.bdt", true, root + "/a/up.bdt"},  // not the lexical root + "/up.bdt"
        // No folder x: the lexical form, its links resolved.
        {root + "/deep/x/../new.bdt", true, root + "/a/b/new.bdt"},
        {root + "/notes-link", false, root + "/a/b/notes.txt"},
        {root + "/deep//./notes.txt", false, root + "/a/b/notes.txt"},
        {root + "/pipe", false, ""},
        {"/dev/null", false, ""},
        {root + "/deep", false, ""},
    };
    for (const auto& c : cases) {
        try {
            const CString got = c.database ? CallerDatabasePath(c.given) : CallerReadFilePath(c.given);
            // No separate check for a wrongly accepted path is needed: a case that should be
            // refused has an empty result, and an accepted path never equals that.
            EXPECT_EQ(got, c.result) << c.given;
        } catch (const CAutomationArgException& e) {
            EXPECT_EQ(c.result, "") << c.given << ": " << e.m_message;
            EXPECT_EQ(e.m_kind, CAutomationArgException::invalidArgs) << c.given;
        }
    }
}

}  // namespace
