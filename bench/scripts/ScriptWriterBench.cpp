// Writes a setup script for 600 applications whose input scripts are large,
// and compares the time with cat copying the same input bytes, then putting
// its copy on the disk as the setup script is before it is renamed into place
// (plain cat is shown too). Prints the figures; it checks nothing.
//
//   script_writer_bench [megabytes per input script, default 5] [entries, default 600]

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "setup/scripts/CreateScripts.h"
#include "setup/state/SetupState.h"

namespace fs = std::filesystem;
using namespace schemagen;

namespace {

class SilentHost : public UiHost {
public:
    MessageResult ShowMessage(const MessageRequest& request) override {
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

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// An input script with two blocks of data-loading lines, about `bytes` long.
void WriteInputScript(const fs::path& path, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    const std::string line = "insert into ZTDATA values('abcdefghijklmnopqrstuvwxyz', 1234567890, 'x');\r\n";
    for (int block = 1; block <= 2; ++block) {
        out << "set insert_data_once ZTDATA" << block << ";\r\n";
        for (std::size_t written = 0; written < bytes / 2; written += line.size()) out << line;
        out << "import *;\r\n";
    }
}

struct Run {
    double seconds;
    std::uintmax_t outputBytes;
};

Run WriteScript(const fs::path& root, int entries) {
    SetupState state;
    state.setupDir = (root / "setup").string();
    state.scriptsDir = (root / "scripts").string();
    state.dataDir = (root / "data").string();
    state.dbKindSuffix = "sys";
    SetPlatform(state, "DB2", nullptr);

    CreateScriptsInput input;
    input.outputDirText = (root / "out").string();
    input.logDirText = (root / "out").string();
    for (int i = 0; i < entries; ++i) {
        std::string code{static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)};
        input.createEntries.push_back(code + "-ENG");
    }
    SilentHost host;
    ScriptRunState run;
    NoMerge merge;
    const auto start = std::chrono::steady_clock::now();
    RunCreateScripts(state, host, input, run, merge);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {elapsed.count(), fs::file_size(root / "out" / run.lastScriptName)};
}

// cat of every input script into one file; with `synced`, followed by an
// fsync of that file (sync FILE).
double CatSeconds(const fs::path& root, bool synced) {
    const std::string output = (root / "out" / "cat.out").string();
    std::string command = "cat " + (root / "scripts").string() + "/*.LWS > " + output;
    if (synced) command += " && sync " + output;
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) std::cerr << "cat failed\n";
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    fs::remove(output);
    return elapsed.count();
}

void Prepare(const fs::path& root, int entries, std::size_t bytes) {
    fs::remove_all(root);
    fs::create_directories(root / "setup");
    fs::create_directories(root / "scripts");
    fs::create_directories(root / "out");
    std::ofstream codes(root / "setup" / "dbcodes.inf");
    codes << "[dbcodes]\r\n";
    for (int i = 0; i < entries; ++i) {
        std::string code{static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)};
        codes << code << "=App " << code << ",ZZ\r\n";
    }
    codes << "ZZ=Base,ZZ\r\n";
    // One script, linked under every name: the bytes read are the same, the disk use is not.
    const fs::path original = root / "scripts" / "ZZENGS.LWS";
    WriteInputScript(original, bytes);
    for (int i = 0; i < entries; ++i) {
        std::string code{static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)};
        fs::create_hard_link(original, root / "scripts" / (code + "ENGS.LWS"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 5.0;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 600;
    const fs::path root = fs::temp_directory_path() / "schemagen-script-bench";

    // A small run first: peak memory must not grow with the size of the input scripts.
    Prepare(root, entries, 64 * 1024);
    WriteScript(root, entries);
    const long smallPeak = PeakRssKb();

    Prepare(root, entries, static_cast<std::size_t>(megabytes * 1024 * 1024));
    CatSeconds(root, false);  // warm the page cache for both
    const Run run = WriteScript(root, entries);
    const double catSynced = CatSeconds(root, true);
    const double cat = CatSeconds(root, false);
    const long largePeak = PeakRssKb();
    const double inputMb = (entries + 1) * megabytes;

    std::printf("entries %d, input scripts %.1f MB each, %.0f MB read\n", entries, megabytes, inputMb);
    std::printf("setup script: %.3f s (%.0f MB/s), %.0f MB written\n", run.seconds, inputMb / run.seconds,
                static_cast<double>(run.outputBytes) / (1024 * 1024));
    std::printf("cat + fsync:  %.3f s (%.0f MB/s)\n", catSynced, inputMb / catSynced);
    std::printf("cat:          %.3f s (%.0f MB/s)\n", cat, inputMb / cat);
    std::printf("ratio setup script / (cat + fsync): %.2f\n", run.seconds / catSynced);
    std::printf("peak memory: %ld KB after 64 KB inputs, %ld KB after %.1f MB inputs\n", smallPeak, largePeak,
                megabytes);
    fs::remove_all(root);
    return 0;
}
