#pragma once

// What hashfix must write for an input, worked out one character at a time
// from the documented rule, and fed a block at a time, so that a large file
// can be checked without holding it.

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/faults/FaultSupport.h"

namespace schemagen::faults {

class HashfixReference {
public:
    // Appends to out what the raw bytes produce; a CR at the end of the block
    // waits for the next one.
    void Feed(std::string_view raw, std::string& out) {
        for (const char byte : raw) {
            if (ended_) return;
            if (pendingCr_) {
                pendingCr_ = false;
                if (byte == '\n') {
                    Text('\n', out);  // a CR LF pair is one line end
                    continue;
                }
                Text('\r', out);
            }
            if (byte == '\x1A') {
                ended_ = true;  // Ctrl-Z ends the text
            } else if (byte == '\r') {
                pendingCr_ = true;
            } else {
                Text(byte, out);
            }
        }
    }

    void Finish(std::string& out) {
        if (pendingCr_ && !ended_) Text('\r', out);
        pendingCr_ = false;
    }

    bool changed() const { return changed_; }

private:
    static constexpr std::size_t kPieceLength = 1023;  // a 1024-byte line buffer

    static bool IsDelimiter(char c) {
        return std::string_view(" \t()-+=></*:,!").find(c) != std::string_view::npos;
    }

    // One character of the text mode's text: the rule inside its piece, and
    // every line end written as CR LF.
    void Text(char c, std::string& out) {
        if (pieceUsed_ == 0) {
            quotes_ = 0;
            previousWasDelimiter_ = true;
        }
        if (c == '\'') ++quotes_;
        char written = c;
        if (c == '#' && !previousWasDelimiter_ && quotes_ % 2 == 0) {
            written = 'N';
            changed_ = true;
        }
        previousWasDelimiter_ = IsDelimiter(c);
        if (c == '\n') out += '\r';
        out += written;
        ++pieceUsed_;
        if (c == '\n' || pieceUsed_ == kPieceLength) pieceUsed_ = 0;
    }

    bool ended_ = false;
    bool pendingCr_ = false;
    bool changed_ = false;
    std::size_t pieceUsed_ = 0;
    int quotes_ = 0;
    bool previousWasDelimiter_ = true;
};

struct ReferenceComparison {
    std::string mismatch;  // empty when the output is as the rule says
    bool changed = false;
};

// Compares an output file with what the rule makes of the input file, a
// block at a time; names the first place where they part.
inline ReferenceComparison CompareWithReference(const fs::path& input, const fs::path& output) {
    std::ifstream in(input, std::ios::binary);
    std::ifstream got(output, std::ios::binary);
    if (!in || !got) return {"cannot read " + input.string() + " or " + output.string()};
    HashfixReference reference;
    std::vector<char> block(1 << 16);
    std::string expected;
    std::string actual;
    std::uintmax_t offset = 0;
    const auto compare = [&]() -> std::string {
        actual.resize(expected.size());
        got.read(actual.data(), static_cast<std::streamsize>(actual.size()));
        actual.resize(static_cast<std::size_t>(got.gcount()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (i >= actual.size()) return "output ends early, at " + std::to_string(offset + i);
            if (actual[i] != expected[i]) {
                return "byte " + std::to_string(offset + i) + " is " +
                       std::to_string(static_cast<unsigned char>(actual[i])) + ", expected " +
                       std::to_string(static_cast<unsigned char>(expected[i]));
            }
        }
        offset += expected.size();
        expected.clear();
        return {};
    };
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        reference.Feed(std::string_view(block.data(), static_cast<std::size_t>(in.gcount())), expected);
        if (std::string mismatch = compare(); !mismatch.empty()) return {mismatch, reference.changed()};
    }
    reference.Finish(expected);
    if (std::string mismatch = compare(); !mismatch.empty()) return {mismatch, reference.changed()};
    if (got.peek() != std::char_traits<char>::eof())
        return {"output goes on behind " + std::to_string(offset), reference.changed()};
    return {{}, reference.changed()};
}

}  // namespace schemagen::faults
