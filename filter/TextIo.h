#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hashfix {

class ReadAhead;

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

// A run of consecutive whole pieces of text as TextModeReader hands it out.
struct PieceRun {
    // The text, which the caller may change in place until the next read.
    // Line ends are as in the file: a CR LF pair or a line feed alone, each
    // one line end (one character) of the text mode.
    char* text = nullptr;
    std::size_t size = 0;
    // Bit i % 64 of pieceStarts[i / 64] is set where a piece starts at text[i].
    const std::uint64_t* pieceStarts = nullptr;
    // Some line end of the run is a line feed without a CR before it.
    bool bareLineFeeds = false;
};
// Reads a file the way the text mode of Windows' C library does, and cuts
// it into the pieces of its 1024-byte line buffer: a CR LF pair is one line
// end, a CR on its own is an ordinary character, a Ctrl-Z byte ends the text;
// a piece is a line up to and including its line end, or the next
// kMaxPieceLength characters of a longer line. NUL bytes are ordinary
// characters. Hands the text out in runs of whole pieces, a buffer at a time,
// and never holds more than its buffer. Every read asks for a whole buffer,
// so that the reads of a file start and end on its pages.
class TextModeReader {
public:
    static constexpr std::size_t kDefaultBufferSize = 1024 * 1024;
    // Always room for a whole piece (a CR LF pair at its end included) and more.
    static constexpr std::size_t kMinimumBufferSize = 4096;

    explicit TextModeReader(int fd, std::size_t bufferSize = kDefaultBufferSize);
    ~TextModeReader();
    TextModeReader(const TextModeReader&) = delete;
    TextModeReader& operator=(const TextModeReader&) = delete;

    // Starts over on another file, keeping the buffer.
    void reset(int fd);

    // Sets run to the next run of whole pieces and returns true; returns false
    // at the end of the text or after a read failure (see error()). The run
    // stays valid until the next call.
    bool next(PieceRun& run);
    // The same with the hash-sign rule applied to every piece of the run in
    // place, in the one pass that finds the pieces (as filterPieces would
    // filter them); the run then has no pieceStarts.
    bool nextFiltered(PieceRun& run, bool& fileChanged);
    // The run handed out last was the last of the text.
    bool atEnd() const { return endOfText_; }
    // 0, or the error number of the read that failed.
    int error() const { return error_; }

private:
    bool nextRun(PieceRun& run, bool* fileChanged);
    void fill();
    void readAhead();

    int fd_;
    std::size_t readSize_;
    // A buffer of the reader, in front of its place of a read the room of
    // the piece that runs on behind a run; the next run begins there, on a
    // block boundary.
    struct Buffer {
        std::unique_ptr<char[]> storage;
        char* area = nullptr;  // on a page boundary within storage, as is the place of a read
    };
    Buffer makeBuffer() const;
    Buffer buffer_;
    // A file longer than the buffer: its next buffer is read into a second
    // one while the caller works on the text of the first, and the two take
    // turns. The piece that runs on goes in front of what was read ahead.
    Buffer spare_;
    std::unique_ptr<ReadAhead> readAhead_;
    std::vector<std::uint64_t> pieceStarts_;  // for next() only
    std::size_t begin_ = 0;                   // where the text not yet handed out begins, in buffer_
    std::size_t end_ = 0;                     // where the text read so far ends, in buffer_
    bool endOfFile_ = false;
    bool endOfText_ = false;
    int error_ = 0;
};

// Writes text the way the text mode of Windows' C library does: every line
// end becomes CR LF. Buffers what it must change; the first failed write is
// kept and every later call is a no-op, so a caller may check once at the end.
// Where the buffer holds a page, every write but the one of flush() is of
// whole pages, one behind the other, so that no write ends in the middle of a
// page of the file: the part of a run behind its last whole page waits in the
// buffer for the next run.
class TextModeWriter {
public:
    static constexpr std::size_t kDefaultBufferSize = 1024 * 1024;
    static constexpr std::size_t kPageSize = 4096;

    explicit TextModeWriter(int fd, std::size_t bufferSize = kDefaultBufferSize);

    // Starts over on another file, keeping the buffer; what was buffered is dropped.
    void reset(int fd);

    // Text whose line ends are line feeds. Returns false once any write has failed.
    bool write(std::string_view text);
    // A run as TextModeReader hands it out: its CR LF pairs are written as
    // they are, a line feed alone gets its CR. Returns false once any write
    // has failed. The last run before flush() goes out whole at once, rather
    // than its last part in a write of its own.
    bool writeRun(const PieceRun& run, bool last = false);
    // Writes out what is buffered; returns false once any write has failed.
    bool flush();
    // 0, or the error number of the write that failed.
    int error() const { return error_; }
    // The bytes written out since the last reset.
    std::uint64_t written() const { return written_; }

private:
    void append(const char* data, std::size_t size);
    void writeOut(const char* data, std::size_t size);

    int fd_;
    std::vector<char> buffer_;
    // The size of which every write but the last is a multiple: a page, or a
    // byte where the buffer is smaller.
    std::size_t unit_;
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;
    int error_ = 0;
};

// The system's text for an error number, as the run-time library words it.
std::string errorText(int errorNumber);

}  // namespace hashfix
