#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hashfix {

// One read of the line reader holds at most this many characters, the line end
// (one line feed) included; a longer line arrives in pieces of this length.
inline constexpr std::size_t kMaxPieceLength = 1023;

// True exactly for the 14 characters behind which a '#' is left alone:
// space ( ) - + = > < / * : tab , !
bool isDelimiter(unsigned char c);

// Filters one line (or line piece) as read, its line end included.
// Writes exactly piece.size() characters to out (which must have room for
// them): every '#' that follows a name character outside single-quoted text
// becomes 'N'; everything else, NUL bytes included, is copied as it is.
// Sets fileChanged when it replaced a character; never clears it.
void filterLine(std::string_view piece, char* out, bool& fileChanged);

// The same rule for a run of consecutive pieces at once, in place: each piece
// is filtered as filterLine filters it, in one pass over the whole run.
// Bit i % 64 of pieceStarts[i / 64] is set where a piece starts at text[i];
// text[0] always starts one. Without pieceStarts the text is one piece.
void filterPieces(char* text, std::size_t size, const std::uint64_t* pieceStarts, bool& fileChanged);

}  // namespace hashfix
