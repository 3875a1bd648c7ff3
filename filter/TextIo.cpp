#include "filter/TextIo.h"

#include "filter/BlockKernels.h"
#include "filter/FilterRule.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace hashfix {

namespace {

constexpr char kCtrlZ = 0x1A;

}  // namespace

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int FileDescriptor::close() {
    if (fd_ < 0) return 0;
    const int fd = release();
    // After a failed close the descriptor is gone all the same; retrying could close another file.
    return ::close(fd) == 0 ? 0 : errno;
}

TextModeReader::TextModeReader(int fd, std::size_t bufferSize)
    : fd_(fd),
      buffer_(std::max(bufferSize, kMinimumBufferSize)),
      // One bit per byte, and one for the place just behind the last byte.
      pieceStarts_(buffer_.size() / detail::kBlockSize + 2),
      crs_(pieceStarts_.size()) {}

void TextModeReader::reset(int fd) {
    fd_ = fd;
    begin_ = end_ = 0;
    endOfFile_ = endOfText_ = false;
    error_ = 0;
}

void TextModeReader::fill() {
    // What was not handed out yet (the start of a piece) moves to the front,
    // so that piece starts and blocks are counted from there.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (!endOfFile_ && end_ < buffer_.size()) {
        const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got > 0) {
            const std::size_t start = end_;
            end_ += static_cast<std::size_t>(got);
            if (const void* ctrlZ = std::memchr(buffer_.data() + start, kCtrlZ, end_ - start)) {
                end_ = static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - buffer_.data());
                endOfFile_ = true;
            }
        } else if (got == 0) {
            endOfFile_ = true;
        } else if (errno != EINTR) {
            error_ = errno;
            endOfFile_ = true;
        }
    }
}

// Marks where pieces start in buffer_[0, end_], the place behind the last
// byte included, and returns the last start: a new piece starts behind every
// line feed, and after kMaxPieceLength characters of a line. Within a line
// every character is one byte; only its line end may be two (CR LF).
std::size_t TextModeReader::markPieceStarts() {
    using detail::kBlockSize;
    const char* text = buffer_.data();
    // Line feeds and CRs first, then the starts from them, a word at a time.
    std::uint64_t* const lineFeeds = pieceStarts_.data();
    detail::lineEndMasks(text, end_, lineFeeds, crs_.data());
    std::size_t lastStart = 0;
    std::uint64_t lineFeedBefore = 1;  // the text begins with a piece
    std::uint64_t crBefore = 0;
    std::uint64_t bare = 0;
    const std::size_t words = (end_ + kBlockSize - 1) / kBlockSize;
    for (std::size_t word = 0; word < words; ++word) {
        const std::size_t base = word * kBlockSize;
        const std::uint64_t feeds = lineFeeds[word];
        const std::uint64_t crs = crs_[word];
        std::uint64_t starts = (feeds << 1) | lineFeedBefore;
        bare |= feeds & ~((crs << 1) | crBefore);
        lineFeedBefore = feeds >> 63;
        crBefore = crs >> 63;

        // A line that runs on for more than a piece; rare, so looked at only
        // when the last start lies that far back.
        if (lastStart + kMaxPieceLength < base + kBlockSize) [[unlikely]] {
            const std::size_t firstLineStart = base + static_cast<std::size_t>(std::countr_zero(starts));
            while (lastStart + kMaxPieceLength < std::min(firstLineStart, end_)) {
                lastStart += kMaxPieceLength;
                // Where the line end is a CR LF pair that only begins in the
                // last place of a piece, the pair is that piece's one line end.
                if (!(text[lastStart] == '\n' && text[lastStart - 1] == '\r')) {
                    starts |= std::uint64_t{1} << (lastStart - base);
                }
            }
        }
        // Every start of the word lies behind the ones before it.
        const std::size_t highestStart = base + 63 - static_cast<std::size_t>(std::countl_zero(starts | 1));
        lastStart = starts != 0 ? highestStart : lastStart;
        pieceStarts_[word] = starts;  // the line feeds of this word are used up
    }
    // A line feed as the very last byte starts a piece behind the text.
    if (end_ % kBlockSize == 0) {
        pieceStarts_[words] = lineFeedBefore;
        if (lineFeedBefore != 0) lastStart = end_;
    }
    bareLineFeeds_ = bare != 0;
    return lastStart;
}

bool TextModeReader::next(PieceRun& run) {
    if (endOfText_) return false;
    fill();
    if (end_ == 0) {
        endOfText_ = true;
        return false;
    }
    const std::size_t lastStart = markPieceStarts();
    // The last piece may go on in the part of the file not read yet.
    const std::size_t runEnd = endOfFile_ ? end_ : lastStart;
    if (endOfFile_) endOfText_ = true;
    run.text = buffer_.data();
    run.size = runEnd;
    run.pieceStarts = pieceStarts_.data();
    run.bareLineFeeds = bareLineFeeds_;
    begin_ = runEnd;
    return runEnd > 0;
}

TextModeWriter::TextModeWriter(int fd, std::size_t bufferSize)
    : fd_(fd), buffer_(std::max<std::size_t>(bufferSize, 2)) {}

void TextModeWriter::reset(int fd) {
    fd_ = fd;
    used_ = 0;
    error_ = 0;
}

void TextModeWriter::append(const char* data, std::size_t size) {
    while (size > 0 && error_ == 0) {
        if (used_ == buffer_.size()) flush();
        const std::size_t chunk = std::min(size, buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, data, chunk);
        used_ += chunk;
        data += chunk;
        size -= chunk;
    }
}

bool TextModeWriter::write(std::string_view text) {
    while (!text.empty() && error_ == 0) {
        const std::size_t lineFeed = text.find('\n');
        if (lineFeed == std::string_view::npos) {
            append(text.data(), text.size());
            break;
        }
        append(text.data(), lineFeed);
        append("\r\n", 2);
        text.remove_prefix(lineFeed + 1);
    }
    return error_ == 0;
}

bool TextModeWriter::writeRun(const PieceRun& run) {
    if (!run.bareLineFeeds) {
        // Already as it must be written: straight from the reader's buffer.
        if (flush()) writeOut(run.text, run.size);
        return error_ == 0;
    }
    const char* text = run.text;
    std::size_t done = 0;
    while (done < run.size && error_ == 0) {
        const void* found = std::memchr(text + done, '\n', run.size - done);
        if (found == nullptr) {
            append(text + done, run.size - done);
            break;
        }
        const std::size_t lineFeed = static_cast<std::size_t>(static_cast<const char*>(found) - text);
        // A run starts with a piece, never between the CR and the line feed of a pair.
        const bool bare = lineFeed == 0 || text[lineFeed - 1] != '\r';
        append(text + done, lineFeed - done);
        append(bare ? "\r\n" : "\n", bare ? 2 : 1);
        done = lineFeed + 1;
    }
    return error_ == 0;
}

bool TextModeWriter::flush() {
    if (error_ == 0 && used_ > 0) writeOut(buffer_.data(), used_);
    used_ = 0;
    return error_ == 0;
}

void TextModeWriter::writeOut(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd_, data, size);
        if (put > 0) {
            data += put;
            size -= static_cast<std::size_t>(put);
        } else if (put == 0) {
            // No progress on a non-empty write: give up instead of spinning.
            error_ = EIO;
            return;
        } else if (errno != EINTR) {
            error_ = errno;
            return;
        }
    }
}

std::string errorText(int errorNumber) {
    return std::strerror(errorNumber);
}

}  // namespace hashfix
