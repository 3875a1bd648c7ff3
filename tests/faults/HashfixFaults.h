#pragma once

// The fixture of the hashfix fault cases: a scratch folder with the input,
// output and temporary folders of a run, the built program run with that
// temporary folder, and the texts its checks compare with.

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <sstream>

#include "tests/faults/FaultSupport.h"

namespace schemagen::faults {

inline const std::string kUsage =
    "\nUSAGE : HASHFIX [Filespec] [Output Directory]\n"
    "        Filters SQR and SQC files for correct Informix syntax.\n"
    "        Filespec can be single file or wildcards.\n"
    "        Output Directory must exist.\n";
inline const std::string kKeptAsItWas =
    "The output file was left as it was before this run; correct the problem and run HASHFIX again.\n";

inline std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Report source lines, each with a '#' to change, up to at least that size.
inline std::string ReportLines(std::size_t atLeast) {
    std::string text;
    while (text.size() < atLeast) text += "let #total = #total + &ORDER# \r\n";
    return text;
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

    ProgramResult Hashfix(std::vector<std::string> arguments, ProgramRun run = {}) const {
        run.program = HASHFIX_PATH;
        run.arguments = std::move(arguments);
        run.environment = {{"TEMP", temp().string()}};
        return RunProgram(run);
    }

    std::string Opening(const std::string& pattern) const {
        return "working...\nProcessing " + pattern + " in " + in().string() + "/ to " + out().string() + "\n";
    }

    // The log as lines, its CR LF line ends taken off.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::istringstream log(Contents(temp() / "hashfix.log"));
        for (std::string line; std::getline(log, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    // The account for a case that must meet permission bits, which root would
    // pass; the folders the run writes into are handed to it.
    Account OrdinaryUserFor(std::initializer_list<fs::path> writable) {
        const std::optional<Account> account = OrdinaryAccount();
        if (!account) {
            ADD_FAILURE() << "running as root, and there is no user 'nobody' to run the case as";
            return {};
        }
        for (const fs::path& folder : writable) GiveTo(folder, *account);
        const ProgramResult probe = RunProgram({.program = HASHFIX_PATH, .account = account});
        EXPECT_EQ(probe.startError, "") << "hashfix cannot be started as the ordinary user";
        return *account;
    }

    ScratchFolder scratch_;
};

}  // namespace schemagen::faults
