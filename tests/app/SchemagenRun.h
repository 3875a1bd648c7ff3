#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/ChildProgram.h"

extern char** environ;

namespace schemagen::testing {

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

// A run of the built schemagen with the arguments, the variables given (on
// top of the test's environment less the isolated ones; an empty value
// unsets) and the text as its standard input; a run that lasts longer than
// the hang limit, when there is one, is ended and reported as hung.
inline ProgramRun SchemagenRun(const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& variables, const std::string& input,
                               std::optional<std::chrono::seconds> hangLimit = {}) {
    ProgramRun run{
        .program = SCHEMAGEN_PATH, .arguments = arguments, .standardInput = input, .hangLimit = hangLimit};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const std::size_t equals = entry.find('=');
        const std::string_view name = entry.substr(0, equals);
        if (IsIsolatedVariable(name) || equals == std::string_view::npos) continue;
        run.environment.emplace(name, entry.substr(equals + 1));
    }
    for (const auto& [name, value] : variables) {
        if (value.empty()) {
            run.environment.erase(name);
        } else {
            run.environment[name] = value;
        }
    }
    return run;
}

// Runs it: the same run, made at once.
inline ProgramResult RunSchemagen(const ProgramRun& run) {
    ProgramResult result = RunProgram(run);
    if (!result.startError.empty()) throw std::runtime_error("cannot start schemagen: " + result.startError);
    return result;
}

inline ProgramResult RunSchemagen(const std::vector<std::string>& arguments,
                                  const std::map<std::string, std::string>& variables,
                                  const std::string& input,
                                  std::optional<std::chrono::seconds> hangLimit = {}) {
    return RunSchemagen(SchemagenRun(arguments, variables, input, hangLimit));
}

}  // namespace schemagen::testing
