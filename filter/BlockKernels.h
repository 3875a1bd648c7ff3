#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filter/FilterRule.h"

// The pass over the text that every byte goes through, block by block: built
// for the processor's widest vectors where it has them, so that the filter
// keeps pace with a plain file copy. Bit i % 64 of word i / 64 of a mask
// stands for text[i].
namespace hashfix::detail {

inline constexpr std::size_t kBlockSize = 64;

// The builds of the kernels: plain (16-byte vectors where the processor has
// them, else byte by byte), 32-byte and 64-byte vectors.
enum class Kernels { baseline, avx2, avx512 };

// The builds this processor can run, the best last.
std::vector<Kernels> availableKernels();

// The line feeds and CRs of text[0, size); bits behind the text are clear.
void lineEndMasks(const char* text, std::size_t size, std::uint64_t* lineFeeds, std::uint64_t* crs);
void lineEndMasks(Kernels kernels, const char* text, std::size_t size, std::uint64_t* lineFeeds,
                  std::uint64_t* crs);

// What one pass of the reader over a buffer found.
struct TextScan {
    // Where the text ends: at its first Ctrl-Z, else where the buffer ends.
    std::size_t size = 0;
    // Where the last piece starts; size itself when a line feed ends the text.
    std::size_t lastStart = 0;
    bool endedByCtrlZ = false;
    // Some line end is a line feed without a CR before it.
    bool bareLineFeeds = false;
};

// The reader's pass over text[0, size): the text ends at its first Ctrl-Z;
// a piece starts at text[0], behind every line feed and after
// kMaxPieceLength characters of a line, a CR LF pair being one character.
// Without fileChanged the starts are marked in pieceStarts, which needs a
// word for every block and one more, for the place behind the text. With it
// the hash-sign rule is applied to every piece in place instead, in the same
// pass, and pieceStarts is not used; the piece that runs on behind the text
// is filtered as far as it goes (the rule gives the same text when it runs
// over its own result again). The byte before text must belong to the same
// buffer: the pass puts a line feed there, as if a line ended before the text.
TextScan scanText(char* text, std::size_t size, std::uint64_t* pieceStarts, bool* fileChanged);
TextScan scanText(Kernels kernels, char* text, std::size_t size, std::uint64_t* pieceStarts,
                  bool* fileChanged);

// The hash-sign rule over a run of consecutive pieces, in place; see filterPieces.
void filterBlocks(char* text, std::size_t size, const std::uint64_t* pieceStarts, bool& fileChanged);
void filterBlocks(Kernels kernels, char* text, std::size_t size, const std::uint64_t* pieceStarts,
                  bool& fileChanged);

}  // namespace hashfix::detail
