#pragma once

#include <cstddef>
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

}  // namespace hashfix
