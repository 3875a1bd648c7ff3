#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string_view>

#include "setup/platform/FdStreams.h"
#include "setup/scripts/ScriptSink.h"

namespace schemagen {

// A block of memory to read input scripts through, allocated once for all of
// them; empty when the system could not give it.
class InputScriptBlock {
public:
    static constexpr std::size_t kSize = 1024 * 1024;
    InputScriptBlock() : data_(new (std::nothrow) char[kSize]) {}
    bool empty() const { return data_ == nullptr; }
    std::span<char> span() { return {data_.get(), data_ ? kSize : 0}; }

private:
    std::unique_ptr<char[]> data_;
};

// Reads the import blocks of an input script, a block of the file at a time.
// A line ends at CR LF, at a lone LF or at a lone CR. Lines are found inside
// the block and copied in runs, never as a string each, and a line longer
// than the block is copied in pieces: memory stays the block's, whatever the
// script holds. A read that fails is a failure, never the end of the script.
class InputScriptReader {
public:
    // `block` is the memory read through, of at least kSmallestBlock bytes.
    InputScriptReader(PositionalInput& file, std::span<char> block);

    static constexpr std::size_t kSmallestBlock = 32;

    // Copies the next block of the script into the sink: from the line
    // holding "set insert_data_once" up to, not including, the next line
    // holding "import *", which is consumed; every line written with CR LF.
    // A block that the end of the script cuts short loses the line read last.
    // False, with error() set, once a read failed.
    bool CopyImportBlock(ScriptSink& sink);

    bool failed() const { return error_.number != 0; }
    const FileError& error() const { return error_; }

private:
    // One line of the file, by its offsets.
    struct Line {
        std::uint64_t start = 0;
        std::uint64_t contentEnd = 0;  // where its line end begins
        std::uint64_t next = 0;        // where the next line would begin
        bool hasNext = false;          // another line follows
        bool holdsMarker = false;
    };

    std::uint64_t WindowEnd() const { return windowOffset_ + windowSize_; }
    bool Fail(const FileError& error);
    // Makes the window begin at `from` and hold as much as the block takes.
    bool Fill(std::uint64_t from);
    // Brings more of the file into the window when little of it is left
    // after the position; false on a failed read.
    bool Refill();
    // Finds the line holding the marker from the position on, which it
    // leaves at that line's start; false at the end of the file.
    bool SkipToLineWith(std::string_view marker);
    // Copies the lines from the position up to the one holding the marker,
    // which is consumed.
    bool CopyUntilLineWith(std::string_view marker, ScriptSink& sink);
    // The line from `start`, however long, and whether it holds the marker.
    bool Settle(std::uint64_t start, std::string_view marker, Line& line);
    // Copies the bytes between the offsets, in pieces of the block.
    bool CopyRange(std::uint64_t from, std::uint64_t to, ScriptSink& sink);
    // Copies whole lines of the window, each with CR LF.
    static void CopyLines(std::string_view lines, ScriptSink& sink);

    PositionalInput& file_;
    std::span<char> block_;
    std::uint64_t position_ = 0;      // the start of the next line to read
    std::uint64_t windowOffset_ = 0;  // where in the file the block's content begins
    std::size_t windowSize_ = 0;
    bool windowAtEnd_ = false;  // the window reaches the end of the file
    FileError error_;
};

}  // namespace schemagen
