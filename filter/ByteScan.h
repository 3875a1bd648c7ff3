#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Block-wise byte classification: the filter is meant to keep up with a plain
// file copy, so bytes are looked at 16 at a time where the processor allows
// and only the few that matter are visited one by one.
namespace hashfix::detail {

// Bits i of the two results are set where block[i] equals a, or b, for the 16
// bytes of block.
struct Masks16 {
    unsigned a;
    unsigned b;
};

inline Masks16 matchMasks16(const char* block, char a, char b) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    return {static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(a)))),
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(b))))};
#else
    Masks16 masks{0, 0};
    for (unsigned i = 0; i < 16; ++i) {
        masks.a |= static_cast<unsigned>(block[i] == a) << i;
        masks.b |= static_cast<unsigned>(block[i] == b) << i;
    }
    return masks;
#endif
}

// As matchMasks16 for the bytes data[at, at + 16) that lie below size;
// reads nothing at or above size.
inline Masks16 matchMasksAt(const char* data, std::size_t size, std::size_t at, char a, char b) {
    const std::size_t left = size - at;
    if (left >= 16) return matchMasks16(data + at, a, b);
    if (size >= 16) {
        // The last 16 bytes, of which the top `left` ones are wanted.
        const Masks16 tail = matchMasks16(data + size - 16, a, b);
        const unsigned shift = static_cast<unsigned>(16 - left);
        return {tail.a >> shift, tail.b >> shift};
    }
    char copy[16] = {};
    std::memcpy(copy, data + at, left);
    const Masks16 masks = matchMasks16(copy, a, b);
    const unsigned keep = (1U << left) - 1U;
    return {masks.a & keep, masks.b & keep};
}

// Bit i set where block[i] is a, b or c, for the 64 bytes of block.
inline std::uint64_t matchMask64(const char* block, char a, char b, char c) {
    std::uint64_t mask = 0;
    for (unsigned part = 0; part < 4; ++part) {
        const Masks16 ab = matchMasks16(block + 16 * part, a, b);
        const Masks16 cc = matchMasks16(block + 16 * part, c, c);
        mask |= static_cast<std::uint64_t>(ab.a | ab.b | cc.a) << (16 * part);
    }
    return mask;
}

// Bit i set where any of the bits 0 to i of bits is set an odd number of times.
inline std::uint64_t prefixXor64(std::uint64_t bits) {
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

// 1 when an odd number of bits is set.
inline std::uint64_t parity64(std::uint64_t bits) {
    return prefixXor64(bits) >> 63;
}

}  // namespace hashfix::detail
