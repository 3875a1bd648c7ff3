#include "filter/FilterRule.h"
#include "filter/TextIo.h"

#include "tests/filter/FilterTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <random>
#include <string>
#include <vector>

namespace hashfix {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

std::vector<std::string> ReadPieces(const std::string& content, std::size_t bufferSize) {
    ScratchDir dir;
    const auto path = dir.path() / "input";
    WriteFile(path, content);
    FileDescriptor fd(::open(path.c_str(), O_RDONLY));
    TextModeReader reader(fd.get(), bufferSize);
    std::vector<std::string> pieces;
    std::string_view piece;
    while (reader.next(piece)) pieces.emplace_back(piece);
    EXPECT_EQ(reader.error(), 0);
    return pieces;
}

// The pieces as the original platform's text mode and a 1024-byte line
// buffer make them, one character after the other.
std::vector<std::string> ReferencePieces(const std::string& raw) {
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\x1A') break;
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text += raw[i];
    }
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        piece += c;
        if (c == '\n' || piece.size() == kMaxPieceLength) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

struct PieceCase {
    std::string name;
    std::string raw;
    std::vector<std::string> pieces;
};

class TextModePieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(TextModePieces, AsTheOriginalTextModeReadsThem) {
    EXPECT_EQ(ReadPieces(GetParam().raw, TextModeReader::kDefaultBufferSize), GetParam().pieces);
}

const std::string k1022(1022, 'a');
const std::string k1023(1023, 'a');

INSTANTIATE_TEST_SUITE_P(
    Table, TextModePieces,
    ::testing::Values(PieceCase{"Empty", "", {}},
                      PieceCase{"CrLfIsOneLineEnd", "ab\r\ncd\r\n", {"ab\n", "cd\n"}},
                      PieceCase{"BareLineFeed", "ab\ncd\n", {"ab\n", "cd\n"}},
                      PieceCase{"LastLineWithoutEnd", "ab\r\ncd", {"ab\n", "cd"}},
                      PieceCase{"LoneCrIsACharacter", "a\rb\r\r\n\r", {"a\rb\r\n", "\r"}},
                      PieceCase{"CtrlZEndsTheText",
                                "ab\r\nc\x1A"
                                "d\r\n",
                                {"ab\n", "c"}},
                      PieceCase{"CtrlZFirst",
                                "\x1A"
                                "ab",
                                {}},
                      PieceCase{"NulIsACharacter",
                                std::string("a\0b\r\n\0", 6),
                                {std::string("a\0b\n", 4), std::string(1, '\0')}},
                      PieceCase{"EmptyLines", "\r\n\n\r\n", {"\n", "\n", "\n"}},
                      // The line end fits as the 1023rd character.
                      PieceCase{"CrLfEndsAFullPiece", k1022 + "\r\nz", {k1022 + "\n", "z"}},
                      // No room left: the line end comes as a piece of its own.
                      PieceCase{"CrLfBehindAFullPiece", k1023 + "\r\nz", {k1023, "\n", "z"}},
                      // A lone CR is an ordinary character, also as the last of a piece.
                      PieceCase{"LoneCrEndsAFullPiece", k1022 + "\rz", {k1022 + "\r", "z"}},
                      PieceCase{
                          "LongLineInPieces",
                          std::string(2100, 'x') + "\n",
                          {std::string(1023, 'x'), std::string(1023, 'x'), std::string(54, 'x') + "\n"}}),
    [](const auto& info) { return info.param.name; });

// Random text full of line ends, CRs, Ctrl-Z and long lines, read through
// buffers of several sizes: the refills must never change a piece.
TEST(TextModeReader, MatchesTheOriginalTextModeWhateverTheBuffer) {
    std::mt19937 random(7);
    const std::string alphabet = "ab#'\r\n\r\n \0";
    for (int round = 0; round < 40; ++round) {
        std::string raw;
        const std::size_t size = random() % 9000;
        while (raw.size() < size) {
            const auto pick = random() % 100;
            if (pick < 3) {
                raw += std::string(random() % 2500, 'L');  // a long run
            } else {
                raw += alphabet[random() % alphabet.size()];
            }
        }
        if (round % 5 == 0) raw += '\x1A' + std::string("after the end\r\n");
        for (const std::size_t bufferSize :
             {std::size_t{1}, std::size_t{2049}, std::size_t{4096}, std::size_t{1 << 20}}) {
            EXPECT_EQ(ReadPieces(raw, bufferSize), ReferencePieces(raw))
                << "round " << round << ", buffer " << bufferSize;
        }
    }
}

TEST(TextModeReader, ReportsAFailedRead) {
    // A folder opens but cannot be read.
    ScratchDir dir;
    FileDescriptor fd(::open(dir.path().c_str(), O_RDONLY));
    TextModeReader reader(fd.get());
    std::string_view piece;
    EXPECT_FALSE(reader.next(piece));
    EXPECT_EQ(reader.error(), EISDIR);
}

TEST(TextModeWriter, WritesEveryLineFeedAsCrLf) {
    ScratchDir dir;
    const auto path = dir.path() / "output";
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT, 0600));
    TextModeWriter writer(fd.get(), 8);  // small, so that the buffer fills up
    EXPECT_TRUE(writer.write("one\ntwo\r\n\nthree, four and more"));
    for (std::string piece :
         {std::string("a#\n"), std::string("\n"), std::string(20, 'p'), std::string("\r")}) {
        std::copy(piece.begin(), piece.end(), writer.room(piece.size()));
        EXPECT_TRUE(writer.commitPiece(piece.size()));
    }
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(fd.close(), 0);
    EXPECT_EQ(ReadFile(path),
              "one\r\ntwo\r\r\n\r\nthree, four and morea#\r\n\r\n" + std::string(20, 'p') + "\r");
}

TEST(TextModeWriter, KeepsTheFirstFailure) {
    FileDescriptor fd(::open("/dev/full", O_WRONLY));
    if (!fd.isOpen()) GTEST_SKIP() << "no /dev/full on this system";
    TextModeWriter writer(fd.get(), 4);
    writer.write("more than four\n");
    EXPECT_FALSE(writer.write("x"));
    EXPECT_FALSE(writer.flush());
    EXPECT_EQ(writer.error(), ENOSPC);
}

}  // namespace
}  // namespace hashfix
