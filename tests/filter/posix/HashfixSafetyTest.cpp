// The program never harms an input file, never leaves a cut-off output
// behind, and reports every failed write.

#include "filter/Command.h"

#include "tests/filter/FilterTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>

namespace hashfix {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::Listing;
using testing::ReadFile;
using testing::RunResult;
using ::testing::StartsWith;
using testing::WriteFile;

class HashfixSafety : public testing::HashfixFixture {
protected:
    HashfixSafety() {
        WriteFile(in() / "a.sqr", kInputA);
        WriteFile(in() / "b.sqr", kInputB);
    }

    void ExpectInputsUnharmed() const {
        EXPECT_EQ(ReadFile(in() / "a.sqr"), kInputA);
        EXPECT_EQ(ReadFile(in() / "b.sqr"), kInputB);
    }

    static constexpr const char* kInputA = "ACCOUNT#\nlet #a = 1\n";
    static constexpr const char* kInputB = "ORDER# x\r\n";
};

// However the folder is spelled, nothing is opened for writing, not even the log.
TEST_F(HashfixSafety, RefusesToWriteIntoTheInputFolder) {
    fs::create_directory_symlink(in(), dir_.path() / "alias");
    const std::vector<std::pair<std::string, std::string>> spellings = {
        {in().string() + "/*.sqr", in().string()},
        {"in/*.sqr", in().string() + "/"},
        {"*.sqr", "."},
        {"in/*.sqr", (dir_.path() / "alias").string()},
    };
    for (const auto& [filespec, output] : spellings) {
        const RunResult result =
            Run({filespec, output}, {.workingFolder = filespec == "*.sqr" ? in() : dir_.path()});
        EXPECT_EQ(result.status, 1) << filespec << " to " << output;
        EXPECT_EQ(result.screen, "Output Directory " + output +
                                     " is the folder of the input files: the copies would overwrite them.\n"
                                     "Choose another Output Directory. Nothing was written.\n");
        ExpectInputsUnharmed();
        EXPECT_THAT(Listing(in()), ElementsAre("a.sqr", "b.sqr"));
        EXPECT_FALSE(fs::exists(logPath()));
    }
}

// The output's name leading to the input, or the input's name leading to the
// output: either way the rename would take the input's content away.
TEST_F(HashfixSafety, RefusesAnOutputFileThatIsItsInputByALink) {
    enum class Link { symbolicFromOutput, hardLink, symbolicFromInput };
    for (const Link link : {Link::symbolicFromOutput, Link::hardLink, Link::symbolicFromInput}) {
        fs::remove_all(out());
        fs::create_directory(out());
        WriteFile(in() / "b.sqr", kInputB);
        switch (link) {
            case Link::symbolicFromOutput:
                fs::create_symlink(in() / "b.sqr", out() / "b.sqr");
                break;
            case Link::hardLink:
                fs::create_hard_link(in() / "b.sqr", out() / "b.sqr");
                break;
            case Link::symbolicFromInput:
                fs::remove(in() / "b.sqr");
                WriteFile(out() / "b.sqr", kInputB);
                fs::create_symlink(out() / "b.sqr", in() / "b.sqr");
                break;
        }

        const RunResult result = Run({in().string() + "/*.sqr", out().string()});

        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.screen,
                  "Output file " + out().string() + "/b.sqr is the input file " + in().string() +
                      "/b.sqr itself (a link): writing it would destroy the input.\n"
                      "Remove that link or choose another Output Directory. Nothing was written.\n");
        ExpectInputsUnharmed();
        EXPECT_THAT(Listing(out()), ElementsAre("b.sqr"));  // not even a.sqr was written
        EXPECT_FALSE(fs::exists(logPath()));
        fs::remove(in() / "b.sqr");
    }
}

// Also when the output folder is missing: the log would be emptied before that shows.
TEST_F(HashfixSafety, RefusesALogFileThatIsOneOfTheInputs) {
    WriteFile(in() / "hashfix.log", "a report source that happens to carry this name\r\n");
    for (const fs::path& output : {out(), dir_.path() / "missing"}) {
        const RunResult result =
            Run({in().string() + "/*", output.string()}, {.environment = {{"TEMP", in().string()}}});

        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.screen,
                    StartsWith("The log file " + in().string() + "/hashfix.log is the input file "));
        EXPECT_EQ(ReadFile(in() / "hashfix.log"), "a report source that happens to carry this name\r\n");
        EXPECT_THAT(Listing(out()), IsEmpty());
    }
}

TEST_F(HashfixSafety, RefusesAnInputThatIsALinkToTheLog) {
    WriteFile(logPath(), "the log of an earlier run\r\n");
    fs::create_symlink(logPath(), in() / "c.sqr");

    const RunResult result = Run({in().string() + "/*.sqr", out().string()});

    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.screen, StartsWith("The log file " + logPath().string() + " is the input file " +
                                          in().string() + "/c.sqr: creating the log would empty it."));
    EXPECT_EQ(ReadFile(logPath()), "the log of an earlier run\r\n");
    EXPECT_THAT(Listing(out()), IsEmpty());
}

TEST_F(HashfixSafety, RefusesAnOutputFileThatWouldReplaceTheLog) {
    WriteFile(in() / "hashfix.log", "x#\r\n");

    const RunResult result =
        Run({in().string() + "/*", out().string()}, {.environment = {{"TEMP", out().string()}}});

    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.screen,
                StartsWith("Output file " + out().string() + "/hashfix.log would replace the log file"));
    EXPECT_THAT(Listing(out()), IsEmpty());
}

// Paths far longer than any fixed name buffer work; one beyond the system's
// limit is refused with the system's reason, never cut.
TEST_F(HashfixSafety, HandlesPathsOfAnyLength) {
    fs::path deepIn = in();
    fs::path deepOut = out();
    for (int level = 0; level < 3; ++level) {
        deepIn /= std::string(200, static_cast<char>('i' + level));
        deepOut /= std::string(200, static_cast<char>('o' + level));
    }
    const std::string longName = std::string(240, 'n') + ".sqr";
    WriteFile(deepIn / longName, "x#\r\n");
    fs::create_directories(deepOut);

    RunResult result = Run({deepIn.string() + "/*.sqr", deepOut.string()});
    EXPECT_EQ(result.status, 0) << result.screen;
    EXPECT_EQ(ReadFile(deepOut / longName), "xN\r\n");
    EXPECT_THAT(result.screen,
                HasSubstr("Processing *.sqr in " + deepIn.string() + "/ to " + deepOut.string()));

    std::string tooLong = out().string();
    while (tooLong.size() <= PATH_MAX) tooLong += "/" + std::string(200, 'z');
    result = Run({deepIn.string() + "/*.sqr", tooLong});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.screen, HasSubstr("Error opening output file " + tooLong + "/" + longName +
                                         "\nFile name too long\n"));
}

// A write that fails half way (here at the file size limit) is reported; the
// previous good copy stays, and no temporary file is left behind.
TEST_F(HashfixSafety, ReportsAFailedWriteAndKeepsThePreviousCopy) {
    std::string big;
    while (big.size() < 300 * 1024) big += "let #total = #total + &ORDER# \r\n";
    WriteFile(in() / "c.sqr", big);
    WriteFile(out() / "c.sqr", "the previous good copy\r\n");

    const RunResult result = Run({in().string() + "/*.sqr", out().string()}, {.fileSizeLimit = 100 * 1024});

    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.screen, HasSubstr("Error writing output file " + out().string() +
                                         "/c.sqr\nFile too large\nThe output file was left as it was"));
    EXPECT_THAT(result.screen, ::testing::Not(HasSubstr("Completed")));
    EXPECT_EQ(ReadFile(out() / "c.sqr"), "the previous good copy\r\n");
    EXPECT_THAT(Listing(out()), ElementsAre("a.sqr", "b.sqr", "c.sqr"));
    ExpectInputsUnharmed();
}

TEST_F(HashfixSafety, ReportsAFailedLogWrite) {
    // Too small for the opening line of the log.
    const RunResult result = Run({in().string() + "/*.sqr", out().string()}, {.fileSizeLimit = 16});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.screen, "Error writing log file " + logPath().string() +
                                 "\nFile too large\nCorrect the problem and run HASHFIX again.\n");
    EXPECT_THAT(Listing(out()), IsEmpty());
}

// A disk with room for one more copy: each output replaced still gives back
// its room before the next copy needs it, though the replaced files are let
// go on a second thread. The output folder is a small file system of its
// own, mounted in a mount namespace of the run's own.
struct NearlyFullDiskCase {
    const char* name;
    const char* lineEnd;
    // The free room beside the copies of an earlier run is one more copy and
    // half a copy, or one more copy and the room of an input.
    bool roomOfAnInput;
};

void PrintTo(const NearlyFullDiskCase& c, std::ostream* os) {
    *os << c.name;
}

class HashfixNearlyFullDisk : public testing::HashfixFixture,
                              public ::testing::WithParamInterface<NearlyFullDiskCase> {};

TEST_P(HashfixNearlyFullDisk, ReplacesEveryOutputWhereThereIsRoomForOneMoreCopy) {
    const schemagen::testing::ProgramResult namespaceCheck = schemagen::testing::RunProgram(
        {.program = "/usr/bin/unshare", .arguments = {"--map-root-user", "--mount", "/bin/true"}});
    if (namespaceCheck.status != 0) {
        GTEST_SKIP() << "no mount namespace of the test's own: " << namespaceCheck.startError
                     << namespaceCheck.err;
    }
    // Each replaced file is a chance for a copy to meet it still held.
    constexpr std::size_t kFiles = 100;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const auto pagesOf = [page](std::size_t bytes) { return (bytes + page - 1) / page; };
    const NearlyFullDiskCase& disk = GetParam();
    std::string text;
    while (text.size() < 64 * 1024 - 100)
        text += "let #total = #total + &ORDER# x" + std::string(60, 'y') + disk.lineEnd;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kFiles; ++i) {
        // Appended: GCC 12 at -O3 warns falsely of a "literal" + string.
        std::string name = "r";
        name.append(std::to_string(i)).append(".sqr");
        names.push_back(name);
        WriteFile(in() / names.back(), text);
    }
    std::sort(names.begin(), names.end());
    const fs::path earlier = dir_.path() / "earlier";
    fs::create_directory(earlier);
    ASSERT_EQ(Run({in().string() + "/*.sqr", earlier.string()}).status, 0);
    const std::string copy = ReadFile(earlier / names[0]);
    const std::size_t copyPages = pagesOf(copy.size());
    const std::size_t freePages = copyPages + (disk.roomOfAnInput ? pagesOf(text.size()) : copyPages / 2);

    const fs::path copied = dir_.path() / "copied";
    fs::create_directory(copied);
    // Exit status 77: no file system could be mounted. Everything the run
    // leaves in the output folder is copied out, hidden names too.
    const std::string script =
        "mount -t tmpfs -o size=\"$1\",huge=never tmpfs \"$2\" || exit 77\n"
        "cp \"$3\"/* \"$2\"/ || exit 76\n"
        "\"$4\" \"$5\" \"$2\"\n"
        "status=$?\n"
        "cp -a \"$2\"/. \"$6\"/ || exit 76\n"
        "exit $status\n";
    const schemagen::testing::ProgramResult result = schemagen::testing::RunProgram({
        .program = "/usr/bin/unshare",
        .arguments = {"--map-root-user", "--mount", "/bin/sh", "-c", script, "sh",
                      std::to_string((kFiles * copyPages + freePages) * page), out().string(),
                      earlier.string(), HASHFIX_PATH, in().string() + "/*.sqr", copied.string()},
        .environment = {{"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"}, {"TEMP", temp().string()}},
    });
    if (result.status == 77) GTEST_SKIP() << "no file system can be mounted here: " << result.err;

    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("Completed. Processed 100 files, changed 100 files"));
    EXPECT_EQ(Listing(copied), names);
    for (const std::string& name : names) EXPECT_EQ(ReadFile(copied / name), copy) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, HashfixNearlyFullDisk,
                         ::testing::Values(
                             // The copy is as long as its input: half a copy is left while the
                             // file replaced before it is still held.
                             NearlyFullDiskCase{"CopiesAsLongAsTheirInputs", "\r\n", false},
                             // The copy grows past the room set aside for it, its bare line feeds
                             // getting CRs: room for the input's length is left while the file
                             // replaced before it is held, but not for the whole copy.
                             NearlyFullDiskCase{"CopiesLongerThanTheirInputs", "\n", true}),
                         [](const ::testing::TestParamInfo<NearlyFullDiskCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace hashfix
