#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "setup/platform/SystemHandle.h"

namespace schemagen {

// A variable set for a program this program starts, over its own environment.
using EnvironmentSetting = std::pair<std::string, std::string>;

struct ProcessStart {
    std::string program;                 // path of the program file; no search along PATH
    std::vector<std::string> arguments;  // after the program's own name, each passed as it stands
    std::vector<EnvironmentSetting> environment;
};

struct ProcessError {
    int number = 0;  // the system's error number (errno)
    std::string text;
};

// A program that could not be started, in the words the user reads.
inline ProcessError CannotStart(const std::string& program, int number, const std::string& reason) {
    return ProcessError{number, "Cannot start " + program + ": " + reason + "."};
}

// What remains of a program started without waiting: it can tell, within a
// time limit, whether the program has ended.
class DetachedProcess {
public:
    DetachedProcess() = default;
    DetachedProcess(int pid, SystemHandle exitWatch) : pid_(pid), exitWatch_(std::move(exitWatch)) {}

    bool Started() const { return pid_ > 0; }
    int Id() const { return pid_; }
    // True once the program has ended, or when nothing was started; waits at
    // most `limit`. On POSIX the program counts as ended when it and every
    // program it started in turn have closed the descriptor it was given for
    // this (3); on Windows when its process has ended.
    bool WaitForExit(std::chrono::milliseconds limit);

private:
    int pid_ = -1;
    SystemHandle exitWatch_;
};

struct DetachedStart {
    std::optional<ProcessError> error;
    DetachedProcess process;
};

// Starts a program and does not wait for it: hidden, with its standard
// input, output and error on the null device. On POSIX it has no window to
// hide: it runs in a session of its own, started through an intermediate
// process that ends at once, so it is no child of this one and never stays
// behind as a zombie; SIGCHLD and the other children are left alone. On
// Windows its window is hidden and it gets no console. Fails when the
// program cannot be executed (a missing file, no execute permission, ...).
DetachedStart StartDetached(const ProcessStart& start);

// Whether StartDetached would start the program, found without running any
// of it: on POSIX the file is checked as the start checks it; on Windows the
// system makes the program's process, suspended, and it is ended again
// before its first instruction. The error is the one the start would meet.
std::optional<ProcessError> CheckStart(const std::string& program);

}  // namespace schemagen
