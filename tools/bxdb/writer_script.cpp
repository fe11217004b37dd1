/*
 * Turns the text of a document script into a page setup and a list of deferred actions, then plays
 * those actions on an output writer. Reading does all the parsing and range checks, so a bad line
 * is reported before the writer is touched. Page lines change the page setup at once, while para,
 * font and text lines become closures that own their parsed values. The feed then brackets the
 * actions with the begin and end calls of the document and its body, reading the writer's page
 * setup as it starts, so the script must be read first.
 */
#include "tools/bxdb/writer_script.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/core/utf8.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

namespace {

// The limit of plus or minus 1000000000 fits a 32-bit int, so the cast below loses nothing. The
// what text only names the value in the error.
int Number(const std::string& text, const std::string& what) {
    long long value = 0;
    if (!ParseNumber(text, value) || value < -1000000000 || value > 1000000000) {
        throw ScriptError{"bad number for " + what + ": " + text};
    }
    return static_cast<int>(value);
}

// The font style bits: decimal or 0x hexadecimal.
int StyleBits(const std::string& text) {
    char* end = nullptr;
    // Base 0 picks the radix from the prefix, so 0x20 and 32 give the same bits, and a leading 0
    // means octal (010 is 8).
    long value = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || value < 0 || value > 0xFFFF) {
        throw ScriptError{"bad style: " + text};
    }
    return static_cast<int>(value);
}

// Program text (Windows-1252) of a script's text: escapes, other bytes UTF-8.
CString UnescapeText(const std::string& text) {
    CString result;
    // Holds the current run of unescaped bytes. Converting a whole run at a time keeps the bytes
    // of one multi-byte character together.
    std::string utf8;
    auto flush = [&] {
        result += FromUtf8(utf8);
        utf8.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            utf8 += text[i];
            continue;
        }
        // The pending run must go out before the escape is added, or the characters would change
        // order.
        flush();
        if (i + 1 >= text.size()) throw ScriptError{"a backslash ends the text"};
        char c = text[++i];
        switch (c) {
            case 't': result += '\t'; break;
            case 'n': result += '\n'; break;
            case 'r': result += '\r'; break;
            case 'f': result += '\f'; break;
            case '\\': result += '\\'; break;
            case 'x': {
                std::string hex = text.substr(i + 1, 2);
                char* end = nullptr;
                long value = std::strtol(hex.c_str(), &end, 16);
                // The first-digit test is needed because strtol also accepts a sign or leading
                // blanks: "+5" would otherwise pass as 5. The size test catches text that ends
                // early.
                if (hex.size() != 2 || *end != '\0' || !std::isxdigit(static_cast<unsigned char>(hex[0]))) {
                    throw ScriptError{"bad escape \\x" + hex};
                }
                // The byte goes straight into the result, past the UTF-8 conversion, since it is
                // already Windows-1252.
                result += static_cast<char>(value);
                // Stops on the second digit, and the loop's own step moves past it.
                i += 2;
                break;
            }
            default: throw ScriptError{std::string("bad escape \\") + c};
        }
    }
    flush();
    return result;
}

// Splits "KEY=V KEY=V ..." words; a word named last (face) takes the rest
// of the line.
std::vector<std::pair<std::string, std::string>> KeyValues(const std::string& rest, const char* lastKey) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && rest[i] == ' ') ++i;
        // Reached when only trailing spaces were left.
        if (i >= rest.size()) break;
        std::size_t end = rest.find(' ', i);
        std::string word = rest.substr(i, end == std::string::npos ? std::string::npos : end - i);
        std::size_t eq = word.find('=');
        if (eq == std::string::npos || eq == 0) throw ScriptError{"expected KEY=VALUE: " + word};
        std::string key = word.substr(0, eq);
        if (lastKey != nullptr && key == lastKey) {
            // Cuts from the whole line, not from the word, so spaces survive. In "size=10
            // face=Times New Roman" i is 8 and eq is 4, so the value starts at 13 and is "Times
            // New Roman".
            pairs.emplace_back(key, rest.substr(i + eq + 1));
            break;
        }
        pairs.emplace_back(key, word.substr(eq + 1));
        i = end == std::string::npos ? rest.size() : end;
    }
    return pairs;
}

// Keys take effect one by one as they are met, so a repeated key keeps its last value, and keys
// before a bad one have already changed the page.
void ApplyPage(CPageSetup& page, const std::string& rest) {
    for (const auto& [key, value] : KeyValues(rest, "face")) {
        if (key == "face") {
            page.font.SetFace(FromUtf8(value).c_str());
        } else if (key == "left") {
            page.leftMargin = Number(value, key);
        } else if (key == "top") {
            page.topMargin = Number(value, key);
        } else if (key == "right") {
            page.rightMargin = Number(value, key);
        } else if (key == "bottom") {
            page.bottomMargin = Number(value, key);
        } else if (key == "numbers") {
            page.pageNumbers = Number(value, key) != 0 ? TRUE : FALSE;
        } else if (key == "first") {
            page.firstPageNumber = Number(value, key);
        } else if (key == "title") {
            page.titlePage = Number(value, key) != 0 ? TRUE : FALSE;
        } else if (key == "position") {
            page.numberPosition = Number(value, key);
        } else if (key == "align") {
            page.numberAlignment = Number(value, key);
        } else if (key == "size") {
            page.font.size = Number(value, key);
        } else {
            throw ScriptError{"unknown page key: " + key};
        }
    }
}

// The changes a para line makes, checked now and applied when it is run.
std::function<void(CParaFormat&)> ParaChange(const std::string& rest) {
    std::vector<std::function<void(CParaFormat&)>> changes;
    for (const auto& [key, value] : KeyValues(rest, nullptr)) {
        if (key == "tabs") {
            // An empty "tabs=" gives no stops, and the change then sets the count to 0, clearing
            // the paragraph's tabs.
            std::vector<CTabStop> stops;
            std::stringstream list(value);
            for (std::string item; std::getline(list, item, ',');) {
                std::size_t colon = item.find(':');
                if (colon == std::string::npos) throw ScriptError{"expected POS:TYPE: " + item};
                stops.push_back({Number(item.substr(0, colon), "tab"), Number(item.substr(colon + 1), "tab")});
            }
            // Checked before the change is stored, so the copy loop below never writes more than
            // kMaxTabs entries.
            if (stops.size() > static_cast<std::size_t>(CParaFormat::kMaxTabs)) {
                throw ScriptError{"more than 20 tab stops"};
            }
            changes.push_back([stops](CParaFormat& p) {
                p.tabCount = static_cast<int>(stops.size());
                for (std::size_t i = 0; i < stops.size(); ++i) p.tabs[i] = stops[i];
            });
            continue;
        }
        // A pointer to member lets the six integer keys share one closure; it stays null for an
        // unknown key.
        int CParaFormat::*field = nullptr;
        if (key == "left") field = &CParaFormat::leftIndent;
        if (key == "right") field = &CParaFormat::rightIndent;
        if (key == "first") field = &CParaFormat::firstIndent;
        if (key == "align") field = &CParaFormat::alignment;
        if (key == "spacing") field = &CParaFormat::lineSpacing;
        if (key == "after") field = &CParaFormat::spaceAfter;
        if (field == nullptr) throw ScriptError{"unknown para key: " + key};
        int number = Number(value, key);
        changes.push_back([field, number](CParaFormat& p) { p.*field = number; });
    }
    // Copies the list, because the result runs after this function has returned. Changes run in
    // line order, so a repeated key ends with its last value.
    return [changes](CParaFormat& p) {
        for (const auto& change : changes) change(p);
    };
}

}  // namespace

void ReadWriterScript(std::istream& in, CPageSetup& page, std::vector<Action>& actions) {
    bool textSeen = false;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        try {
            // Files with CRLF line ends leave a '\r' here; removing it first lets a blank line
            // count as empty.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            std::size_t space = line.find(' ');
            std::string command = line.substr(0, space);
            // Drops just the one space after the command, so "text  a" with two spaces writes "
            // a".
            std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
            if (command == "page") {
                if (textSeen) throw ScriptError{"page after the first text"};
                ApplyPage(page, rest);
            } else if (command == "para") {
                auto change = ParaChange(rest);
                // Edits the writer's paragraph format in place when run, so settings from earlier
                // para lines carry over.
                actions.push_back([change](COutputWriter& w) { change(w.para); });
            } else if (command == "font") {
                std::istringstream words(rest);
                std::string size, style;
                words >> size >> style;
                // An empty style also covers a missing size, as the words are read in order.
                if (style.empty()) throw ScriptError{"font needs SIZE STYLE FACE"};
                std::string face;
                std::getline(words >> std::ws, face);
                // Built while reading, so a bad size or style is reported with its line number.
                CFontSpec spec(FromUtf8(face).c_str(), StyleBits(style), Number(size, "size"));
                actions.push_back([spec](COutputWriter& w) { w.font = spec; });
            } else if (command == "text") {
                // Even an empty text line closes the page setup to later page lines.
                textSeen = true;
                CString text = UnescapeText(rest);
                actions.push_back([text](COutputWriter& w) { w.Write(text.data(), static_cast<int>(text.size())); });
            } else {
                throw ScriptError{"unknown command: " + command};
            }
        } catch (const ScriptError& e) {
            // The helpers throw without a position; this is the one place that adds it.
            throw ScriptError{"line " + std::to_string(lineNumber) + ": " + e.message};
        }
    }
}


void RunWriterScript(COutputWriter& writer, const std::vector<Action>& actions) {
    CScriptFeed feed(writer, actions);
    while (feed.Next()) {
    }
}

// A script of two actions returns true, true, false; an empty one begins and ends the document in
// a single call. The action list is held by reference and must outlive the feed.
bool CScriptFeed::Next() {
    if (m_bEnded) return false;
    if (!m_bBegun) {
        m_bBegun = true;
        m_writer.BeginDocument();
        // Gives the first para action its starting values, so it has to come before any action
        // runs.
        m_writer.para = m_writer.page.para;
        m_writer.BeginBody();
    }
    if (m_next < m_actions.size()) {
        // The index moves on before the action runs, so an action that throws is not repeated by a
        // later call.
        m_actions[m_next++](m_writer);
        return true;
    }
    // Set before the closing calls, so they are made at most once.
    m_bEnded = true;
    m_writer.EndBody();
    m_writer.EndDocument();
    return false;
}

}  // namespace bxdb
