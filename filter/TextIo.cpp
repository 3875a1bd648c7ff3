#include "filter/TextIo.h"

#include "filter/ByteScan.h"
#include "filter/FilterRule.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cassert>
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
      // Whole 64-byte blocks, so that the classification never reads past the buffer.
      buffer_((std::max(bufferSize, kMinimumBufferSize) + 63) / 64 * 64),
      specials_(buffer_.size() / 64) {}

void TextModeReader::reset(int fd) {
    fd_ = fd;
    begin_ = end_ = 0;
    endOfFile_ = endOfText_ = false;
    error_ = 0;
}

void TextModeReader::refill() {
    // A piece of kMaxPieceLength characters takes at most one byte more than
    // that (a CR LF pair at its end), and a CR needs the byte behind it seen.
    constexpr std::size_t kNeeded = kMaxPieceLength + 1;
    if (endOfFile_ || end_ - begin_ >= kNeeded) return;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (end_ < kNeeded && !endOfFile_) {
        const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
        } else if (got == 0) {
            endOfFile_ = true;
        } else if (errno != EINTR) {
            error_ = errno;
            endOfFile_ = true;
        }
    }
    const std::size_t words = (end_ + 63) / 64;
    for (std::size_t w = 0; w < words; ++w) {
        specials_[w] = detail::matchMask64(buffer_.data() + 64 * w, '\n', '\r', kCtrlZ);
    }
    // Bytes behind the data are left over from earlier reads.
    if (end_ % 64 != 0) specials_[words - 1] &= ~std::uint64_t{0} >> (64 - end_ % 64);
}

std::size_t TextModeReader::nextSpecial(std::size_t from) const {
    std::size_t word = from / 64;
    const std::size_t words = (end_ + 63) / 64;
    if (word >= words) return end_;
    std::uint64_t bits = specials_[word] & (~std::uint64_t{0} << (from % 64));
    while (bits == 0) {
        if (++word >= words) return end_;
        bits = specials_[word];
    }
    return 64 * word + static_cast<std::size_t>(std::countr_zero(bits));
}

bool TextModeReader::next(std::string_view& piece) {
    if (endOfText_) return false;
    refill();
    char* const buffer = buffer_.data();
    const std::size_t limit = begin_ + std::min(end_ - begin_, kMaxPieceLength);
    std::size_t stop = limit;    // where the piece ends
    std::size_t resume = limit;  // where the next piece starts
    for (std::size_t at = begin_; (at = nextSpecial(at)) < limit; ++at) {
        const char c = buffer[at];
        if (c == '\n') {
            stop = resume = at + 1;
            break;
        }
        if (c == kCtrlZ) {
            endOfText_ = true;
            stop = at;
            break;
        }
        // A CR: one line end together with a line feed behind it, else an
        // ordinary character. The pair is read as the one line feed, which is
        // put in the CR's place so that the piece stays one run of bytes.
        if (at + 1 < end_ && buffer[at + 1] == '\n') {
            buffer[at] = '\n';
            stop = at + 1;
            resume = at + 2;
            break;
        }
    }
    const std::size_t start = begin_;
    begin_ = resume;
    if (stop == start) {
        endOfText_ = true;
        return false;
    }
    piece = std::string_view(buffer + start, stop - start);
    return true;
}

TextModeWriter::TextModeWriter(int fd, std::size_t bufferSize)
    : fd_(fd), buffer_(std::max<std::size_t>(bufferSize, 2)) {}

void TextModeWriter::reset(int fd) {
    fd_ = fd;
    used_ = 0;
    error_ = 0;
}

bool TextModeWriter::write(std::string_view text) {
    while (!text.empty() && error_ == 0) {
        const std::size_t lineFeed = text.find('\n');
        const std::size_t plain = lineFeed == std::string_view::npos ? text.size() : lineFeed;
        const char* data = text.data();
        std::size_t left = plain;
        while (left > 0 && error_ == 0) {
            if (used_ == buffer_.size()) flush();
            const std::size_t chunk = std::min(left, buffer_.size() - used_);
            std::memcpy(buffer_.data() + used_, data, chunk);
            used_ += chunk;
            data += chunk;
            left -= chunk;
        }
        if (lineFeed == std::string_view::npos) break;
        if (buffer_.size() - used_ < 2) flush();
        buffer_[used_++] = '\r';
        buffer_[used_++] = '\n';
        text.remove_prefix(plain + 1);
    }
    return error_ == 0;
}

char* TextModeWriter::room(std::size_t size) {
    if (buffer_.size() - used_ < size + 1) flush();
    if (buffer_.size() < size + 1) buffer_.resize(size + 1);
    return buffer_.data() + used_;
}

bool TextModeWriter::commitPiece(std::size_t size) {
    assert(size == 0 || std::memchr(buffer_.data() + used_, '\n', size - 1) == nullptr);
    char* const text = buffer_.data() + used_;
    if (size > 0 && text[size - 1] == '\n') {
        text[size - 1] = '\r';
        text[size] = '\n';
        ++used_;
    }
    used_ += size;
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
