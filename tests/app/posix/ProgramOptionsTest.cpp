// The program's own options: --help, --version, the response-file mode's
// options, and the window mode without a display.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/schemagen/ProgramArguments.h"
#include "tests/app/ResponseModeFixture.h"

namespace schemagen {
namespace {

using testing::ProgramResult;
using testing::ResponseModeFixture;

// ResponseModeFixture is no gtest class (ResponseCheckReadme makes one as a local), so it is
// inherited beside ::testing::Test. gtest builds a new object for each test, so a variable one
// test sets in env does not reach the next.
class ProgramOptionsTest : public ::testing::Test, public ResponseModeFixture {};

// The comparison with ProgramHelpText() shows that the program prints that text whole and
// unchanged, but it would still hold if the text itself lost a paragraph. The loop over fragments
// guards the content.
TEST_F(ProgramOptionsTest, HelpShowsBothWaysToStartWithAnExample) {
    const ProgramResult run = RunWith({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, ProgramHelpText());
    // Each fragment must stand on a single line of the help: a find does not match across a line
    // break, so rewrapping the help text can fail this loop with no word changed.
    for (const char* part :
         {"Usage:", "Opens the Database Setup window", "--response <file>", "--password-stdin", "--check ",
          "[--check]", "Save Answers", "[Setup]", "[Parameters]", "Exit status:", "Example:",
          // What the arguments are, and what the example needs.
          "The first argument is the path of a file in the CD's setup folder",
          "The second argument must be there, but its text is not used", "ends the options",
          "read -rs ACCESS_PASSWORD", "upper case on SQLBASE, DB2, ORACLE, DB2400, DB2MDI and DB2ODBC.\n"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
    }
}

// The expected line is written out here and not taken from a constant, so a new version or build
// number has to be entered here as well.
TEST_F(ProgramOptionsTest, VersionShowsTheProgramsVersion) {
    const ProgramResult run = RunWith({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "schemagen (Zentrik Database Setup) 7.0 build 17\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ProgramOptionsTest, TheWindowWithoutADisplaySaysWhatToDo) {
    // SchemagenRun erases a variable whose value is empty, which is not the same as passing it on
    // empty. With a platform such as offscreen the display check finds no problem, so the setting
    // has to go before DISPLAY and WAYLAND_DISPLAY count.
    env["QT_QPA_PLATFORM"] = "";
    const ProgramResult run = RunOnCd({});
    // A missing display ends with 1, while the misused options below end with 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        run.err,
        "schemagen: there is no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set).\n"
        "Run it on a desktop, or without a display with --response <file>; see schemagen --help.\n");
}

struct MisuseCase {
    std::vector<std::string> options;
    // The whole standard error, with its closing newline; it also labels the case in a failure's
    // trace.
    std::string err;
};

TEST_F(ProgramOptionsTest, RefusesAMisusedOptionInOneLine) {
    // A readable response file, so the cases that name it are refused for the option beside it and
    // not for the file.
    const std::string rsp = Response("[Setup]\nPlatform=ORACLE\nApplications=PY-ENG\n");
    const MisuseCase cases[] = {
        {{"--response"}, "schemagen: --response needs the response file: --response <file>\n"},
        {{"--response", rsp, "--pasword-stdin"},
         "schemagen: unknown option --pasword-stdin; did you mean --password-stdin? (see schemagen "
         "--help)\n"},
        {{"--password-stdin"},
         "schemagen: --password-stdin belongs to the response-file mode: give --response <file> as well\n"},
        {{"--check"},
         "schemagen: --check belongs to the response-file mode: give --response <file> as well\n"},
        {{"--response", rsp, "--chek"},
         "schemagen: unknown option --chek; did you mean --check? (see schemagen --help)\n"},
        {{"--response", rsp, "--merge-timeout", "0"},
         "schemagen: --merge-timeout needs a whole number of seconds from 1 to 604800: --merge-timeout "
         "<seconds>\n"},
        {{"--response", rsp, "--response=" + rsp},
         "schemagen: --response is given twice; give one response file\n"},
        {{"--response", (root.path() / "none.rsp").string()},
         (root.path() / "none.rsp").string() +
             ": cannot read the response file: No such file or directory\n"},
        // Without --response the window would open (or say there is no display).
        {{"--responce", rsp},
         "schemagen: unknown option --responce; did you mean --response? (see schemagen --help)\n"},
        {{"--stlye", "fusion"},
         "schemagen: unknown option --stlye; did you mean --style? (see schemagen --help)\n"},
        {{"--platform=offscreen"},
         "schemagen: --platform takes its value as the next argument: --platform <value>\n"},
        {{"--response", rsp, "--platform", "offscreen"},
         "schemagen: --platform is an option of the window, which the response-file mode does not open; "
         "leave it out (see schemagen --help)\n"},
    };
    for (const MisuseCase& c : cases) {
        SCOPED_TRACE(c.err);
        const ProgramResult run = RunOnCd(c.options);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        // Checked for each case, since several name a readable response file and a refusal must
        // come before any output is made from it.
        EXPECT_EQ(WrittenFiles(), std::vector<std::string>{});
    }
}

// Calls the parser directly, without starting the program, so the split of the arguments can be
// checked field by field.
TEST(ProgramArgumentsTest, TakesItsOptionsOutAndLeavesTheRestToTheWindow) {
    const std::vector<std::string> arguments = {
        "/cd/setup/setup.inf", "--response=a.rsp", "/S", "--merge-timeout", "30", "--check", "--",
        "--password-stdin"};
    const auto parsed = ParseProgramArguments(arguments);
    // Must be an ASSERT: std::get on a variant that holds the error would throw in the next line.
    ASSERT_TRUE(std::holds_alternative<ProgramArguments>(parsed));
    const ProgramArguments& a = std::get<ProgramArguments>(parsed);
    EXPECT_EQ(a.mode, ProgramArguments::Mode::Response);
    EXPECT_EQ(a.responseFile, "a.rsp");
    EXPECT_EQ(a.mergeLimit, std::chrono::seconds(30));
    EXPECT_TRUE(a.check);
    EXPECT_FALSE(a.passwordStdin) << "after --, it is an argument";
    // Order is kept, and the options taken out go with their values: a.rsp and 30 are gone, and so
    // is the "--" itself.
    EXPECT_EQ(a.windowArguments, (std::vector<std::string>{"/cd/setup/setup.inf", "/S", "--password-stdin"}));

    // The index of "--" in the arguments as given, not in windowArguments: setup.inf is 0, --check
    // is 5, "--" is 6.
    EXPECT_EQ(a.optionsEnd, 6u);
}

TEST(ProgramArgumentsTest, LeavesQtsOwnOptionsAndTheirValuesToTheWindow) {
    // Qt reads its options after one dash or two; a value is Qt's whatever it looks like.
    const std::vector<std::string> arguments = {
        "/cd/setup/setup.inf", "/S",        "--platform",     "offscreen", "-display", ":5",
        "--style=fusion",      "--reverse", "--qwindowtitle", "--x",       "--",       "--y"};
    const auto parsed = ParseProgramArguments(arguments);
    // gtest evaluates the streamed message when the assertion fails, so this std::get does not
    // throw on a successful parse.
    ASSERT_TRUE(std::holds_alternative<ProgramArguments>(parsed)) << std::get<ArgumentError>(parsed).message;
    const ProgramArguments& a = std::get<ProgramArguments>(parsed);
    EXPECT_EQ(a.mode, ProgramArguments::Mode::Window);
    EXPECT_EQ(a.qtPlatform, "offscreen");
    EXPECT_EQ(a.qtDisplay, ":5");
    // Entry 9, --x, is the value of --qwindowtitle and is not refused as an unknown option; "--"
    // follows at 10.
    EXPECT_EQ(a.optionsEnd, 10u);
    // Behind "--" even a word that looks like an unknown option is handed on as it stands.
    EXPECT_EQ(a.windowArguments.back(), "--y");

    // Behind "--", a Qt option is an argument like any other.
    const std::vector<std::string> ended = {"/cd/setup/setup.inf", "--", "--platform", "xcb"};
    const auto endedParsed = ParseProgramArguments(ended);
    ASSERT_TRUE(std::holds_alternative<ProgramArguments>(endedParsed));
    EXPECT_EQ(std::get<ProgramArguments>(endedParsed).qtPlatform, std::nullopt);
}

}  // namespace
}  // namespace schemagen
