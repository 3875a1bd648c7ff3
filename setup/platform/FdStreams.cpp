#include "setup/platform/FdStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "setup/platform/BoundedFile.h"

namespace schemagen {

FileError LastFileError() {
    const int number = errno;
    return FileError{number, std::strerror(number)};
}

FdInputFile::~FdInputFile() { Close(); }

bool FdInputFile::Open(const std::string& path) {
    Close();
    error_ = {};
    OpenedFile file = OpenRegularFile(path);
    if (file.error != 0) {
        error_ = {file.error, std::strerror(file.error)};
        return false;
    }
    if (!file.fd) {
        error_ = {EINVAL, "Not a regular file"};
        return false;
    }
    fd_ = file.fd.Release();
    return true;
}

bool FdInputFile::Close() {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
}

std::optional<std::size_t> FdInputFile::ReadAt(std::uint64_t offset, char* data, std::size_t size) {
    if (fd_ < 0) {
        error_ = {EBADF, std::strerror(EBADF)};
        return std::nullopt;
    }
    for (;;) {
        const ssize_t got = ::pread(fd_, data, size, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR) continue;
        error_ = LastFileError();
        return std::nullopt;
    }
}

FdOutputBuffer::FdOutputBuffer() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

FdOutputBuffer::~FdOutputBuffer() { Close(); }

void FdOutputBuffer::Attach(int fd) {
    Discard();
    error_ = {};
    fd_ = fd;
    written_ = writtenBehind_ = 0;
}

bool FdOutputBuffer::SyncToDisk() {
    if (fd_ < 0 || !Flush()) return false;
    while (::fsync(fd_) != 0) {
        if (errno == EINTR) continue;
        error_ = LastFileError();
        return false;
    }
    return true;
}

void FdOutputBuffer::Discard() {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool FdOutputBuffer::Close() {
    if (fd_ < 0) return !failed();
    Flush();
    if (::close(fd_) != 0 && !failed()) error_ = LastFileError();
    fd_ = -1;
    return !failed();
}

bool FdOutputBuffer::WriteAll(const char* data, std::size_t size) {
    if (failed() || fd_ < 0) return false;
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            error_ = LastFileError();
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        written_ += static_cast<std::uint64_t>(written);
    }
#ifdef __linux__
    // Only a start: errors, if any, are the final fsync's to report.
    constexpr std::uint64_t kWriteBehindStep = 8 * 1024 * 1024;
    if (written_ - writtenBehind_ >= kWriteBehindStep) {
        ::sync_file_range(fd_, static_cast<off64_t>(writtenBehind_), static_cast<off64_t>(written_ - writtenBehind_),
                          SYNC_FILE_RANGE_WRITE);
        writtenBehind_ = written_;
    }
#endif
    return true;
}

bool FdOutputBuffer::Flush() {
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return WriteAll(buffer_.data(), pending);
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
    if (!Flush()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int FdOutputBuffer::sync() { return Flush() ? 0 : -1; }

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
    return WriteAll(data, size) ? count : 0;
}

}  // namespace schemagen
