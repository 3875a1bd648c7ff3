// Any bytes as an input script: the import blocks copied through blocks of
// several sizes are those of a line-at-a-time reading of the copying rule,
// every line with CR LF; and a read failed at any point is reported, never
// taken as the end of the script.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "setup/scripts/InputScript.h"

namespace {

using schemagen::FileError;
using schemagen::InputScriptReader;

constexpr int kBlocks = 4;
constexpr std::size_t kMaxScript = 64 * 1024;

class Input final : public schemagen::PositionalInput {
public:
    Input(std::string_view text, std::optional<int> failingRead) : text_(text), failingRead_(failingRead) {}
    std::optional<std::size_t> ReadAt(std::uint64_t offset, char* data, std::size_t size) override {
        if (failingRead_ && reads_ >= *failingRead_) {
            error_ = {EIO, std::strerror(EIO)};
            return std::nullopt;
        }
        ++reads_;
        if (offset >= text_.size()) return 0;
        const std::size_t n = std::min<std::size_t>(size, text_.size() - offset);
        std::memcpy(data, text_.data() + offset, n);
        return n;
    }
    const FileError& error() const override { return error_; }
    int reads() const { return reads_; }

private:
    std::string_view text_;
    std::optional<int> failingRead_;
    int reads_ = 0;
    FileError error_;
};

class Sink final : public schemagen::ScriptSink {
public:
    bool Open(const std::string&) override { return true; }
    bool isOpen() const override { return true; }
    std::ostream& lines() override { return out_; }
    void Copy(std::string_view text) override { out_.write(text.data(), static_cast<std::streamsize>(text.size())); }
    bool failed() const override { return false; }
    FileError error() const override { return {}; }
    bool Commit() override { return true; }
    std::string Take() {
        std::string text = out_.str();
        out_.str("");
        return text;
    }

private:
    std::ostringstream out_;
};

// The blocks, each followed by "|"; "!" where a read failed.
std::string Copied(std::string_view script, std::size_t blockSize, std::optional<int> failingRead, int* reads) {
    Input in(script, failingRead);
    std::vector<char> block(blockSize);
    InputScriptReader reader(in, block);
    Sink sink;
    std::string copied;
    for (int i = 0; i < kBlocks; ++i) {
        const bool read = reader.CopyImportBlock(sink);
        copied += sink.Take() + (read ? "|" : "!");
    }
    if (reads) *reads = in.reads();
    return copied;
}

// The rule, a line at a time: a line ends at CR LF, LF or CR.
std::string Reference(std::string_view script) {
    std::vector<std::string_view> lines;
    for (std::size_t pos = 0; pos < script.size();) {
        std::size_t end = script.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = script.size();
        lines.push_back(script.substr(pos, end - pos));
        pos = end;
        if (pos < script.size() && script[pos] == '\r') ++pos;
        if (pos < script.size() && script[pos] == '\n' && (pos == end || script[pos - 1] == '\r')) ++pos;
    }
    std::size_t next = 0;
    std::string copied;
    for (int i = 0; i < kBlocks; ++i) {
        std::string_view current;
        bool found = false;
        while (next < lines.size()) {
            current = lines[next++];
            if (current.find("set insert_data_once") != std::string_view::npos) {
                found = true;
                break;
            }
        }
        // A line is written once another one follows it, up to the one holding "import *".
        while (found && next < lines.size()) {
            copied.append(current).append("\r\n");
            current = lines[next++];
            if (current.find("import *") != std::string_view::npos) break;
        }
        copied += "|";
    }
    return copied;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), std::min(size, kMaxScript));
    const std::string expected = Reference(script);
    for (const std::size_t blockSize : {InputScriptReader::kSmallestBlock, std::size_t{45}, std::size_t{4096}}) {
        int reads = 0;
        if (Copied(script, blockSize, std::nullopt, &reads) != expected) __builtin_trap();
        // One read of those a whole copy makes, chosen by the script's first byte, fails.
        const int failing = size > 0 ? data[0] % reads : 0;
        if (Copied(script, blockSize, failing, nullptr).find('!') == std::string::npos) __builtin_trap();
    }
    return 0;
}
