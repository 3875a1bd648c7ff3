#pragma once

// Runs a built program in a child of its own, with the arguments, the whole
// environment, the standard input and the limits of the run set up just
// before it starts, and captures what it prints. The Windows half is in
// tests/support/win32/ChildProgram.h.

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace schemagen::testing {

#ifndef _WIN32
// The user a program is run as.
struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
    bool switchTo = false;  // the child must change to this user before the program starts
};

#endif

struct ProgramRun {
    std::string program = {};
    std::vector<std::string> arguments = {};
    std::map<std::string, std::string> environment = {};  // the whole environment of the run
    std::filesystem::path workingFolder = {};
    std::string standardInput = {};
#ifdef _WIN32
    // The code page of the arguments' and the environment's text: UTF-8, or
    // the system's 8-bit code page for a program that takes its text in it.
    unsigned codePage = CP_UTF8;
    // Standard output and error on this screen buffer of the runner's console,
    // which the program then shares, instead of pipes, as when a person runs
    // it in a console window; null: pipes.
    HANDLE consoleBuffer = nullptr;
#else
    // RLIMIT_FSIZE, as a shell's ulimit sets it: SIGXFSZ keeps its default
    // action, so a program that does not deal with the signal is ended by it.
    std::optional<rlim_t> fileSizeLimit = {};
    bool ignoreFileSizeSignal = false;    // SIGXFSZ ignored by the one who starts the program
    std::optional<Account> account = {};  // run as this user
    // Standard error on a terminal (a pseudo-terminal that passes the bytes
    // on as they are) instead of a pipe, as when a person runs the program.
    bool standardErrorOnTerminal = false;
#endif
    // A run that goes on longer is ended and reported as hung; none: only the
    // test runner's own time-out guards it.
    std::optional<std::chrono::seconds> hangLimit = {};
};

struct ProgramResult {
    std::string out;         // standard output
    std::string err;         // standard error
    int status = -1;         // exit status; -1 when the program did not exit
    int signal = 0;          // the signal that ended it, if one did
    bool hung = false;       // ended by the hang limit
    std::string startError;  // why the program could not be started, if it could not
};

inline std::ostream& operator<<(std::ostream& os, const ProgramResult& r) {
    os << "status " << r.status;
    if (r.signal != 0) os << ", signal " << r.signal;
    if (r.hung) os << ", hung";
    if (!r.startError.empty()) os << ", not started: " << r.startError;
    return os << "\nstdout: " << r.out << "\nstderr: " << r.err;
}

#ifdef _WIN32
}  // namespace schemagen::testing

#include "tests/support/win32/ChildProgram.h"
#else
namespace detail {

// In the child: reports why the start failed through the pipe and ends.
[[noreturn]] inline void FailStart(int reportFd, const char* what) {
    const std::string text = std::string(what) + ": " + std::strerror(errno);
    (void)!::write(reportFd, text.data(), text.size());
    ::_exit(127);
}

}  // namespace detail

inline ProgramResult RunProgram(const ProgramRun& run) {
    int inPipe[2], outPipe[2], errPipe[2], reportPipe[2];
    if (::pipe(inPipe) != 0 || ::pipe(outPipe) != 0 || ::pipe2(reportPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (!run.standardErrorOnTerminal) {
        if (::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    } else {
        // The terminal's side is read like a pipe's; it ends (EIO) once the
        // program and all it started have closed theirs.
        errPipe[0] = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (errPipe[0] < 0 || ::grantpt(errPipe[0]) != 0 || ::unlockpt(errPipe[0]) != 0)
            throw std::runtime_error("no pseudo-terminal");
        errPipe[1] = ::open(::ptsname(errPipe[0]), O_RDWR | O_NOCTTY);
        termios modes{};
        if (errPipe[1] < 0 || ::tcgetattr(errPipe[1], &modes) != 0)
            throw std::runtime_error("no pseudo-terminal");
        modes.c_oflag &= static_cast<tcflag_t>(~OPOST);
        ::tcsetattr(errPipe[1], TCSANOW, &modes);
    }
    std::vector<std::string> args{run.program};
    args.insert(args.end(), run.arguments.begin(), run.arguments.end());
    std::vector<std::string> env;
    for (const auto& [name, value] : run.environment) env.push_back(name + "=" + value);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int report = reportPipe[1];
        ::dup2(inPipe[0], STDIN_FILENO);
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1], reportPipe[0]})
            ::close(fd);
        if (!run.workingFolder.empty() && ::chdir(run.workingFolder.c_str()) != 0)
            detail::FailStart(report, "chdir");
        if (run.fileSizeLimit) {
            ::signal(SIGXFSZ, run.ignoreFileSizeSignal ? SIG_IGN : SIG_DFL);
            const rlimit limit{*run.fileSizeLimit, *run.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) detail::FailStart(report, "setrlimit");
        }
        if (run.account && run.account->switchTo) {
            if (::setgroups(0, nullptr) != 0) detail::FailStart(report, "setgroups");
            if (::setgid(run.account->gid) != 0) detail::FailStart(report, "setgid");
            if (::setuid(run.account->uid) != 0) detail::FailStart(report, "setuid");
        }
        ::execve(argv[0], argv.data(), envp.data());
        detail::FailStart(report, "execve");
    }
    for (int fd : {inPipe[0], outPipe[1], errPipe[1], reportPipe[1]}) ::close(fd);

    ProgramResult result;
    // Standard input is written as the child takes it, while both outputs are
    // drained, so that no pipe can fill up and stall the run.
    std::size_t inputDone = 0;
    int inFd = inPipe[1];
    if (run.standardInput.empty()) {
        ::close(inFd);
        inFd = -1;
    } else {
        ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    const auto started = std::chrono::steady_clock::now();
    int outFd = outPipe[0];
    int errFd = errPipe[0];
    char chunk[65536];
    // A child that stops reading its input must not end the test with SIGPIPE.
    struct sigaction ignorePipe {
    }, previousPipe{};
    ignorePipe.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignorePipe, &previousPipe);
    while (outFd >= 0 || errFd >= 0) {
        std::vector<pollfd> fds;
        if (outFd >= 0) fds.push_back({outFd, POLLIN, 0});
        if (errFd >= 0) fds.push_back({errFd, POLLIN, 0});
        if (inFd >= 0) fds.push_back({inFd, POLLOUT, 0});
        int timeout = -1;
        if (run.hangLimit) {
            const auto left = *run.hangLimit - (std::chrono::steady_clock::now() - started);
            timeout = static_cast<int>(
                std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
        }
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            result.hung = true;
            ::kill(child, SIGKILL);
            break;
        }
        for (const pollfd& p : fds) {
            if (p.revents == 0) continue;
            if (p.fd == inFd) {
                const ssize_t put =
                    ::write(inFd, run.standardInput.data() + inputDone, run.standardInput.size() - inputDone);
                if (put > 0) inputDone += static_cast<std::size_t>(put);
                if ((put < 0 && errno != EAGAIN) || inputDone == run.standardInput.size()) {
                    ::close(inFd);
                    inFd = -1;
                }
                continue;
            }
            const ssize_t got = ::read(p.fd, chunk, sizeof chunk);
            if (got > 0) {
                (p.fd == outFd ? result.out : result.err).append(chunk, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(p.fd);
                (p.fd == outFd ? outFd : errFd) = -1;
            }
        }
    }
    for (int fd : {inFd, outFd, errFd})
        if (fd >= 0) ::close(fd);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ::sigaction(SIGPIPE, &previousPipe, nullptr);
    char report[512];
    const ssize_t reported = ::read(reportPipe[0], report, sizeof report);
    ::close(reportPipe[0]);
    if (reported > 0) result.startError.assign(report, static_cast<std::size_t>(reported));
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace schemagen::testing
#endif
