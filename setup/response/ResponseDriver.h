#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "setup/response/ResponseFile.h"
#include "setup/state/SetupState.h"
#include "setup/window/frmDbPrompt.h"

namespace schemagen {

// Exit statuses of the response-file mode.
inline constexpr int kExitScriptsCreated = 0;    // the summary was shown
inline constexpr int kExitMessageEnded = 1;      // another message box ended the run
inline constexpr int kExitUnusableResponse = 2;  // the response file (or the options) cannot be used

// How long the driver waits for the merge program to report the end of a
// merge, unless --merge-timeout says otherwise.
inline constexpr std::chrono::seconds kDefaultMergeLimit{600};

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
// that begins with "--" is refused, with the nearest option, in every mode.
std::variant<ProgramArguments, ArgumentError> ParseProgramArguments(std::span<const std::string> arguments);

// What schemagen --help and --version print.
std::string ProgramHelpText();
std::string ProgramVersionText();

// Reads one line from the descriptor (standard input): the password of
// --password-stdin, without its line end. On a terminal the line is read with
// the echo off, after a prompt on standard error. nullopt, with the reason in
// *error, when the input ends before any character, cannot be read, or holds
// more than 4096 bytes before its line end (reading stops there).
std::optional<std::string> ReadPasswordLine(int fd, std::string* error);

// The checks that need no window: a response file must name its applications,
// each once; a value typed into a field must hold no control character; the
// access password comes from the file or from standard input, not both.
// Returns the line to show, or nullopt.
std::optional<std::string> CheckResponseSettings(const ResponseSettings& settings, bool passwordFromStdin);

struct ResponseRun {
    ResponseSettings settings;
    // The access password read with --password-stdin; it replaces the
    // AccessPassword key, which the file then leaves out.
    std::optional<std::string> password;
    std::chrono::milliseconds mergeLimit = kDefaultMergeLimit;
    // Create Scripts checks what it would write instead of writing it: the
    // report goes to `out` in place of the summary, and the status is the
    // one the run would end with.
    bool check = false;
};

// Runs the main window through the batch host and drives it as the response
// file says: the platform choice dialog, the kind, the adds, Merge DB Files,
// the folder fields, the parameters, then Create Scripts, waiting for a merge
// to complete. Message boxes go to `err`, the summary to `out`, as do the
// lines that refuse the response file. Returns the exit status.
int RunResponseFile(const ResponseRun& run, SetupState& state, const StartupServices& services,
                    std::ostream& out, std::ostream& err);

// The whole response-file mode from the program's arguments: reads the
// response file and the password, loads the program settings, and runs.
int RunResponseMode(const ProgramArguments& arguments, std::ostream& out, std::ostream& err, int stdinFd);

}  // namespace schemagen
