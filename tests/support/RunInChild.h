#pragma once

// Runs a piece of a test in a forked child of its own, so that what the piece
// changes (a file size limit, a signal's handling, the user, an alarm) stays
// out of the test process, and a signal or a hang that ends it ends only the
// child. Header-only like the child runner.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace schemagen::testing {

struct ChildOutcome {
    int status = -1;     // the child's wait status; -1 when it could not be started
    std::string report;  // what the body returned
    // The body returned, rather than a signal (an alarm, say) ending the child.
    bool returned() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// The body's text comes back through a pipe, so that it may tell what went
// wrong; the child then ends at once, running none of the test process's
// destructors and exit handlers.
inline ChildOutcome RunInChild(const std::function<std::string()>& body) {
    ChildOutcome outcome;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return outcome;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const std::string text = body();
        (void)!::write(report[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(report[1]);
    char buffer[512];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0) {
            outcome.report.append(buffer, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(report[0]);
    if (child > 0) {
        while (::waitpid(child, &outcome.status, 0) < 0 && errno == EINTR) {
        }
    }
    return outcome;
}

}  // namespace schemagen::testing
