/*
 * Fills buffers in a loop of reads, on the caller's thread or as a worker's job whose result
 * finish() collects.
 */
#include "filter/ReadAhead.h"

#include <unistd.h>

#include <cerrno>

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
            // Ends the loop as well; size still counts the bytes read before the failure.
            got.endOfFile = true;
        }
    }
    return got;
}

bool ReadAhead::start(int fd, char* into, std::size_t size) {
    if (!fd_.isOpen()) {
        // The duplicate shares fd's file offset, so reads through either one follow on from each
        // other.
        fd_ = FileDescriptor(::dup(fd));
        if (!fd_.isOpen()) return false;
    }
    return thread_.start([this, fd = fd_.get(), into, size] { result_ = readBuffer(fd, into, size); });
}

BufferRead ReadAhead::finish() {
    thread_.wait();
    return result_;
}

void ReadAhead::end() {
    thread_.wait();
    fd_.close();
}

}  // namespace hashfix
