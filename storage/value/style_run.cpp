/*
 * Holds the value operations of a style run and the arithmetic that keeps a list of runs in step
 * with its text. Runs carry only lengths, not positions, so finding a character means adding up
 * lengths from the front; Mid and ReplaceRange both begin that way. Growth by count goes through
 * SetSize, which InsertAt and SetAtGrow use to reach an index past the end. HasSameStyle decides
 * both when Append merges two runs and when two lists are equal.
 */
#include "storage/value/style_run.h"

#include <algorithm>
#include <cstring>

CStyleRun::CStyleRun(std::uint16_t flags_, int pointSize_, std::string_view face_, int length_)
    : length(length_), flags(flags_), pointSize(static_cast<std::int16_t>(pointSize_)) {
    SetFace(face_);
}

std::string_view CStyleRun::GetFace() const {
    const void* nul = std::memchr(face, 0, kFaceBytes);
    // A field with no NUL in its 32 bytes still yields only 31 characters.
    std::size_t n = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - face)
                                   : static_cast<std::size_t>(kMaxFaceLength);
    return std::string_view(face, std::min<std::size_t>(n, kMaxFaceLength));
}

void CStyleRun::SetFace(std::string_view name) {
    // Clearing the whole field first leaves no tail of a longer old name behind a shorter new one.
    std::memset(face, 0, kFaceBytes);
    // An empty view may have no data at all: the byte functions must not see it.
    if (name.empty()) return;
    std::size_t n = std::min<std::size_t>(name.size(), kMaxFaceLength);
    const void* nul = std::memchr(name.data(), 0, n);
    if (nul != nullptr) n = static_cast<std::size_t>(static_cast<const char*>(nul) - name.data());
    std::memcpy(face, name.data(), n);
}

bool CStyleRun::HasSameStyle(const CStyleRun& other) const {
    return flags == other.flags && pointSize == other.pointSize && GetFace() == other.GetFace();
}

bool CStyleRun::IsDefaultStyle() const { return flags == 0 && pointSize == 0 && face[0] == '\0'; }

bool CStyleRun::HasValidStyle() const {
    // The cast turns a negative size into a large one (-1 becomes 65535), so one comparison
    // rejects both ends of the range.
    return (flags & ~kStyleValidFlags) == 0 && static_cast<std::uint16_t>(pointSize) <= kMaxPointSize;
}

void CStyleRunArray::SetSize(int count, int growBy) {
    if (growBy != -1) m_growBy = std::max(growBy, 0);
    if (count <= 0) {
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<CStyleRun>().swap(m_runs);
        return;
    }
    const auto n = static_cast<std::size_t>(count);
    if (n > m_runs.capacity()) {
        // With capacity 4 and grow-by 8, a count of 5 reserves room for 12 runs, while a count of
        // 20 reserves 20.
        std::size_t grown = m_runs.capacity() + static_cast<std::size_t>(m_growBy);
        m_runs.reserve(std::max(n, grown));
    }
    m_runs.resize(n);  // new runs are value-initialised: all zero
}

void CStyleRunArray::InsertAt(int index, const CStyleRun& run, int n) {
    if (n <= 0 || index < 0) return;
    const auto at = static_cast<std::size_t>(index);
    if (at >= m_runs.size()) {
        SetSize(index + n);
        // Only the slots from index on get the run. Inserting 2 at index 4 of a 2-run list gives 6
        // runs, with 2 and 3 left zero.
        std::fill(m_runs.begin() + index, m_runs.end(), run);
    } else {
        m_runs.insert(m_runs.begin() + index, static_cast<std::size_t>(n), run);
    }
}

void CStyleRunArray::RemoveAt(int index, int n) {
    if (index < 0 || n <= 0 || index >= GetSize()) return;
    int end = std::min(GetSize(), index + n);
    m_runs.erase(m_runs.begin() + index, m_runs.begin() + end);
}

int CStyleRunArray::Add(const CStyleRun& run) {
    m_runs.push_back(run);
    return GetSize() - 1;
}

void CStyleRunArray::SetAtGrow(int index, const CStyleRun& run) {
    if (index < 0) return;
    if (index >= GetSize()) SetSize(index + 1);
    m_runs[static_cast<std::size_t>(index)] = run;
}

void CStyleRunArray::Append(const CStyleRunArray& other) {
    // A vector must not insert a range of its own elements, so appending a list to itself works
    // from a copy.
    if (&other == this) {
        CStyleRunArray copy(other);
        Append(copy);
        return;
    }
    auto first = other.m_runs.begin();
    if (!m_runs.empty() && first != other.m_runs.end() && m_runs.back().HasSameStyle(*first)) {
        m_runs.back().length += first->length;
        ++first;
    }
    m_runs.insert(m_runs.end(), first, other.m_runs.end());
}

CStyleRunArray CStyleRunArray::Mid(int start, int count) const {
    CStyleRunArray result;
    if (start < 0) {  // the part of the range before character 0 covers nothing
        count += start;
        start = 0;
    }
    if (count <= 0 || m_runs.empty()) return result;
    std::int64_t end = 0;
    std::size_t i = 0;
    for (; i < m_runs.size(); ++i) {
        end += m_runs[i].length;
        // The strict comparison passes over empty runs and runs ending exactly at start. For
        // lengths 3, 5, 4, Mid(4, 6) stops at the second run with end 8, takes 4 from it and then
        // 2 from the third.
        if (end > start) break;
    }
    if (i == m_runs.size()) return result;
    std::int64_t left = count;
    CStyleRun first = m_runs[i];
    first.length = static_cast<std::int32_t>(std::min<std::int64_t>(end - start, left));
    result.m_runs.push_back(first);
    left -= first.length;
    for (++i; i < m_runs.size() && left > 0; ++i) {
        CStyleRun run = m_runs[i];
        run.length = static_cast<std::int32_t>(std::min<std::int64_t>(run.length, left));
        result.m_runs.push_back(run);
        left -= run.length;
    }
    return result;
}

void CStyleRunArray::ReplaceRange(int start, int removed, int inserted) {
    if (m_runs.empty()) return;
    start = std::max(start, 0);
    removed = std::max(removed, 0);
    inserted = std::max(inserted, 0);
    // Find the run that holds start; a start at the end lies in the last run.
    std::size_t i = 0;
    // A start on a boundary belongs to the run after it, so text inserted there takes that run's
    // style; stopping at the last run catches a start at the very end.
    while (i + 1 < m_runs.size() && start >= m_runs[i].length) {
        start -= m_runs[i].length;
        ++i;
    }
    CStyleRun& run = m_runs[i];
    const int c = run.length;
    start = std::min(start, c);  // only when the runs are shorter than the text
    const int inRun = std::min(c - start, removed);
    run.length = c + inserted - inRun;
    // What the first run could not supply; zero or less when the removal ends inside it. For
    // lengths 3, 5, 4, replacing 6 characters at 4 by 2 makes the second run 5 + 2 - 4 = 3 and
    // leaves 2 to take from the third, giving 3, 3, 2.
    int d = removed - (c - start);
    std::size_t next = i + 1;
    while (d > 0 && next < m_runs.size()) {
        if (m_runs[next].length > d) {
            m_runs[next].length -= d;
            break;
        }
        d -= m_runs[next].length;
        // After the erase, next already names the following run, so it is not advanced.
        m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(next));
    }
}

std::int64_t CStyleRunArray::GetTotalLength() const {
    std::int64_t sum = 0;
    for (const CStyleRun& r : m_runs) sum += r.length;
    return sum;
}

bool CStyleRunArray::operator==(const CStyleRunArray& other) const {
    // Runs are compared pair by pair, so the same styling split differently, or with an extra
    // empty run, is unequal.
    return std::equal(m_runs.begin(), m_runs.end(), other.m_runs.begin(), other.m_runs.end(),
                      [](const CStyleRun& a, const CStyleRun& b) {
                          return a.length == b.length && a.HasSameStyle(b);
                      });
}
