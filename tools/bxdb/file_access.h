#pragma once
// What the subcommands share: reading a file's header area and opening it as
// a paged file of whatever kind it declares.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "storage/file/paged_file.h"

namespace bxdb {

// The first (up to) 1024 bytes of path; false with a message on failure.
bool ReadHeaderArea(const std::string& path, std::vector<BYTE>& area, std::ostream& err);

// Opens path read-only as a paged file of the kind and version its header
// declares; the header data after the record is in `area`.
std::unique_ptr<BTPagedFile> OpenPaged(const std::string& path, BTHeaderRecord& record, std::vector<BYTE>& area,
                                       std::ostream& err);

}  // namespace bxdb
