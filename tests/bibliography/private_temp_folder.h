#pragma once
// The temporary folder moved into a folder of the test's own while the
// object lives, so that the files in it are this test's alone.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/temp_file.h"

namespace subjecttest {

class PrivateTempFolder {
public:
    explicit PrivateTempFolder(const CString& root) {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_had = old != nullptr;
        if (m_had) m_old = old;
        std::filesystem::create_directories(std::string(root));
        ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    }
    ~PrivateTempFolder() {
        if (m_had)
            ::setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    // The names of the files in the temporary folder, but those whose name
    // starts with skipPrefix (none when it is empty).
    static std::vector<std::string> Files(const std::string& skipPrefix = {}) {
        std::vector<std::string> out;
        const std::string folder = GetTempFolder();
        if (!std::filesystem::exists(folder)) return out;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (skipPrefix.empty() || name.rfind(skipPrefix, 0) != 0) out.push_back(name);
        }
        return out;
    }

private:
    std::string m_old;
    bool m_had = false;
};

}  // namespace subjecttest
