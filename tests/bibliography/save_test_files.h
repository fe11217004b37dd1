#pragma once
// Files of the save tests: a saved file read whole, and a memory file whose
// writes fail as a full disk does.

#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"

namespace savetest {

inline std::string ReadFile(const CString& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FullFile : public CMemFile {
public:
    void Write(const void*, UINT) override { throw CFileException(CFileException::diskFull, -1, "full.txt"); }
};

}  // namespace savetest
