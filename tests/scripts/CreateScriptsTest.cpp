#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "setup/catalog/ProductCatalog.h"
#include "setup/scripts/CreateScripts.h"
#include "setup/scripts/WorkList.h"
#include "setup/state/SetupState.h"
#include "tests/scripts/InMemoryScript.h"
#include "tests/support/RecordingUiHost.h"
#ifndef _WIN32
#include "tests/support/RunInChild.h"
#endif
#include "tests/support/ScratchFiles.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::Lines;
using testing::Listing;
using testing::ReadFile;
using testing::RecordingUiHost;
using testing::TempDir;

constexpr const char* kHrScript =
    "REM HR system data\r\n"
    "set insert_data_once ZTLOCK;\r\n"
    "insert ZTLOCK values(1);\r\n"
    "import *;\r\n";
// Two import blocks, where the HR script has one. That is why the tests expect the numbered files
// aaengs1 and aaengs2 for AA but only hrengs1 for HR.
constexpr const char* kAaScript =
    "REM AA system data\r\n"
    "set insert_data_once AAONE;\r\n"
    "load AAONE;\r\n"
    "import *;\r\n"
    "set insert_data_once AATWO;\r\n"
    "load AATWO;\r\n"
    "import *;\r\n";

// A product CD: AA and BB build on the base product HR, which names itself.
class CreateScriptsTest : public ::testing::Test {
protected:
    CreateScriptsTest() {
        // Behind the equals sign stand a name and the code of the base product. FK has no second
        // part and so no base product.
        cd.Write("setup/dbcodes.inf", "[dbcodes]\r\nHR=Base,HR\r\nAA=Sample,HR\r\nBB=Other,HR\r\nFK=Framekit\r\n");
        cd.Write("scripts/HRENGS.LWS", kHrScript);
        cd.Write("scripts/AAENGS.LWS", kAaScript);
        cd.Write("scripts/hrengd.lws", kHrScript);  // found whatever its case
        cd.Write("scripts/AAENGD.LWS", kAaScript);
        // Both folders have to exist, because the command refuses a missing output or log folder
        // before it writes.
        fs::create_directories(cd.path() / "out");
        fs::create_directories(cd.path() / "log");
        state.setupDir = (cd.path() / "setup").string();
        state.scriptsDir = (cd.path() / "scripts").string();
        // This folder is not created here: its path goes into the script as text, and the command
        // succeeds without it.
        state.dataDir = (cd.path() / "data").string();
        state.dbKindSuffix = "sys";
        SetPlatform(state, "DB2", nullptr);
        state.upperCaseIds = true;
    }

    // What this returns passes the command's field checks on the DB2 platform the fixture sets, so
    // a test that spoils one value knows which one caused the refusal.
    CreateScriptsInput Input(std::vector<std::string> entries) const {
        CreateScriptsInput input;
        input.outputDirText = (cd.path() / "out").string();
        input.logDirText = (cd.path() / "log").string();
        input.createEntries = std::move(entries);
        input.params = {.dbName = "HRSYS",
                        .accessId = "SYSADM",
                        .accessPassword = "",
                        .connectId = "ZTUSER",
                        .tableStorageGroup = "ZTSGSPC",
                        .indexStorageGroup = "ZTSGIDX",
                        .tableOwner = "TABLEOWNER"};
        return input;
    }

    // A merge start that reduces the work list as the real one does for one language.
    struct FakeMerge : MergeStarter {
        // Set to false, Start gives up before it touches the work list or the run record, which
        // the command reports as MergeEnded.
        bool succeed = true;
        int starts = 0;
        bool Start(SetupState&, UiHost&, const ScriptFolders&, std::vector<std::string>& workList,
                   ScriptRunState& run) override {
            ++starts;
            if (!succeed) return false;
            // Takes HR-ENG, AA-ENG down to HR-ENG. The braces copy the first element before the
            // assignment drops the old contents, and the list must not be empty.
            workList = {workList.front()};
            run.mergeActive = true;
            return true;
        }
    };

    CreateScriptsOutcome Run(const CreateScriptsInput& input) {
        return RunCreateScripts(state, host, input, run, merge, options);
    }

    TempDir cd;
    SetupState state;
    RecordingUiHost host;
    ScriptRunState run;
    FakeMerge merge;
    // The clock stands still, so two runs on the same input write the same bytes. The golden file
    // test swaps the path style for the Windows one.
    ScriptOptions options{.style = &PathStyle::Native(), .now = [] { return std::time_t{0}; }};
};

// Everything but the date and time of the second line.
std::string WithoutDate(const std::string& script) {
    // The second line starts behind the first CR LF, hence the 2. Its fixed beginning is checked
    // before the rest, up to the next CR LF, gives way to <date>, so a change in the program name
    // or version still fails.
    const std::size_t start = script.find("\r\n") + 2;
    const std::size_t end = script.find("\r\n", start);
    const std::string fixed = "REM - Created by SCHEMAGEN 7.00.17   ";
    EXPECT_EQ(script.compare(start, fixed.size(), fixed), 0);
    return script.substr(0, start) + fixed + "<date>" + script.substr(end);
}

TEST_F(CreateScriptsTest, WritesTheDb2MvsExampleByteForByte) {
    state.dataDir = "d:\\cd\\data";
    const ProductCodeFile codes = ProductCodeFile::Load(state.setupDir).value();
    ScriptWriteRequest request{BuildWorkList(state, codes, {"AA-ENG"}), false,
                               {(cd.path() / "out").string(), "c:\\temp\\"}, Input({}).params, true};
    ASSERT_EQ(request.workList, (std::vector<std::string>{"HR-ENG", "AA-ENG"}));
    options.style = &PathStyle::Windows();
    const ScriptWriteResult result = WriteSetupScript(state, codes, request, options);
    ASSERT_FALSE(result.failure) << result.failure->error.text;
    EXPECT_EQ(result.scriptName, "HRSYSDB2.LWS");
    const std::string golden = ReadFile(fs::path(SCHEMAGEN_SOURCE_DIR) / "tests/data/scripts/HRSYSDB2.LWS");
    EXPECT_EQ(WithoutDate(ReadFile(cd.path() / "out" / "HRSYSDB2.LWS")), WithoutDate(golden));
    EXPECT_EQ(state.dbKindSuffix, "sys");
    EXPECT_EQ(state.productLineKind, 2);
}

// The writer forms the same script into a sink of the caller's, and the
// output folder stays as it was.
TEST_F(CreateScriptsTest, FormsTheSameScriptIntoASinkOfItsOwn) {
    state.dataDir = "d:\\cd\\data";
    const ProductCodeFile codes = ProductCodeFile::Load(state.setupDir).value();
    ScriptWriteRequest request{BuildWorkList(state, codes, {"AA-ENG"}), false,
                               {(cd.path() / "out").string(), "c:\\temp\\"}, Input({}).params, true};
    options.style = &PathStyle::Windows();
    testing::StringSink sink;
    options.sink = &sink;
    const ScriptWriteResult result = WriteSetupScript(state, codes, request, options);
    ASSERT_FALSE(result.failure) << result.failure->error.text;
    const std::string golden = ReadFile(fs::path(SCHEMAGEN_SOURCE_DIR) / "tests/data/scripts/HRSYSDB2.LWS");
    EXPECT_EQ(WithoutDate(sink.text()), WithoutDate(golden));
    EXPECT_TRUE(Listing(cd.path() / "out").empty());
}

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST_F(CreateScriptsTest, ShowsTheSummaryWithTheFolderAsTyped) {
    CreateScriptsInput input = Input({"AA-ENG"});
    input.outputDirText += "/";  // trailing separator: no doubled one in the path
    const CreateScriptsOutcome outcome = Run(input);
    ASSERT_EQ(outcome.result, CreateScriptsResult::Written);
    EXPECT_TRUE(fs::exists(cd.path() / "out" / "HRSYSDB2.LWS"));
    EXPECT_EQ(run.lastScriptName, "HRSYSDB2.LWS");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "Loadwright Scripts Created");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::None);
    std::string upper = input.outputDirText;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(host.messages[0].text,
              "SCHEMAGEN created the following Loadwright script files in " + upper + "\r\rHRSYSDB2.LWS");
    EXPECT_EQ(host.pointerChanges, (std::vector<bool>{true, false}));
    // The log folder had no trailing separator: one was put between it and the file names.
    EXPECT_NE(ReadFile(cd.path() / "out" / "HRSYSDB2.LWS").find("set log " + input.logDirText + "/hrengs1.log;"),
              std::string::npos);
}
#endif

TEST_F(CreateScriptsTest, RefusesMissingFoldersAndSelectsTheField) {
    struct Case {
        const char* name;
        std::string output;
        std::string log;
        ScriptField field;
        const char* firstLine;
    };
    const std::string good = (cd.path() / "out").string();
    const std::string missing = (cd.path() / "nowhere").string();
    const std::string file = cd.Write("afile", "x").string();
    const Case cases[] = {
        {"missing output folder", missing, good, ScriptField::OutputDir, "Directory for Output Scripts"},
        {"empty output folder", "", good, ScriptField::OutputDir, "Directory for Output Scripts"},
        {"a file, not a folder", file, good, ScriptField::OutputDir, "Directory for Output Scripts"},
        {"missing log folder", good, missing, ScriptField::LogDir, "Directory for Generated Log Files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host drops the last case's message and pointer changes, so the counts below belong
        // to this case.
        host = RecordingUiHost{};
        CreateScriptsInput input = Input({"AA-ENG"});
        input.outputDirText = c.output;
        input.logDirText = c.log;
        const CreateScriptsOutcome outcome = Run(input);
        EXPECT_EQ(outcome.result, CreateScriptsResult::FieldRefused);
        EXPECT_EQ(outcome.fieldToSelect, c.field);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].title, "Directory Error");
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Exclamation);
        // The message repeats the text as it was typed. For the empty folder that leaves an empty
        // second line between the caption and "does not exist."
        const std::string& text = c.field == ScriptField::OutputDir ? c.output : c.log;
        EXPECT_EQ(Lines(host.messages[0].text),
                  std::string(c.firstLine) + "\n" + text + "\ndoes not exist.\nPlease correct and try again.");
        // The folders are checked before the pointer turns busy, so a refusal has nothing to undo.
        EXPECT_TRUE(host.pointerChanges.empty());
    }
    EXPECT_FALSE(fs::exists(cd.path() / "out" / "HRSYSDB2.LWS"));
}

TEST_F(CreateScriptsTest, RefusesAFieldWithALineBreakBeforeWritingAnything) {
    CreateScriptsInput input = Input({"AA-ENG"});
    input.params.accessPassword = "pass\nword";
    const CreateScriptsOutcome outcome = Run(input);
    EXPECT_EQ(outcome.result, CreateScriptsResult::FieldRefused);
    EXPECT_EQ(outcome.fieldToSelect, ScriptField::AccessPassword);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("Access Password field holds a line break"), std::string::npos);
    // The search is case-sensitive, so the word Password in the field's caption does not match.
    EXPECT_EQ(host.messages[0].text.find("pass"), std::string::npos);  // the password is not shown
    EXPECT_FALSE(fs::exists(cd.path() / "out" / "HRSYSDB2.LWS"));
}

// Values the script writes outside quotes: a semicolon there would end the
// statement and an apostrophe or a double quote would open a literal, so the
// command refuses them before it writes anything, naming the field only.
TEST_F(CreateScriptsTest, RefusesWhatWouldBreakAStatementWhereTheValueStandsOutsideQuotes) {
    struct Case {
        const char* dbType;
        ScriptField field;
        std::string value;
        const char* caption;
        const char* found;  // as the message names it
        const char* harm;
    };
    const char* end = "end";
    const char* open = "open a quoted text in";
    const Case cases[] = {
        {"DB2", ScriptField::TableStorageGroup, "SG;DROP DATABASE HR", "Tablespace Storage Group", "a semicolon", end},
        {"DB2", ScriptField::IndexStorageGroup, "SG'X", "Index Storage Group", "an apostrophe", open},
        {"DB2MDI", ScriptField::DatabaseName, "HR\"X", "Database Name", "a double quote", open},
        {"DB2ODBC", ScriptField::TableOwner, "OWN;ER", "Table Owner", "a semicolon", end},
        {"DB2", ScriptField::ConnectId, "ZT;USER", "Connect ID", "a semicolon", end},
        {"DB2UNIX", ScriptField::ConnectId, "zt'user", "Connect ID", "an apostrophe", open},
        {"DB2400", ScriptField::AccessId, "COL;DROP", "Access ID", "a semicolon", end},
        {"DB2400", ScriptField::ConnectId, "ZT\"U", "Connect ID", "a double quote", open},
        {"ORACLE", ScriptField::LogDir, "lo;g", "Directory for Generated Log Files", "a semicolon", end},
        {"INFORMIX", ScriptField::LogDir, "o'log", "Directory for Generated Log Files", "an apostrophe", open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dbType) + " " + c.caption);
        host = RecordingUiHost{};
        SetPlatform(state, c.dbType, nullptr);
        CreateScriptsInput input = Input({"AA-ENG"});
        switch (c.field) {
            case ScriptField::TableStorageGroup: input.params.tableStorageGroup = c.value; break;
            case ScriptField::IndexStorageGroup: input.params.indexStorageGroup = c.value; break;
            case ScriptField::DatabaseName: input.params.dbName = c.value; break;
            case ScriptField::TableOwner: input.params.tableOwner = c.value; break;
            case ScriptField::ConnectId: input.params.connectId = c.value; break;
            case ScriptField::AccessId: input.params.accessId = c.value; break;
            case ScriptField::LogDir:
                input.logDirText = (cd.path() / c.value).string();
                fs::create_directories(input.logDirText);
                break;
            default: FAIL();
        }
        const CreateScriptsOutcome outcome = Run(input);
        EXPECT_EQ(outcome.result, CreateScriptsResult::FieldRefused);
        EXPECT_EQ(outcome.fieldToSelect, c.field);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].title, kProgramTitle);
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Exclamation);
        const std::string found = std::string(c.found).substr(std::string(c.found).find(' ') + 1);
        EXPECT_EQ(host.messages[0].text, std::string("The ") + c.caption + " field holds " + c.found +
                                             ", which would " + c.harm + " a statement of the setup script.\r" +
                                             "Remove the " + found + " and try again.");
        EXPECT_TRUE(host.pointerChanges.empty());
        EXPECT_TRUE(fs::is_empty(cd.path() / "out"));
    }
}

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
// Where the same characters stand inside quotes (apostrophes doubled) or the
// platform never writes the field, the value is taken as it is.
TEST_F(CreateScriptsTest, TakesTheSameCharactersWhereTheValueIsQuotedOrNotWritten) {
    struct Case {
        const char* dbType;
        void (*set)(CreateScriptsInput&);
        std::string expectedLine;  // a line of the script, as written
    };
    const Case cases[] = {
        {"ORACLE", [](CreateScriptsInput& in) { in.params.accessPassword = "pa'ss;w\"d"; },
         "update ZTACCESSPRFL set ACCESSID = 'SYSADM', ACCESSPSWD = 'pa''ss;w\"d', VERSION = 0, ENCRYPTED = 0;"},
        {"DB2", [](CreateScriptsInput& in) { in.params.accessPassword = "it's"; },
         "update ZTACCESSPRFL set ACCESSID = 'SYSADM', ACCESSPSWD = 'it''s', VERSION = 0, ENCRYPTED = 0;"},
        {"ORACLE", [](CreateScriptsInput& in) { in.params.dbName = "HR'X;"; },
         "insert into ZT.ZTDBOWNER values('HR''X;','SYSADM');"},
        {"DB2", [](CreateScriptsInput& in) { in.params.accessId = "SYS'ADM"; },
         "update ZTOPRDEFN set ACCESSID = 'SYS''ADM', ACCESSPSWD = '', OPERPSWD = '' where OPRTYPE = 0;"},
        {"INFORMIX", [](CreateScriptsInput& in) { in.params.connectId = "zt'user;"; },
         "grant connect to 'zt''user;';"},
        // Oracle has no storage groups, table owner or connect ID in its script.
        {"ORACLE",
         [](CreateScriptsInput& in) {
             in.params.tableStorageGroup = "SG;X";
             in.params.indexStorageGroup = "'";
             in.params.tableOwner = "\"";
             in.params.connectId = std::string(";");
         },
         "update ZTLOCK set OWNERID = 'SYSADM';"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedLine);
        host = RecordingUiHost{};
        SetPlatform(state, c.dbType, nullptr);
        CreateScriptsInput input = Input({"AA-ENG"});
        c.set(input);
        ASSERT_EQ(Run(input).result, CreateScriptsResult::Written);
        const std::string script = ReadFile(cd.path() / "out" / ("HRSYS" + state.platformCode + ".LWS"));
        EXPECT_NE(script.find("\r\n" + c.expectedLine + "\r\n"), std::string::npos);
    }
    // The output folder is never written into the script.
    CreateScriptsInput input = Input({"AA-ENG"});
    input.outputDirText = (cd.path() / "out;'\"").string();
    fs::create_directories(input.outputDirText);
    EXPECT_EQ(Run(input).result, CreateScriptsResult::Written);
}
#endif

// The data folder stands in every "set input" line but is no field: the
// refusal names it and selects nothing.
TEST_F(CreateScriptsTest, RefusesADataFolderThatWouldBreakTheInputLines) {
    // The folder is not created, so the refusal can only be about the characters of its path.
    state.dataDir = (cd.path() / "da;ta").string();
    const CreateScriptsOutcome outcome = Run(Input({"AA-ENG"}));
    EXPECT_EQ(outcome.result, CreateScriptsResult::FieldRefused);
    EXPECT_EQ(outcome.fieldToSelect, ScriptField::None);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(Lines(host.messages[0].text),
              "The folder of the data files holds a semicolon, which would end a statement of the setup script.\n"
              "Put the data files and input scripts in a folder whose name has none and try again.");
    EXPECT_TRUE(fs::is_empty(cd.path() / "out"));
}

// The folders stand in the script's paths, unquoted to the end of their
// statement: a blank would cut the path short. The log folder is selected;
// the data folder is no field. A relative log folder counts with the current
// folder it is read from.
TEST_F(CreateScriptsTest, RefusesAFolderOfTheScriptsPathsThatHoldsABlank) {
    const std::string logText =
        "The Directory for Generated Log Files field holds a blank, which would cut short the path in a "
        "statement "
        "of the setup script.\nChoose a folder whose path has no blank and try again.";
    struct Case {
        const char* name;
        const char* logDir;  // below the CD's folder, or as typed when it begins with '.'
        const char* dataDir;
        const char* currentFolder;
        ScriptField field;
        std::string text;
    };
    const Case cases[] = {
        {"log folder", "log files", "data", "/", ScriptField::LogDir, logText},
#ifndef _WIN32
        // On Windows the script keeps a relative folder as typed.
        {"relative log folder in a folder with a blank", ".", "data", "/home/dba/my logs",
         ScriptField::LogDir, logText},
#endif
        {"data folder", "log", "da ta", "/", ScriptField::None,
         "The folder of the data files holds a blank, which would cut short the path in a statement of the "
         "setup script.\nPut the data files and input scripts in a folder whose name has none and try "
         "again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingUiHost{};
        CreateScriptsInput input = Input({"AA-ENG"});
        input.logDirText = c.logDir[0] == '.' ? std::string(c.logDir) : (cd.path() / c.logDir).string();
        if (c.logDir[0] != '.') fs::create_directories(input.logDirText);
        state.dataDir = (cd.path() / c.dataDir).string();
        options.currentFolder = [&c] { return std::string(c.currentFolder); };
        const CreateScriptsOutcome outcome = Run(input);
        EXPECT_EQ(outcome.result, CreateScriptsResult::FieldRefused);
        EXPECT_EQ(outcome.fieldToSelect, c.field);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].title, kProgramTitle);
        EXPECT_EQ(Lines(host.messages[0].text), c.text);
        EXPECT_TRUE(fs::is_empty(cd.path() / "out"));
    }
    // The output folder is not in the script: a blank there is taken.
    CreateScriptsInput input = Input({"AA-ENG"});
    input.outputDirText = (cd.path() / "out put").string();
    fs::create_directories(input.outputDirText);
    state.dataDir = (cd.path() / "data").string();
    options.currentFolder = [] { return std::string("/"); };
    host = RecordingUiHost{};
    EXPECT_EQ(Run(input).result, CreateScriptsResult::Written);
}

#ifndef _WIN32
// POSIX only: on Windows the script keeps a relative folder as typed.
// A loader started in another folder must find the log folder: a relative
// one is written from the root, read from the current folder.
TEST_F(CreateScriptsTest, WritesARelativeLogFolderFromTheRoot) {
    const std::string log = (cd.path() / "log").string();
    options.currentFolder = [&log] { return log; };
    CreateScriptsInput input = Input({"AA-ENG"});
    for (const char* relative : {".", "./"}) {
        SCOPED_TRACE(relative);
        input.logDirText = relative;
        ASSERT_EQ(Run(input).result, CreateScriptsResult::Written);
        const std::string script = ReadFile(cd.path() / "out" / "HRSYSDB2.LWS");
        EXPECT_NE(script.find("\r\nset log " + log + "/hrengs1.log;\r\n"), std::string::npos);
        EXPECT_NE(script.find("\r\nset log " + log + "/grant.log;\r\n"), std::string::npos);
    }
}
#endif

// Where the file system tells case apart, the loader opens each data file by
// the name the data folder holds; a name it lacks stays as formed, in lower
// case, and a merged file is named as the merge program will write it.
TEST_F(CreateScriptsTest, NamesEachDataFileAsTheDataFolderHoldsIt) {
    state.dbKindSuffix = "dmo";
    // hrengs1: both cases are there, the exact name wins; hrengd1: none.
    for (const char* name :
         {"hrengs1.db", "HRENGS1.DB", "AAENGS1.DB", "AaEngS2.Db", "aaengd1.db", "hrengs.db"}) {
        cd.Write(std::string("data/") + name, "x");
    }
    struct Case {
        const char* name;
        const PathStyle* style;
        bool merge;
        std::vector<std::string> inputs;
    };
    const Case cases[] = {
        {"as the folder holds them",
         &PathStyle::Posix(),
         false,
         {"hrengs1.db", "hrengd1.db", "AAENGS1.DB", "AaEngS2.Db", "aaengd1.db", "aaengd2.db"}},
        {"the merged files", &PathStyle::Posix(), true, {"HRENGS.DB", "HRENGD.DB"}},
        {"a file system that ignores case",
         &PathStyle::Windows(),
         false,
         {"hrengs1.db", "hrengd1.db", "aaengs1.db", "aaengs2.db", "aaengd1.db", "aaengd2.db"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.style = c.style;
        const ProductCodeFile codes = ProductCodeFile::Load(state.setupDir).value();
        std::vector<std::string> workList = BuildWorkList(state, codes, {"AA-ENG"});
        if (c.merge) workList = {workList.front()};
        ScriptWriteRequest request{
            workList, c.merge, {(cd.path() / "out").string(), "/log/"}, Input({}).params, true};
        const ScriptWriteResult result = WriteSetupScript(state, codes, request, options);
        ASSERT_FALSE(result.failure) << result.failure->error.text;
        std::vector<std::string> inputs;
        const std::string script = ReadFile(cd.path() / "out" / result.scriptName);
        const std::string prefix = "\r\nset input " + state.dataDir + c.style->separator;
        for (std::size_t at = script.find(prefix); at != std::string::npos;
             at = script.find(prefix, at + 1)) {
            const std::size_t from = at + prefix.size();
            inputs.push_back(script.substr(from, script.find(";\r\n", from) - from));
        }
        EXPECT_EQ(inputs, c.inputs);
    }
}

TEST_F(CreateScriptsTest, AMissingInputScriptStopsWithBothFilesNamedAndLeavesThePreviousScript) {
    ASSERT_EQ(Run(Input({"AA-ENG"})).result, CreateScriptsResult::Written);
    const fs::path output = cd.path() / "out" / "HRSYSDB2.LWS";
    const std::string previous = ReadFile(output);
    host = RecordingUiHost{};
    run = ScriptRunState{};

    // HR-ENG and AA-ENG have input scripts; BB-ENG, the third element, has none.
    const CreateScriptsOutcome outcome = Run(Input({"AA-ENG", "BB-ENG"}));
    ASSERT_EQ(outcome.result, CreateScriptsResult::FileError);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, kProgramTitle);
    EXPECT_EQ(Lines(host.messages[0].text),
              "Create Scripts File Error : 2\nNo such file or directory\nInput file :  " +
                  (cd.path() / "scripts" / "BBENGS.LWS").string() + "\nOutput file: " + output.string() +
                  "\n\nVerify that Input file and Output file directory exists.");
    // What was written of the new script is gone with its temporary file.
    EXPECT_EQ(ReadFile(output), previous);
    EXPECT_EQ(Listing(cd.path() / "out"), std::vector<std::string>{"HRSYSDB2.LWS"});
    EXPECT_EQ(run.lastScriptName, "");
    EXPECT_EQ(state.dbKindSuffix, "sys");
    EXPECT_FALSE(host.busy);
}

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
// An input script that is no regular file is refused at once: a FIFO would
// otherwise stall the command and a device would never end.
TEST_F(CreateScriptsTest, AnInputScriptThatIsNoRegularFileIsRefusedWithoutWaiting) {
    const fs::path input = cd.path() / "scripts" / "HRENGS.LWS";
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link to /dev/zero");
        host = RecordingUiHost{};
        fs::remove(input);
        if (fifo) {
            ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
        } else {
            fs::create_symlink("/dev/zero", input);
        }
        ASSERT_EQ(Run(Input({"AA-ENG"})).result, CreateScriptsResult::FileError);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(Lines(host.messages[0].text),
                  "Create Scripts File Error : 22\nNot a regular file\nInput file :  " + input.string() +
                      "\nOutput file: \n\nVerify that Input file and Output file directory exists.");
        EXPECT_TRUE(fs::is_empty(cd.path() / "out"));
    }
}
#endif

TEST_F(CreateScriptsTest, ASecondRunReplacesTheFirst) {
    ASSERT_EQ(Run(Input({"AA-ENG"})).result, CreateScriptsResult::Written);
    const fs::path output = cd.path() / "out" / "HRSYSDB2.LWS";
    const auto firstSize = fs::file_size(output);
    fs::resize_file(output, firstSize * 3);  // a longer stale copy must not leave a tail behind
    ASSERT_EQ(Run(Input({"AA-ENG"})).result, CreateScriptsResult::Written);
    EXPECT_EQ(fs::file_size(output), firstSize);
}

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST_F(CreateScriptsTest, DemoKindReadsTheDemoInputScriptsWhateverTheirCase) {
    state.dbKindSuffix = "dmo";
    ASSERT_EQ(Run(Input({"AA-ENG"})).result, CreateScriptsResult::Written);
    const std::string script = ReadFile(cd.path() / "out" / "HRDMODB2.LWS");
    // Base product HR on Demo: s1, d1; application AA: s1, s2, d1, d2.
    for (const char* stem : {"hrengs1", "hrengd1", "aaengs1", "aaengs2", "aaengd1", "aaengd2"}) {
        EXPECT_NE(script.find(std::string("set input ") + state.dataDir + "/" + stem + ".db;"), std::string::npos)
            << stem;
    }
    EXPECT_EQ(state.dbKindSuffix, "dmo");
    EXPECT_EQ(state.productLineKind, 4);
}
#endif

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST_F(CreateScriptsTest, WithMergeTheSummaryWaitsAndThePointerStaysBusy) {
    CreateScriptsInput input = Input({"AA-ENG"});
    input.mergeChecked = true;
    const CreateScriptsOutcome outcome = Run(input);
    ASSERT_EQ(outcome.result, CreateScriptsResult::WrittenMerging);
    EXPECT_EQ(merge.starts, 1);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.busy);
    EXPECT_TRUE(run.mergeActive);
    EXPECT_EQ(run.lastScriptName, "HRSYSDB2.LWS");
    // The reduced list's element uses the base product and a plain import block;
    // its merged file is named as the merge program is told to write it.
    const std::string script = ReadFile(cd.path() / "out" / "HRSYSDB2.LWS");
    EXPECT_NE(script.find("set input " + state.dataDir + "/HRENGS.DB;\r\n"), std::string::npos);
    EXPECT_EQ(script.find("set insert_data_once"), std::string::npos);

    merge.succeed = false;
    fs::remove(cd.path() / "out" / "HRSYSDB2.LWS");
    EXPECT_EQ(Run(input).result, CreateScriptsResult::MergeEnded);
    EXPECT_FALSE(fs::exists(cd.path() / "out" / "HRSYSDB2.LWS"));
}
#endif

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST_F(CreateScriptsTest, AWriteFailureIsReportedWithTheSystemsErrorAndLeavesThePreviousScript) {
    const fs::path output = cd.path() / "out" / "HRSYSDB2.LWS";
    testing::WriteFile(output, "the previous setup script\r\n");
    // A file size limit makes the writes fail part way; run it in a child so
    // the limit does not touch the test process.
    const testing::ChildOutcome child = testing::RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200, 200};
        setrlimit(RLIMIT_FSIZE, &limit);
        const CreateScriptsOutcome outcome = Run(Input({"AA-ENG"}));
        const bool reported = outcome.result == CreateScriptsResult::FileError && host.messages.size() == 1 &&
                              host.messages[0].text.find("Create Scripts File Error : 27\rFile too large") == 0 &&
                              host.messages[0].text.find("\rOutput file: " + output.string() + "\r") !=
                                  std::string::npos;
        if (reported && run.lastScriptName.empty()) return std::string();
        return host.messages.empty() ? std::string("no message") : host.messages.back().text;
    });
    ASSERT_TRUE(child.returned());
    EXPECT_EQ(child.report, "");
    EXPECT_EQ(ReadFile(output), "the previous setup script\r\n");
    EXPECT_EQ(Listing(cd.path() / "out"), std::vector<std::string>{"HRSYSDB2.LWS"});
}
#endif

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
// The script holds the access password in clear.
TEST_F(CreateScriptsTest, TheSetupScriptIsTheOwnersAloneWhateverTheUmask) {
    for (const mode_t mask : {mode_t{0000}, mode_t{0022}}) {
        const mode_t previous = umask(mask);
        const CreateScriptsResult result = Run(Input({"AA-ENG"})).result;
        umask(previous);
        ASSERT_EQ(result, CreateScriptsResult::Written);
        EXPECT_EQ(fs::status(cd.path() / "out" / "HRSYSDB2.LWS").permissions(), fs::perms(0600)) << mask;
    }
}
#endif

TEST(WorkList, OrdersByLanguageWithTheBaseProductInFrontOfEachGroup) {
    struct Case {
        std::vector<std::string> list;
        std::vector<std::string> ordered;
        std::vector<std::string> workList;
    };
    const Case cases[] = {
        {{"AA-ENG", "AA-FRA", "BB-ENG", "CC-ENG"},
         {"AA-ENG", "BB-ENG", "CC-ENG", "AA-FRA"},
         {"BA-ENG", "AA-ENG", "BB-ENG", "CC-ENG", "BA-FRA", "AA-FRA"}},
        {{"AA-FRA", "AA-GER", "BB-ENG"},
         {"BB-ENG", "AA-FRA", "AA-GER"},
         {"BA-ENG", "BB-ENG", "BA-FRA", "AA-FRA", "BA-GER", "AA-GER"}},
        {{"AA-ENG", "BB-ENG", "CC-FRA"}, {"BB-ENG", "AA-ENG", "CC-FRA"}, {"BA-ENG", "BB-ENG", "AA-ENG", "BA-FRA", "CC-FRA"}},
        {{"AA-ENG", "BB-ENG"}, {"AA-ENG", "BB-ENG"}, {"BA-ENG", "AA-ENG", "BB-ENG"}},
        {{"AA-ENG"}, {"AA-ENG"}, {"BA-ENG", "AA-ENG"}},
        {{"AA-GER", "BB-FRA", "CC-CFR"}, {"CC-CFR", "BB-FRA", "AA-GER"},
         {"BA-CFR", "CC-CFR", "BA-FRA", "BB-FRA", "BA-GER", "AA-GER"}},
        // Later elements join the base product's groups whatever their own product.
        {{"AA-ENG", "ZZ-ENG"}, {"AA-ENG", "ZZ-ENG"}, {"BA-ENG", "AA-ENG", "ZZ-ENG"}},
        // A first element without base product is written alone.
        {{"ZZ-ENG", "AA-ENG"}, {"ZZ-ENG", "AA-ENG"}, {"ZZ-ENG"}},
        {{"AA-FRA", "ZZ-ENG"}, {"ZZ-ENG", "AA-FRA"}, {"ZZ-ENG"}},
    };
    TempDir dir;
    dir.Write("dbcodes.inf", "[dbcodes]\nAA=A,BA\nBB=B,BA\nCC=C,BA\nBA=Base,BA\n");
    for (const Case& c : cases) {
        SetupState state;
        state.setupDir = dir.path().string();
        const ProductCodeFile codes = ProductCodeFile::Load(state.setupDir).value();
        std::vector<std::string> ordered = c.list;
        OrderByLanguage(ordered);
        EXPECT_EQ(ordered, c.ordered);
        EXPECT_EQ(BuildWorkList(state, codes, c.list), c.workList);
        EXPECT_EQ(state.scriptFileList, c.ordered);
        EXPECT_EQ(state.catalogCount, static_cast<int>(c.list.size()));
    }
}

}  // namespace
}  // namespace schemagen
