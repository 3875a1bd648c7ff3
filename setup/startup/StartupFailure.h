#pragma once

#include <string>
#include <string_view>

#include "setup/ui/UiHost.h"

namespace schemagen {

// Why start-up cannot go on. Each of these is shown in one message box and then
// the program ends, before any window has been shown.
enum class StartupFailureKind {
    MissingParameter,  // texts 10 + 11: the command line is empty or malformed
    TempNotSet,        // texts 89 + 90: no variable names a temporary folder
    FileNotFound,      // error 53: the start path has no short form
    FileUnusable,      // a file start-up reads is there but cannot be read or used
};

struct StartupFailure {
    StartupFailureKind kind;
    std::string title;  // the program's title
    std::string text;   // lines separated by carriage returns
    MessageIcon icon;
    // The command-line messages set the default arrow pointer before they show.
    bool resetPointer = false;
    int errorNumber = 0;  // 53 for FileNotFound, otherwise 0
};

StartupFailure MissingParameterFailure();
StartupFailure TempNotSetFailure();
// The start path that has no short form, named in the message, with the
// reason as a line of its own when there is one.
StartupFailure FileNotFoundFailure(std::string_view path, std::string_view reason = {});
// A file start-up reads that is there but cannot be read or used: the
// sentence that names it and the reason, then text 90.
StartupFailure FileUnusableFailure(std::string_view sentence);

// The message box that shows the failure: its title, text and icon, one OK button.
MessageRequest ToMessageRequest(const StartupFailure& failure);

// Shows the failure as start-up does (the pointer first, where it says so). Ending
// the program is the caller's part.
void ReportStartupFailure(UiHost& host, const StartupFailure& failure);

}  // namespace schemagen
