#pragma once

#include "filter/TextIo.h"
#include "filter/WorkerThread.h"

namespace hashfix {

// Lets go of the files that the outputs replaced on a second thread, one
// after the other, while the next file is copied. A replaced file's blocks
// are freed when the last reference to it goes; left to the rename over it,
// that took half the time of a run over earlier copies on ext4 mounted with
// discard (about 85 µs a file, a wait for the disk). Held by a reference
// that opens nothing (Folder::hold), at most one replaced file waits to be
// let go at a time.
class ReplacedFileRelease {
public:
    ReplacedFileRelease() = default;
    ~ReplacedFileRelease() { waitForAll(); }
    ReplacedFileRelease(const ReplacedFileRelease&) = delete;
    ReplacedFileRelease& operator=(const ReplacedFileRelease&) = delete;

    // Lets go of the file once the one handed over before is let go; at once,
    // on this thread, where no second thread can be made.
    void letGo(FileDescriptor held);
    // Waits until every file handed over is let go, so that its room is
    // free; true where one was still being let go.
    bool waitForAll();

private:
    WorkerThread thread_;
};

}  // namespace hashfix
