#pragma once
// Runs one of the build's tools for a regression test and collects what it
// printed (standard output and error) and its exit code.

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace regression {

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// Each argument is passed as one word (single-quoted for the shell).
inline ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args) {
    std::string command = "'" + tool + "'";
    for (const std::string& a : args) {
        command += " '";
        for (char c : a) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    command += " 2>&1";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace regression
