#include "filter/Folder.h"

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

// What both halves share: the wait for a lock, and the folder's moves; each
// half tries a lock and closes the folder its own way.
namespace hashfix {

int lockExclusively(const FileDescriptor& file, std::chrono::milliseconds patience) {
    constexpr std::chrono::milliseconds kPollInterval{50};
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (const int error = tryLockExclusively(file); error != EWOULDBLOCK) return error;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return EWOULDBLOCK;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kPollInterval, deadline - now));
    }
}

Folder::~Folder() {
    close();
}

Folder::Folder(Folder&& other) noexcept
    : handle_(std::exchange(other.handle_, kNone)), path_(std::move(other.path_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, kNone);
        path_ = std::move(other.path_);
    }
    return *this;
}

}  // namespace hashfix
