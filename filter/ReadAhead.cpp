#include "filter/ReadAhead.h"

#include "filter/PendingFile.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace hashfix {

BufferRead readBuffer(int fd, char* into, std::size_t size) {
    BufferRead got;
    while (!got.endOfFile && got.size < size) {
        const ssize_t read = ::read(fd, into + got.size, size - got.size);
        if (read > 0) {
            got.size += static_cast<std::size_t>(read);
        } else if (read == 0) {
            got.endOfFile = true;
        } else if (errno != EINTR) {
            got.error = errno;
            got.endOfFile = true;
        }
    }
    return got;
}

ReadAhead::~ReadAhead() {
    end();
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

bool ReadAhead::start(int fd, char* into, std::size_t size) {
    if (!fd_.isOpen()) {
        fd_ = FileDescriptor(::dup(fd));
        if (!fd_.isOpen()) return false;
    }
    if (!thread_.joinable() && !startThread()) return false;
    {
        const std::lock_guard lock(mutex_);
        readFd_ = fd_.get();
        into_ = into;
        size_ = size;
        asked_ = true;
        done_ = false;
    }
    changed_.notify_one();
    pending_ = true;
    return true;
}

BufferRead ReadAhead::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
    done_ = false;
    pending_ = false;
    return result_;
}

void ReadAhead::end() {
    if (pending_) finish();
    fd_.close();
}

bool ReadAhead::startThread() {
    try {
        thread_ = std::thread([this] { work(); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void ReadAhead::work() {
    leaveTerminationToTheMainThread();
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return asked_ || stopping_; });
        if (stopping_) return;
        asked_ = false;
        const int fd = readFd_;
        char* const into = into_;
        const std::size_t size = size_;
        lock.unlock();
        const BufferRead got = readBuffer(fd, into, size);
        lock.lock();
        result_ = got;
        done_ = true;
        changed_.notify_one();
    }
}

}  // namespace hashfix
