// The paths the setup script names, given to the built program in the
// response-file mode as a user gives them: a first argument relative to the
// folder the program is started in, relative temporary and log folders, a CD
// whose files carry upper-case names, a CD mounted at a path with a blank,
// and a response file that leaves the access password out. The script is
// read by a loader started in any folder on a file system that tells case
// apart, so every folder it names is absolute, every data file it names is
// the CD's own, and no path in it holds a blank.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/faults/FaultSupport.h"

namespace schemagen::faults {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The script's text with its creation date and time taken out.
std::string WithoutDate(const std::string& script) {
    const std::string created = "REM - Created by SCHEMAGEN 7.00.17   ";
    const std::size_t at = script.find(created);
    if (at == std::string::npos) return script;
    const std::size_t end = script.find("\r\n", at);
    return script.substr(0, at) + script.substr(end);
}

// The paths of the script's "set log" and "set input" lines.
std::vector<std::string> ScriptPaths(const std::string& script, const std::string& statement) {
    std::vector<std::string> paths;
    const std::string start = "\r\n" + statement + " ";
    for (std::size_t at = script.find(start); at != std::string::npos; at = script.find(start, at + 1)) {
        const std::size_t from = at + start.size();
        paths.push_back(script.substr(from, script.find(";\r\n", from) - from));
    }
    return paths;
}

class SchemagenPaths : public ::testing::Test, public SchemagenOnCd {
protected:
    fs::path Scratch() const { return cdScratch_.path(); }

    // The run with the first argument, the folder it starts in (below the
    // scratch folder) and the variables given.
    ProgramResult Run(const std::string& response, const std::string& firstArgument,
                      const std::string& workingFolder = "", const std::map<std::string, std::string>& vars = {},
                      const std::vector<std::string>& more = {}, const std::string& input = "") const {
        ProgramRun run = ResponseRun(response);
        run.arguments.front() = firstArgument;
        run.arguments.insert(run.arguments.end(), more.begin(), more.end());
        run.standardInput = input;
        run.workingFolder = workingFolder.empty() ? Scratch() : Scratch() / workingFolder;
        for (const auto& [name, value] : vars) run.environment[name] = value;
        return RunProgram(run);
    }
    ProgramResult RunOnTheCd(const std::string& response) const {
        return Run(response, (Cd() / "setup/setup.inf").string());
    }

    // Every folder the script names is from the root and every data file it
    // names is there under that very name.
    static void ExpectPathsALoaderFinds(const std::string& script) {
        const std::vector<std::string> inputs = ScriptPaths(script, "set input");
        ASSERT_THAT(inputs, Not(IsEmpty()));
        for (const std::string& input : inputs) {
            EXPECT_TRUE(input.starts_with('/')) << input;
            EXPECT_TRUE(fs::is_regular_file(input)) << input;
        }
        for (const std::string& log : ScriptPaths(script, "set log")) {
            EXPECT_TRUE(log.starts_with('/')) << log;
            EXPECT_TRUE(fs::is_directory(fs::path(log).parent_path())) << log;
        }
    }
};

// --- A first argument relative to the current folder ---------------------

struct RelativeCase {
    std::string name;
    std::string workingFolder;  // below the scratch folder
    std::string firstArgument;
    std::string temp;    // TEMP as set, relative; empty: the scratch temp folder
    std::string logDir;  // LogDir= as given, relative; empty: none
};

void PrintTo(const RelativeCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenRelativeStart : public SchemagenPaths, public ::testing::WithParamInterface<RelativeCase> {};

// Sound: the CD's folders are found from a relative first argument as from
// the absolute one, and the setup script is the same, naming every folder
// from the root, so that a loader started anywhere follows it.
TEST_P(SchemagenRelativeStart, WritesTheScriptOfTheAbsolutePath) {
    const RelativeCase& c = GetParam();
    const std::string response = SetupSection("ORACLE", "PY-ENG,BN-FRA") + "[Parameters]\nAccessPassword=pw\n";
    ASSERT_EQ(RunOnTheCd(response).status, 0);
    const std::string absolute = ReadFile(Out() / "HRDMOORA.LWS");
    fs::remove(Out() / "HRDMOORA.LWS");

    std::map<std::string, std::string> vars;
    if (!c.temp.empty()) vars["TEMP"] = c.temp;
    const std::string more = c.logDir.empty() ? "" : "LogDir=" + c.logDir + "\n";
    const std::string relativeResponse =
        SetupSection("ORACLE", "PY-ENG,BN-FRA") + more + "[Parameters]\nAccessPassword=pw\n";
    const ProgramResult result = Run(relativeResponse, c.firstArgument, c.workingFolder, vars);

    ASSERT_EQ(result.status, 0) << result;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, CdSummary("HRDMOORA.LWS"));
    const std::string script = ReadFile(Out() / "HRDMOORA.LWS");
    EXPECT_EQ(WithoutDate(script), WithoutDate(absolute));
    ExpectPathsALoaderFinds(script);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchemagenRelativeStart,
    ::testing::Values(RelativeCase{"FileInTheSetupFolder", "cd/setup", "setup.inf", "", ""},
                      RelativeCase{"DotSlashInTheSetupFolder", "cd/setup", "./setup.inf", "", ""},
                      RelativeCase{"FromTheCdRoot", "cd", "setup/setup.inf", "", ""},
                      RelativeCase{"FromAnotherFolder", "out", "../cd/setup/setup.inf", "", ""},
                      RelativeCase{"RelativeTemporaryFolder", "cd", "setup/setup.inf", "../temp", ""},
                      RelativeCase{"RelativeLogFolder", "out", "../cd/./setup/setup.inf", "", "../temp/"}),
    [](const auto& info) { return info.param.name; });

// --- The CD's own names ----------------------------------------------------

struct NamingCase {
    std::string name;
    std::string response;  // behind the [Setup] section's first lines
    bool merge;
};

void PrintTo(const NamingCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenDataFileNames : public SchemagenPaths, public ::testing::WithParamInterface<NamingCase> {};

// Sound: the sample CD holds its data files in upper case (HRENGS1.DB), as
// real CDs do; every "set input" line names a file the CD holds under that
// very name, and a merged file the name the merge program gives it (here it
// is not placed, so the merge cannot start and the script is left written).
TEST_P(SchemagenDataFileNames, EveryInputLineNamesAFileOfTheCd) {
    const NamingCase& c = GetParam();
    const ProgramResult result =
        RunOnTheCd(SetupSection("ORACLE", "*", c.merge) + c.response + "[Parameters]\nAccessPassword=pw\n");
    const std::string script = ReadFile(Out() / (c.response.find("System") != std::string::npos
                                                     ? "HRSYSORA.LWS"
                                                     : "HRDMOORA.LWS"));
    const std::vector<std::string> inputs = ScriptPaths(script, "set input");
    ASSERT_THAT(inputs, Not(IsEmpty()));
    if (!c.merge) {
        EXPECT_EQ(result.status, 0) << result;
        ExpectPathsALoaderFinds(script);
        return;
    }
    EXPECT_EQ(result.status, 1) << result;
    const std::string data = (Cd() / "data").string() + "/";
    EXPECT_THAT(inputs, ElementsAre(data + "HRENGS.DB", data + "HRENGD.DB", data + "HRFRAS.DB", data + "HRFRAD.DB"));
}

INSTANTIATE_TEST_SUITE_P(Table, SchemagenDataFileNames,
                         ::testing::Values(NamingCase{"DemoAll", "", false},
                                           NamingCase{"SystemAll", "Kind=System\n", false},
                                           NamingCase{"DemoAllMerged", "", true}),
                         [](const auto& info) { return info.param.name; });

// --- A blank in a path of the script ----------------------------------------

const std::string kBlankReason =
    "The path holds a blank, which the setup script's lines cannot carry, and this system has no short form "
    "of it without one: make a link to the CD at a path without blanks (ln -s) and start the program through "
    "the link.";

// Sound: a CD mounted at a path with a blank (as desktops mount a CD under
// its label) has no form the script's unquoted lines can carry: error 53 with
// the path and what to do, status 1, nothing written. Through a link without
// blanks the same CD serves, also when the run starts inside the link and
// the shell names the current folder by it.
TEST_F(SchemagenPaths, ACdAtAPathWithABlankEndsWithError53AndALinkServes) {
    const fs::path blank = Scratch() / "MY CD";
    fs::rename(Cd(), blank);
    fs::create_directory_symlink(blank, Cd());
    const std::string response = SetupSection() + "[Parameters]\nAccessPassword=pw\n";
    const std::string error53 = "Zentrik Database Setup: Error 53: File not found\n";

    const ProgramResult direct = Run(response, (blank / "setup/setup.inf").string());
    EXPECT_EQ(direct.status, 1) << direct;
    EXPECT_EQ(direct.err, error53 + (blank / "setup/setup.inf").string() + "\n" + kBlankReason + "\n");
    EXPECT_EQ(direct.out, "");

    // Inside the link, but the system names the folder behind it.
    const ProgramResult physical = Run(response, "setup.inf", "cd/setup");
    EXPECT_EQ(physical.status, 1) << physical;
    EXPECT_EQ(physical.err, error53 + (blank / "setup/setup.inf").string() + "\n" + kBlankReason + "\n");
    EXPECT_THAT(Listing(Out()), IsEmpty());

    for (const bool shellNamesTheLink : {false, true}) {
        SCOPED_TRACE(shellNamesTheLink ? "started inside the link" : "the link's path");
        const ProgramResult linked =
            shellNamesTheLink ? Run(response, "setup.inf", "cd/setup", {{"PWD", (Cd() / "setup").string()}})
                              : Run(response, (Cd() / "setup/setup.inf").string());
        EXPECT_EQ(linked.status, 0) << linked;
        EXPECT_EQ(linked.err, "");
        const std::string script = ReadFile(Out() / "HRDMOORA.LWS");
        EXPECT_THAT(script, HasSubstr("set input " + (Cd() / "data/HRENGS1.DB").string() + ";"));
        EXPECT_THAT(script, Not(HasSubstr(" CD")));
        ExpectPathsALoaderFinds(script);
        fs::remove(Out() / "HRDMOORA.LWS");
    }
}

struct LogBlankCase {
    std::string name;
    std::string logDir;  // LogDir=, below the scratch folder; empty: none
    std::string temp;    // TEMP, below the scratch folder; empty: the scratch temp folder
    std::string workingFolder;
};

void PrintTo(const LogBlankCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenLogFolderBlank : public SchemagenPaths, public ::testing::WithParamInterface<LogBlankCase> {};

// Sound: a log folder with a blank in its path (typed, taken from TEMP, or
// relative in a folder with one) is refused by Create Scripts as the other
// values the script cannot carry are: the field named, status 1, nothing
// written.
TEST_P(SchemagenLogFolderBlank, IsRefusedNamingTheField) {
    const LogBlankCase& c = GetParam();
    fs::create_directories(Scratch() / "log files");
    fs::create_directories(Scratch() / "log files/logs");
    std::map<std::string, std::string> vars;
    if (!c.temp.empty()) vars["TEMP"] = (Scratch() / c.temp).string();
    const std::string logDir =
        c.logDir.empty() ? "" : "LogDir=" + (c.logDir.starts_with('.') ? c.logDir : (Scratch() / c.logDir).string()) + "\n";

    const ProgramResult result = Run(SetupSection() + logDir + "[Parameters]\nAccessPassword=pw\n",
                                     (Cd() / "setup/setup.inf").string(), c.workingFolder, vars);

    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.err,
              "Zentrik Database Setup: The Directory for Generated Log Files field holds a blank, which would cut "
              "short the path in a statement of the setup script.\nChoose a folder whose path has no blank and "
              "try again.\n");
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(Listing(Out()), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, SchemagenLogFolderBlank,
                         ::testing::Values(LogBlankCase{"Typed", "log files", "", ""},
                                           LogBlankCase{"FromTemp", "", "log files", ""},
                                           LogBlankCase{"RelativeInAFolderWithABlank", "./logs", "", "log files"}),
                         [](const auto& info) { return info.param.name; });

// --- An access password left out -------------------------------------------

struct PasswordCase {
    std::string name;
    std::string platform;
    std::string parameters;           // [Parameters] lines
    std::vector<std::string> more;    // options behind the response file
    std::string input;                // standard input
    std::string note;                 // what the line says the script gets; empty: no line
    std::string written;              // the ACCESSPSWD value the script carries
};

void PrintTo(const PasswordCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenUntoldPassword : public SchemagenPaths, public ::testing::WithParamInterface<PasswordCase> {};

// Sound: a response file without AccessPassword, run without
// --password-stdin, writes the password the window fills in; one line on
// standard error says which, never the password itself, and the status
// stays 0. A password given either way is not remarked on.
TEST_P(SchemagenUntoldPassword, SaysWhichPasswordTheScriptGets) {
    const PasswordCase& c = GetParam();
    const fs::path settings = Scratch() / "schemagen.ini";
    WriteFile(settings, "[AccessPasswords]\nORACLE=Conf1g\nDB2400=Conf4x\n");

    const ProgramResult result =
        Run(SetupSection(c.platform) + "[Parameters]\n" + c.parameters, (Cd() / "setup/setup.inf").string(), "",
            {{"SCHEMAGEN_CONFIG", settings.string()}}, c.more, c.input);

    EXPECT_EQ(result.status, 0) << result;
    const std::string note = c.note.empty() ? ""
                                            : (Scratch() / "run.rsp").string() +
                                                  ": no AccessPassword and no --password-stdin: the setup script "
                                                  "gets " +
                                                  c.note + "\n";
    EXPECT_EQ(result.err, note);
    for (const char* secret : {"Conf1g", "CONF1G", "Conf4x", "CONF4X", "HRLIB"}) {
        EXPECT_THAT(result.err, Not(HasSubstr(secret)));
    }
    const std::vector<std::string> scripts = Listing(Out());
    if (std::find(c.more.begin(), c.more.end(), "--check") != c.more.end()) {
        EXPECT_THAT(scripts, IsEmpty());
        EXPECT_THAT(result.out, HasSubstr("== --check wrote nothing"));
        return;
    }
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_THAT(ReadFile(Out() / scripts[0]), HasSubstr("ACCESSPSWD = '" + c.written + "'"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchemagenUntoldPassword,
    ::testing::Values(
        PasswordCase{"NoneGiven", "ORACLE", "", {}, "",
                     "the default access password for Oracle from the program settings", "Conf1g"},
        PasswordCase{"NoneGivenChecked", "ORACLE", "", {"--check"}, "",
                     "the default access password for Oracle from the program settings", "Conf1g"},
        PasswordCase{"Db2400FollowsTheDatabaseName", "DB2400", "DatabaseName=hrlib\n", {}, "",
                     "the Database Name as access password, as the window fills it in for DB2/400", "HRLIB"},
        PasswordCase{"GivenInTheFile", "ORACLE", "AccessPassword=filepw\n", {}, "", "", "FILEPW"},
        PasswordCase{"GivenEmptyInTheFile", "ORACLE", "AccessPassword=\n", {}, "", "", ""},
        PasswordCase{"GivenOnStandardInput", "ORACLE", "", {"--password-stdin"}, "stdinpw\n", "", "STDINPW"}),
    [](const auto& info) { return info.param.name; });

// Sound: a run that writes no script says nothing of the password it would
// have written; only its message.
TEST_F(SchemagenPaths, ARefusedRunSaysNothingOfThePassword) {
    const ProgramResult result =
        RunOnTheCd(SetupSection() + "LogDir=" + (Scratch() / "no such folder").string() + "\n");
    EXPECT_EQ(result.status, 1) << result;
    EXPECT_THAT(result.err, Not(HasSubstr("AccessPassword")));
    EXPECT_THAT(result.err, HasSubstr("does not exist."));
}

}  // namespace
}  // namespace schemagen::faults
