/*
 * Looks delimiters up in a table built at compile time and hands the filtering itself to
 * detail::filterBlocks.
 */
#include "filter/FilterRule.h"

#include "filter/BlockKernels.h"

#include <array>
#include <cstring>

namespace hashfix {

namespace {

constexpr std::array<bool, 256> MakeDelimiterTable() {
    std::array<bool, 256> table{};
    for (unsigned char c : std::string_view(" ()-+=></*:\t,!")) table[c] = true;
    return table;
}

constexpr std::array<bool, 256> kDelimiters = MakeDelimiterTable();

}  // namespace

bool isDelimiter(unsigned char c) {
    return kDelimiters[c];
}

void filterLine(std::string_view piece, char* out, bool& fileChanged) {
    if (piece.empty()) return;
    // The filter works in place, so it runs on a copy in out, which must not overlap piece.
    std::memcpy(out, piece.data(), piece.size());
    filterPieces(out, piece.size(), nullptr, fileChanged);
}

void filterPieces(char* text, std::size_t size, const std::uint64_t* pieceStarts, bool& fileChanged) {
    detail::filterBlocks(text, size, pieceStarts, fileChanged);
}

}  // namespace hashfix
