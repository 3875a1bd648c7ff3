#pragma once

#include <mutex>

namespace schemagen::win32 {

// Held while a file is created and made pending, and by the console's
// handler while it removes the pending files: Ctrl+C or the closing of the
// console, which Windows hands to a thread of its own, then never comes
// between the two.
std::unique_lock<std::mutex> HoldTermination();

}  // namespace schemagen::win32
