#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

namespace schemagen::testing {

// What a run of a program left behind.
struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// The variables a run must not take from the test's own environment: the
// display, the temporary folders, the home, the registry and settings files,
// the merge stand-in's test switches. Each run sets its own.
inline bool IsIsolatedVariable(std::string_view name) {
    static const std::set<std::string, std::less<>> kNames = {"DISPLAY",
                                                              "WAYLAND_DISPLAY",
                                                              "TEMP",
                                                              "TMP",
                                                              "temp",
                                                              "tmp",
                                                              "TMPDIR",
                                                              "HOME",
                                                              "XDG_DATA_HOME",
                                                              "XDG_CONFIG_HOME",
                                                              "SCHEMAGEN_REGISTRY",
                                                              "SCHEMAGEN_CONFIG",
                                                              "WINEPREFIX",
                                                              "QT_QPA_PLATFORM"};
    return kNames.count(name) > 0 || name.rfind("ZTDFM_", 0) == 0;
}

// Runs a program with the arguments, the variables given (on top of the test's
// environment less the isolated ones; an empty value unsets) and the text as
// its standard input; its output goes through files in `scratch`.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& variables, const std::string& input,
                             const std::filesystem::path& scratch) {
    std::filesystem::create_directories(scratch);
    const std::filesystem::path inPath = scratch / "stdin";
    const std::filesystem::path outPath = scratch / "stdout";
    const std::filesystem::path errPath = scratch / "stderr";
    {
        const int fd = open(inPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) throw std::runtime_error("cannot write " + inPath.string());
        const ssize_t written = write(fd, input.data(), input.size());
        close(fd);
        if (written != static_cast<ssize_t>(input.size())) throw std::runtime_error("short write");
    }

    std::vector<std::string> envTexts;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        if (IsIsolatedVariable(name) || variables.count(std::string(name)) > 0) continue;
        envTexts.emplace_back(entry);
    }
    for (const auto& [name, value] : variables) {
        if (!value.empty()) envTexts.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& text : envTexts) envp.push_back(text.data());
    envp.push_back(nullptr);

    std::vector<std::string> argTexts{program};
    argTexts.insert(argTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argTexts) argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    ProgramRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}

}  // namespace schemagen::testing
