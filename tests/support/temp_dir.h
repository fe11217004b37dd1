#pragma once
// A temporary folder for one test: made empty under the system's temporary
// folder with an unpredictable name (mkdtemp, mode 0700), removed with
// everything in it when the object goes.

#include <string>

namespace bxtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing slash.
    const std::string& Path() const { return m_path; }
    // Path() + "/" + name.
    std::string File(const std::string& name) const;

private:
    std::string m_path;
};

}  // namespace bxtest
