#include "filter/BlockKernels.h"

#include "tests/filter/FilterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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

// Where the pieces of the raw text (up to its first Ctrl-Z, which ends it at
// `end`) start, one character of the text mode after the other: a CR LF pair
// is one character, a piece ends behind a line feed or after 1023
// characters. A start at `end` itself is one behind a line feed only: the
// 1023rd character of a piece may be a CR whose line feed is still to come.
std::vector<std::size_t> ReferenceStarts(std::string_view raw, std::size_t end) {
    std::vector<std::size_t> starts{0};
    std::size_t length = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (raw[i] == '\r' && i + 1 < end && raw[i + 1] == '\n') continue;
        ++length;
        if (raw[i] == '\n' || (length == 1023 && i + 1 < end)) {
            starts.push_back(i + 1);
            length = 0;
        }
    }
    return starts;
}

// The reader's one pass of every build, held against the documented pieces:
// with the rule each piece filtered on its own, the text ending at a Ctrl-Z
// and nothing behind it touched; without it the starts marked.
TEST_P(BlockKernels, ScanTheTextIntoThePiecesOfTheLineBuffer) {
    std::mt19937 random(13);
    for (int round = 0; round < 300; ++round) {
        const std::size_t size = random() % 6000;
        std::string raw = testing::RandomReportText(random, size).substr(0, size);
        if (round % 4 == 0) raw = std::string(1022 + round % 3, 'a') + "\r\n" + raw;
        const std::size_t end = std::min(raw.find('\x1A'), raw.size());
        const std::vector<std::size_t> want = ReferenceStarts(raw, end);
        testing::Filtered filtered;
        for (std::size_t k = 0; k < want.size(); ++k) {
            const std::size_t to = k + 1 < want.size() ? want[k + 1] : end;
            const auto piece = testing::ReferenceFilter(std::string_view(raw).substr(want[k], to - want[k]));
            filtered.text += piece.text;
            filtered.changed |= piece.changed;
        }
        bool bare = false;
        for (std::size_t i = 0; i < end; ++i) bare |= raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r');

        // The byte before the text belongs to the buffer.
        std::string buffer = "?" + raw;
        std::vector<std::uint64_t> starts(raw.size() / 64 + 2, ~std::uint64_t{0});
        const TextScan marked = scanText(GetParam(), buffer.data() + 1, raw.size(), starts.data(), nullptr);
        ASSERT_EQ(marked.size, end) << "round " << round;
        EXPECT_EQ(marked.endedByCtrlZ, end < raw.size()) << "round " << round;
        EXPECT_EQ(marked.bareLineFeeds, bare) << "round " << round;
        EXPECT_EQ(marked.lastStart, want.back()) << "round " << round;
        EXPECT_EQ(buffer.substr(1), raw) << "round " << round;
        for (std::size_t i = 0; i <= end; ++i) {
            const bool start = (starts[i / 64] >> (i % 64)) & 1;
            EXPECT_EQ(start, std::find(want.begin(), want.end(), i) != want.end())
                << "round " << round << " at " << i;
        }

        buffer = "?" + raw;
        bool changed = false;
        const TextScan ruled = scanText(GetParam(), buffer.data() + 1, raw.size(), nullptr, &changed);
        EXPECT_EQ(ruled.size, end) << "round " << round;
        EXPECT_EQ(ruled.lastStart, want.back()) << "round " << round;
        ASSERT_EQ(buffer.substr(1, end), filtered.text) << "round " << round;
        EXPECT_EQ(buffer.substr(1 + end), raw.substr(end)) << "round " << round;
        EXPECT_EQ(changed, filtered.changed) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Available, BlockKernels, ::testing::ValuesIn(availableKernels()),
                         [](const auto& info) { return KernelName(info.param); });

}  // namespace
}  // namespace hashfix::detail
