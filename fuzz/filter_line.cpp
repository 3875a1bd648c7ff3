// Any bytes as one line piece of a report source: the filtered text keeps the
// input's length, differs only where a '#' became 'N', and matches a
// character-by-character reading of the rule; the block version agrees.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "filter/FilterRule.h"

namespace {

// The rule, one character at a time.
std::vector<char> Reference(std::string_view piece) {
    std::vector<char> out(piece.begin(), piece.end());
    int quotes = 0;
    bool previousDelimiter = true;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const auto c = static_cast<unsigned char>(piece[i]);
        if (c == '\'') ++quotes;
        if (c == '#' && !previousDelimiter && quotes % 2 == 0) out[i] = 'N';
        previousDelimiter = hashfix::isDelimiter(c);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > hashfix::kMaxPieceLength) size = hashfix::kMaxPieceLength;
    const std::string_view piece(reinterpret_cast<const char*>(data), size);
    std::vector<char> out(size + 1, '\x7f');
    bool changed = false;
    hashfix::filterLine(piece, out.data(), changed);
    if (out[size] != '\x7f') __builtin_trap();  // wrote past the piece
    bool anyReplaced = false;
    for (std::size_t i = 0; i < size; ++i) {
        if (out[i] == piece[i]) continue;
        if (piece[i] != '#' || out[i] != 'N') __builtin_trap();
        anyReplaced = true;
    }
    if (anyReplaced != changed) __builtin_trap();
    const std::vector<char> expected = Reference(piece);
    if (size > 0 && std::memcmp(expected.data(), out.data(), size) != 0) __builtin_trap();

    std::vector<char> inPlace(piece.begin(), piece.end());
    bool blockChanged = false;
    hashfix::filterPieces(inPlace.data(), inPlace.size(), nullptr, blockChanged);
    if (blockChanged != changed || (size > 0 && std::memcmp(inPlace.data(), out.data(), size) != 0)) {
        __builtin_trap();
    }
    return 0;
}
