#include "filter/TextIo.h"

#include "filter/BlockKernels.h"
#include "filter/FilterRule.h"
#include "filter/ReadAhead.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace hashfix {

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

namespace {

// Room for the piece that runs on behind a run (never more than a piece, a
// CR LF pair at its end included), rounded up to whole blocks, in front of
// the place where each read goes; a page, so that this place is a page's start.
constexpr std::size_t kRunOnRoom = 4096;
static_assert(kRunOnRoom >= kMaxPieceLength + 1 + detail::kBlockSize);

}  // namespace

TextModeReader::TextModeReader(int fd, std::size_t bufferSize)
    : fd_(fd), readSize_(std::max(bufferSize, kMinimumBufferSize)), buffer_(makeBuffer()) {
    begin_ = end_ = kRunOnRoom;
}

TextModeReader::Buffer TextModeReader::makeBuffer() const {
    // Not cleared: what is read goes there first. A page more, so that the
    // room of the run-on piece ends on a page boundary.
    Buffer buffer{std::unique_ptr<char[]>(new char[kRunOnRoom + readSize_ + kRunOnRoom])};
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.storage.get());
    buffer.area = buffer.storage.get() + (kRunOnRoom - address % kRunOnRoom) % kRunOnRoom;
    return buffer;
}

TextModeReader::~TextModeReader() = default;

void TextModeReader::reset(int fd) {
    if (readAhead_) readAhead_->end();
    fd_ = fd;
    begin_ = end_ = kRunOnRoom;
    endOfFile_ = endOfText_ = false;
    error_ = 0;
}

void TextModeReader::fill() {
    const std::size_t runOn = end_ - begin_;
    if (readAhead_ && readAhead_->pending()) {
        const BufferRead got = readAhead_->finish();
        // What was read ahead lies at the place of a read in the other
        // buffer, from a page's start; the piece that runs on goes right in
        // front of it, and the two buffers change places.
        std::memcpy(spare_.area + kRunOnRoom - runOn, buffer_.area + begin_, runOn);
        std::swap(buffer_, spare_);
        begin_ = kRunOnRoom - runOn;
        end_ = kRunOnRoom + got.size;
        endOfFile_ = got.endOfFile;
        error_ = got.error;
    } else {
        // What was not handed out yet (the start of a piece) moves in front of
        // the place of the read, its start on a block boundary, so that blocks
        // are counted from there and the vectors are loaded whole.
        const std::size_t start =
            kRunOnRoom - (runOn + detail::kBlockSize - 1) / detail::kBlockSize * detail::kBlockSize;
        if (runOn > 0) std::memmove(buffer_.area + start, buffer_.area + begin_, runOn);
        begin_ = start;
        end_ = start + runOn;
        // A whole buffer, from where the file was left: the reads follow one
        // another in steps of the buffer.
        const BufferRead got = readBuffer(fd_, buffer_.area + end_, readSize_);
        end_ += got.size;
        endOfFile_ = got.endOfFile;
        error_ = got.error;
    }
    if (!endOfFile_) readAhead();
}

void TextModeReader::readAhead() {
    if (!spare_.storage) spare_ = makeBuffer();
    if (!readAhead_) readAhead_ = std::make_unique<ReadAhead>();
    // Where no second thread or descriptor can be had, the next fill reads for itself.
    (void)readAhead_->start(fd_, spare_.area + kRunOnRoom, readSize_);
}

bool TextModeReader::nextRun(PieceRun& run, bool* fileChanged) {
    if (endOfText_) return false;
    fill();
    if (end_ == begin_) {
        endOfText_ = true;
        return false;
    }
    char* const text = buffer_.area + begin_;
    const std::size_t size = end_ - begin_;
    // A word for every block, and one for the place behind the text.
    if (fileChanged == nullptr) pieceStarts_.resize((kRunOnRoom + readSize_) / detail::kBlockSize + 2);
    run.pieceStarts = fileChanged == nullptr ? pieceStarts_.data() : nullptr;
    const detail::TextScan scan = detail::scanText(text, size, pieceStarts_.data(), fileChanged);
    if (scan.endedByCtrlZ) {
        // Nothing behind a Ctrl-Z is text: what was read behind it goes, and
        // a read that failed behind it failed after the text had ended.
        endOfFile_ = true;
        error_ = 0;
        end_ = begin_ + scan.size;
    }
    // The last piece may go on in the part of the file not read yet.
    const std::size_t runEnd = endOfFile_ ? scan.size : scan.lastStart;
    if (endOfFile_) {
        endOfText_ = true;
        // Nothing read ahead behind a Ctrl-Z is wanted.
        if (readAhead_) readAhead_->end();
    }
    run.text = text;
    run.size = runEnd;
    run.bareLineFeeds = scan.bareLineFeeds;
    begin_ += runEnd;
    return runEnd > 0;
}

bool TextModeReader::next(PieceRun& run) {
    return nextRun(run, nullptr);
}

bool TextModeReader::nextFiltered(PieceRun& run, bool& fileChanged) {
    return nextRun(run, &fileChanged);
}

TextModeWriter::TextModeWriter(int fd, std::size_t bufferSize)
    : fd_(fd),
      // Whole pages where it holds one.
      buffer_(bufferSize >= kPageSize ? bufferSize / kPageSize * kPageSize
                                      : std::max<std::size_t>(bufferSize, 2)),
      unit_(bufferSize >= kPageSize ? kPageSize : 1) {}

void TextModeWriter::reset(int fd) {
    fd_ = fd;
    used_ = 0;
    written_ = 0;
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

bool TextModeWriter::writeRun(const PieceRun& run, bool last) {
    if (!run.bareLineFeeds) {
        // Already as it must be written: straight from the reader's buffer,
        // after what waits in this one, topped up to a whole page from the run.
        const char* text = run.text;
        std::size_t size = run.size;
        if (used_ > 0) {
            const std::size_t topUp = std::min(size, (unit_ - used_ % unit_) % unit_);
            append(text, topUp);
            text += topUp;
            size -= topUp;
            if (size == 0) return error_ == 0;
            flush();
        }
        const std::size_t whole = last ? size : size - size % unit_;
        if (error_ == 0 && whole > 0) writeOut(text, whole);
        append(text + whole, size - whole);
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
            written_ += static_cast<std::uint64_t>(put);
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
