#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>

namespace schemagen {

// A failed file operation: the system's error number and its text.
struct FileError {
    int number = 0;
    std::string text;
};

FileError LastFileError();  // from errno

// A file read at offsets of the reader's choosing, so that a reader may go
// back to a part it has passed. A failed read is told from the end of the file.
class PositionalInput {
public:
    virtual ~PositionalInput() = default;
    // Up to `size` bytes from `offset` into `data`: how many were read, 0 at
    // the end of the file; nullopt, with error() set, when the read failed.
    virtual std::optional<std::size_t> ReadAt(std::uint64_t offset, char* data, std::size_t size) = 0;
    virtual const FileError& error() const = 0;
};

// An input file named by path, read at offsets. It owns the descriptor and closes it.
class FdInputFile final : public PositionalInput {
public:
    FdInputFile() = default;
    ~FdInputFile() override;
    FdInputFile(const FdInputFile&) = delete;
    FdInputFile& operator=(const FdInputFile&) = delete;

    // False, with error() set, when the file cannot be opened for reading or
    // is no regular file (a FIFO, a device, a socket).
    bool Open(const std::string& path);
    // False when closing failed.
    bool Close();
    bool isOpen() const { return fd_ >= 0; }
    std::optional<std::size_t> ReadAt(std::uint64_t offset, char* data, std::size_t size) override;
    const FileError& error() const override { return error_; }

private:
    int fd_ = -1;
    FileError error_;
};

// A stream buffer over a file descriptor that remembers the system's error
// of the first failed write, so a caller can report it. It owns the
// descriptor and closes it.
class FdOutputBuffer : public std::streambuf {
public:
    FdOutputBuffer();
    ~FdOutputBuffer() override;
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

    // Takes over an open descriptor, which it closes; the error of an earlier file is forgotten.
    // From then on the system is asked to put what is written on the disk as
    // the file grows, so that a large file's SyncToDisk has little left to
    // wait for and the disk works while the content is still being made.
    void Attach(int fd);
    // Writes what is buffered and waits until the system has the file on the
    // disk; false, with error() set, when either fails.
    bool SyncToDisk();
    // Writes what is buffered and closes; false, with error() set, when either fails.
    bool Close();
    // Closes without writing what is buffered, for a file that is to be removed.
    void Discard();
    bool isOpen() const { return fd_ >= 0; }
    const FileError& error() const { return error_; }
    bool failed() const { return error_.number != 0; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;

private:
    bool WriteAll(const char* data, std::size_t size);
    bool Flush();

    int fd_ = -1;
    FileError error_;
    std::uint64_t written_ = 0;        // bytes written to the descriptor
    std::uint64_t writtenBehind_ = 0;  // of which the system was asked to put on the disk
    std::array<char, 64 * 1024> buffer_{};
};

}  // namespace schemagen
