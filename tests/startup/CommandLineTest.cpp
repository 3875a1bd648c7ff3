/*
 * Checks the way from a program's arguments to the folders it works with. CommandLineFromArgv
 * makes one line of the arguments, ParseCommandLine checks that line and settles the temporary
 * folder, and DeriveFolders works out the setup, source, scripts and data folders. The last two
 * share a SetupState and must run in that order. Both return an empty optional on success, so
 * ASSERT_FALSE marks a good start. The Windows rules run against a fake file system, the POSIX
 * rules against real folders or, for relative paths, the fake again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "setup/startup/CommandLine.h"
#include "tests/support/RecordingUiHost.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

using Vars = std::map<std::string, std::string, std::less<>>;

// Taking the map by value lets a test write its variables in braces at the call, and the move
// hands them on without another copy.
MapEnvironment Env(Vars vars) {
    return MapEnvironment(std::move(vars));
}

// Without a failure this gives nullopt, which equals no kind. A start that succeeds by mistake
// therefore fails the comparison instead of reading an empty optional.
std::optional<StartupFailureKind> KindOf(const std::optional<StartupFailure>& failure) {
    if (!failure) return std::nullopt;
    return failure->kind;
}

// A Windows machine's folders: what exists, what may be created, which paths
// have a short form.
class FakeFileSystem final : public FileSystem {
public:
    // The comparison is exact: letter case and a trailing backslash both count, unlike on a real
    // Windows disk.
    bool FolderExists(std::string_view path) const override { return folders.count(std::string(path)) > 0; }
    bool CreateFolder(std::string_view path) override {
        // The request is noted before the outcome is decided, so a test can see a refused creation
        // as well.
        created.emplace_back(path);
        if (!createSucceeds) return false;
        folders.emplace(path);
        return true;
    }
    ShortPathResult ShortPath(std::string_view path) const override {
        // Every request is noted, whether or not a short form is known. That lets tests prove that
        // a path without a blank is never looked up.
        shortPathAsked.emplace_back(path);
        if (auto it = shortForms.find(std::string(path)); it != shortForms.end()) return {it->second, 0, ""};
        // A path that is not in shortForms is answered with an empty path and the file-not-found
        // error, which DeriveFolders turns into error 53.
        return {"", kErrorFileNotFound, kErrorFileNotFoundText};
    }
    std::string CurrentFolder() const override { return currentFolder; }

    // This folder exists from the start, so a test whose TEMP names it needs no folder created.
    std::set<std::string> folders{"c:\\temp"};
    std::map<std::string, std::string> shortForms;
    bool createSucceeds = true;
    // A test that depends on the current folder without setting it would show this path in its
    // results.
    std::string currentFolder = "/no/current/folder";
    std::vector<std::string> created;
    // Mutable because ShortPath is const in the interface and still has to record its calls.
    mutable std::vector<std::string> shortPathAsked;
};

// The program's own name at index 0 is left out. Quotes around the first argument keep a path with
// a blank in one piece for the parser; the others get none, so "second arg" can no longer be told
// from two arguments.
TEST(CommandLineFromArgv, QuotesTheFirstArgumentAndJoinsTheOthersByBlanks) {
    const char* none[] = {"schemagen"};
    const char* one[] = {"schemagen", "/cd/setup/SETUP.EXE"};
    const char* three[] = {"schemagen", "/media/MY CD/setup/SETUP.EXE", "x", "second arg"};
    // An empty first argument still gets its quotes. The line then holds an empty path followed by
    // x, which ParseCommandLine refuses as a missing parameter.
    const char* empty[] = {"schemagen", "", "x"};
    EXPECT_EQ(CommandLineFromArgv(1, none), "");
    // With a count of 0 the array must not be touched, since it may be null.
    EXPECT_EQ(CommandLineFromArgv(0, nullptr), "");
    EXPECT_EQ(CommandLineFromArgv(2, one), "\"/cd/setup/SETUP.EXE\"");
    EXPECT_EQ(CommandLineFromArgv(4, three), "\"/media/MY CD/setup/SETUP.EXE\" x second arg");
    EXPECT_EQ(CommandLineFromArgv(3, empty), "\"\" x");
}

// The expected values after both steps. startPath and setupDir keep the letter case of the command
// line, while sourceRoot and the two folders below it are in lower case.
struct WindowsCase {
    const char* commandLine;
    const char* startPath;
    const char* setupDir;
    const char* sourceRoot;
    const char* scriptsDir;
    const char* dataDir;
};

// Each folder is the one above the last: E:\CD7\SETUP\SETUP.EXE gives the setup folder
// E:\CD7\SETUP, and that gives the source root e:\cd7, to which scripts and data are added. For a
// file in the root of a drive the setup folder keeps its backslash, D:\, but the source root is d:
// without one.
TEST(WindowsStartup, DerivesTheFoldersOfTheExamples) {
    const WindowsCase cases[] = {
        {"\"D:\\SETUP\\SETUP.EXE\" x", "D:\\SETUP\\SETUP.EXE", "D:\\SETUP", "d:", "d:\\scripts", "d:\\data"},
        {"\"E:\\CD7\\SETUP\\SETUP.EXE\" x", "E:\\CD7\\SETUP\\SETUP.EXE", "E:\\CD7\\SETUP", "e:\\cd7",
         "e:\\cd7\\scripts", "e:\\cd7\\data"},
        // The trailing backslash goes, so the setup folder is the folder above.
        {"\"D:\\CD7\\SETUP\\\" x", "D:\\CD7\\SETUP", "D:\\CD7", "d:", "d:\\scripts", "d:\\data"},
        {"\"D:\\SETUP.EXE\" x", "D:\\SETUP.EXE", "D:\\", "d:", "d:\\scripts", "d:\\data"},
        // A blank in the path: its short form is used from then on.
        {"\"E:\\MY CD\\SETUP\\SETUP.EXE\" x", "E:\\MYCD~1\\SETUP\\SETUP.EXE", "E:\\MYCD~1\\SETUP",
         "e:\\mycd~1", "e:\\mycd~1\\scripts", "e:\\mycd~1\\data"},
        {"  \"d:\\Zentrik\\Setup\\Setup.exe\"   /second   more  ", "d:\\Zentrik\\Setup\\Setup.exe",
         "d:\\Zentrik\\Setup", "d:\\zentrik", "d:\\zentrik\\scripts", "d:\\zentrik\\data"},
        // A later quoted argument: the text before its quote serves as the path.
        {"D:\\SETUP\\SETUP.EXE \"x\" y", "D:\\SETUP\\SETUP.EXE", "D:\\SETUP", "d:", "d:\\scripts",
         "d:\\data"},
    };
    for (const WindowsCase& c : cases) {
        // State and file system are new for each row, so the count of short-path requests checked
        // at the end belongs to this row alone.
        SetupState state;
        FakeFileSystem fs;
        // The short form replaces the whole start path, so the folders derived from it hold no
        // blank either.
        fs.shortForms["E:\\MY CD\\SETUP\\SETUP.EXE"] = "E:\\MYCD~1\\SETUP\\SETUP.EXE";
        const MapEnvironment env = Env({{"TEMP", "c:\\temp"}});
        ASSERT_FALSE(ParseCommandLine(state, c.commandLine, env, fs, PathStyle::Windows())) << c.commandLine;
        ASSERT_FALSE(DeriveFolders(state, fs, PathStyle::Windows())) << c.commandLine;
        EXPECT_EQ(state.startPath, c.startPath) << c.commandLine;
        EXPECT_EQ(state.setupDir, c.setupDir) << c.commandLine;
        EXPECT_EQ(state.sourceRoot, c.sourceRoot) << c.commandLine;
        EXPECT_EQ(state.scriptsDir, c.scriptsDir) << c.commandLine;
        EXPECT_EQ(state.dataDir, c.dataDir) << c.commandLine;
        EXPECT_EQ(state.tempDir, "c:\\temp");
        // Only a path with a blank asks for a short form.
        EXPECT_EQ(fs.shortPathAsked.size(),
                  std::string(c.commandLine).find("MY CD") != std::string::npos ? 1u : 0u);
    }
}

struct FailureCase {
    const char* commandLine;
    Vars vars;
    StartupFailureKind kind;
};

// Only ParseCommandLine is called, so these faults are all found before any folder is derived.
TEST(WindowsStartup, EndsWithTheMessageOfEachMalformedStart) {
    const Vars temp{{"TEMP", "c:\\temp"}};
    // The path made of a single backslash fails like the empty one: once its trailing backslash is
    // dropped, nothing is left.
    const FailureCase cases[] = {
        {"", temp, StartupFailureKind::MissingParameter},
        {"     ", temp, StartupFailureKind::MissingParameter},
        {"\"D:\\SETUP\\SETUP.EXE\"", temp, StartupFailureKind::MissingParameter},
        // Blanks around the line go first: nothing is behind the path.
        {"\"D:\\SETUP\\SETUP.EXE\"    ", temp, StartupFailureKind::MissingParameter},
        {"D:\\SETUP\\SETUP.EXE", temp, StartupFailureKind::MissingParameter},
        // No quoted path, or an empty one: no folders can be derived.
        {"D:\\SETUP\\SETUP.EXE x", temp, StartupFailureKind::MissingParameter},
        {"\"\" x", temp, StartupFailureKind::MissingParameter},
        {"\"\\\" x", temp, StartupFailureKind::MissingParameter},
        // The command line is checked before the environment.
        {"\"D:\\SETUP\\SETUP.EXE\"", {}, StartupFailureKind::MissingParameter},
        {"\"D:\\SETUP\\SETUP.EXE\" x", {}, StartupFailureKind::TempNotSet},
        {"\"D:\\SETUP\\SETUP.EXE\" x", {{"TEMP", ""}, {"TMP", ""}}, StartupFailureKind::TempNotSet},
        // TMPDIR is a POSIX variable; the Windows build does not ask for it.
        {"\"D:\\SETUP\\SETUP.EXE\" x", {{"TMPDIR", "c:\\temp"}}, StartupFailureKind::TempNotSet},
    };
    for (const FailureCase& c : cases) {
        SetupState state;
        FakeFileSystem fs;
        const std::optional<StartupFailure> failure =
            ParseCommandLine(state, c.commandLine, MapEnvironment(c.vars), fs, PathStyle::Windows());
        // ASSERT, since the next line reads through the optional.
        ASSERT_TRUE(failure) << c.commandLine;
        EXPECT_EQ(failure->kind, c.kind) << c.commandLine;
        // A refused start must not leave a new temporary folder behind.
        EXPECT_TRUE(fs.created.empty());
    }
}

TEST(WindowsStartup, APathWithABlankAndNoShortFormIsError53) {
    SetupState state;
    FakeFileSystem fs;
    const MapEnvironment env = Env({{"TEMP", "c:\\temp"}});
    // Parsing accepts the blank. The short form is asked for by DeriveFolders, so the failure
    // appears only there.
    ASSERT_FALSE(ParseCommandLine(state, "\"E:\\NO CD\\SETUP\\SETUP.EXE\" x", env, fs, PathStyle::Windows()));
    const std::optional<StartupFailure> failure = DeriveFolders(state, fs, PathStyle::Windows());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, StartupFailureKind::FileNotFound);
    EXPECT_EQ(failure->errorNumber, 53);
    // The message carries the path as it was given, set off by a lone CR.
    EXPECT_EQ(failure->text, "Error 53: File not found\rE:\\NO CD\\SETUP\\SETUP.EXE");
    // After the failure the setup folder is still empty, so nobody can go on with a path that
    // holds a blank.
    EXPECT_EQ(state.setupDir, "");

    // A state that was never parsed has no start path; DeriveFolders reports that as a missing
    // parameter and leaves the folders empty.
    SetupState notParsed;
    EXPECT_EQ(KindOf(DeriveFolders(notParsed, fs, PathStyle::Windows())),
              StartupFailureKind::MissingParameter);
    EXPECT_EQ(notParsed.scriptsDir, "");
}

TEST(WindowsStartup, CreatesAMissingTemporaryFolderAndGoesOnWhenItCannot) {
    for (const bool createSucceeds : {true, false}) {
        SetupState state;
        FakeFileSystem fs;
        fs.folders.clear();
        fs.createSucceeds = createSucceeds;
        // The variable's name is in lower case and is still found, and the blank in its value is
        // accepted.
        const MapEnvironment env = Env({{"temp", "C:\\Zentrik Temp\\"}});
        EXPECT_FALSE(ParseCommandLine(state, "\"D:\\SETUP\\SETUP.EXE\" x", env, fs, PathStyle::Windows()));
        // The folder is asked for exactly as the variable gives it, while the state keeps it
        // without the trailing backslash. A refused creation changes neither and does not stop the
        // start.
        EXPECT_EQ(fs.created, std::vector<std::string>{"C:\\Zentrik Temp\\"});
        EXPECT_EQ(state.tempDir, "C:\\Zentrik Temp");
    }
}

TEST(StartupFailure, ShowsTheProgramsTextsWithTheExclamationIcon) {
    struct Case {
        StartupFailure failure;
        const char* text;
        // File not found differs from the other two failures: it shows the stop icon.
        MessageIcon icon;
        // The pointer changes the host should record. Only the missing parameter makes one, with
        // the value false; the other failures must leave the pointer alone.
        std::vector<bool> pointer;
    };
    const Case cases[] = {
        {MissingParameterFailure(),
         "Load Error\rMissing required command line parameter.",
         MessageIcon::Exclamation,
         {false}},
        {TempNotSetFailure(),
         "Error - TEMP Environment Varible not set.\rPlease correct this and run SETUP again.",
         MessageIcon::Exclamation,
         {}},
        {FileNotFoundFailure("/cd/MY CD/x"), "Error 53: File not found\r/cd/MY CD/x", MessageIcon::Stop, {}},
    };
    for (const Case& c : cases) {
        testing::RecordingUiHost host;
        ReportStartupFailure(host, c.failure);
        // ASSERT, because the checks below index the first message. Exactly one box may appear for
        // a failure.
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].title, "Zentrik Database Setup");
        EXPECT_EQ(host.messages[0].text, c.text);
        EXPECT_EQ(host.messages[0].icon, c.icon);
        EXPECT_EQ(host.messages[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(host.pointerChanges, c.pointer);
    }
}

// The same starts on this machine, over real folders.
class PosixStartup : public ::testing::Test {
protected:
    std::string Root() const { return dir.path().string(); }

    // Goes through the same steps as a real start, argv included, and stops at the first failure
    // because DeriveFolders needs a parsed state. The results stay in the fixture's state, so a
    // loop that compares them resets it before each row.
    std::optional<StartupFailure> Start(std::vector<std::string> args, const MapEnvironment& env) {
        // The array holds pointers into args, which stay valid because args is not changed while
        // the line is built.
        std::vector<const char*> argv{"schemagen"};
        for (const std::string& arg : args) argv.push_back(arg.c_str());
        const std::string line = CommandLineFromArgv(static_cast<int>(argv.size()), argv.data());
        if (auto failure = ParseCommandLine(state, line, env, fs, PathStyle::Posix())) return failure;
        return DeriveFolders(state, fs, PathStyle::Posix());
    }

    testing::TempDir dir;
    NativeFileSystem fs;
    SetupState state;
};

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST_F(PosixStartup, DerivesTheFoldersOfTheExamplesKeepingTheirCase) {
    struct Case {
        const char* firstArgument;  // below the test's folder, or absolute when it begins with '/'
        const char* startPath;
        const char* setupDir;
        // Empty stands for the test's folder itself.
        const char* sourceRoot;
    };
    // Dots and doubled slashes are tidied away: CD7/./SETUP//SETUP.EXE becomes
    // CD7/SETUP/SETUP.EXE. A trailing slash goes first, so CD7/SETUP/ is taken as an entry named
    // SETUP and the setup folder is CD7.
    const Case cases[] = {
        {"SETUP/SETUP.EXE", "SETUP/SETUP.EXE", "SETUP", ""},
        {"CD7/SETUP/SETUP.EXE", "CD7/SETUP/SETUP.EXE", "CD7/SETUP", "CD7"},
        {"CD7/SETUP/", "CD7/SETUP", "CD7", ""},
        {"CD7/./SETUP//SETUP.EXE", "CD7/SETUP/SETUP.EXE", "CD7/SETUP", "CD7"},
    };
    dir.Write("SETUP/SETUP.EXE", "");
    dir.Write("CD7/SETUP/SETUP.EXE", "");
    const std::string root = Root();
    for (const Case& c : cases) {
        state = SetupState{};
        const MapEnvironment env = Env({{"TMPDIR", root}});
        ASSERT_FALSE(Start({root + "/" + c.firstArgument, "x"}, env)) << c.firstArgument;
        // Appending an empty name would leave a slash at the end, which the derived source root
        // does not have.
        const std::string sourceRoot = c.sourceRoot[0] ? root + "/" + c.sourceRoot : root;
        EXPECT_EQ(state.startPath, root + "/" + c.startPath);
        EXPECT_EQ(state.setupDir, root + "/" + c.setupDir);
        EXPECT_EQ(state.sourceRoot, sourceRoot);
        EXPECT_EQ(state.scriptsDir, sourceRoot + "/scripts");
        EXPECT_EQ(state.dataDir, sourceRoot + "/data");
        EXPECT_EQ(state.tempDir, root);
    }
}
#endif

TEST_F(PosixStartup, AFileInTheRootGivesTheRootAsSetupFolder) {
    ASSERT_FALSE(Start({"/SETUP.EXE", "x"}, Env({{"TEMP", Root()}})));
    EXPECT_EQ(state.setupDir, "/");
    // The setup folder keeps its slash but the source root is empty, so adding /scripts gives
    // /scripts and not //scripts.
    EXPECT_EQ(state.sourceRoot, "");
    EXPECT_EQ(state.scriptsDir, "/scripts");
    EXPECT_EQ(state.dataDir, "/data");
    // Join puts in its separator even after a folder that ends in one. Linux reads the doubled
    // slash at the start as a single one.
    EXPECT_EQ(PathStyle::Posix().Join(state.setupDir, "dbcodes.inf"), "//dbcodes.inf");
}

#ifndef _WIN32
// POSIX only: a start path from the current folder, the POSIX build's
// temporary folders.
TEST_F(PosixStartup, EndsWithTheMessageOfEachMalformedStart) {
    const std::string setup = Root() + "/SETUP/SETUP.EXE";
    const MapEnvironment temp = Env({{"TEMP", Root()}});
    EXPECT_EQ(KindOf(Start({}, temp)), StartupFailureKind::MissingParameter);
    // A path alone is not enough: at least one more argument has to follow it.
    EXPECT_EQ(KindOf(Start({setup}, temp)), StartupFailureKind::MissingParameter);
    EXPECT_EQ(KindOf(Start({"", "x"}, temp)), StartupFailureKind::MissingParameter);
    // Dropping the trailing slash leaves an empty path, as with the lone backslash on Windows.
    EXPECT_EQ(KindOf(Start({"/", "x"}, temp)), StartupFailureKind::MissingParameter);
    // A blank in a path that does not exist: no short form.
    const std::optional<StartupFailure> missing = Start({Root() + "/NO CD/SETUP.EXE", "x"}, temp);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind, StartupFailureKind::FileNotFound);
    EXPECT_EQ(missing->errorNumber, 53);
    // For a path that does not exist the message ends with the path. The advice about a link is
    // given for a path that does exist, as the next test shows.
    EXPECT_EQ(missing->text, "Error 53: File not found\r" + Root() + "/NO CD/SETUP.EXE");
}

// This system has no short names: a CD mounted at a path with a blank cannot
// be named in the setup script's lines, and the message says why and what to do.
TEST_F(PosixStartup, APathWithABlankIsError53WithTheReason) {
    // The file has to exist, or the message would be the plain one without the reason.
    dir.Write("MY CD/SETUP/SETUP.EXE", "");
    const std::string setup = Root() + "/MY CD/SETUP/SETUP.EXE";
    const std::optional<StartupFailure> failure = Start({setup, "x"}, Env({{"TEMP", Root()}}));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, StartupFailureKind::FileNotFound);
    EXPECT_EQ(failure->errorNumber, 53);
    EXPECT_EQ(
        failure->text,
        "Error 53: File not found\r" + setup +
            "\rThe path holds a blank, which the setup script's lines cannot carry, and this system has no "
            "short form of it without one: make a link to the CD at a path without blanks (ln -s) and "
            "start the program through the link.");
    EXPECT_EQ(state.dataDir, "");
}

// One start from a given current folder. Where it succeeds, the expected setup, scripts and data
// folders are all built from sourceRoot.
struct RelativeCase {
    const char* name;
    const char* currentFolder;
    const char* firstArgument;
    const char* startPath;  // empty: error 53
    const char* sourceRoot;
};

void PrintTo(const RelativeCase& c, std::ostream* os) {
    *os << c.name;
}

// These tests use the fake file system so that the current folder is just a value and the process
// never has to change its own.
class PosixRelativeStart : public ::testing::TestWithParam<RelativeCase> {};

// A path from the current folder is read from there, so that the CD's folders
// are found and the setup script names them for a loader started anywhere.
TEST_P(PosixRelativeStart, DerivesTheFoldersFromTheAbsolutePath) {
    const RelativeCase& c = GetParam();
    SetupState state;
    FakeFileSystem fs;
    // None of the CD's folders exist here, so the result has to come from the text of the paths
    // alone: /home/dba with ../../media/CD7/setup/setup.inf gives /media/CD7/setup/setup.inf.
    fs.folders = {"/tmp"};
    fs.currentFolder = c.currentFolder;
    const std::string line = "\"" + std::string(c.firstArgument) + "\" /S";
    // Parsing succeeds in the failing rows too; an unknown current folder or a blank in it shows
    // up only when the folders are derived.
    ASSERT_FALSE(ParseCommandLine(state, line, Env({{"TEMP", "/tmp"}}), fs, PathStyle::Posix()));
    const std::optional<StartupFailure> failure = DeriveFolders(state, fs, PathStyle::Posix());
    if (std::string(c.startPath).empty()) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->errorNumber, 53);
        return;
    }
    ASSERT_FALSE(failure) << failure->text;
    EXPECT_EQ(state.startPath, c.startPath);
    EXPECT_EQ(state.setupDir, std::string(c.sourceRoot) + "/setup");
    EXPECT_EQ(state.sourceRoot, c.sourceRoot);
    EXPECT_EQ(state.scriptsDir, std::string(c.sourceRoot) + "/scripts");
    EXPECT_EQ(state.dataDir, std::string(c.sourceRoot) + "/data");
    // The absolute path holds no blank, so no short form may be asked for.
    EXPECT_TRUE(fs.shortPathAsked.empty());
}

// The names hold letters only, since they are handed to GoogleTest unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, PosixRelativeStart,
    ::testing::Values(RelativeCase{"FileInTheSetupFolder", "/media/CD7/setup", "setup.inf",
                                   "/media/CD7/setup/setup.inf", "/media/CD7"},
                      RelativeCase{"DotSlashInTheSetupFolder", "/media/CD7/setup", "./setup.inf",
                                   "/media/CD7/setup/setup.inf", "/media/CD7"},
                      RelativeCase{"FromTheCdRoot", "/media/CD7", "setup/setup.inf",
                                   "/media/CD7/setup/setup.inf", "/media/CD7"},
                      RelativeCase{"FromASiblingFolder", "/media/CD7/data", "../setup/setup.inf",
                                   "/media/CD7/setup/setup.inf", "/media/CD7"},
                      RelativeCase{"FromTheHome", "/home/dba", "../../media/CD7/setup/setup.inf",
                                   "/media/CD7/setup/setup.inf", "/media/CD7"},
                      RelativeCase{"AbsoluteWithDots", "/home/dba", "/media/CD7/./setup/../setup/setup.inf",
                                   "/media/CD7/setup/setup.inf", "/media/CD7"},
                      RelativeCase{"CurrentFolderUnknown", "", "setup.inf", "", ""},
                      // The blank comes with the current folder: no short form.
                      RelativeCase{"BlankInTheCurrentFolder", "/media/MY CD/setup", "setup.inf", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A desktop session on Linux often sets none of the variables; the Windows
// build ends with its message then (WindowsStartup above).
TEST_F(PosixStartup, TakesTmpWhenNoVariableNamesATemporaryFolder) {
    const std::string setup = Root() + "/SETUP/SETUP.EXE";
    // A variable set to an empty string counts as not set, so both environments must end at /tmp.
    for (const MapEnvironment& env :
         {MapEnvironment{}, Env({{"TEMP", ""}, {"temp", ""}, {"TMP", ""}, {"tmp", ""}, {"TMPDIR", ""}})}) {
        state = SetupState{};
        EXPECT_FALSE(Start({setup, "x"}, env));
        EXPECT_EQ(state.tempDir, "/tmp");
    }
}

TEST_F(PosixStartup, TakesTheTemporaryFolderInOrderAndCreatesItWhenMissing) {
    struct Case {
        Vars vars;  // values below the test's folder
        const char* tempDir;
        // Whether the folder exists after the start.
        bool created;
    };
    // The order is TEMP, temp, TMP, tmp, TMPDIR, and the first value that is not empty wins: an
    // empty TEMP followed by c/ in TMP gives c. The trailing slash is dropped from the stored
    // path.
    const Case cases[] = {
        {{{"TEMP", "a/"}, {"temp", "b"}, {"TMP", "c"}, {"tmp", "d"}, {"TMPDIR", "e"}}, "a", true},
        {{{"temp", "b"}, {"TMP", "c"}}, "b", true},
        {{{"TEMP", ""}, {"TMP", "c/"}, {"tmp", "d"}}, "c", true},
        {{{"tmp", "d"}, {"TMPDIR", "e"}}, "d", true},
        {{{"TMPDIR", "e/"}}, "e", true},
        // Its parent is missing too: start-up goes on without it.
        {{{"TEMP", "no/such"}}, "no/such", false},
    };
    for (const Case& c : cases) {
        // A new folder for each row, so that a directory made by an earlier row cannot pass for
        // one made by this one.
        testing::TempDir root;
        state = SetupState{};
        MapEnvironment env;
        // An empty value is passed on as empty. Joined to the root it would name the root itself
        // and no longer test an unset variable.
        for (const auto& [name, value] : c.vars)
            env.Set(name, value.empty() ? "" : (root.path() / value).string());
        ASSERT_FALSE(Start({Root() + "/SETUP/SETUP.EXE", "x"}, env)) << c.tempDir;
        EXPECT_EQ(state.tempDir, (root.path() / c.tempDir).string());
        // Just the last level is created, so no/such fails while no is missing; the state names
        // that folder all the same.
        EXPECT_EQ(std::filesystem::is_directory(root.path() / c.tempDir), c.created) << c.tempDir;
    }
}
#endif

}  // namespace
}  // namespace schemagen
