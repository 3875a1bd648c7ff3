#pragma once

// The fixture of the hashfix fault cases: a scratch folder with the input,
// output and temporary folders of a run, the built program run with that
// temporary folder, and the texts its checks compare with.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <initializer_list>
#include <sstream>

#include "filter/Command.h"
#include "tests/faults/FaultSupport.h"

namespace schemagen::faults {

inline const std::string kUsage(hashfix::kUsageText);
inline const std::string kKeptAsItWas =
    "The output file was left as it was before this run; correct the problem and run HASHFIX again.\n";

// Report source lines, each with a '#' to change, up to at least that size.
inline std::string ReportLines(std::size_t atLeast) {
    std::string text;
    while (text.size() < atLeast) text += "let #total = #total + &ORDER# \r\n";
    return text;
}

// Size of the output's temporary file in the folder, or -1 while there is none.
inline long long TemporaryFileSize(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.path().filename().string().starts_with(".hashfix-")) continue;
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) == 0) return info.st_size;
    }
    return -1;
}

class HashfixFaults : public ::testing::Test {
protected:
    HashfixFaults() {
        for (const fs::path& folder : {in(), out(), temp()}) fs::create_directory(folder);
    }

    fs::path in() const { return scratch_.path() / "in"; }
    fs::path out() const { return scratch_.path() / "out"; }
    fs::path temp() const { return scratch_.path() / "temp"; }
    std::string inPath(const std::string& pattern) const { return (in() / pattern).string(); }
    std::string outPath(const std::string& name) const { return (out() / name).string(); }

    // A run of the built program with the scratch temporary folder.
    ProgramRun HashfixRun(std::vector<std::string> arguments, ProgramRun run = {}) const {
        run.program = HASHFIX_PATH;
        run.arguments = std::move(arguments);
        run.environment = {{"TEMP", temp().string()}};
        return run;
    }
    ProgramResult Hashfix(std::vector<std::string> arguments, ProgramRun run = {}) const {
        return RunProgram(HashfixRun(std::move(arguments), std::move(run)));
    }

    std::string Opening(const std::string& pattern) const {
        return "working...\nProcessing " + pattern + " in " + in().string() + "/ to " + out().string() + "\n";
    }

    // The log as lines, its CR LF line ends taken off.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::istringstream log(ReadFile(temp() / "hashfix.log"));
        for (std::string line; std::getline(log, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    // The ordinary account, given the folders the run writes into.
    Account OrdinaryUserFor(std::initializer_list<fs::path> writable) const {
        return faults::OrdinaryUserFor(HASHFIX_PATH, {}, writable);
    }

    ScratchFolder scratch_;
};

}  // namespace schemagen::faults
