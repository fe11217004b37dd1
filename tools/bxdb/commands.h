#pragma once
// The subcommands of bxdb, one file each. Each takes its arguments (after
// the subcommand's name), writes to the given streams and returns the exit
// code: 0 success, 1 faults found, 2 usage or open errors.

#include <iosfwd>
#include <string>
#include <vector>

namespace bxdb {

using Args = std::vector<std::string>;

int HeaderCommand(const Args& args, std::ostream& out, std::ostream& err);
int CheckCommand(const Args& args, std::ostream& out, std::ostream& err);
// Output style files: dump, make and resave (style_command.cpp).
int StyleCommand(const Args& args, std::ostream& out, std::ostream& err);
int ConvertBncCommand(const Args& args, std::ostream& out, std::ostream& err);
// Term and journal lists: import, export and lookup (list_command.cpp).
int ListCommand(const Args& args, std::ostream& out, std::ostream& err);
// Record list data: write and read the clipboard's payload of records
// (record_list_data_command.cpp).
int RecordListDataCommand(const Args& args, std::ostream& out, std::ostream& err);
// An HTML page as the page pane converts it (html_command.cpp).
int HtmlToTextCommand(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace bxdb
