// mkstyles: makes the standard output styles from their text form.
//
//   mkstyles FOLDER OUT       writes OUT/NAME.bos for every FOLDER/NAME.txt
//                             (resources/styles), through the style document
//   mkstyles --check FOLDER   loads every ".bos" of FOLDER as the program
//                             does, and checks that a new database's style
//                             choice (the recent styles seeded from the
//                             folder) finds the "ANSI" style
//
// A text that does not read, or a template that does not parse, is an error
// (exit 2): the build fails rather than ship a style that cannot format.

#include <fstream>
#include <iostream>
#include <iterator>

#include "formatting/output_style_doc.h"
#include "formatting/style_text.h"
#include "framework/file_locations_recent.h"
#include "platform/core/file_system.h"
#include "platform/core/recent_file_list.h"
#include "platform/core/utf8.h"
#include "records/style_path.h"

namespace {

CStringArray FilesEndingIn(const CString& folder, const CString& ext) {
    CStringArray names, out;
    GetFileSystem().ListFolder(folder, names);
    for (const CString& n : names)
        if (n.size() > ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0) out.push_back(n);
    return out;
}

int Fail(const CString& what) {
    std::cerr << "mkstyles: " << what << "\n";
    return 2;
}

int Make(const CString& folder, const CString& out) {
    const CStringArray texts = FilesEndingIn(folder, ".txt");
    if (texts.empty()) return Fail("no styles in " + folder);
    for (const CString& name : texts) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        COutputStyleDoc doc;
        doc.m_bAutoDelete = false;
        doc.OnNewDocument();
        CString error;
        if (!ReadStyleText(text, doc, error)) return Fail(name + ": " + error);
        const CString bad = FindTemplateThatDoesNotParse(doc);
        if (!bad.empty()) return Fail(name + ": " + bad + " does not parse");
        if (doc.GetTitleText().empty()) return Fail(name + ": the style needs a title in its header line");
        const CString path = out + "/" + name.substr(0, name.size() - 4) + ".bos";
        doc.SetModifiedFlag(TRUE);
        if (!doc.OnSaveDocument(path)) return Fail("cannot write " + path);
        doc.OnCloseDocument();
    }
    return 0;
}

int Check(const CString& folder) {
    const CStringArray styles = FilesEndingIn(folder, ".bos");
    if (styles.empty()) return Fail("no styles in " + folder);
    for (const CString& name : styles) {
        COutputStyleDoc doc;
        doc.m_bAutoDelete = false;
        if (!doc.OpenFile(folder + "/" + name, kOpenReadOnly)) return Fail(name + " does not load");
        const CString bad = FindTemplateThatDoesNotParse(doc);
        if (!bad.empty()) return Fail(name + ": " + bad + " does not parse");
        if (doc.GetSectionNumbers().empty()) return Fail(name + " has no workform sections");
        doc.OnCloseDocument();
    }
    CRecentFileList recent(0, "Recent Styles", "file%d", 30);
    SeedRecentFileList(folder, "*.bos", recent);
    CString chosen;
    if (!ResolveOutputStylePath(chosen, recent.GetEntries())) return Fail("no style was chosen");
    if (chosen.size() < 9 || chosen.compare(chosen.size() - 9, 9, "/ANSI.bos") != 0)
        return Fail("a new database would take " + chosen + ", not ANSI.bos");
    std::cout << styles.size() << " styles load; a new database takes " << chosen << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && CString(argv[1]) == "--check") return Check(argv[2]);
    if (argc == 3) return Make(argv[1], argv[2]);
    std::cerr << "usage: mkstyles FOLDER OUT | mkstyles --check FOLDER\n";
    return 2;
}
