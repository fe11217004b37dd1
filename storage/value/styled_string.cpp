// Styled strings and their archive form.
//
// Archive form of one styled string, little-endian throughout (FROZEN: every
// record field, group name and styled setting in every file uses it):
//
//   text     the archive string form (platform/core/archive.h): a length byte
//            below 255, else FF + uint16 below 0xFFFE, else FF FFFF + uint32;
//            then the bytes, no terminator
//   marker   uint8: 0x00 plain form, anything else full form (writers use 0x01)
//   plain    one length L: the string has one default run of length L
//   full     uint16 run count, then per run (the 40-byte style run):
//              L            length (2 or 4 bytes, below)
//              uint16       flags (1 bold, 2 italic, 4 underline,
//                           0x100 superscript, 0x200 subscript)
//              int16        point size (0 = default)
//              32 bytes     face name, NUL-terminated, zero-filled after it
//
//   L < 0x7FFF   uint16 L
//   L >= 0x7FFF  uint16 (L >> 16) | 0x8000, then uint16 L & 0xFFFF
//                (high half first; at most 0x7FFFFFFF)
//
// The writer uses the plain form exactly when there is one run and it has
// the default style; an empty run list takes the full form with count 0.
//
// Worked examples (text first, then the runs):
//   "abcdefghij", one default run      0A 61..6A | 00 0A 00
//   one default run of length 0x7FFF             | 00 00 80 FF 7F
//   one default run of length 0x12345            | 00 01 80 45 23
//   "abc" bold                          03 61 62 63 | 01 01 00 03 00 01 00
//                                                     00 00 + 32 zero bytes
//   ""                                  00 | 01 00 00
//
// Reading:
//   1. The text is cut at its first NUL byte, if any.
//   2. A face field with fewer than 32 bytes left is CArchiveException
//      endOfFile; a face without a NUL keeps its first 31 bytes.
//   3. Repair: unless every run has valid flags (mask 0x0307), a point size
//      that as uint16 is at most 255, and the lengths add up to the text
//      length, the runs are replaced by one default run over the text (none
//      for an empty text). No error is reported for that.

#include "storage/value/styled_string.h"

#include <algorithm>
#include <cstring>

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"

namespace {

constexpr BYTE kPlainForm = 0x00;
constexpr BYTE kFullForm = 0x01;
constexpr std::int32_t kLongLength = 0x7FFF;
// Bytes of the shortest stored run: 2-byte length, flags, size, face.
constexpr std::uint64_t kMinRunBytes = 2 + 2 + 2 + CStyleRun::kFaceBytes;
constexpr int kMaxStoredRuns = 0xFFFF;

void WriteRunLength(CArchive& ar, std::int32_t length) {
    length = std::max<std::int32_t>(length, 0);
    if (length < kLongLength) {
        ar << static_cast<WORD>(length);
    } else {
        ar << static_cast<WORD>((static_cast<std::uint32_t>(length) >> 16) | 0x8000u);
        ar << static_cast<WORD>(static_cast<std::uint32_t>(length) & 0xFFFFu);
    }
}

std::int32_t ReadRunLength(CArchive& ar) {
    WORD first = 0;
    ar >> first;
    if ((first & 0x8000u) == 0) return first;
    WORD second = 0;
    ar >> second;
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(first & 0x7FFFu) << 16) | second);
}

CStyleRunArray DefaultRuns(std::size_t length) {
    CStyleRunArray runs;
    if (length > 0) runs.Add(CStyleRun(0, 0, "", static_cast<int>(length)));
    return runs;
}

// Merges neighbours of the same style and drops empty runs: the same styling
// in fewer runs, for a list too long for the stored 16-bit count.
CStyleRunArray Compacted(const CStyleRunArray& runs) {
    CStyleRunArray out;
    for (int i = 0; i < runs.GetSize(); ++i) {
        const CStyleRun& r = runs[i];
        if (r.length <= 0) continue;
        if (!out.IsEmpty() && out[out.GetUpperBound()].HasSameStyle(r)) {
            out[out.GetUpperBound()].length += r.length;
        } else {
            out.Add(r);
        }
    }
    return out;
}

}  // namespace

CStyledString::CStyledString(const CString& text) { SetText(text); }

CStyledString::CStyledString(const char* text) { SetText(text != nullptr ? text : ""); }

CStyledString::CStyledString(std::string_view text, const CStyleRunArray& runs)
    : m_text(text), m_runs(runs) {}

void CStyledString::SetText(std::string_view text) {
    m_text.assign(text);
    m_runs = DefaultRuns(m_text.size());
}

void CStyledString::Set(std::string_view text, const CStyleRunArray& runs) {
    m_text.assign(text);
    m_runs = runs;
}

void CStyledString::Set(CString&& text, CStyleRunArray&& runs) {
    m_text = std::move(text);
    m_runs = std::move(runs);
}

void CStyledString::Empty() {
    m_text.clear();
    m_runs.RemoveAll();
}

CStyledString& CStyledString::operator+=(const CStyledString& other) {
    if (&other == this) {
        CStyledString copy(other);
        return *this += copy;
    }
    m_text += other.m_text;
    m_runs.Append(other.m_runs);
    return *this;
}

CStyledString CStyledString::Mid(int start, int count) const {
    const int len = GetLength();
    start = std::clamp(start, 0, len);
    count = std::clamp(count, 0, len - start);
    CStyledString out;
    out.m_text = m_text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
    out.m_runs = m_runs.Mid(start, count);
    return out;
}

CStyledString CStyledString::Mid(int start) const { return Mid(start, GetLength()); }

CStyledString CStyledString::Left(int count) const { return Mid(0, count); }

CStyledString CStyledString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

void CStyledString::AppendText(std::string_view text) {
    if (text.empty()) return;
    m_text.append(text);
    if (m_runs.IsEmpty()) {
        m_runs.Add(CStyleRun(0, 0, "", static_cast<int>(text.size())));
    } else {
        m_runs[m_runs.GetUpperBound()].length += static_cast<std::int32_t>(text.size());
    }
}

void CStyledString::AppendChar(char ch) { AppendText(std::string_view(&ch, 1)); }

void CStyledString::AppendStyledChar(char ch, std::uint16_t flags) {
    CStyleRun run(flags, 0, "", 1);
    if (!m_runs.IsEmpty()) {
        const CStyleRun& last = m_runs[m_runs.GetUpperBound()];
        run.pointSize = last.pointSize;
        std::memcpy(run.face, last.face, sizeof run.face);
    }
    AppendRun(&ch, 1, run);
}

void CStyledString::AppendRun(const char* bytes, int n, CStyleRun run) {
    if (n <= 0 || bytes == nullptr) return;
    m_text.append(bytes, static_cast<std::size_t>(n));
    run.length = n;
    if (!m_runs.IsEmpty() && m_runs[m_runs.GetUpperBound()].HasSameStyle(run)) {
        m_runs[m_runs.GetUpperBound()].length += n;
    } else {
        m_runs.Add(run);
    }
}

void CStyledString::ReplaceText(int start, int end, const char* bytes, int n) {
    const int len = GetLength();
    start = std::clamp(start, 0, len);
    end = std::clamp(end, start, len);
    if (bytes == nullptr || n < 0) n = 0;
    m_text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start),
                   bytes != nullptr ? bytes : "", static_cast<std::size_t>(n));
    if (m_runs.IsEmpty()) {
        m_runs = DefaultRuns(m_text.size());
    } else {
        m_runs.ReplaceRange(start, end - start, n);
    }
}

void CStyledString::TrimRight(std::string_view set) {
    std::size_t keep = m_text.find_last_not_of(set);
    keep = keep == CString::npos ? 0 : keep + 1;
    if (keep < m_text.size()) *this = Left(static_cast<int>(keep));
}

bool CStyledString::operator==(const CStyledString& other) const {
    return m_text == other.m_text && m_runs == other.m_runs;
}

void ReplaceAllInStyledString(CStyledString& string, std::string_view find,
                              std::string_view replacement) {
    if (find.empty()) return;
    const CString& text = string.GetText();
    std::size_t pos = text.find(find);
    if (pos == CString::npos) return;
    const CStyledString repl(CString{replacement});
    CStyledString out;
    std::size_t done = 0;
    while (pos != CString::npos) {
        out += string.Mid(static_cast<int>(done), static_cast<int>(pos - done));
        out += repl;
        done = pos + find.size();
        pos = text.find(find, done);
    }
    out += string.Mid(static_cast<int>(done));
    string = std::move(out);
}

void WriteStyledString(CArchive& ar, const CStyledString& string) {
    ar << string.GetText();
    const CStyleRunArray* runs = &string.GetRuns();
    if (runs->GetSize() == 1 && (*runs)[0].IsDefaultStyle()) {
        ar << kPlainForm;
        WriteRunLength(ar, (*runs)[0].length);
        return;
    }
    CStyleRunArray compacted;
    if (runs->GetSize() > kMaxStoredRuns) {
        compacted = Compacted(*runs);
        if (compacted.GetSize() > kMaxStoredRuns) {
            // The 16-bit count cannot hold it: refuse rather than write a
            // string that would read back with the wrong runs.
            CArchiveException::Throw(CArchiveException::generic, ar.GetFileName());
        }
        runs = &compacted;
    }
    ar << kFullForm;
    ar << static_cast<WORD>(runs->GetSize());
    for (int i = 0; i < runs->GetSize(); ++i) {
        const CStyleRun& r = (*runs)[i];
        WriteRunLength(ar, r.length);
        ar << r.flags;
        ar << r.pointSize;
        char face[CStyleRun::kFaceBytes] = {};
        std::string_view name = r.GetFace();
        std::memcpy(face, name.data(), name.size());
        ar.Write(face, sizeof face);
    }
}

void ReadStyledString(CArchive& ar, CStyledString& string) {
    CString text;
    ar >> text;
    if (std::size_t nul = text.find('\0'); nul != CString::npos) text.resize(nul);

    CStyleRunArray runs;
    BYTE marker = 0;
    ar >> marker;
    if (marker == kPlainForm) {
        runs.Add(CStyleRun(0, 0, "", ReadRunLength(ar)));
    } else {
        WORD count = 0;
        ar >> count;
        ar.EnsureAvailable(count * kMinRunBytes);
        for (WORD i = 0; i < count; ++i) {
            CStyleRun r;
            r.length = ReadRunLength(ar);
            ar >> r.flags;
            ar >> r.pointSize;
            char face[CStyleRun::kFaceBytes];
            ar.ReadExact(face, sizeof face);
            r.SetFace(std::string_view(face, sizeof face));
            runs.Add(r);
        }
    }

    bool valid = runs.GetTotalLength() == static_cast<std::int64_t>(text.size());
    for (int i = 0; valid && i < runs.GetSize(); ++i) valid = runs[i].HasValidStyle();
    if (!valid) runs = DefaultRuns(text.size());
    string.Set(std::move(text), std::move(runs));
}
