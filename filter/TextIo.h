#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hashfix {

// Owns an open file descriptor; closes it (unchecked) when it goes.
// Call close() where the result matters.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release();
    // Closes the descriptor; returns 0 or the error number of the failed close.
    int close();

private:
    int fd_ = -1;
};

// Reads a file the way the text mode of the original platform does: a CR LF
// pair is one line end (a line feed), a CR on its own is an ordinary
// character, and a Ctrl-Z byte ends the text. Hands out the text in pieces of
// at most kMaxPieceLength characters, each ending behind its line end when the
// line end fits; a longer line comes in several pieces. NUL bytes are
// ordinary characters. Never holds more than its buffer.
class TextModeReader {
public:
    static constexpr std::size_t kDefaultBufferSize = 256 * 1024;
    // The buffer always holds a whole piece plus the byte behind it.
    static constexpr std::size_t kMinimumBufferSize = 2048;

    explicit TextModeReader(int fd, std::size_t bufferSize = kDefaultBufferSize);

    // Starts over on another file, keeping the buffer.
    void reset(int fd);

    // Sets piece to the next piece and returns true; returns false at the end
    // of the text or after a read failure (see error()). The piece stays valid
    // until the next call.
    bool next(std::string_view& piece);
    // 0, or the error number of the read that failed.
    int error() const { return error_; }

private:
    void refill();
    std::size_t nextSpecial(std::size_t from) const;

    int fd_;
    std::vector<char> buffer_;
    // Bit i of word w is set when byte 64 * w + i of the buffer is a line
    // feed, a CR or a Ctrl-Z; made at every refill, so that finding a line's
    // end costs a few instructions instead of a look at every byte.
    std::vector<std::uint64_t> specials_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool endOfFile_ = false;
    bool endOfText_ = false;
    int error_ = 0;
};

// Writes text the way the text mode of the original platform does: every line
// feed becomes CR LF. Buffers large blocks; the first failed write is kept and
// every later call is a no-op, so a caller may check once at the end.
class TextModeWriter {
public:
    static constexpr std::size_t kDefaultBufferSize = 256 * 1024;

    explicit TextModeWriter(int fd, std::size_t bufferSize = kDefaultBufferSize);

    // Starts over on another file, keeping the buffer; what was buffered is dropped.
    void reset(int fd);

    // Returns false once any write has failed.
    bool write(std::string_view text);
    // Room for one line piece of size characters to be put straight into the
    // buffer, then handed over with commitPiece(size): saves a copy per line.
    char* room(std::size_t size);
    // Takes the piece put at room(). A piece as TextModeReader hands it out
    // holds a line feed at its end or nowhere. Returns false once any write has failed.
    bool commitPiece(std::size_t size);
    // Writes out what is buffered; returns false once any write has failed.
    bool flush();
    // 0, or the error number of the write that failed.
    int error() const { return error_; }

private:
    void writeOut(const char* data, std::size_t size);

    int fd_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

// The system's text for an error number, as the run-time library words it.
std::string errorText(int errorNumber);

}  // namespace hashfix
