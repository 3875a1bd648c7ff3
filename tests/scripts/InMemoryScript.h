#pragma once

// An input script and a setup script in memory, for the writer's tests: the
// input can be made to fail its reads from an offset on, as a disk that
// gives an I/O error would.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "setup/platform/FdStreams.h"
#include "setup/scripts/ScriptSink.h"

namespace schemagen::testing {

class StringInput final : public PositionalInput {
public:
    // With `failingRead`, that read (counted from 0) and every later one fails.
    explicit StringInput(std::string text, std::optional<int> failingRead = std::nullopt)
        : text_(std::move(text)), failingRead_(failingRead) {}

    std::optional<std::size_t> ReadAt(std::uint64_t offset, char* data, std::size_t size) override {
        if (failingRead_ && reads_++ >= *failingRead_) {
            error_ = {EIO, std::strerror(EIO)};
            return std::nullopt;
        }
        ++readsDone_;
        if (offset >= text_.size()) return 0;
        const std::size_t n = std::min<std::size_t>(size, text_.size() - offset);
        text_.copy(data, n, offset);
        return n;
    }
    const FileError& error() const override { return error_; }
    int readsDone() const { return readsDone_; }

private:
    std::string text_;
    std::optional<int> failingRead_;
    int reads_ = 0;
    int readsDone_ = 0;
    FileError error_;
};

// The whole script as a string.
class StringSink final : public ScriptSink {
public:
    bool Open(const std::string&) override { return open_ = true; }
    bool isOpen() const override { return open_; }
    std::ostream& lines() override { return out_; }
    void Copy(std::string_view text) override {
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    bool failed() const override { return false; }
    FileError error() const override { return {}; }
    bool Commit() override { return open_; }

    std::string text() const { return out_.str(); }
    void clear() { out_.str(""); }

private:
    bool open_ = false;
    std::ostringstream out_;
};

}  // namespace schemagen::testing
