#pragma once
// Points TMPDIR at a fresh folder (and clears XDG_RUNTIME_DIR) for a test,
// so that what the code under test leaves in the per-user temporary folder
// can be listed.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace citetest {

class TempFolderScope {
public:
    TempFolderScope() {
        Save("TMPDIR", m_tmpdir);
        Save("XDG_RUNTIME_DIR", m_runtime);
        ::setenv("TMPDIR", m_dir.Path().c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    ~TempFolderScope() {
        Restore("TMPDIR", m_tmpdir);
        Restore("XDG_RUNTIME_DIR", m_runtime);
    }
    TempFolderScope(const TempFolderScope&) = delete;
    TempFolderScope& operator=(const TempFolderScope&) = delete;

    // The per-user folder temporary files go to.
    std::string Folder() const { return m_dir.Path() + "/bibrex-" + std::to_string(::geteuid()); }
    // The names in it (none when it was never made).
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Folder(), ec)) names.push_back(e.path().filename());
        return names;
    }

private:
    static void Save(const char* name, std::optional<std::string>& slot) {
        if (const char* v = std::getenv(name)) slot = v;
    }
    static void Restore(const char* name, const std::optional<std::string>& slot) {
        if (slot)
            ::setenv(name, slot->c_str(), 1);
        else
            ::unsetenv(name);
    }
    bxtest::TempDir m_dir;
    std::optional<std::string> m_tmpdir, m_runtime;
};

}  // namespace citetest
