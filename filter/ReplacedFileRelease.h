#pragma once

#include "filter/TextIo.h"
#include "filter/WorkerThread.h"

namespace hashfix {

// Lets go of the files that the outputs replaced on a second thread, one
// after the other, while the next file is copied. The last name of a
// replaced file goes with the rename over it, and its blocks go when nothing
// holds it any more: where the file system discards freed blocks at once,
// that is a wait for the disk, which the copy need not make. Held by a
// reference that reads nothing (Folder::hold), at most one replaced file
// waits to be let go at a time.
class ReplacedFileRelease {
public:
    ReplacedFileRelease() = default;
    ~ReplacedFileRelease() { waitForAll(); }
    ReplacedFileRelease(const ReplacedFileRelease&) = delete;
    ReplacedFileRelease& operator=(const ReplacedFileRelease&) = delete;

    // Lets go of the file once the one handed over before is let go; at once,
    // on this thread, where no second thread can be made.
    void letGo(FileDescriptor held);
    // Waits until every file handed over is let go, so that its room is free.
    void waitForAll();

private:
    FileDescriptor held_;  // the file being let go; the thread's while its job runs
    WorkerThread thread_;
};

}  // namespace hashfix
