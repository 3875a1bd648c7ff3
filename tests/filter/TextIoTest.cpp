#include "filter/FilterRule.h"
#include "filter/TextIo.h"

#include "tests/filter/FilterTestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <string>
#include <vector>

namespace hashfix {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

struct ReadResult {
    std::vector<std::string> pieces;
    int error = 0;
};

// The pieces as the reader hands them out of an open file, in the text mode's
// own form: a piece's CR LF line end as the one line feed it stands for.
ReadResult PiecesOf(int fd, std::size_t bufferSize) {
    TextModeReader reader(fd, bufferSize);
    std::vector<std::string> pieces;
    PieceRun run;
    while (reader.next(run)) {
        EXPECT_GT(run.size, 0U);
        bool bare = false;
        std::size_t start = 0;
        for (std::size_t i = 1; i <= run.size; ++i) {
            if (i < run.size && ((run.pieceStarts[i / 64] >> (i % 64)) & 1) == 0) continue;
            std::string piece(run.text + start, i - start);
            if (piece.ends_with("\r\n")) {
                piece.erase(piece.size() - 2, 1);
            } else if (piece.ends_with("\n")) {
                bare = true;
            }
            pieces.push_back(piece);
            start = i;
        }
        EXPECT_TRUE((run.pieceStarts[0] & 1) == 1);
        if (bare) {
            EXPECT_TRUE(run.bareLineFeeds);
        }
    }
    return {pieces, reader.error()};
}

// The same of a file with the content.
std::vector<std::string> ReadPieces(const std::string& content, std::size_t bufferSize) {
    ScratchDir dir;
    const auto path = dir.path() / "input";
    WriteFile(path, content);
    FileDescriptor fd = testing::OpenDescriptor(path, false);
    ReadResult got = PiecesOf(fd.get(), bufferSize);
    EXPECT_EQ(got.error, 0);
    return got.pieces;
}

using testing::ReferencePieces;

// The expected pieces show each line end as a single line feed, the form ReadPieces returns.
struct PieceCase {
    std::string name;
    std::string raw;
    std::vector<std::string> pieces;
};

void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << c.name;
}

class TextModePieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(TextModePieces, AsTheWindowsTextModeReadsThem) {
    EXPECT_EQ(ReadPieces(GetParam().raw, TextModeReader::kDefaultBufferSize), GetParam().pieces);
}

const std::string k1022(1022, 'a');
const std::string k1023(1023, 'a');

// The long line shows the split: 2100 characters give 1023, 1023 and 54, and the line feed joins
// the last piece. In "a\rb\r\r\n\r" only the CR directly before the line feed belongs to the line
// end; the others stay as characters.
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
TEST(TextModeReader, MatchesTheWindowsTextModeWhateverTheBuffer) {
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

// The reader, the rule over whole runs of pieces and the writer together,
// through buffers of several sizes, against the documented models.
TEST(FilterPipeline, WritesWhatTheRuleMakesOfEachPiece) {
    std::mt19937 random(5);
    for (int round = 0; round < 60; ++round) {
        const std::string raw = testing::RandomReportText(random, random() % 20000);
        const testing::Filtered want = testing::ReferenceOutput(raw);
        for (const std::size_t bufferSize : {std::size_t{4096}, std::size_t{5000}, std::size_t{1 << 16}}) {
            ScratchDir dir;
            WriteFile(dir.path() / "in", raw);
            FileDescriptor in = testing::OpenDescriptor(dir.path() / "in", false);
            FileDescriptor out = testing::OpenDescriptor(dir.path() / "out", true);
            TextModeReader reader(in.get(), bufferSize);
            TextModeWriter writer(out.get(), bufferSize);
            bool changed = false;
            PieceRun run;
            while (reader.next(run)) {
                filterPieces(run.text, run.size, run.pieceStarts, changed);
                ASSERT_TRUE(writer.writeRun(run));
            }
            ASSERT_TRUE(writer.flush());
            ASSERT_EQ(out.close(), 0);
            ASSERT_EQ(ReadFile(dir.path() / "out"), want.text)
                << "round " << round << ", buffer " << bufferSize;
            ASSERT_EQ(changed, want.changed) << "round " << round;
        }
    }
}

// What the reader's own pass with the rule and the writer make of a file,
// through buffers of one size.
testing::Filtered FilterInTheReadersPass(const std::string& raw, std::size_t bufferSize) {
    ScratchDir dir;
    WriteFile(dir.path() / "in", raw);
    FileDescriptor files[] = {testing::OpenDescriptor(dir.path() / "in", false),
                              testing::OpenDescriptor(dir.path() / "out", true)};
    TextModeReader reader(files[0].get(), bufferSize);
    TextModeWriter writer(files[1].get(), bufferSize);
    testing::Filtered got;
    for (PieceRun run; reader.nextFiltered(run, got.changed);) {
        EXPECT_EQ(run.pieceStarts, nullptr);
        EXPECT_TRUE(writer.writeRun(run, reader.atEnd()));
    }
    EXPECT_TRUE(reader.atEnd());
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(files[1].close(), 0);
    got.text = ReadFile(dir.path() / "out");
    EXPECT_EQ(writer.written(), got.text.size());
    return got;
}

// The same with the rule applied in the reader's own pass, and every run but
// the last written in whole pages: the piece that runs on behind a buffer is
// filtered again at the start of the next one, and the page that a run ends
// in waits for the next run.
TEST(FilterPipeline, WritesWhatTheRuleMakesOfEachPieceInTheReadersOwnPass) {
    std::mt19937 random(11);
    for (int round = 0; round < 60; ++round) {
        std::string raw = testing::RandomReportText(random, random() % 40000);
        // Long lines whose pieces end at every place of a CR LF pair, and runs
        // of quotes and '#' across the buffers' ends.
        if (round % 3 == 0) raw += std::string(1022 + round / 3 % 3, 'x') + "\r\n" + std::string(5000, '#');
        const testing::Filtered want = testing::ReferenceOutput(raw);
        for (const std::size_t bufferSize : {std::size_t{4096}, std::size_t{5000}, std::size_t{1 << 16}}) {
            const testing::Filtered got = FilterInTheReadersPass(raw, bufferSize);
            ASSERT_EQ(got.text, want.text) << "round " << round << ", buffer " << bufferSize;
            ASSERT_EQ(got.changed, want.changed) << "round " << round;
        }
    }
}

#ifndef _WIN32
TEST(TextModeReader, ReportsAFailedRead) {
    // A folder opens but cannot be read.
    ScratchDir dir;
    FileDescriptor fd(::open(dir.path().c_str(), O_RDONLY));
    TextModeReader reader(fd.get());
    PieceRun run;
    EXPECT_FALSE(reader.next(run));
    EXPECT_EQ(reader.error(), EISDIR);
}

struct LaterFailureCase {
    const char* name;
    std::string text;
    int error;  // what the reader reports
};

void PrintTo(const LaterFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class TextModeReaderLaterFailure : public ::testing::TestWithParam<LaterFailureCase> {};

// A read that fails after some buffers of text, as the buffers behind the
// first are read ahead: the text before it is handed out, then the failure
// is reported, unless a Ctrl-Z ended the text before it. A stream socket
// whose other end went away with data unread fails the read behind what was
// sent with ECONNRESET.
TEST_P(TextModeReaderLaterFailure, ReportsItBehindTheTextReadBeforeIt) {
    const LaterFailureCase& c = GetParam();
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    FileDescriptor sender(ends[0]), receiver(ends[1]);
    ASSERT_EQ(::write(sender.get(), c.text.data(), c.text.size()), static_cast<ssize_t>(c.text.size()));
    ASSERT_EQ(::write(receiver.get(), "?", 1), 1);
    sender.close();

    const ReadResult got = PiecesOf(receiver.get(), TextModeReader::kMinimumBufferSize);
    EXPECT_EQ(got.error, c.error);
    std::vector<std::string> want = ReferencePieces(c.text);
    if (c.error != 0) {
        // The piece that runs on behind the last whole buffer is not handed out.
        ASSERT_LE(got.pieces.size(), want.size());
        ASSERT_GE(got.pieces.size(), want.size() - 2);
        want.resize(got.pieces.size());
    }
    EXPECT_EQ(got.pieces, want);
}

std::string ReportLines(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "  move &ACCOUNT# to $account_id\r\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextModeReaderLaterFailure,
    ::testing::Values(LaterFailureCase{"InTheThirdBuffer", ReportLines(2 * 4096 + 100), ECONNRESET},
                      LaterFailureCase{"InTheSecondBuffer", ReportLines(4096), ECONNRESET},
                      LaterFailureCase{"BehindACtrlZ", ReportLines(100) + "\x1a" + ReportLines(9000), 0}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

TEST(TextModeWriter, WritesEveryLineEndAsCrLf) {
    ScratchDir dir;
    const auto path = dir.path() / "output";
    FileDescriptor fd = testing::OpenDescriptor(path, true);
    TextModeWriter writer(fd.get(), 8);  // small, so that the buffer fills up
    EXPECT_TRUE(writer.write("one\ntwo\n\nthree, four and more "));
    std::string mixed = "\na\r\nb\n\r\r\nc\r";
    EXPECT_TRUE(writer.writeRun({mixed.data(), mixed.size(), nullptr, true}));
    std::string crLfOnly = "d\r\ne";
    EXPECT_TRUE(writer.writeRun({crLfOnly.data(), crLfOnly.size(), nullptr, false}));
    EXPECT_TRUE(writer.write("\n"));
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(fd.close(), 0);
    EXPECT_EQ(ReadFile(path), "one\r\ntwo\r\n\r\nthree, four and more \r\na\r\nb\r\n\r\r\nc\rd\r\ne\r\n");
}

#ifndef _WIN32
TEST(TextModeWriter, KeepsTheFirstFailure) {
    FileDescriptor fd(::open("/dev/full", O_WRONLY));
    if (!fd.isOpen()) GTEST_SKIP() << "no /dev/full on this system";
    TextModeWriter writer(fd.get(), 4);
    writer.write("more than four\n");
    EXPECT_FALSE(writer.write("x"));
    EXPECT_FALSE(writer.flush());
    EXPECT_EQ(writer.error(), ENOSPC);
}
#endif

}  // namespace
}  // namespace hashfix
