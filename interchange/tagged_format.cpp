/*
 * Turns a small line-based text description into a format object, then uses that object to take
 * tagged lines apart and find which field a tag goes to. Text comes in through ReadFile or
 * straight into Parse, which splits it into lines and words and fills the maps. Checks that
 * concern several directives together wait until the last line is read, so directives may stand in
 * any order. Bad input ends in a CTaggedFormatError, so a caller never gets a half-filled format.
 * SplitTagLine, WorkformOfType and FieldRule then just read the finished object.
 */
#include "interchange/tagged_format.h"

#include <charconv>
#include <optional>
#include <vector>

#include "base/path_parts.h"
#include "platform/core/file.h"
#include "platform/core/utf8.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Used both for the tags a description names and for the start of data lines in SplitTagLine. The
// two must keep the same set, or a tag accepted by Parse could never match a line.
bool IsTagChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Ties the parsing helpers to one line so that their errors can name it. The name is held by
// reference and must outlive the object.
class CConfigLine {
public:
    CConfigLine(const CString& name, long line) : m_name(name), m_line(line) {}

    // Callers count on this not returning: after a failed check they go on to index words and
    // characters that may not exist.
    [[noreturn]] void Fail(const CString& what) const {
        throw CTaggedFormatError("Line " + std::to_string(m_line) + " of " + m_name + ": " + what);
    }

    // The words of text; a quoted word keeps its spaces.
    std::vector<CString> Words(std::string_view text) const {
        // A quote or '#' is special only where a word starts, so ab#c is one plain word. The line
        // separator "  - " # note gives two words, the second with its spaces kept. A quoted ""
        // gives an empty word, which still counts as a value.
        std::vector<CString> words;
        std::size_t i = 0;
        while (i < text.size()) {
            if (IsBlank(text[i])) {
                ++i;
                continue;
            }
            if (text[i] == '#') break;  // a comment to the end of the line
            CString word;
            if (text[i] == '"') {
                ++i;
                bool closed = false;
                while (i < text.size()) {
                    const char c = text[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c == '\\') {
                        // The length test must come first, since the backslash may be the last
                        // character of the line.
                        if (i >= text.size() || (text[i] != '"' && text[i] != '\\'))
                            Fail("a backslash in quotes must be followed by \" or \\.");
                        word += text[i++];
                        continue;
                    }
                    word += c;
                }
                if (!closed) Fail("a quoted text is not closed.");
                if (i < text.size() && !IsBlank(text[i])) Fail("a quoted text must be followed by a space.");
            } else {
                while (i < text.size() && !IsBlank(text[i])) word += text[i++];
            }
            words.push_back(std::move(word));
        }
        return words;
    }

    long Number(const CString& word, long low, long high, const char* what) const {
        long value = 0;
        // from_chars takes no leading blanks and no '+', and reports overflow through ec. For
        // "12x" it stops at the x, so comparing end with the end of the word refuses trailing
        // characters.
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec != std::errc() || end != word.data() + word.size() || value < low || value > high)
            Fail(CString("the ") + what + " must be a number from " + std::to_string(low) + " to " +
                 std::to_string(high) + ", not \"" + word + "\".");
        return value;
    }

    const CString& m_name;
    long m_line;
};

}  // namespace

CTaggedFormat CTaggedFormat::Parse(std::string_view text, const CString& name) {
    // ReadFile tests the file length as well, but text handed directly to Parse meets the limit
    // here.
    if (text.size() > kMaxTaggedConfigBytes)
        throw CTaggedFormatError(name + " is larger than 1 MiB: it is not a tagged-format description.");
    CTaggedFormat format;
    // Tags are checked against the width once every line is read, so that
    // tag-width may come anywhere; each keeps the line it came from.
    std::vector<std::pair<CString, long>> tags;
    bool hasEndTag = false;
    long lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        std::string_view line = text.substr(pos, end - pos);
        pos = end;
        // CR LF is stepped over as one line end, which keeps the line numbers in messages right:
        // in "a\r\nb" pos goes from 1 to 3. A last line without a line end leaves pos at the end
        // of the text and stops the loop.
        if (pos < text.size()) pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
        ++lineNo;
        const CConfigLine at(name, lineNo);
        if (line.size() > kMaxTaggedLineBytes) at.Fail("the line is longer than 64 KiB.");
        if (line.find('\0') != std::string_view::npos) at.Fail("the line holds a NUL byte.");
        std::size_t first = 0;
        while (first < line.size() && IsBlank(line[first])) ++first;
        // Skipping blank and comment lines here guarantees that Words returns at least one word,
        // so w[0] below exists.
        if (first == line.size() || line[first] == '#') continue;
        const std::vector<CString> w = at.Words(line);
        const CString& key = w[0];
        // Counts the values without the directive itself. Each branch must call it before touching
        // w[1] and beyond.
        auto need = [&](std::size_t low, std::size_t high) {
            if (w.size() - 1 < low || w.size() - 1 > high)
                at.Fail("\"" + key + "\" takes " +
                        (low == high ? std::to_string(low) : std::to_string(low) + " or " + std::to_string(high)) +
                        (high == 1 ? " value." : " values."));
        };
        if (key == "tag-width") {
            need(1, 1);
            format.m_nTagWidth = static_cast<int>(at.Number(w[1], 1, kMaxTaggedTagWidth, "tag width"));
        } else if (key == "separator") {
            need(1, 1);
            if (w[1].empty()) at.Fail("the separator must not be empty.");
            format.m_strSeparator = w[1];
        } else if (key == "type-tag") {
            need(1, 1);
            format.m_strTypeTag = w[1];
            tags.emplace_back(w[1], lineNo);
        } else if (key == "end-tag") {
            need(1, 1);
            format.m_strEndTag = w[1];
            hasEndTag = true;
            tags.emplace_back(w[1], lineNo);
        } else if (key == "type") {
            need(2, 2);
            const auto number = static_cast<std::int16_t>(at.Number(w[2], 0, 32767, "workform number"));
            // emplace keeps the first entry and returns false for a key already present, which is
            // how duplicates are found.
            if (!format.m_types.emplace(w[1], number).second) at.Fail("the type \"" + w[1] + "\" is listed twice.");
        } else if (key == "default-workform") {
            need(1, 1);
            format.m_nDefaultWorkform = static_cast<std::int16_t>(at.Number(w[1], 0, 32767, "workform number"));
        } else if (key == "field") {
            need(2, 3);
            CTaggedFieldRule rule;
            rule.m_nField = static_cast<int>(at.Number(w[2], 1, 45, "field number"));
            // Four words are the directive, tag, number and joiner. With three, the rule keeps its
            // initial joiner.
            if (w.size() == 4) rule.m_strJoiner = w[3];
            if (!format.m_fields.emplace(w[1], rule).second) at.Fail("the tag \"" + w[1] + "\" is listed twice.");
            tags.emplace_back(w[1], lineNo);
        } else if (key == "workform-field") {
            need(3, 4);
            const auto workform = static_cast<std::int16_t>(at.Number(w[1], 0, 32767, "workform number"));
            CTaggedFieldRule rule;
            rule.m_nField = static_cast<int>(at.Number(w[3], 1, 45, "field number"));
            if (w.size() == 5) rule.m_strJoiner = w[4];
            // The key is workform and tag together, so one tag may have a rule in several
            // workforms as well as a general one.
            if (!format.m_workformFields.emplace(std::make_pair(workform, w[2]), rule).second)
                at.Fail("the tag \"" + w[2] + "\" is listed twice for workform " + w[1] + ".");
            tags.emplace_back(w[2], lineNo);
        } else if (key == "continuation") {
            need(1, 1);
            format.m_strContinuationJoiner = w[1];
        } else {
            at.Fail("\"" + key + "\" is not a directive of a tagged-format description.");
        }
    }
    const auto width = static_cast<std::size_t>(format.m_nTagWidth);
    for (const auto& [tag, line] : tags) {
        // With width 2, "AU" passes, while "AUT" and "A-" are refused with the line they came
        // from.
        bool ok = tag.size() == width;
        for (char c : tag) ok = ok && IsTagChar(c);
        if (!ok)
            CConfigLine(name, line).Fail("the tag \"" + tag + "\" is not " + std::to_string(width) +
                                         " letters or digits.");
    }
    if (!hasEndTag) throw CTaggedFormatError(name + " names no end-tag: records could not end.");
    // Rules for single workforms do not suffice; at least one general "field" line is required.
    if (format.m_fields.empty()) throw CTaggedFormatError(name + " maps no tag to a field.");
    for (const auto& [key, rule] : format.m_workformFields)
        if (key.second == format.m_strEndTag || key.second == format.m_strTypeTag)
            throw CTaggedFormatError(name + ": the tag " + key.second + " cannot be mapped to a field.");
    // A tag may have one role only, so the end tag can be neither a field nor the type tag.
    if (format.m_fields.count(format.m_strEndTag) != 0 || format.m_strEndTag == format.m_strTypeTag)
        throw CTaggedFormatError(name + ": the end tag " + format.m_strEndTag + " is also used for something else.");
    if (!format.m_strTypeTag.empty() && format.m_fields.count(format.m_strTypeTag) != 0)
        throw CTaggedFormatError(name + ": the type tag " + format.m_strTypeTag + " is also mapped to a field.");
    return format;
}

CTaggedFormat CTaggedFormat::ReadFile(const CString& path) {
    const CPathParts parts(path);
    const CString name = FromUtf8(parts.m_name + parts.m_ext);
    std::vector<char> bytes;
    try {
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
        const ULONGLONG length = file.GetLength();
        // Tested before the buffer is sized, so an oversized file costs no memory.
        if (length > kMaxTaggedConfigBytes)
            throw CTaggedFormatError(name + " is larger than 1 MiB: it is not a tagged-format description.");
        bytes.resize(static_cast<std::size_t>(length));
        UINT done = 0;
        // Read may deliver less than asked, so it is repeated until the buffer is full or the file
        // ends. The resize after the loop drops bytes that never arrived.
        while (done < bytes.size()) {
            const UINT n = file.Read(bytes.data() + done, static_cast<UINT>(bytes.size() - done));
            if (n == 0) break;
            done += n;
        }
        bytes.resize(done);
    } catch (const CFileException& e) {
        CString text;
        e.GetErrorMessage(text);
        throw CTaggedFormatError("The tagged-format description " + FromUtf8(path) + " could not be read: " + text);
    }
    return Parse(std::string_view(bytes.data(), bytes.size()), name);
}

// With width 2 and separator "  - ", the line "TY  - JOUR" gives "TY" and "JOUR". Both results are
// views into line and live no longer than its text; on false they are left untouched.
bool CTaggedFormat::SplitTagLine(std::string_view line, std::string_view& tag, std::string_view& value) const {
    const auto width = static_cast<std::size_t>(m_nTagWidth);
    if (line.size() < width) return false;
    for (std::size_t i = 0; i < width; ++i)
        if (!IsTagChar(line[i])) return false;
    const std::string_view rest = line.substr(width);
    const std::string_view separator = m_strSeparator;
    if (rest.substr(0, separator.size()) == separator) {
        value = rest.substr(separator.size());
    } else {
        // The line ends inside the separator's trailing spaces.
        std::size_t core = separator.size();
        while (core > 0 && separator[core - 1] == ' ') --core;
        // With the same separator, core is 3: "ER  -" is accepted with an empty value, as if an
        // editor had stripped the final space, while "ER  " is too short and refused.
        if (rest.size() < core || rest.size() >= separator.size() || separator.substr(0, rest.size()) != rest)
            return false;
        value = {};
    }
    while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
    tag = line.substr(0, width);
    return true;
}

std::int16_t CTaggedFormat::WorkformOfType(std::string_view value) const {
    const auto it = m_types.find(value);
    // A type that is not listed, an empty one included, falls back to the default workform.
    return it == m_types.end() ? m_nDefaultWorkform : it->second;
}

const CTaggedFieldRule* CTaggedFormat::FieldRule(std::string_view tag, std::int16_t workform) const {
    // A rule for this workform wins over the general one. The test for an empty map saves building
    // a key string on every lookup. The pointer returned refers into this object's maps, so it
    // must not outlive the format; null means the tag is not mapped.
    if (!m_workformFields.empty()) {
        const auto own = m_workformFields.find(std::make_pair(workform, CString(tag)));
        if (own != m_workformFields.end()) return &own->second;
    }
    const auto it = m_fields.find(tag);
    return it == m_fields.end() ? nullptr : &it->second;
}
