#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The two passes over the text that every byte goes through, block by block:
// built for the processor's widest vectors where it has them, so that the
// filter keeps pace with a plain file copy. Bit i % 64 of word i / 64 of a
// mask stands for text[i].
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

// The hash-sign rule over a run of consecutive pieces, in place; see filterPieces.
void filterBlocks(char* text, std::size_t size, const std::uint64_t* pieceStarts, bool& fileChanged);
void filterBlocks(Kernels kernels, char* text, std::size_t size, const std::uint64_t* pieceStarts,
                  bool& fileChanged);

}  // namespace hashfix::detail
