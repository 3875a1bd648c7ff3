#pragma once

// Fixtures of the filter tests: a scratch folder, file helpers and a runner
// for the built program. The filter shares nothing with the rest of the
// project; its tests share only the header-only child runner.

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "filter/TextIo.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/ScratchFiles.h"

namespace hashfix::testing {

namespace fs = std::filesystem;

using schemagen::testing::Listing;
using schemagen::testing::ReadFile;
using schemagen::testing::WriteFile;

// The filter tests' scratch folders, named after the program.
class ScratchDir : public schemagen::testing::ScratchFolder {
public:
    ScratchDir() : ScratchFolder("hashfix-test") {}
};

struct RunOptions {
    fs::path workingFolder = {};
    std::map<std::string, std::string> environment = {};
#ifndef _WIN32
    std::optional<rlim_t> fileSizeLimit = {};  // RLIMIT_FSIZE for the run, SIGXFSZ ignored
    std::optional<uid_t> user = {};            // run as this user (and its group) when root
#endif
};

struct RunResult {
    std::string screen;  // standard output
    int status = -1;     // exit status, or -1 when the program did not exit normally
};

// Runs the built hashfix with the arguments, in a child of its own. What it
// writes to standard error goes on to the test's own, as a child's would.
inline RunResult RunHashfix(const std::vector<std::string>& arguments, const RunOptions& options) {
#ifdef _WIN32
    // hashfix takes its text in the system's 8-bit code page.
    schemagen::testing::ProgramRun run{.program = HASHFIX_PATH,
                                       .arguments = arguments,
                                       .environment = options.environment,
                                       .workingFolder = options.workingFolder,
                                       .codePage = CP_ACP};
#else
    schemagen::testing::ProgramRun run{.program = HASHFIX_PATH,
                                       .arguments = arguments,
                                       .environment = options.environment,
                                       .workingFolder = options.workingFolder,
                                       .fileSizeLimit = options.fileSizeLimit,
                                       .ignoreFileSizeSignal = true};
    if (options.user) {
        const passwd* account = ::getpwuid(*options.user);
        const gid_t group = account != nullptr ? account->pw_gid : *options.user;
        run.account = schemagen::testing::Account{*options.user, group, true};
    }
#endif
    const schemagen::testing::ProgramResult result = schemagen::testing::RunProgram(run);
    if (!result.startError.empty()) std::cerr << "hashfix not started: " << result.startError << '\n';
    std::cerr << result.err;
    return {result.out, result.status};
}

// The file opened as the program opens it, by the run-time library's
// descriptor: for reading, or created (emptied) for writing.
inline FileDescriptor OpenDescriptor(const fs::path& path, bool forWriting) {
#ifdef _WIN32
    const int flags = forWriting ? _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY : _O_RDONLY | _O_BINARY;
    return FileDescriptor(::_wopen(path.c_str(), flags, _S_IREAD | _S_IWRITE));
#else
    return FileDescriptor(forWriting ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                     : ::open(path.c_str(), O_RDONLY));
#endif
}

// A scratch folder with the input, output and temporary folders of a run, and
// the program run with that temporary folder unless the run brings an
// environment of its own.
class HashfixFixture : public ::testing::Test {
protected:
    HashfixFixture() {
        fs::create_directories(in());
        fs::create_directories(out());
        fs::create_directories(temp());
    }

    fs::path in() const { return dir_.path() / "in"; }
    fs::path out() const { return dir_.path() / "out"; }
    fs::path temp() const { return dir_.path() / "temp"; }
    fs::path logPath() const { return temp() / "hashfix.log"; }

    RunResult Run(const std::vector<std::string>& arguments, RunOptions options = {}) const {
        if (options.environment.empty()) options.environment["TEMP"] = temp().string();
        return RunHashfix(arguments, options);
    }

    ScratchDir dir_;
};

// The documented models the fast code is held against.

struct Filtered {
    std::string text;
    bool changed = false;
};

// The hash-sign rule for one piece, one character after the other.
inline Filtered ReferenceFilter(std::string_view in) {
    const std::string_view delimiters(" ()-+=></*:\t,!");
    Filtered result{std::string(in), false};
    int quoteCount = 0;
    bool previousWasDelimiter = true;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '\'') ++quoteCount;
        if (c == '#' && !previousWasDelimiter && quoteCount % 2 == 0) {
            result.text[i] = 'N';
            result.changed = true;
        }
        previousWasDelimiter = delimiters.find(c) != std::string_view::npos;
    }
    return result;
}

// The pieces as Windows' text mode and a 1024-byte line
// buffer make them: at most 1023 characters, a CR LF pair read as one line
// feed, the text ending at a Ctrl-Z.
inline std::vector<std::string> ReferencePieces(const std::string& raw) {
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\x1A') break;
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text += raw[i];
    }
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        piece += c;
        if (c == '\n' || piece.size() == 1023) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// What the program writes for a file: each piece filtered, every line feed as CR LF.
inline Filtered ReferenceOutput(const std::string& raw) {
    Filtered out;
    for (const std::string& piece : ReferencePieces(raw)) {
        const Filtered filtered = ReferenceFilter(piece);
        out.changed |= filtered.changed;
        for (char c : filtered.text) {
            if (c == '\n') out.text += '\r';
            out.text += c;
        }
    }
    return out;
}

// Text that the filter and the reader find hard: dense with '#', quotes,
// delimiters, CRs and line ends, with a long line now and then.
inline std::string RandomReportText(std::mt19937& random, std::size_t size) {
    static const std::string alphabet = "##''##aZ9. (:,\t\n\r\n\r\0\x80";
    std::string text;
    while (text.size() < size) {
        const auto pick = random() % 200;
        if (pick < 2) {
            // A long line, with a '#' or a quote here and there.
            const std::size_t length = random() % 3000;
            for (std::size_t i = 0; i < length; ++i) text += "a#'b "[random() % 5 == 0 ? random() % 5 : 0];
        } else if (pick < 3) {
            text += std::string(random() % 2, '\x1A');
        } else {
            text += alphabet[random() % alphabet.size()];
        }
    }
    return text;
}

}  // namespace hashfix::testing
