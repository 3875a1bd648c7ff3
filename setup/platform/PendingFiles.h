#pragma once

#include <string>

namespace schemagen {

// A temporary file on its way to its final name. When a signal whose default
// action ends the program ends it (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGALRM, SIGPIPE, the real-time signals, ... : every one that can be
// caught), a handler removes every pending file and then lets the signal end
// the program as its default action would (status 128 + the signal's number,
// a core dump where that action makes one). A fault the program itself ran
// into (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS from the processor
// or the kernel) removes nothing: the memory the paths lie in may be what
// went wrong, and the dump shows the program as the fault left it; the same
// signals sent by someone are removal requests like any other. The handlers
// are installed with the first pending file; a signal ignored by then (as
// under nohup) stays ignored, and one that another part of the program
// handles keeps its handler. On Windows Ctrl+C, Ctrl+Break and the closing
// of the console do the same, and the program ends as the system ends it.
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

}  // namespace schemagen
