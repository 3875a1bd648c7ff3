/*
 * Wraps descriptor calls in a reader at offsets and a buffered writer. Output gathers in a 64 KiB
 * buffer and reaches the descriptor through Flush and WriteAll. A write error stays in error_ and
 * stops further writing until Attach clears it. SyncToDisk has to come before Close, which gives
 * the descriptor up.
 */
#include "setup/platform/FdStreams.h"

#include <cerrno>
#include <cstring>

#include "setup/platform/SystemFiles.h"

namespace schemagen {

FileError LastFileError() {
    // Copied first, because strerror may itself change errno.
    const int number = errno;
    return FileError{number, std::strerror(number)};
}

FdInputFile::~FdInputFile() {
    Close();
}

bool FdInputFile::Open(const std::string& path) {
    Close();
    error_ = {};
    const system::ReadableFile file = system::OpenForReading(path);
    if (file.fd < 0 && file.kind.empty()) {
        error_ = file.error;
        return false;
    }
    if (file.fd < 0) {
        error_ = {EINVAL, "Not a regular file"};
        return false;
    }
    fd_ = file.fd;
    return true;
}

// Closing twice is harmless and counts as success. The descriptor is given up even when closing
// fails, and that failure goes to errno, not to error_.
bool FdInputFile::Close() {
    if (fd_ < 0) return true;
    FileError error;
    const bool closed = system::CloseFile(fd_, error);
    fd_ = -1;
    if (!closed) errno = error.number;
    return closed;
}

std::optional<std::size_t> FdInputFile::ReadAt(std::uint64_t offset, char* data, std::size_t size) {
    if (fd_ < 0) {
        error_ = {EBADF, std::strerror(EBADF)};
        return std::nullopt;
    }
    const std::ptrdiff_t got = system::ReadAt(fd_, offset, data, size, error_);
    if (got < 0) return std::nullopt;
    return static_cast<std::size_t>(got);
}

FdOutputBuffer::FdOutputBuffer() {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

FdOutputBuffer::~FdOutputBuffer() {
    Close();
}

void FdOutputBuffer::Attach(int fd) {
    // Bytes still buffered for an earlier descriptor are dropped here; Close it first to keep
    // them.
    Discard();
    error_ = {};
    fd_ = fd;
    written_ = writtenBehind_ = 0;
}

bool FdOutputBuffer::SyncToDisk() {
    if (fd_ < 0 || !Flush()) return false;
    return system::SyncToDisk(fd_, error_);
}

void FdOutputBuffer::Discard() {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    FileError ignored;
    if (fd_ >= 0) system::CloseFile(fd_, ignored);
    fd_ = -1;
}

bool FdOutputBuffer::Close() {
    if (fd_ < 0) return !failed();
    Flush();
    FileError error;
    // A failed Flush has already set error_, so a close error is recorded only when nothing failed
    // before it.
    if (!system::CloseFile(fd_, error) && !failed()) error_ = error;
    fd_ = -1;
    return !failed();
}

bool FdOutputBuffer::WriteAll(const char* data, std::size_t size) {
    if (failed() || fd_ < 0) return false;
    while (size > 0) {
        // One call may take only part of the data, so the loop goes on with the rest.
        const std::ptrdiff_t written = system::WriteSome(fd_, data, size, error_);
        if (written < 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
        written_ += static_cast<std::uint64_t>(written);
    }
    // Only a start: errors, if any, are the final sync's to report.
    constexpr std::uint64_t kWriteBehindStep = 8 * 1024 * 1024;
    // Asks once at least 8 MiB have gathered since the last request, which is after 128 full
    // buffers of 64 KiB.
    if (written_ - writtenBehind_ >= kWriteBehindStep) {
        system::StartWritingBehind(fd_, writtenBehind_, written_ - writtenBehind_);
        writtenBehind_ = written_;
    }
    return true;
}

bool FdOutputBuffer::Flush() {
    // Counted before setp moves pptr back to the start; the bytes themselves stay in buffer_ for
    // WriteAll.
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return WriteAll(buffer_.data(), pending);
}

// Called with eof, this only flushes. not_eof keeps that success from looking like the eof that
// reports failure.
FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
    if (!Flush()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int FdOutputBuffer::sync() {
    return Flush() ? 0 : -1;
}

std::streamsize FdOutputBuffer::xsputn(const char* data, std::streamsize count) {
    const auto size = static_cast<std::size_t>(count);
    const auto room = static_cast<std::size_t>(epptr() - pptr());
    if (size <= room) {
        std::memcpy(pptr(), data, size);
        pbump(static_cast<int>(size));
        return count;
    }
    if (!Flush()) return 0;
    if (size < buffer_.size()) {
        std::memcpy(pptr(), data, size);
        pbump(static_cast<int>(size));
        return count;
    }
    // A block at least as large as the buffer is written straight from the caller's memory, after
    // the flush above so that the order of bytes holds.
    return WriteAll(data, size) ? count : 0;
}

}  // namespace schemagen
