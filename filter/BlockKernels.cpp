#include "filter/BlockKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The wider builds use the compiler's per-function target pragmas.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define HASHFIX_AVX2_KERNELS 1
#include <immintrin.h>
#endif

namespace hashfix::detail {

// The delimiters of the filter rule: 0x09, 0x20-0x21, 0x28-0x2D, 0x2F, 0x3A
// and 0x3C-0x3E. The vector forms look a byte up by its two halves: the
// table of the low half gives the high halves that make a delimiter with it,
// one bit each (0x0 bit 1, 0x2 bit 2, 0x3 bit 4), the table of the high half
// gives that half's bit; a byte is a delimiter when the two share a bit.
// Bytes from 0x80 up have a high half with no bit.
#define HASHFIX_LOW_HALVES 2, 2, 0, 0, 0, 0, 0, 0, 2, 3, 6, 2, 6, 6, 4, 2
#define HASHFIX_HIGH_HALVES 1, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0

namespace baseline {
namespace {

// 64 bytes; bit i of a mask stands for byte i.
class Block {
public:
    explicit Block(const char* data) {
#if defined(__SSE2__)
        for (int i = 0; i < 4; ++i)
            part_[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i));
#else
        __builtin_memcpy(bytes_, data, kBlockSize);
#endif
    }

    std::uint64_t equal(char c) const {
        std::uint64_t mask = 0;
#if defined(__SSE2__)
        const __m128i want = _mm_set1_epi8(c);
        for (int i = 0; i < 4; ++i) {
            mask |= static_cast<std::uint64_t>(
                        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(part_[i], want))))
                    << (16 * i);
        }
#else
        for (std::size_t i = 0; i < kBlockSize; ++i) mask |= static_cast<std::uint64_t>(bytes_[i] == c) << i;
#endif
        return mask;
    }

    std::uint64_t delimiters() const {
        std::uint64_t mask = 0;
#if defined(__SSE2__)
        for (int i = 0; i < 4; ++i) {
            const __m128i x = part_[i];
            const auto inRange = [x](char low, char high) {
                const __m128i offset = _mm_sub_epi8(x, _mm_set1_epi8(low));
                return _mm_cmpeq_epi8(_mm_subs_epu8(offset, _mm_set1_epi8(static_cast<char>(high - low))),
                                      _mm_setzero_si128());
            };
            __m128i lanes = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\t')), inRange(' ', '!'));
            lanes = _mm_or_si128(lanes, inRange('(', '-'));
            lanes = _mm_or_si128(lanes, _mm_cmpeq_epi8(x, _mm_set1_epi8('/')));
            lanes = _mm_or_si128(lanes, _mm_cmpeq_epi8(x, _mm_set1_epi8(':')));
            lanes = _mm_or_si128(lanes, inRange('<', '>'));
            mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lanes))) << (16 * i);
        }
#else
        static constexpr unsigned char kLow[16] = {HASHFIX_LOW_HALVES};
        static constexpr unsigned char kHigh[16] = {HASHFIX_HIGH_HALVES};
        for (std::size_t i = 0; i < kBlockSize; ++i) {
            const auto c = static_cast<unsigned char>(bytes_[i]);
            mask |= static_cast<std::uint64_t>((kLow[c & 15] & kHigh[c >> 4]) != 0) << i;
        }
#endif
        return mask;
    }

    // Puts the block at data (where it was read from), with in place of the
    // bytes that mask names: only those bytes, as the rest is there already.
    void store(char* data, std::uint64_t mask, char with) const {
        for (; mask != 0; mask &= mask - 1) data[__builtin_ctzll(mask)] = with;
    }

    // Bit i set where bits 0 to i of bits hold an odd number of ones.
    static std::uint64_t prefixXor(std::uint64_t bits) {
        bits ^= bits << 1;
        bits ^= bits << 2;
        bits ^= bits << 4;
        bits ^= bits << 8;
        bits ^= bits << 16;
        bits ^= bits << 32;
        return bits;
    }

private:
#if defined(__SSE2__)
    __m128i part_[4];
#else
    char bytes_[kBlockSize];
#endif
};

#include "filter/BlockKernels.inc"

}  // namespace
}  // namespace baseline

#if HASHFIX_AVX2_KERNELS
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,lzcnt,pclmul")
namespace avx2 {
namespace {

class Block {
public:
    explicit Block(const char* data)
        : low_(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data))),
          high_(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32))) {}

    std::uint64_t equal(char c) const {
        const __m256i want = _mm256_set1_epi8(c);
        return join(_mm256_cmpeq_epi8(low_, want), _mm256_cmpeq_epi8(high_, want));
    }

    std::uint64_t delimiters() const { return join(delimiterLanes(low_), delimiterLanes(high_)); }

    // Written whole whether anything changed or not: cheaper than a branch
    // that the text decides.
    void store(char* data, std::uint64_t mask, char with) const {
        const __m256i value = _mm256_set1_epi8(with);
        const __m256i low = _mm256_blendv_epi8(low_, value, expand(static_cast<std::uint32_t>(mask)));
        const __m256i high = _mm256_blendv_epi8(high_, value, expand(static_cast<std::uint32_t>(mask >> 32)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(data), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + 32), high);
    }

    // A carry-less product with all ones is the prefix xor.
    static std::uint64_t prefixXor(std::uint64_t bits) {
        const __m128i product =
            _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
    }

private:
    static std::uint64_t join(__m256i low, __m256i high) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32);
    }

    // Byte i all ones where bit i of bits is set.
    static __m256i expand(std::uint32_t bits) {
        const __m256i spread =
            _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)),
                                _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2,
                                                 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
        const __m256i select = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
        return _mm256_cmpeq_epi8(_mm256_and_si256(spread, select), select);
    }

    static __m256i delimiterLanes(__m256i x) {
        const __m256i lowTable = _mm256_setr_epi8(HASHFIX_LOW_HALVES, HASHFIX_LOW_HALVES);
        const __m256i highTable = _mm256_setr_epi8(HASHFIX_HIGH_HALVES, HASHFIX_HIGH_HALVES);
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        const __m256i low = _mm256_shuffle_epi8(lowTable, _mm256_and_si256(x, nibble));
        const __m256i high =
            _mm256_shuffle_epi8(highTable, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
        return _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_and_si256(low, high), _mm256_setzero_si256()),
                                _mm256_set1_epi8(-1));
    }

    __m256i low_;
    __m256i high_;
};

#include "filter/BlockKernels.inc"

}  // namespace
}  // namespace avx2
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,bmi,bmi2,lzcnt,pclmul")
namespace avx512 {
namespace {

class Block {
public:
    explicit Block(const char* data) : bytes_(_mm512_loadu_si512(data)) {}

    std::uint64_t equal(char c) const { return _mm512_cmpeq_epi8_mask(bytes_, _mm512_set1_epi8(c)); }

    std::uint64_t delimiters() const {
        static constexpr unsigned char kLow[64] = {HASHFIX_LOW_HALVES, HASHFIX_LOW_HALVES, HASHFIX_LOW_HALVES,
                                                   HASHFIX_LOW_HALVES};
        static constexpr unsigned char kHigh[64] = {HASHFIX_HIGH_HALVES, HASHFIX_HIGH_HALVES,
                                                    HASHFIX_HIGH_HALVES, HASHFIX_HIGH_HALVES};
        const __m512i lowTable = _mm512_loadu_si512(kLow);
        const __m512i highTable = _mm512_loadu_si512(kHigh);
        const __m512i nibble = _mm512_set1_epi8(0x0F);
        const __m512i low = _mm512_shuffle_epi8(lowTable, _mm512_and_si512(bytes_, nibble));
        const __m512i high =
            _mm512_shuffle_epi8(highTable, _mm512_and_si512(_mm512_srli_epi16(bytes_, 4), nibble));
        return _mm512_test_epi8_mask(low, high);
    }

    void store(char* data, std::uint64_t mask, char with) const {
        // A blend and a whole store: a store under a byte mask is slow on some processors.
        _mm512_storeu_si512(data, _mm512_mask_blend_epi8(mask, bytes_, _mm512_set1_epi8(with)));
    }

    static std::uint64_t prefixXor(std::uint64_t bits) {
        const __m128i product =
            _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
    }

private:
    __m512i bytes_;
};

#include "filter/BlockKernels.inc"

}  // namespace
}  // namespace avx512
#pragma GCC pop_options
#endif

namespace {

bool haveVectorBits() {
#if HASHFIX_AVX2_KERNELS
    return __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("abm");
#else
    return false;
#endif
}

// Asked at every call: the answer is kept by the run-time library, and the
// program keeps no state of its own for it.
Kernels bestKernels() {
#if HASHFIX_AVX2_KERNELS
    if (haveVectorBits() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
        return Kernels::avx512;
    }
    if (haveVectorBits() && __builtin_cpu_supports("avx2")) return Kernels::avx2;
#endif
    return Kernels::baseline;
}

}  // namespace

std::vector<Kernels> availableKernels() {
    std::vector<Kernels> kernels{Kernels::baseline};
#if HASHFIX_AVX2_KERNELS
    if (haveVectorBits() && __builtin_cpu_supports("avx2")) kernels.push_back(Kernels::avx2);
    if (bestKernels() == Kernels::avx512) kernels.push_back(Kernels::avx512);
#endif
    return kernels;
}

// Calls the build of the kernel that kernels names.
#if HASHFIX_AVX2_KERNELS
#define HASHFIX_CALL_KERNEL(kernels, call) \
    switch (kernels) {                     \
        case Kernels::avx512:              \
            return avx512::call;           \
        case Kernels::avx2:                \
            return avx2::call;             \
        default:                           \
            return baseline::call;         \
    }
#else
#define HASHFIX_CALL_KERNEL(kernels, call) return baseline::call
#endif

void lineEndMasks(Kernels kernels, const char* text, std::size_t size, std::uint64_t* lineFeeds,
                  std::uint64_t* crs) {
    HASHFIX_CALL_KERNEL(kernels, lineEndMasks(text, size, lineFeeds, crs));
}

void filterBlocks(Kernels kernels, char* text, std::size_t size, const std::uint64_t* pieceStarts,
                  bool& fileChanged) {
    HASHFIX_CALL_KERNEL(kernels, filterBlocks(text, size, pieceStarts, fileChanged));
}

TextScan scanText(Kernels kernels, char* text, std::size_t size, std::uint64_t* pieceStarts,
                  bool* fileChanged) {
    HASHFIX_CALL_KERNEL(kernels, scanText(text, size, pieceStarts, fileChanged));
}

#undef HASHFIX_CALL_KERNEL

void lineEndMasks(const char* text, std::size_t size, std::uint64_t* lineFeeds, std::uint64_t* crs) {
    lineEndMasks(bestKernels(), text, size, lineFeeds, crs);
}

void filterBlocks(char* text, std::size_t size, const std::uint64_t* pieceStarts, bool& fileChanged) {
    filterBlocks(bestKernels(), text, size, pieceStarts, fileChanged);
}

TextScan scanText(char* text, std::size_t size, std::uint64_t* pieceStarts, bool* fileChanged) {
    return scanText(bestKernels(), text, size, pieceStarts, fileChanged);
}

}  // namespace hashfix::detail
