#pragma once

#include <chrono>
#include <cstdint>

namespace schemagen {

// News for the window from outside the program (the merge program's clicks),
// which a host waits for without the model knowing how the system brings it.
class Watchable {
public:
    static constexpr std::intptr_t kNoSystemWait = -1;

    virtual ~Watchable() = default;
    // Waits at most `limit` until news has arrived or the source has ended;
    // false when the time ran out first. For hosts without an event loop.
    virtual bool WaitForNews(std::chrono::milliseconds limit) = 0;
    // What an event loop waits on instead: a descriptor that turns readable
    // on POSIX, a handle that is signalled on Windows; kNoSystemWait when
    // there is none to wait on.
    virtual std::intptr_t SystemWaitHandle() const = 0;
};

}  // namespace schemagen
