// Runs the built hashfix on small fixture trees and checks its screen text,
// log, output files and exit status.

#include "filter/Command.h"

#include "tests/filter/FilterTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <regex>

namespace hashfix {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::Listing;
using ::testing::MatchesRegex;
using testing::ReadFile;
using testing::RunHashfix;
using testing::RunOptions;
using testing::RunResult;
using ::testing::StartsWith;
using testing::WriteFile;

// A std::string, so that tests can append it with + to the expected screen text and compare the
// whole screen in one go.
const std::string kUsage(kUsageText);
// Checks the shape only: day 39 or second 69 would pass, but a day padded with a space instead of
// a zero would not, as each field has a fixed count of digits.
const std::string kDatePattern =
    "(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
    "[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}";

// The inputs lie in its "reports" folder and the wanted results in "expected" under the same
// names. Tests copy from here and run on the copy, so a run cannot spoil the samples.
fs::path DataFolder() {
    return fs::path(SCHEMAGEN_SOURCE_DIR) / "tests/filter/data";
}

// Helpers shared by the tests below. The scratch folders, the log path and Run come from the base
// class, and HashfixContent derives from this class to use the same helpers with parameters.
class Hashfix : public testing::HashfixFixture {
protected:
    std::string inSpec(const std::string& pattern) const { return in().string() + "/" + pattern; }

    // The log split into its lines; every line must end in CR LF.
    std::vector<std::string> LogLines() const {
        // For "ab\r\nc\r\n" the first search finds 2, which gives "ab", and start moves to 4; the
        // second finds 5 and gives "c". A bare line feed does not split: "a\nb\r\n" comes back as
        // the single line "a\nb", so a test of the line count or text notices it.
        const std::string log = ReadFile(logPath());
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < log.size()) {
            const std::size_t end = log.find("\r\n", start);
            // ADD_FAILURE marks the test failed but goes on, as the fatal macros cannot be used in
            // a function that returns a value. The lines found so far are still returned, without
            // the unfinished one.
            if (end == std::string::npos) {
                ADD_FAILURE() << "log line without CR LF: " << log.substr(start);
                break;
            }
            lines.push_back(log.substr(start, end - start));
            // Behind the last CR LF this equals the log's size, so the loop ends without adding an
            // empty line.
            start = end + 2;
        }
        return lines;
    }

    // Carries no line end, because the same text is compared with a split log line and built into
    // the screen text, where the caller adds its own.
    std::string processingLine(const std::string& pattern) const {
        return "Processing " + pattern + " in " + in().string() + "/ to " + out().string();
    }
};

// The usage text alone, and not even a log, for any number of arguments but two.
TEST_F(Hashfix, ShowsTheUsageForOneOrThreeArguments) {
    // The empty list stands for a call without arguments. The rounds share one fixture, so a log
    // left by an early round would also fail the later ones.
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{}, {"*.sqr"}, {"*.sqr", "out", "more"}}) {
        const RunResult result = Run(arguments);
        EXPECT_EQ(result.screen, kUsage);
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(fs::exists(logPath()));
    }
}

// The options every command-line tool has, on standard output with status 0,
// and no log.
TEST_F(Hashfix, ShowsItsHelpAndVersion) {
    const RunResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.screen, StartsWith("Usage: hashfix FILESPEC OUTPUT-DIRECTORY\n"
                                        "       hashfix --help | --version\n"));
    EXPECT_THAT(help.screen, HasSubstr("  --version  show the version and end\n"));
    // The escapes a name may be shown with.
    EXPECT_THAT(help.screen, HasSubstr("\\t, \\n and \\r"));

    const RunResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // The literals are joined at compile time, so the macro has to expand to a string literal.
    EXPECT_EQ(version.screen, "hashfix " HASHFIX_EXPECTED_VERSION "\n");
    EXPECT_FALSE(fs::exists(logPath()));
}

// The pair holds the test's name and then the argument. Both are needed, since GoogleTest takes
// only letters, digits and underscores in a name and "--help=all" could not serve as one.
class HashfixSingleArgument : public testing::HashfixFixture,
                              public ::testing::WithParamInterface<std::pair<std::string, std::string>> {};

// Any other single argument is one argument too few: the usage text, status 1.
TEST_P(HashfixSingleArgument, ShowsTheUsage) {
    const RunResult result = Run({GetParam().second});
    EXPECT_EQ(result.screen, kUsage);
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(fs::exists(logPath()));
}

// Mostly near misses of the two real options: other case, one dash, a value or an extra letter.
// They show that an option counts only when it is spelled exactly.
INSTANTIATE_TEST_SUITE_P(Table, HashfixSingleArgument,
                         ::testing::Values(std::pair{"ShortHelp", "-h"}, std::pair{"OneDashHelp", "-help"},
                                           std::pair{"UpperCaseHelp", "--HELP"},
                                           std::pair{"HelpWithValue", "--help=all"},
                                           std::pair{"VersionMisspelt", "--versions"},
                                           std::pair{"WindowsStyleHelp", "/?"}, std::pair{"Dash", "-"},
                                           std::pair{"DoubleDash", "--"}, std::pair{"Filespec", "*.sqr"}),
                         [](const auto& info) { return info.param.first; });

// The help that cannot be written is a failure, as a summary that cannot be.
TEST_F(Hashfix, HelpThatCannotBeWrittenEndsWithStatus1) {
    for (const std::string option : {"--help", "--version"}) {
        // With sh -c, the first word behind the script becomes $0 and the next $1, so the shell
        // starts hashfix with the option and no path has to be quoted into the script. Each write
        // to /dev/full fails with ENOSPC, which gives the message expected below.
        const schemagen::testing::ProgramResult result = schemagen::testing::RunProgram(
            {.program = "/bin/sh",
             .arguments = {"-c", "exec \"$0\" \"$1\" >/dev/full", HASHFIX_PATH, option}});
        EXPECT_EQ(result.status, 1) << option;
        EXPECT_EQ(result.err, "hashfix: cannot write to standard output: No space left on device\n")
            << option;
    }
}

// A whole run on the sample tree: matching without regard to case, a folder
// skipped, a file that does not match left out, CR LF written everywhere, a
// text cut at its Ctrl-Z, the changed files logged in order.
TEST_F(Hashfix, FiltersTheMatchingFilesAndLogsTheChangedOnes) {
    // Without the recursive option this copies the files directly in the folder and no subfolders.
    // The folder that must be skipped is therefore made by hand, with a name that fits the
    // pattern.
    fs::copy(DataFolder() / "reports", in());
    fs::create_directory(in() / "archive.sqr");

    const RunResult result = Run({inSpec("*.sq?"), out().string()});

    EXPECT_EQ(result.status, 0);
    // Three files are processed but two are changed: setenv.sqc is written to the output folder
    // all the same, and is missing from the log checked below.
    EXPECT_EQ(result.screen, "working...\n" + processingLine("*.sq?") +
                                 "\n\nCompleted. Processed 3 files, changed 2 files written to " +
                                 out().string() + "\nView " + logPath().string() +
                                 " for list of files changed.\n");
    // ElementsAre also checks the order, here by byte value: capitals come before small letters,
    // so "Totals.Sqr" stands before "setenv.sqc".
    EXPECT_THAT(Listing(out()), ElementsAre("PAYROLL.SQR", "Totals.Sqr", "setenv.sqc"));
    for (const std::string name : {"PAYROLL.SQR", "Totals.Sqr", "setenv.sqc"}) {
        EXPECT_EQ(ReadFile(out() / name), ReadFile(DataFolder() / "expected" / name)) << name;
        EXPECT_EQ(ReadFile(in() / name), ReadFile(DataFolder() / "reports" / name)) << name << " was changed";
    }
    const auto log = LogLines();
    // Fatal on a wrong count, because the lines below index the log up to 3.
    ASSERT_EQ(log.size(), 4U);
    EXPECT_THAT(log[0], MatchesRegex("Opened Log File : " + kDatePattern));
    EXPECT_EQ(log[1], processingLine("*.sq?"));
    EXPECT_EQ(log[2], "PAYROLL.SQR");
    EXPECT_EQ(log[3], "Totals.Sqr");
}

// With no change the summary stops behind the count: no output folder, no hint at the log and no
// line end. The '#' in "let #a" follows a space and stays, unlike the one in "x#" elsewhere.
TEST_F(Hashfix, EndsTheSummaryWithoutLineEndWhenNothingChanged) {
    WriteFile(in() / "a.sqr", "let #a = 1\r\n");
    WriteFile(in() / "empty.sqr", "");

    const RunResult result = Run({inSpec("*.sqr"), out().string()});

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.screen,
              "working...\n" + processingLine("*.sqr") + "\n\nCompleted. Processed 2 files, changed 0 files");
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "let #a = 1\r\n");
    // An empty input still counts as processed and gets an output file. The log holds just its
    // opening and processing lines.
    EXPECT_TRUE(fs::exists(out() / "empty.sqr"));
    EXPECT_EQ(fs::file_size(out() / "empty.sqr"), 0U);
    EXPECT_EQ(LogLines().size(), 2U);
}

// The input would be changed if it matched, so an empty output folder shows that the pattern kept
// it out. The single log line shows that the log is opened before the search fails, and that no
// processing line follows.
TEST_F(Hashfix, ReportsNoMatchAndLeavesTheOpeningLineInTheLog) {
    WriteFile(in() / "a.sqr", "x#\r\n");

    const RunResult result = Run({inSpec("*.xyz"), out().string()});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.screen, "No Files Found matching : *.xyz in " + in().string() + "/\n" + kUsage);
    const auto log = LogLines();
    ASSERT_EQ(log.size(), 1U);
    EXPECT_THAT(log[0], MatchesRegex("Opened Log File : " + kDatePattern));
    EXPECT_THAT(Listing(out()), IsEmpty());
}

// A missing folder is not told apart from one without a match: same message, usage text and status
// 1.
TEST_F(Hashfix, ReportsNoMatchForAFolderThatDoesNotExist) {
    const RunResult result = Run({in().string() + "/missing/*.sqr", out().string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.screen, "No Files Found matching : *.sqr in " + in().string() + "/missing/\n" + kUsage);
}

// Folders do count as matches, though not as files: the run ends with status 0 and a summary of 0
// files, where a pattern that matches nothing ends with status 1.
TEST_F(Hashfix, SkipsFoldersAndCountsOnlyFiles) {
    fs::create_directory(in() / "sub1.sqr");
    fs::create_directory(in() / "SUB2.SQR");

    const RunResult result = Run({inSpec("sub*.sqr"), out().string()});

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.screen, "working...\n" + processingLine("sub*.sqr") +
                                 "\n\nCompleted. Processed 0 files, changed 0 files");
    EXPECT_THAT(Listing(out()), IsEmpty());
}

// A Filespec without a folder is searched in the current folder, which
// the processing line names with a separator behind it.
TEST_F(Hashfix, SearchesTheCurrentFolderForASpecWithoutFolder) {
    WriteFile(in() / "a.sqr", "x#\r\n");

    const RunResult result = Run({"*.sqr", out().string()}, {.workingFolder = in()});

    EXPECT_EQ(result.status, 0);
    // The current folder is expected with its links resolved, whereas in() may be spelled through
    // a link, so the path is made canonical before comparing.
    EXPECT_EQ(result.screen,
              "working...\nProcessing *.sqr in " + fs::canonical(in()).string() + "/ to " + out().string() +
                  "\n\nCompleted. Processed 1 files, changed 1 files written to " + out().string() +
                  "\nView " + logPath().string() + " for list of files changed.\n");
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "xN\r\n");
}

TEST_F(Hashfix, ShowsTheOutputDirectoryAsTyped) {
    WriteFile(in() / "a.sqr", "x#\r\n");

    // Both relative paths are resolved from the scratch folder, so "in/" and "out/" are the
    // fixture's own folders. The trailing slash of "out/" has to survive in both messages.
    const RunResult result =
        Run({"in/a.sqr", "out/"}, {.workingFolder = dir_.path(), .environment = {{"TEMP", temp().string()}}});

    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.screen, HasSubstr("Processing a.sqr in in/ to out/\n"));
    EXPECT_THAT(result.screen, HasSubstr(" written to out/\n"));
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "xN\r\n");
}

// The flag tells whether a '#' was replaced, not whether the bytes differ: in CtrlZEndsTheText the
// output is shorter than the input and the file still counts as unchanged.
struct ContentCase {
    std::string name;
    std::string input;
    std::string output;
    bool changed;
};

// GoogleTest calls this to show a parameter, so a failure names the case instead of dumping its
// long or binary texts.
void PrintTo(const ContentCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds only the parameter interface, as Hashfix already brings the test base class; TestWithParam
// would bring in a second one.
class HashfixContent : public Hashfix, public ::testing::WithParamInterface<ContentCase> {};

// One file through the whole program: the bytes that come out and whether
// it counts as changed.
TEST_P(HashfixContent, WritesTheFilteredText) {
    const ContentCase& c = GetParam();
    WriteFile(in() / "r.sqr", c.input);

    const RunResult result = Run({inSpec("r.sqr"), out().string()});

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(ReadFile(out() / "r.sqr"), c.output);
    // The word "written" follows the count only when something changed, so the two texts tell the
    // summary's two forms apart. The third log line is the name of the changed file.
    EXPECT_THAT(result.screen, HasSubstr(c.changed ? "changed 1 files written" : "changed 0 files"));
    EXPECT_EQ(LogLines().size(), c.changed ? 3U : 2U);
}

// Exactly one full piece: a character appended to it is the first of the next piece.
const std::string kLong1023(1023, 'a');

// A piece holds up to 1023 characters and the rule starts afresh in each. In kLong1023 + "#b#" the
// first '#' opens the second piece and stays, while the other follows 'b' and becomes 'N'. The
// quote with 1022 'q' also fills a piece, so the "x#" behind it counts as unquoted. The NUL case
// passes its length, 9, because a plain literal would end at the first NUL. The Ctrl-Z literal is
// split because "\x1Ab" would be read as one longer hex escape.
INSTANTIATE_TEST_SUITE_P(
    Table, HashfixContent,
    ::testing::Values(ContentCase{"Empty", "", "", false},
                      ContentCase{"LastLineWithoutLineEnd", "a#\r\nb#", "aN\r\nbN", true},
                      ContentCase{"BareLineFeeds", "a\nb#\n\n", "a\r\nbN\r\n\r\n", true},
                      ContentCase{"LoneCr", "a\rb#\r\r\n", "a\rbN\r\r\n", true},
                      ContentCase{"CtrlZEndsTheText",
                                  "a\r\n\x1A"
                                  "b#\r\n",
                                  "a\r\n", false},
                      ContentCase{"NulPassedThrough", std::string("a\0b#\r\n\0#\0", 9),
                                  std::string("a\0bN\r\n\0N\0", 9), true},
                      // The 1024th character starts the second piece: behind a letter, but not replaced.
                      ContentCase{"HashStartingTheSecondPiece",
                                  kLong1023 + "#" + std::string(975, 'b') + "\r\n",
                                  kLong1023 + "#" + std::string(975, 'b') + "\r\n", false},
                      ContentCase{"HashInTheSecondPiece", kLong1023 + "#b#" + std::string(973, 'b') + "\r\n",
                                  kLong1023 + "#bN" + std::string(973, 'b') + "\r\n", true},
                      // Quoted text does not run on into the next piece.
                      ContentCase{"QuoteCountStartsAfreshInEachPiece",
                                  "'" + std::string(1022, 'q') + "x#'\r\n",
                                  "'" + std::string(1022, 'q') + "xN'\r\n", true}),
    [](const auto& info) { return info.param.name; });

TEST_F(Hashfix, PrintsTheLogOnTheScreenWhenItCannotBeCreated) {
    WriteFile(in() / "a.sqr", "x#\r\n");
    const fs::path missing = dir_.path() / "missing";
    const std::string logOnScreen = (missing / "hashfix.log").string();

    const RunResult result =
        Run({inSpec("*.sqr"), out().string()}, {.environment = {{"TEMP", missing.string()}}});

    EXPECT_EQ(result.status, 0);
    const std::string processing = processingLine("*.sqr") + "\n";
    // MatchesRegex has to match the whole screen, so the final ".*" takes in everything from
    // "working..." on, which is checked exactly below. No line end separates "printed to screen"
    // from "Opened Log File".
    EXPECT_THAT(result.screen, MatchesRegex("Error Opening Log File : " + logOnScreen +
                                            "\nNo such file or directory\nLog will be printed to screen"
                                            "Opened Log File : " +
                                            kDatePattern + "\n.*"));
    // If the text is not found, substr throws on the npos position and the test fails here.
    const std::string rest = result.screen.substr(result.screen.find("working...\n"));
    // The processing line appears twice, once as screen text and once as a log line, since both
    // now go to the screen. The file name behind them is the log's entry too.
    EXPECT_EQ(rest, "working...\n" + processing + processing + "a.sqr\n" +
                        "\nCompleted. Processed 1 files, changed 1 files written to " + out().string() +
                        "\nView " + logOnScreen + " for list of files changed.\n");
    EXPECT_FALSE(fs::exists(missing));
}

// The log keeps its opening and processing lines, written before the output failed; the file
// itself is not logged.
TEST_F(Hashfix, StopsAtAnOutputFolderThatDoesNotExist) {
    WriteFile(in() / "a.sqr", "x#\r\n");
    const std::string missing = (dir_.path() / "missing").string();

    const RunResult result = Run({inSpec("*.sqr"), missing});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.screen, "working...\nProcessing *.sqr in " + in().string() + "/ to " + missing + "\n" +
                                 "Error opening output file " + missing +
                                 "/a.sqr\nNo such file or directory\n" + kUsage);
    EXPECT_EQ(LogLines().size(), 2U);
}

// Files before the one that cannot be opened stay copied and logged; no summary.
TEST_F(Hashfix, StopsAtAnInputFileThatCannotBeRead) {
    WriteFile(in() / "a.sqr", "x#\r\n");
    WriteFile(in() / "b.sqr", "secret\r\n");
    fs::permissions(in() / "b.sqr", fs::perms::none);
    RunOptions options;
    // Permission bits do not stop root, so without another user the read would succeed and the
    // error would never show.
    if (::geteuid() == 0) {
        // Root reads any file: run as an ordinary user instead, who needs
        // the way into the fixture and the right to write the results.
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) GTEST_SKIP() << "running as root and there is no user 'nobody' to run as";
        // Adds rights on the four folders only. The input b.sqr keeps no rights at all and belongs
        // to root, so 'nobody' still cannot read it.
        for (const fs::path& p : {dir_.path(), in(), out(), temp()}) {
            fs::permissions(p, fs::perms::all, fs::perm_options::add);
        }
        options.user = nobody->pw_uid;
        // A trial run without arguments shows the usage and ends with status 1. Another status
        // means the program did not start as this user, for instance because the path to it is
        // closed to 'nobody'.
        if (RunHashfix({}, {.environment = {}, .user = nobody->pw_uid}).status != 1) {
            GTEST_SKIP() << "running as root and the program cannot be started as 'nobody'";
        }
    }

    const RunResult result = Run({inSpec("*.sqr"), out().string()}, options);

    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.screen,
                ::testing::EndsWith("\nError opening " + inSpec("b.sqr") + "\nPermission denied\n" + kUsage));
    EXPECT_THAT(result.screen, ::testing::Not(HasSubstr("Completed")));
    // Shows that a.sqr was finished before the failure and that no empty or partial b.sqr was
    // created. The log agrees: its third and last line is a.sqr.
    EXPECT_THAT(Listing(out()), ElementsAre("a.sqr"));
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "xN\r\n");
    const auto log = LogLines();
    ASSERT_EQ(log.size(), 3U);
    EXPECT_EQ(log[2], "a.sqr");
}

// The link's own name fits the pattern, so it is neither skipped like a folder nor reported as no
// match. The run stops when its target cannot be opened, before any output exists.
TEST_F(Hashfix, StopsAtALinkThatLeadsNowhere) {
    fs::create_symlink(in() / "gone.sqr", in() / "b.sqr");

    const RunResult result = Run({inSpec("*.sqr"), out().string()});

    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.screen, ::testing::EndsWith("\nError opening " + inSpec("b.sqr") +
                                                   "\nNo such file or directory\n" + kUsage));
    EXPECT_THAT(Listing(out()), IsEmpty());
}

}  // namespace
}  // namespace hashfix
