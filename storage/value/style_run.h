#pragma once
// CStyleRun, one style run of a styled string, and CStyleRunArray, the run
// list.
//
// A run says which face, point size and emphasis a range of characters
// carries. Runs are plain values: 40 bytes in the archive form (length,
// flags, point size, 32-byte face; see styled_string.cpp), copied freely.
//
// A default run has flags 0, point size 0 and face "": the consumer (the
// styled-text control, an output writer) decides which face and size that
// stands for. Runs of length 0 are legal anywhere.

#include <cstdint>
#include <string_view>
#include <vector>

// Emphasis bits of CStyleRun::flags. FROZEN: stored in every database.
enum : std::uint16_t {
    kStyleBold = 0x0001,
    kStyleItalic = 0x0002,
    kStyleUnderline = 0x0004,
    kStyleSuperscript = 0x0100,
    kStyleSubscript = 0x0200,
    // Every bit a valid run may carry.
    kStyleValidFlags = 0x0307,
};

struct CStyleRun {
    static constexpr int kFaceBytes = 32;
    // The longest face name: the field keeps room for its terminating NUL.
    static constexpr int kMaxFaceLength = kFaceBytes - 1;
    static constexpr int kMaxPointSize = 255;

    CStyleRun() = default;
    // A run built in one step; the face is copied in, cut to 31 characters
    // (and at an embedded NUL).
    CStyleRun(std::uint16_t flags, int pointSize, std::string_view face, int length);

    // The face name up to its NUL; "" is the default face.
    std::string_view GetFace() const;
    void SetFace(std::string_view face);

    // Same flags, same point size and byte-identical face names.
    bool HasSameStyle(const CStyleRun& other) const;
    // Flags 0, point size 0, face "".
    bool IsDefaultStyle() const;
    // Valid flag bits only and a point size within 0..255.
    bool HasValidStyle() const;

    std::int32_t length = 0;      // characters (bytes) of text covered
    std::uint16_t flags = 0;      // kStyle... bits
    std::int16_t pointSize = 0;   // 0 = the consumer's default size
    char face[kFaceBytes] = {};   // NUL-terminated; zero-filled after the name
};

// A growable list of runs held by value. SetSize keeps the capacity rule of
// the program's other arrays (a grow-by step); everything else is a plain
// vector of runs.
class CStyleRunArray {
public:
    CStyleRunArray() = default;

    int GetSize() const { return static_cast<int>(m_runs.size()); }
    bool IsEmpty() const { return m_runs.empty(); }
    int GetUpperBound() const { return GetSize() - 1; }
    // The capacity that SetSize's growth rule produced.
    int GetCapacity() const { return static_cast<int>(m_runs.capacity()); }

    const CStyleRun& GetAt(int index) const { return m_runs.at(static_cast<std::size_t>(index)); }
    CStyleRun& ElementAt(int index) { return m_runs.at(static_cast<std::size_t>(index)); }
    const CStyleRun& operator[](int index) const { return GetAt(index); }
    CStyleRun& operator[](int index) { return ElementAt(index); }
    void SetAt(int index, const CStyleRun& run) { ElementAt(index) = run; }
    const CStyleRun* GetData() const { return m_runs.data(); }

    // A grow-by other than -1 is stored first. Count 0 frees the buffer;
    // within the capacity new runs are zero-filled and a smaller count drops
    // the tail; beyond it the capacity becomes max(count, capacity + grow-by).
    // A negative count is treated as 0.
    void SetSize(int count, int growBy = -1);
    void RemoveAll() { SetSize(0); }

    // Inserts n copies of run at index; an index at or past the end grows the
    // list (with zero-filled runs) to index + n.
    void InsertAt(int index, const CStyleRun& run, int n = 1);
    void RemoveAt(int index, int n = 1);
    // Appends a copy; returns its index.
    int Add(const CStyleRun& run);
    // Grows the list to index + 1 when needed, then stores the copy.
    void SetAtGrow(int index, const CStyleRun& run);
    // Appends other's runs, merging other's first run into this list's last
    // one when both exist and have the same style.
    void Append(const CStyleRunArray& other);

    // The runs covering the characters [start, start + count): the run that
    // holds character start (the first whose cumulative end exceeds start)
    // cut to start, then the following runs until count is used up. Empty
    // for count <= 0, a start at or past the end, or an empty list.
    CStyleRunArray Mid(int start, int count) const;

    // Adjusts the lengths for `removed` characters at start being replaced by
    // `inserted` new ones: the run that holds start takes the new text (a
    // start at the end lies in the last run), the removed range is taken out
    // of it and the following runs, and runs that lose all their characters
    // beyond the first are removed. An empty list is left empty.
    void ReplaceRange(int start, int removed, int inserted);

    // Sum of the run lengths (64-bit: stored lengths are only 31-bit each).
    std::int64_t GetTotalLength() const;

    bool operator==(const CStyleRunArray& other) const;

private:
    std::vector<CStyleRun> m_runs;
    int m_growBy = 0;
};
