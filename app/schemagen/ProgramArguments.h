#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "setup/response/ResponseDriver.h"

namespace schemagen {

// The program's own options, taken out of its arguments.
struct ProgramArguments {
    enum class Mode { Window, Response, Help, Version };
    Mode mode = Mode::Window;
    // What is left for the window: the start path, the second argument and
    // Qt's own options.
    std::vector<std::string> windowArguments;
    // Where "--" stands among the arguments (their count when it is not
    // there); what follows it is never an option, not even to Qt.
    std::size_t optionsEnd = 0;
    // The values of Qt's -platform and -display options, if given.
    std::optional<std::string> qtPlatform;
    std::optional<std::string> qtDisplay;
    std::string responseFile;
    bool passwordStdin = false;
    // --check: the whole run, but nothing written and no merge started.
    bool check = false;
    std::chrono::milliseconds mergeLimit = kDefaultMergeLimit;
};

// A misused option, said in one line (without the program's name).
struct ArgumentError {
    std::string message;
};

// Reads --help, --version, --response <file> (or --response=<file>),
// --password-stdin, --check and --merge-timeout <seconds> wherever they stand; "--"
// ends the options. Qt's own options (-platform, --style, ...) are left to the
// window, and refused with --response, which opens none; any other argument
// that begins with "--" is refused, with the option it was meant to be, in
// every mode, and so is one of ours after a single dash (-response).
std::variant<ProgramArguments, ArgumentError> ParseProgramArguments(std::span<const std::string> arguments);

// What schemagen --help and --version print.
std::string ProgramHelpText();
std::string ProgramVersionText();

}  // namespace schemagen
