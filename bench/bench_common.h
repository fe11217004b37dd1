#pragma once
// What the benchmark programs' mains share: count options of the form
// --NAME=N taken out of the command line before the benchmark library sees
// it, the UTC time for the header line, the warning printed by an
// unoptimised build, a private folder (mode 0700) for a run's files that
// is removed at the end, timing an action and keeping its samples, and the
// percentile table of timed samples.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/file_system.h"
#include "platform/core/temp_file.h"

namespace bench {

struct CountOption {
    std::string_view name;  // "--records"
    long* value;
};

// Moves argv into rest (the program name first), taking out every
// "--NAME=N" of options (N a whole number of at least 1). False, with a
// message on stderr, when an option's count cannot be read.
inline bool TakeCountOptions(int argc, char** argv, std::initializer_list<CountOption> options,
                             std::vector<char*>& rest) {
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const CountOption* found = nullptr;
        for (const CountOption& option : options)
            if (arg.size() > option.name.size() && arg.substr(0, option.name.size()) == option.name &&
                arg[option.name.size()] == '=')
                found = &option;
        if (found == nullptr) {
            rest.push_back(argv[i]);
            continue;
        }
        const std::string_view digits = arg.substr(found->name.size() + 1);
        long n = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec != std::errc() || end != digits.data() + digits.size() || n < 1) {
            std::fprintf(stderr, "bad count in %.*s\n", static_cast<int>(arg.size()), arg.data());
            return false;
        }
        *found->value = n;
    }
    return true;
}

// The present UTC time through strftime's format.
inline std::string UtcNow(const char* format) {
    char text[64];
    const std::time_t now = std::time(nullptr);
    std::strftime(text, sizeof text, format, std::gmtime(&now));
    return text;
}

inline void WarnIfNotOptimised() {
#if !defined(NDEBUG) || !defined(__OPTIMIZE__)
    std::printf("WARNING: this build is not optimised; the figures say little\n");
#endif
}

// A folder of the run's own beside a temporary file that reserves its name;
// removed (when empty) with the object.
class RunFolder {
public:
    explicit RunFolder(const char* prefix) : m_anchor(prefix), m_path(m_anchor.GetPath() + ".d") {
        m_ok = GetFileSystem().MakeFolder(m_path, 0700) == 0;
    }
    ~RunFolder() {
        if (m_ok)
            GetFileSystem().RemoveFolder(m_path);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool IsMade() const { return m_ok; }
    const CString& GetPath() const { return m_path; }

private:
    CTempFile m_anchor;
    CString m_path;
    bool m_ok = false;
};

// The p-th fraction (0..1) of the samples, nearest rank; 0 for none.
inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Times one action; a sample in milliseconds.
template <class F>
double Time(F action) {
    const auto t0 = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Adds one sample of the action name; order lists the actions as first seen.
inline void NoteSample(std::map<std::string, std::vector<double>>& samples, std::vector<std::string>& order,
                       const std::string& name, double ms) {
    if (samples.find(name) == samples.end()) order.push_back(name);
    samples[name].push_back(ms);
}

// One line per action in order: samples, median, p95 and worst in ms
// against its goal (goals[name], else defaultGoal), "OVER" when the p95 is not
// below it; a goal of 0 is none ("-"; the action is judged otherwise, e.g. by
// a ratio); width is the action column's.
inline void PrintSampleTable(const std::vector<std::string>& order,
                             const std::map<std::string, std::vector<double>>& samples,
                             const std::map<std::string, int>& goals, int defaultGoal, int width) {
    std::printf("\n  %-*s %8s %10s %10s %10s %8s\n", width, "action", "samples", "median ms", "p95 ms", "max ms",
                "goal ms");
    for (const std::string& name : order) {
        const auto found = samples.find(name);
        if (found == samples.end() || found->second.empty()) continue;
        const std::vector<double>& v = found->second;
        const double p95 = Percentile(v, 0.95);
        const auto g = goals.find(name);
        const int goal = g != goals.end() ? g->second : defaultGoal;
        std::printf("  %-*s %8zu %10.2f %10.2f %10.2f ", width, name.c_str(), v.size(), Percentile(v, 0.5), p95,
                    *std::max_element(v.begin(), v.end()));
        if (goal > 0)
            std::printf("%8d%s\n", goal, p95 < goal ? "" : "  OVER");
        else
            std::printf("%8s\n", "-");
    }
}

}  // namespace bench
