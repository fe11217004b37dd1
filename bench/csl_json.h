/*
 * Turns records into one JSON array of journal articles, in vector order. WriteCslJson splits the
 * author field into single names and passes every text value through JsonString, which supplies
 * both the quotes and the escapes. Ids are "r" plus the position counted from 1, not the stored
 * record number, so a citation list must count records the same way.
 */
#pragma once
// Generated records as CSL-JSON for the citeproc side of the formatting
// benchmarks (bench/citeproc): the parts the author-date style prints
// (authors, year, title, journal, volume, issue, pages).

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/utf8.h"
#include "storage/db/db_record.h"
#include "storage/value/text_utils.h"

namespace bench {

inline std::string JsonString(const CString& text) {
    const std::string utf8 = ToUtf8(text);
    std::string out = "\"";
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The parts the author-date style prints: authors, year, title, journal,
// volume, issue, pages.
inline void WriteCslJson(const std::string& path, const std::vector<std::unique_ptr<DBRecord>>& records,
                         std::size_t n) {
    std::ofstream out(path, std::ios::binary);
    out << "[\n";
    // Reads records[0] to records[n - 1], so n must not exceed the vector's size.
    for (std::size_t i = 0; i < n; ++i) {
        const DBRecord& r = *records[i];
        out << (i ? ",\n" : "") << "{\"id\":\"r" << i + 1 << "\",\"type\":\"article-journal\",\"author\":[";
        // Field 7 stands in when field 1 is empty.
        const CString& authors = r.GetField(1).IsEmpty() ? r.GetField(7).GetText() : r.GetField(1).GetText();
        std::size_t from = 0;
        bool first = true;
        while (true) {
            const TextSpan item = FindNextAuthorItem(authors, from);
            if (item.Empty()) break;
            const CString name = authors.substr(item.start, item.Length());
            // "Smith, John" splits into family "Smith" and given "John"; without a comma the whole
            // item is the family name and given is empty.
            const std::size_t comma = name.find(',');
            const CString family = name.substr(0, comma);
            const CString given = comma == CString::npos ? CString() : TrimToAlnum(name.substr(comma + 1));
            out << (first ? "" : ",") << "{\"family\":" << JsonString(family) << ",\"given\":" << JsonString(given)
                << "}";
            first = false;
            from = item.end;
        }
        out << "]";
        const CString& date = r.GetField(20).GetText();
        // Takes up to four characters from the first digit, so "c. 1998" gives 1998; a date
        // without digits writes no "issued" at all.
        const std::size_t digit = date.find_first_of("0123456789");
        if (digit != CString::npos) out << ",\"issued\":{\"date-parts\":[[" << std::stoi(date.substr(digit, 4)) << "]]}";
        const auto field = [&](const char* name, int f) {
            if (!r.GetField(f).IsEmpty()) out << ",\"" << name << "\":" << JsonString(r.GetField(f).GetText());
        };
        field("title", r.GetField(4).IsEmpty() ? 9 : 4);
        field("container-title", 10);
        field("volume", 22);
        field("issue", 24);
        field("page", 25);
        out << "}";
    }
    out << "\n]\n";
}

}  // namespace bench
