/*
 * Closes the descriptors handed over one at a time, as worker jobs.
 */
#include "filter/ReplacedFileRelease.h"

namespace hashfix {

void ReplacedFileRelease::letGo(FileDescriptor held) {
    if (!held.isOpen()) return;
    const int fd = held.release();
    // std::function needs a copyable job, so it captures the bare number.
    if (!thread_.start([fd] { FileDescriptor(fd).close(); })) FileDescriptor(fd).close();
}

bool ReplacedFileRelease::waitForAll() {
    const bool waited = thread_.busy();
    thread_.wait();
    return waited;
}

}  // namespace hashfix
