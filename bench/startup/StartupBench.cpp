// Starts the minimal Qt window program and schemagen (on the sample CD, for
// Oracle, on the offscreen platform) in turn, and prints for both the median
// time from the start of the process to the first painted main window and the
// median peak memory (resident set), with schemagen's ratio to the minimal one.
//
//   startup_bench [runs]     (default 15)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Sample {
    double milliseconds = 0;
    long peakKilobytes = 0;
};

// Runs a program until it reports "shown" on standard output (or ends).
bool RunOnce(const std::vector<std::string>& args, Sample& sample) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    // Taken before the fork, so that creating the process and loading the program count towards
    // the time.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        // The platform plugin's notices are no figures.
        if (FILE* quiet = std::fopen("/dev/null", "w")) dup2(fileno(quiet), STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // There is no search through PATH, so the first argument must be a path to the program. If
        // the start fails, status 127 makes the parent's final check fail.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must give up its own write end; otherwise read would never see the end of the
    // pipe when the child ends without reporting, and the loop would hang.
    close(pipeFds[1]);
    std::string out;
    char buffer[256];
    ssize_t n = 0;
    // The search covers all the text gathered so far, because the word may arrive split over two
    // reads, as "sho" and "wn".
    while (out.find("shown") == std::string::npos && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    // Taken before the wait, so the time the child needs to exit is left out.
    const auto shown = std::chrono::steady_clock::now();
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child. RUSAGE_CHILDREN would give the largest peak of all
    // children so far, and the two programs' figures would mix.
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    sample.milliseconds = std::chrono::duration<double, std::milli>(shown - start).count();
    sample.peakKilobytes = usage.ru_maxrss;
    return out.find("shown") != std::string::npos && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sorts its own copy, so the caller's order stays. The list must not be empty. With an even count
// the upper middle value is taken: of 4 values, the third.
template <class T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is no number reads as 0 and is raised to 1, so the medians have at least one
    // value.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    // The process id keeps benches that run at the same time out of each other's folder.
    const fs::path work = fs::temp_directory_path() / ("schemagen-startup-bench-" + std::to_string(getpid()));
    fs::create_directories(work / "tmp");
    {
        // The enclosing block closes the stream, so the file is fully written before a program
        // starts.
        std::ofstream reg(work / "user.reg");
        reg << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS]\n"
               "\"DBType\"=\"ORACLE\"\n\"DBName\"=\"ZTDB\"\n";
    }
    // Set in this process and inherited by both programs through fork and execv.
    setenv("SCHEMAGEN_REGISTRY", (work / "user.reg").c_str(), 1);
    setenv("SCHEMAGEN_CONFIG", (work / "none.ini").c_str(), 1);
    setenv("TEMP", (work / "tmp").c_str(), 1);
    // The final 0 keeps a platform the caller has already chosen; the settings above replace what
    // was there.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    const std::string setupFile = std::string(SCHEMAGEN_SOURCE_DIR) + "/examples/cd/setup/setup.inf";
    const std::vector<std::string> minimal = {MINIMAL_WINDOW};
    const std::vector<std::string> schemagen = {SCHEMAGEN_WINDOW, setupFile, "/S"};

    std::vector<double> minimalTimes, schemagenTimes;
    std::vector<long> minimalPeaks, schemagenPeaks;
    // The two programs take turns, so a slow change in the machine's load falls on both alike.
    for (int i = 0; i < runs; ++i) {
        Sample a, b;
        if (!RunOnce(minimal, a) || !RunOnce(schemagen, b)) {
            std::fprintf(stderr, "startup_bench: a program did not show its window (run %d)\n", i + 1);
            fs::remove_all(work);
            return 1;
        }
        minimalTimes.push_back(a.milliseconds);
        minimalPeaks.push_back(a.peakKilobytes);
        schemagenTimes.push_back(b.milliseconds);
        schemagenPeaks.push_back(b.peakKilobytes);
    }
    fs::remove_all(work);

    const double tMin = Median(minimalTimes), tSg = Median(schemagenTimes);
    const long mMin = Median(minimalPeaks), mSg = Median(schemagenPeaks);
    std::printf("start to first painted main window, median of %d runs (platform %s)\n", runs,
                std::getenv("QT_QPA_PLATFORM"));
    std::printf("  %-22s %9s %12s\n", "program", "time ms", "peak RSS KB");
    std::printf("  %-22s %9.1f %12ld\n", "minimal Qt window", tMin, mMin);
    std::printf("  %-22s %9.1f %12ld\n", "schemagen", tSg, mSg);
    std::printf("  %-22s %9.2f %12.2f   (target: at most 1.50 on both)\n", "schemagen / minimal", tSg / tMin,
                static_cast<double>(mSg) / static_cast<double>(mMin));
    return 0;
}
