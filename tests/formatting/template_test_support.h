#pragma once
// Test helpers for the template language: workforms with chosen fields, and
// parse results written as one line ("field 255 0 0 8 10; sep 10 11; ...").

#include <initializer_list>
#include <string>
#include <utility>

#include "formatting/template_parse.h"
#include "storage/db/workform.h"

namespace fmttest {

// A workform that uses exactly the given fields with the given names.
inline CWorkform MakeWorkform(std::initializer_list<std::pair<int, const char*>> fields) {
    CWorkformNames names;
    for (CString& name : names) name = kUnusedFieldName;
    for (const auto& [n, name] : fields) names[static_cast<std::size_t>(n - 1)] = name;
    return CWorkform("Test", 3, names, "");
}

inline std::string Describe(const CTemplateParse& parse) {
    std::string out;
    for (const CTemplateItem& item : parse.GetItems()) {
        if (!out.empty()) out += "; ";
        const auto num = [](int v) { return std::to_string(v); };
        switch (item.kind) {
            case kItemField:
                out += "field " + num(item.code) + " " + num(item.p1) + " " + num(item.p2) + " " + num(item.p3) +
                       " " + num(item.p4);
                break;
            case kItemGroupBegin:
                out += "begin " + num(item.p1) + " " + num(item.p2) + " " + num(item.p3);
                break;
            case kItemGroupEnd:
                out += "end " + num(item.p1) + " " + num(item.p2) + " " + num(item.p3);
                break;
            case kItemSeparator:
                out += "sep " + num(item.p1) + " " + num(item.p2);
                break;
            default:
                out += "lit " + num(item.p1) + " " + num(item.p2);
                break;
        }
    }
    return out;
}

}  // namespace fmttest
