#pragma once

#include <signal.h>

namespace schemagen {

// Holds SIGINT, SIGTERM and SIGHUP back in this thread while it lives, so
// that no signal comes between creating a file and tracking it as pending;
// one that arrives meanwhile is handled when it ends.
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
