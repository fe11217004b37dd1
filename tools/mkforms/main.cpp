// mkforms: makes the standard workform files from their table.
//
//   mkforms TABLE FOLDER      writes one ".bwf" per line of TABLE into FOLDER
//   mkforms --check FOLDER    loads FOLDER as the program does at start-up
//                             and checks that it holds the 20 standard
//                             workforms, numbers 0..19, "Journal, Article"
//                             among them
//
// TABLE lines (resources/workforms/standard_workforms.txt):
//   letter | number | title | used fields
// '#' starts a comment line. File names are the title in lower case with
// every run of other characters turned into one '_' ("journal_article.bwf").

#include <charconv>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "platform/core/exceptions.h"
#include "platform/core/file_system.h"
#include "storage/db/workform.h"
#include "storage/db/workform_file.h"

namespace {

std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r");
    std::size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string FileNameOf(const std::string& title) {
    std::string name;
    bool gap = false;
    for (char c : title) {
        bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
            alnum = true;
        }
        if (alnum) {
            if (gap && !name.empty())
                name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name + ".bwf";
}

int Make(const std::string& table, const std::string& folder) {
    std::ifstream in(table);
    if (!in) {
        std::cerr << "mkforms: cannot read " << table << "\n";
        return 2;
    }
    int made = GetFileSystem().MakeFolder(folder);
    (void)made;  // it may exist already
    std::string line;
    int lineNo = 0, count = 0;
    std::set<int> numbers;
    while (std::getline(in, line)) {
        ++lineNo;
        if (Trim(line).empty() || Trim(line)[0] == '#')
            continue;
        std::stringstream parts(line);
        std::string letter, number, title, fields;
        if (!std::getline(parts, letter, '|') || !std::getline(parts, number, '|') ||
            !std::getline(parts, title, '|') || !std::getline(parts, fields)) {
            std::cerr << table << ":" << lineNo << ": expected letter | number | title | fields\n";
            return 2;
        }
        number = Trim(number);
        int n = -1;
        auto r = std::from_chars(number.data(), number.data() + number.size(), n);
        if (r.ec != std::errc() || n < 0 || n > 19 || !numbers.insert(n).second ||
            Trim(letter) != std::string(1, static_cast<char>('A' + n))) {
            std::cerr << table << ":" << lineNo << ": bad or repeated number\n";
            return 2;
        }
        CWorkformFileData data = CWorkformFileData::MakeNew(Trim(title), static_cast<std::int16_t>(n));
        data.fields = CFieldSet();
        std::stringstream fs(fields);
        int f = 0;
        while (fs >> f) {
            if (f < 1 || f > 45) {
                std::cerr << table << ":" << lineNo << ": field " << f << " out of range\n";
                return 2;
            }
            data.fields.Add(f);
        }
        try {
            SaveWorkformFile(folder + "/" + FileNameOf(data.title), data);
        } catch (const CException&) {
            std::cerr << "mkforms: cannot write into " << folder << "\n";
            return 2;
        }
        ++count;
    }
    return count == 20 ? 0 : (std::cerr << "mkforms: " << count << " workforms, expected 20\n", 2);
}

int Check(const std::string& folder) {
    CWorkformList list;
    CStringArray skipped;
    int n = list.LoadFolder(folder, &skipped);
    bool ok = n == 20 && skipped.empty() && list.FindEntryByTitle("Journal, Article") != nullptr;
    for (int id = 0; id < 20; ++id) ok = ok && list.IsDefined(id);
    std::cout << (ok ? "ok" : "missing standard workforms") << " (" << n << " loaded)\n";
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--check")
        return Check(argv[2]);
    if (argc == 3)
        return Make(argv[1], argv[2]);
    std::cerr << "usage: mkforms TABLE FOLDER | mkforms --check FOLDER\n";
    return 2;
}
