/*
 * Runs two checks on random text against each kernel build this processor supports. One compares
 * the bits from lineEndMasks with the bytes scanned; the other cuts a text into pieces, filters
 * each with ReferenceFilter and expects filterBlocks, working in place on the whole text, to give
 * the same bytes and changed flag. Fixed seeds let a failing round be repeated.
 */
#include "filter/BlockKernels.h"

#include "tests/filter/FilterTestSupport.h"

#include <gtest/gtest.h>

namespace hashfix::detail {
namespace {

std::string KernelName(Kernels kernels) {
    switch (kernels) {
        case Kernels::avx2:
            return "avx2";
        case Kernels::avx512:
            return "avx512";
        default:
            return "baseline";
    }
}

// Every build of the kernels that this processor runs, held against the
// documented rule: the program uses only the best one.
class BlockKernels : public ::testing::TestWithParam<Kernels> {};

TEST_P(BlockKernels, FindLineFeedsAndCrs) {
    std::mt19937 random(3);
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64},
                             std::size_t{65}, std::size_t{1000}}) {
        const std::string text = testing::RandomReportText(random, size).substr(0, size);
        // Both masks start with all bits set, so a word left unwritten or a bit left set behind
        // the text shows up.
        std::vector<std::uint64_t> lineFeeds(size / 64 + 1, ~std::uint64_t{0});
        std::vector<std::uint64_t> crs(size / 64 + 1, ~std::uint64_t{0});
        lineEndMasks(GetParam(), text.data(), text.size(), lineFeeds.data(), crs.data());
        // The size is rounded up to whole 64-bit words: 65 bytes give 128 bits to check, of which
        // the last 63 must be 0.
        for (std::size_t i = 0; i < (size + 63) / 64 * 64; ++i) {
            const bool feed = (lineFeeds[i / 64] >> (i % 64)) & 1;
            const bool cr = (crs[i / 64] >> (i % 64)) & 1;
            EXPECT_EQ(feed, i < size && text[i] == '\n') << "at " << i;
            EXPECT_EQ(cr, i < size && text[i] == '\r') << "at " << i;
        }
    }
}

// Runs of pieces of every length, the starts placed at random, every piece
// as the rule filters it on its own.
TEST_P(BlockKernels, FilterEachPieceOfARunAsTheRuleDoes) {
    std::mt19937 random(9);
    for (int round = 0; round < 300; ++round) {
        const std::size_t size = random() % 700;
        std::string text = testing::RandomReportText(random, size).substr(0, size);
        std::vector<std::uint64_t> starts(size / 64 + 1, 0);
        std::vector<std::size_t> startAt{0};
        for (std::size_t i = 1; i < size; ++i) {
            // Every third round starts a piece at about one byte in 3, the others at one in 40, so
            // short and long pieces both occur.
            if (random() % (round % 3 == 0 ? 3 : 40) == 0) startAt.push_back(i);
        }
        for (std::size_t at : startAt) starts[at / 64] |= std::uint64_t{1} << (at % 64);
        // Added only after the bits are set: the end closes the last piece but is no start.
        startAt.push_back(size);

        testing::Filtered want;
        for (std::size_t k = 0; k + 1 < startAt.size(); ++k) {
            const auto piece = testing::ReferenceFilter(
                std::string_view(text).substr(startAt[k], startAt[k + 1] - startAt[k]));
            want.text += piece.text;
            want.changed |= piece.changed;
        }
        bool changed = false;
        filterBlocks(GetParam(), text.data(), text.size(), starts.data(), changed);
        ASSERT_EQ(text, want.text) << "round " << round;
        ASSERT_EQ(changed, want.changed) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Available, BlockKernels, ::testing::ValuesIn(availableKernels()),
                         [](const auto& info) { return KernelName(info.param); });

}  // namespace
}  // namespace hashfix::detail
