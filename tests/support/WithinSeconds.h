#pragma once

// Runs a body in a forked child under an alarm, so that a call that blocks (a
// FIFO without a writer) or never ends (/dev/zero) fails the test instead of
// stalling the suite.

#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/support/RunInChild.h"

namespace schemagen::testing {

// The body's text, as the child reported it; nullopt when the alarm had to end
// the child (or it ended some other way). The body runs in the child, so a
// check inside it is lost: return what the parent is to check.
inline std::optional<std::string> WithinSeconds(unsigned seconds, const std::function<std::string()>& body) {
    const ChildOutcome child = RunInChild([&] {
        ::alarm(seconds);
        return body();
    });
    if (!child.returned()) return std::nullopt;
    return child.report;
}

}  // namespace schemagen::testing
