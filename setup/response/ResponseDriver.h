#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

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
// How often the wait for a merge says it is still waiting, on a terminal.
inline constexpr std::chrono::seconds kMergeProgressInterval{10};

// Why the password line of --password-stdin cannot be typed into the field
// (not UTF-8, or a control character), without a word of the password
// itself; nullopt when it can.
std::optional<std::string> PasswordLineProblem(const std::string& password);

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
    // While waiting for a merge, a line every kMergeProgressInterval (for a
    // person watching a terminal; a log gets the wait's first and last lines only).
    bool progressLines = false;
};

// Runs the main window through the batch host and drives it as the response
// file says: the platform choice dialog, the kind, the adds, Merge DB Files,
// the folder fields, the parameters, then Create Scripts, waiting for a merge
// to complete. Message boxes go to `err`, the summary to `out`, as do the
// lines that refuse the response file. Returns the exit status.
int RunResponseFile(const ResponseRun& run, SetupState& state, const StartupServices& services,
                    std::ostream& out, std::ostream& err);

}  // namespace schemagen
