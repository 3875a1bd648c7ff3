#pragma once

#include <signal.h>

#include <string>

namespace schemagen {

// A temporary file on its way to its final name. When SIGINT, SIGTERM or
// SIGHUP ends the program, a handler removes every pending file and then lets
// the signal end the program as its default action would (status 128 + the
// signal's number). The handlers are installed with the first pending file;
// a signal ignored by then (as under nohup) stays ignored, and one that
// another part of the program handles keeps its handler.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile() { Forget(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Makes `path` pending; false, with errno set, when it cannot be kept
    // (ENAMETOOLONG: longer than a path can be; EMFILE: too many at once).
    bool Track(const std::string& path);
    // The file is no longer pending: renamed into place, or removed.
    void Forget();

private:
    int slot_ = -1;
};

// Holds SIGINT, SIGTERM and SIGHUP back in this thread while it lives, so
// that no signal comes between creating a file and tracking it; one that
// arrives meanwhile is handled when it ends.
class TerminationSignalsHeld {
public:
    TerminationSignalsHeld();
    ~TerminationSignalsHeld();
    TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
    TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

}  // namespace schemagen
