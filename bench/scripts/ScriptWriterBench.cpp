// Writes a setup script for 600 applications whose input scripts are large,
// and compares it with a plain copy of the same input bytes into one file (a
// read/write loop with a 1 MiB buffer and one fsync at the end, as the setup
// script is put on the disk before it is renamed into place). Then --check's
// outline of the same script, and both on an input script that holds one
// very long line. Every step runs in a child of its own, so that its CPU
// time and peak memory are its own. Prints the figures; it checks nothing.
//
//   script_writer_bench [MB per input script, default 5] [entries, default 600] [MB of the long line, default
//   100]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "setup/response/ScriptCheck.h"
#include "setup/scripts/CreateScripts.h"
#include "setup/state/SetupState.h"

namespace fs = std::filesystem;
using namespace schemagen;

namespace {

constexpr int kRounds = 5;

class SilentHost : public UiHost {
public:
    MessageResult ShowMessage(const MessageRequest& request) override {
        if (request.title != "Loadwright Scripts Created")
            std::cout << "  message: " << request.title << "\n";
        return MessageResult::Ok;
    }
    void ProcessEvents() override {}
    void SetBusyPointer(bool) override {}
};

class NoMerge : public MergeStarter {
public:
    bool Start(SetupState&, UiHost&, const ScriptFolders&, std::vector<std::string>&, ScriptRunState&) override {
        return false;
    }
};

std::string Code(int i) {
    return {static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)};
}

// An input script with two blocks of data-loading lines, about `bytes` long,
// and, with `longLine`, one line of that many bytes in its first block.
void WriteInputScript(const fs::path& path, std::size_t bytes, std::size_t longLine = 0) {
    std::ofstream out(path, std::ios::binary);
    const std::string line = "insert into ZTDATA values('abcdefghijklmnopqrstuvwxyz', 1234567890, 'x');\r\n";
    for (int block = 1; block <= 2; ++block) {
        out << "set insert_data_once ZTDATA" << block << ";\r\n";
        if (block == 1 && longLine > 0) out << "REM " << std::string(longLine, 'x') << "\r\n";
        for (std::size_t written = 0; written < bytes / 2; written += line.size()) out << line;
        out << "import *;\r\n";
    }
}

// A CD of `entries` applications built on the base product ZZ, whose input
// scripts are one file linked under every name: the bytes read are the
// same, the disk use is not.
void Prepare(const fs::path& root, int entries, std::size_t bytes, std::size_t longLine = 0) {
    fs::remove_all(root);
    for (const char* folder : {"setup", "scripts", "out"}) fs::create_directories(root / folder);
    std::ofstream codes(root / "setup" / "dbcodes.inf");
    codes << "[dbcodes]\r\n";
    for (int i = 0; i < entries; ++i) codes << Code(i) << "=App " << Code(i) << ",ZZ\r\n";
    codes << "ZZ=Base,ZZ\r\n";
    const fs::path original = root / "scripts" / "ZZENGS.LWS";
    WriteInputScript(original, bytes, longLine);
    for (int i = 0; i < entries; ++i)
        fs::create_hard_link(original, root / "scripts" / (Code(i) + "ENGS.LWS"));
}

// The setup script of every entry, into the output folder or into --check's outline.
void WriteScript(const fs::path& root, int entries, bool outline) {
    SetupState state;
    state.setupDir = (root / "setup").string();
    state.scriptsDir = (root / "scripts").string();
    state.dataDir = (root / "data").string();
    state.dbKindSuffix = "sys";
    SetPlatform(state, "DB2", nullptr);
    CreateScriptsInput input;
    input.outputDirText = (root / "out").string();
    input.logDirText = (root / "out").string();
    for (int i = 0; i < entries; ++i) input.createEntries.push_back(Code(i) + "-ENG");
    SilentHost host;
    ScriptRunState run;
    NoMerge merge;
    ScriptOutline sink;
    ScriptOptions options;
    if (outline) options.sink = &sink;
    RunCreateScripts(state, host, input, run, merge, options);
    if (outline) {
        std::printf("  (--check counted %lld lines)\n", sink.Outline().lines);
    } else {
        std::printf("  (%.0f MB written)\n",
                    static_cast<double>(fs::file_size(root / "out" / run.lastScriptName)) / (1024 * 1024));
    }
}

// The same input bytes, in the order the setup script takes them, copied
// into one file with a 1 MiB buffer and put on the disk with one fsync.
void PlainCopy(const fs::path& root, int entries) {
    std::vector<char> buffer(1024 * 1024);
    const int out =
        ::open((root / "out" / "plain.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<std::string> names{"ZZENGS.LWS"};
    for (int i = 0; i < entries; ++i) names.push_back(Code(i) + "ENGS.LWS");
    for (const std::string& name : names) {
        const int in = ::open((root / "scripts" / name).c_str(), O_RDONLY | O_CLOEXEC);
        for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) > 0;) {
            for (ssize_t done = 0; done < got;) {
                const ssize_t written =
                    ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
                if (written <= 0) std::exit(1);
                done += written;
            }
        }
        ::close(in);
    }
    if (::fsync(out) != 0 || ::close(out) != 0) std::exit(1);
}

struct Figures {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system
    double userSeconds = 0;
    long peakKb = 0;
};

Figures InChild(const std::function<void()>& step) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        step();
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {elapsed.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime), seconds(usage.ru_utime),
            usage.ru_maxrss};
}

void Print(const char* what, const Figures& f, double megabytes) {
    std::printf("%-34s %7.3f s (%4.0f MB/s), CPU %6.3f s (user %6.3f s), peak memory %6ld KB\n", what,
                f.seconds, megabytes / f.seconds, f.cpuSeconds, f.userSeconds, f.peakKb);
}

// The round with the shortest time of each, as the one least disturbed by other work on the machine.
Figures Best(const std::vector<Figures>& runs) {
    return *std::min_element(runs.begin(), runs.end(),
                             [](const Figures& a, const Figures& b) { return a.seconds < b.seconds; });
}

}  // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 5.0;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 600;
    const double longLineMb = argc > 3 ? std::atof(argv[3]) : 100.0;
    const fs::path root = fs::temp_directory_path() / "schemagen-script-bench";
    const double inputMb = (entries + 1) * megabytes;

    Prepare(root, entries, static_cast<std::size_t>(megabytes * 1024 * 1024));
    std::printf("entries %d, input scripts %.1f MB each, %.0f MB read\n", entries, megabytes, inputMb);
    InChild([&] { PlainCopy(root, entries); });  // warms the page cache for both
    std::vector<Figures> writer, plain;
    for (int round = 0; round < kRounds; ++round) {
        writer.push_back(InChild([&] { WriteScript(root, entries, false); }));
        fs::remove_all(root / "out");
        fs::create_directory(root / "out");
        plain.push_back(InChild([&] { PlainCopy(root, entries); }));
        fs::remove(root / "out" / "plain.out");
    }
    const Figures bestWriter = Best(writer);
    const Figures bestPlain = Best(plain);
    Print("setup script:", bestWriter, inputMb);
    Print("plain loop (1 MiB buffer, fsync):", bestPlain, inputMb);
    std::printf("ratio setup script / plain loop: %.2f (CPU %.2f), best of %d rounds\n",
                bestWriter.seconds / bestPlain.seconds, bestWriter.cpuSeconds / bestPlain.cpuSeconds,
                kRounds);
    Print("--check outline:", InChild([&] { WriteScript(root, entries, true); }), inputMb);

    // One application behind its base product, whose input script holds one long line.
    const auto longLine = static_cast<std::size_t>(longLineMb * 1024 * 1024);
    Prepare(root, 1, 64 * 1024, longLine);
    std::printf("one entry whose input script holds a line of %.0f MB\n", longLineMb);
    Print("setup script:", InChild([&] { WriteScript(root, 1, false); }), 2 * longLineMb);
    Print("--check outline:", InChild([&] { WriteScript(root, 1, true); }), 2 * longLineMb);
    fs::remove_all(root);
    return 0;
}
