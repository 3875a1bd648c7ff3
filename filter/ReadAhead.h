#pragma once

#include <cstddef>

#include "filter/TextIo.h"
#include "filter/WorkerThread.h"

namespace hashfix {

// What a read of a whole buffer from a file gave.
struct BufferRead {
    std::size_t size = 0;    // the bytes read
    bool endOfFile = false;  // the file ended, or a read failed, before the buffer was full
    int error = 0;           // 0, or the error number of the read that failed
};

// Reads from fd into [into, into + size) until the buffer is full, the file
// ends or a read fails; an interrupted read is retried.
BufferRead readBuffer(int fd, char* into, std::size_t size);

// Reads the next buffer of a file on a thread of its own while the caller
// filters and writes the one before, so that the copy out of the system's
// cache is no longer part of the time of each buffer. One read at a time, of
// the same bytes that the caller would have read next itself. It reads
// through a duplicate of the caller's descriptor, so that a caller that gives
// up on a file and closes it cannot pull the descriptor from under a read.
class ReadAhead {
public:
    ReadAhead() = default;
    ~ReadAhead() { end(); }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Starts reading the next buffer of fd into [into, into + size), no read
    // being under way; false, with nothing started, where the descriptor
    // cannot be duplicated or no thread can be made: the caller then reads
    // for itself. Every start until end() is of the same file.
    bool start(int fd, char* into, std::size_t size);
    // A read was started and not finished yet.
    bool pending() const { return thread_.busy(); }
    // Waits for the read started last and returns what it gave.
    BufferRead finish();
    // The file is done with: waits for a read still under way, whose bytes
    // are not wanted, and lets the duplicate go.
    void end();

private:
    FileDescriptor fd_;  // the duplicate of the file read ahead, or none
    BufferRead result_;  // what the read gave: the thread's until it is done
    WorkerThread thread_;
};

}  // namespace hashfix
