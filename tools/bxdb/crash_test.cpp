// bxdb_crash_test BXDB [KILLS]: the database survives being killed.
//
// A child runs `bxdb gen DB --records 150 --commit-every 50`, printing
// "committed <n>" after each commit; the parent kills it with SIGKILL at a
// random moment, KILLS times over (default 200). After each kill the
// database must open (`bxdb stats`, which rolls back the journal), hold the
// last figure the child printed or the one it was about to print, and pass
// `bxdb check` on both files; every fifth round (the phase moving on by one
// each time the database starts afresh, so that both kinds of round are
// met) `bxdb verify-indexes` must pass too. Every fifth round runs instead
// with `--crash-at-sync M` (M = 1, 2, 3, ...): the child's files are put
// back to what its syncs made durable at the M-th sync, so a torn journal, a
// torn commit and a crash between the key file's and the data file's syncs
// are all reached, not left to timing. The database starts afresh every 25
// rounds, so every round stays cheap.
//
// The kill moment is uniform over the time a whole run takes at the
// database's present size (a run on 1,800 records takes about twice as
// long as one on a new database): every other time the database starts
// afresh, the first round that meets a size band of 500 records runs to its
// end unkilled and times it for the rounds after, so that the window
// follows the load of the machine as well. The summary counts the kills by the commits their
// run had printed (0 to 3), to show how they spread over a run.
// A round is left out only when the database did not exist yet (the kill
// came before `bxdb gen` had made both files); every other round is
// checked, an empty database included.
//
// Exit code 0 when every round held; 1 with a line per failure.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Run {
    int status = 0;       // waitpid status
    std::string out;      // standard output
    bool killed = false;  // we sent SIGKILL
};

// Runs argv; with killAfterUs >= 0 sends SIGKILL after that many
// microseconds (unless the child ended first).
Run Spawn(const std::vector<std::string>& argv, long killAfterUs) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        dup2(pipeFd[1], 1);
        close(pipeFd[0]);
        close(pipeFd[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipeFd[1]);
    Run run;
    if (killAfterUs >= 0) {
        // Sleep in small steps so that a child that ends early is noticed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(killAfterUs);
        for (;;) {
            int st = 0;
            const pid_t r = waitpid(pid, &st, WNOHANG);
            if (r == pid) {
                run.status = st;
                killAfterUs = -2;  // reaped
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(pid, SIGKILL);
                run.killed = true;
                break;
            }
            struct timespec ts = {0, 200000};  // 0.2 ms
            nanosleep(&ts, nullptr);
        }
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) run.out.append(buf, static_cast<std::size_t>(n));
    close(pipeFd[0]);
    if (killAfterUs != -2)
        waitpid(pid, &run.status, 0);
    return run;
}

long LastCommitted(const std::string& out, long none) {
    long last = none;
    std::size_t pos = 0;
    const std::string tag = "committed ";
    while ((pos = out.find(tag, pos)) != std::string::npos) {
        const std::size_t end = out.find('\n', pos);
        if (end == std::string::npos)
            break;  // a line cut by the kill
        long v = 0;
        const char* first = out.data() + pos + tag.size();
        if (std::from_chars(first, out.data() + end, v).ec == std::errc())
            last = v;
        pos = end;
    }
    return last;
}

// The database exists once its key file, which Create makes last, holds its
// header area (1024 bytes, storage/file/paged_file_format.h).
bool DatabaseExists(const std::string& key) {
    struct stat st;
    return stat(key.c_str(), &st) == 0 && st.st_size >= 1024;
}

long RecordsOf(const std::string& statsOut) {
    const std::string tag = "records: ";
    const std::size_t pos = statsOut.find(tag);
    if (pos == std::string::npos)
        return -1;
    long v = -1;
    const char* first = statsOut.data() + pos + tag.size();
    std::from_chars(first, statsOut.data() + statsOut.size(), v);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: bxdb_crash_test BXDB [KILLS]\n";
        return 2;
    }
    const std::string bxdb = argv[1];
    int kills = 200;
    if (argc > 2)
        std::from_chars(argv[2], argv[2] + std::char_traits<char>::length(argv[2]), kills);

    char tmpl[] = "/tmp/bxcrashXXXXXX";
    const char* dirName = mkdtemp(tmpl);
    if (dirName == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string dir = dirName;
    const std::string db = dir + "/crash.bdt";
    const std::string key = dir + "/crash.bdx";
    const std::string journalPath = db + "-journal";
    auto removeAll = [&]() {
        std::remove(db.c_str());
        std::remove(key.c_str());
        std::remove(journalPath.c_str());
    };

    std::mt19937 rng(20261226);
    const long perRun = 150, every = 50, band = 500;
    // Microseconds a whole run takes, by size band of the database it runs on.
    std::vector<long> windowUs;
    std::vector<bool> timedSinceFresh;
    long committed = 0;      // records of the last known commit
    int journals = 0;  // rounds that left a journal to roll back
    int killed = 0, faultRuns = 0, rounds = 0, failures = 0, finishedEarly = 0, timed = 0, verified = 0,
        notMade = 0;
    int killedAfter[4] = {0, 0, 0, 0};  // kills by the commits the run had printed
    const auto start = std::chrono::steady_clock::now();

    while (killed < kills) {
        if (rounds % 25 == 0) {
            removeAll();
            committed = 0;
            if (rounds % 50 == 0)
                timedSinceFresh.assign(timedSinceFresh.size(), false);
        }
        ++rounds;
        const bool faultRound = rounds % 5 == 0;
        const bool verifyRound = (rounds + rounds / 25) % 5 == 0;
        const std::size_t sizeBand = static_cast<std::size_t>(committed / band);
        std::vector<std::string> gen = {bxdb, "gen", db, "--records", std::to_string(perRun), "--seed",
                                        std::to_string(rounds), "--commit-every", std::to_string(every)};
        Run run;
        if (faultRound) {
            ++faultRuns;
            gen.push_back("--crash-at-sync");
            gen.push_back(std::to_string(1 + (faultRuns - 1) % 12));
            run = Spawn(gen, -1);
        } else if (sizeBand >= windowUs.size() || !timedSinceFresh[sizeBand]) {
            // The first run on this size band: timed to its end.
            const auto t0 = std::chrono::steady_clock::now();
            run = Spawn(gen, -1);
            const long us = static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
            if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
                std::cout << "round " << rounds << ": bxdb gen failed: " << run.out << "\n";
                return 1;
            }
            windowUs.resize(std::max(windowUs.size(), sizeBand + 1), 0);
            timedSinceFresh.resize(windowUs.size(), false);
            windowUs[sizeBand] = std::max<long>(1000, us);
            timedSinceFresh[sizeBand] = true;
            ++timed;
        } else {
            run = Spawn(gen, std::uniform_int_distribution<long>(0, windowUs[sizeBand] - 1)(rng));
            if (run.killed) {
                ++killed;
                const long runCommits = (LastCommitted(run.out, committed) - committed) / every;
                ++killedAfter[std::clamp<long>(runCommits, 0, 3)];
            } else {
                ++finishedEarly;
            }
        }
        const long printed = LastCommitted(run.out, committed);
        if (access(journalPath.c_str(), F_OK) == 0)
            ++journals;

        const Run stats = Spawn({bxdb, "stats", db}, -1);
        const long count = RecordsOf(stats.out);
        const bool allowed = count == printed || (count == printed + every && count <= committed + perRun);
        std::string fault;
        const bool opened = WIFEXITED(stats.status) && WEXITSTATUS(stats.status) == 0;
        if (!opened && committed == 0 && printed == 0 && !DatabaseExists(key)) {
            // Killed (or crashed before any sync) while `bxdb gen` was still
            // making the files: there is no database yet. Start afresh.
            ++notMade;
            removeAll();
            continue;
        }
        if (!opened)
            fault = "the database did not open";
        else if (!allowed)
            fault = "it holds " + std::to_string(count) + " records, the child printed " + std::to_string(printed);
        else if (access(journalPath.c_str(), F_OK) == 0)
            fault = "the journal is still there after opening";
        for (const std::string& file : {db, key}) {
            if (!fault.empty())
                break;
            const Run check = Spawn({bxdb, "check", file}, -1);
            if (!WIFEXITED(check.status) || WEXITSTATUS(check.status) != 0 || check.out != "ok\n")
                fault = "bxdb check " + file + ": " + check.out;
        }
        if (fault.empty() && verifyRound) {
            ++verified;
            const Run verify = Spawn({bxdb, "verify-indexes", db}, -1);
            if (!WIFEXITED(verify.status) || WEXITSTATUS(verify.status) != 0 || verify.out != "ok\n")
                fault = "bxdb verify-indexes: " + verify.out;
        }
        if (!fault.empty()) {
            ++failures;
            std::cout << "round " << rounds << (faultRound ? " (crash at a sync)" : " (killed)") << ": " << fault
                      << "\n";
            // Go on from a fresh database.
            removeAll();
            committed = 0;
            rounds += 25 - rounds % 25;
            continue;
        }
        committed = count;
    }
    removeAll();
    rmdir(dir.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << killed << " kills (after 0/1/2/3 commits of their run: " << killedAfter[0] << "/" << killedAfter[1]
              << "/" << killedAfter[2] << "/" << killedAfter[3] << "; last windows";
    for (std::size_t b = 0; b < windowUs.size(); ++b) std::cout << " " << windowUs[b] / 1000;
    std::cout << " ms by " << band << " records), " << faultRuns << " crashes at a sync, " << timed
              << " timed runs, " << finishedEarly << " runs that ended before their kill, " << notMade
              << " rounds before the database existed, " << verified << " index verifications, " << journals
              << " journals rolled back, " << failures << " failures, " << seconds << " s\n";
    return failures == 0 ? 0 : 1;
}
