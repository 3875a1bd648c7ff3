// End to end: the built schemagen in the response-file mode, on copies of the
// sample CD, checked by its whole setup script, its two output streams and its
// exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/app/ResponseModeFixture.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::ReadFile;
using testing::ReadmeBlock;
using testing::ReplaceAll;
using testing::ResponseModeFixture;

class ResponseModeTest : public ::testing::Test, public ResponseModeFixture {
protected:
    // A [Setup] section writing into the fixture's output folder, then the rest.
    std::string Setup(const std::string& lines) const {
        return "[Setup]\nOutputDir=" + Out().string() + "\n" + lines;
    }
};

TEST_F(ResponseModeTest, TheSampleResponseFileWritesTheOracleDemoScript) {
    const std::string rsp = (Cd() / "setup/oracle-demo.rsp").string();
    const ProgramResult run = RunOnCd({"--response", rsp, "--password-stdin"}, "Demo-Pass\n");

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Summary((Cd() / "scripts").string(), "HRDMOORA.LWS"));
    // The password field turns what is typed to upper case on Oracle; nothing prints it.
    ExpectGolden(Cd() / "scripts/HRDMOORA.LWS", "sample-oracle-demo.LWS");
    EXPECT_EQ(run.out.find("Demo-Pass"), std::string::npos);
    EXPECT_EQ(run.err.find("Demo-Pass"), std::string::npos);
    EXPECT_EQ(WrittenFiles(), std::vector<std::string>{"cd/scripts/HRDMOORA.LWS"});
}

// One run per platform: the response file answers the platform choice dialog
// (or the installed tool set names the platform), and the parameters are typed
// through each field's key filter.
struct PlatformCase {
    const char* dbType;
    std::optional<const char*> toolSetDbName;  // set: the registry names the platform, no Platform key
    const char* setup;                         // more [Setup] lines
    const char* parameters;                    // the [Parameters] section's lines
    const char* script;                        // the setup script's name
    const char* golden;
};

const PlatformCase kPlatforms[] = {
    {"SQLBASE", std::nullopt, "Kind=System\nApplications=PY-ENG\n",
     "AccessId=sysadm\nAccessPassword=sysadm\n", "HRSYSSBS.LWS", "platform-sqlbase.LWS"},
    // The owner differs from the access ID; an empty value empties its field.
    {"DB2", std::nullopt, "Kind=System\nApplications=GL-ENG\n",
     "DatabaseName=fsdb\nTableOwner=owner1\nConnectId=ztuser\nTablespaceStorageGroup=spc1\n"
     "IndexStorageGroup=\n",
     "FSSYSDB2.LWS", "platform-db2.LWS"},
    // A stand-alone application: one pass, the whole data file.
    {"ORACLE", std::nullopt, "Kind=System\nApplications=AU-ENG\n", "", "AUSYSORA.LWS", "platform-oracle.LWS"},
    // Case-sensitive: the access ID keeps its case; the connect ID gets the grants.
    {"INFORMIX", std::nullopt, "Kind=System\nApplications=PY-ENG\n",
     "AccessId=informix\nConnectId=ztconnect\n", "HRSYSINF.LWS", "platform-informix.LWS"},
    {"DB2UNIX", std::nullopt, "Kind=Demo\nApplications=FK-ENG\n", "ConnectId=\n", "FKDMODBX.LWS",
     "platform-db2unix.LWS"},
    {"SYBASE", std::nullopt, "Kind=System\nApplications=BN-FRA,BN-ENG\n",
     "DatabaseName=hrsys\nAccessId=sa_user\n", "HRSYSSYB.LWS", "platform-sybase.LWS"},
    {"MICROSFT", std::nullopt, "Kind=Demo\nApplications=GL-FRA\n", "", "FSDMOMSS.LWS",
     "platform-microsoft.LWS"},
    // The database name is copied into the access ID and password as it is
    // typed; without a connect ID the grants go to the access ID.
    {"DB2400", std::nullopt, "Kind=System\nApplications=PY-ENG\n", "DatabaseName=hrlib\nConnectId=\n",
     "HRSYSDB4.LWS", "platform-db2400.LWS"},
    // The tool set names the platform and its database: no dialog, and Add
    // gives the entry the tool set's database name.
    {"DB2MDI", "ZTDB", "Kind=System\nApplications=PY-ENG\n", "AccessId=OWNER\nTableOwner=OWNER\n",
     "HRSYSDBM.LWS", "platform-db2mdi.LWS"},
    {"DB2ODBC", std::nullopt, "Kind=Demo\nApplications=BN-ENG\n", "", "HRDMODBO.LWS", "platform-db2odbc.LWS"},
};

TEST_F(ResponseModeTest, WritesTheWholeSetupScriptOnEveryPlatform) {
    for (const PlatformCase& c : kPlatforms) {
        SCOPED_TRACE(c.dbType);
        ResponseModeFixture f;
        // No merge program on this CD: the merge option is cleared.
        std::string rsp = "[Setup]\nOutputDir=" + f.Out().string() + "\nMergeDbFiles=0\n";
        if (c.toolSetDbName) {
            f.InstallToolSet(c.dbType, *c.toolSetDbName);
        } else {
            rsp += std::string("Platform=") + c.dbType + "\n";
        }
        rsp += std::string(c.setup) + "[Parameters]\n" + c.parameters;

        const ProgramResult run = f.RunResponse(rsp);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, Summary(f.Out().string(), c.script));
        f.ExpectGolden(f.Out() / c.script, c.golden);
        EXPECT_EQ(f.WrittenFiles(), std::vector<std::string>{std::string("out/") + c.script});
    }
}

TEST_F(ResponseModeTest, APasswordFromStandardInputIsTypedButNeverShown) {
    const ProgramResult run = RunResponse(Setup("Platform=SYBASE\nApplications=PY-ENG\nMergeDbFiles=0\n"),
                                          {"--password-stdin"}, "s3cret Pa;ss\r\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.find("s3cret"), std::string::npos);
    // Sybase keeps the case; the line end is not part of the password.
    const std::string script = ReadFile(Out() / "HRDMOSYB.LWS");
    EXPECT_NE(script.find("ACCESSPSWD = 's3cret Pa;ss', OPERPSWD"), std::string::npos) << script;
}

TEST_F(ResponseModeTest, MergesTheDataFilesAndWaitsForTheMergeProgram) {
    PlaceMergeProgram();
    env["ZTDFM_DELAY_MS"] = "300";
    const ProgramResult run =
        RunResponse(Setup("Platform=ORACLE\nKind=Demo\nApplications=PY-FRA,PY-ENG\nMergeDbFiles=1\n"));

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err,
                ::testing::MatchesRegex("schemagen: waiting for the DB Merger to report the end of the "
                                        "merge \\(at most 600 seconds, --merge-timeout\\)\n"
                                        "schemagen: the wait for the DB Merger ended after [0-9]+ "
                                        "seconds?\n"));
    EXPECT_EQ(run.out, Summary(Out().string(), "HRDMOORA.LWS"));
    ExpectGolden(Out() / "HRDMOORA.LWS", "merge-oracle-demo.LWS");
    // The stand-in joined the sources of each language and kind.
    EXPECT_EQ(ReadFile(Cd() / "data/HRFRAD.DB"), ReadFile(Cd() / "data/HRFRAD1.DB") +
                                                     ReadFile(Cd() / "data/PYFRAD1.DB") +
                                                     ReadFile(Cd() / "data/PYFRAD2.DB"));
    EXPECT_NE(ReadFile(Temp() / "dbmerge.log").find("The merge is complete"), std::string::npos);
}

TEST_F(ResponseModeTest, AMergeThatNeverCompletesEndsAtTheTimeLimit) {
    PlaceMergeProgram();
    env["ZTDFM_NEVER_COMPLETE"] = "1";
    const ProgramResult run = RunResponse(Setup("Platform=ORACLE\nApplications=PY-ENG\nMergeDbFiles=1\n"),
                                          {"--merge-timeout", "1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        run.err,
        "schemagen: waiting for the DB Merger to report the end of the merge (at most 1 second, "
        "--merge-timeout)\n"
        "schemagen: the DB Merger did not report the end of the merge within 1 second; the setup script "
        "HRDMOORA.LWS is written, but its merged data files may be incomplete. See the merge log " +
            Temp().string() + "/dbmerge.log, and give the merge more time with --merge-timeout <seconds>\n");
    EXPECT_TRUE(fs::exists(Out() / "HRDMOORA.LWS"));
}

TEST_F(ResponseModeTest, AMergeProgramThatCannotStartEndsTheRunWithItsMessage) {
    // No merge program on this CD: the script is written, the message ends the run.
    const ProgramResult run = RunResponse(Setup("Platform=ORACLE\nApplications=PY-ENG\nMergeDbFiles=1\n"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("Zentrik Database Setup: Error : 1001\nStarting DB Merger\n", 0), 0u) << run.err;
    EXPECT_TRUE(fs::exists(Out() / "HRDMOORA.LWS"));
}

// A message box other than the summary ends the run with status 1; nothing is written.
struct MessageCase {
    const char* name;
    std::string rsp;
    std::string err;
};

TEST_F(ResponseModeTest, AMessageBoxEndsTheRunOnStandardError) {
    const std::string standAlone =
        "Zentrik Database Setup: FKDMO/AUSYS is a standalone Framekit Database and can only be installed as "
        "a "
        "separate instance from other Zentrik Applications.\n\n";
    const std::string missing = (root.path() / "missing").string();
    const MessageCase cases[] = {
        {"stand-alone after another application", Setup("Platform=ORACLE\nApplications=PY-ENG,FK-ENG\n"),
         standAlone +
             "Please Remove all other Applications before attempting to create a FKDMO or AUSYS script.\n"},
        {"stand-alone after AU", Setup("Platform=ORACLE\nApplications=AU-ENG,FK-ENG\n"),
         standAlone +
             "Please Remove all other Applications before attempting to create a FKDMO or AUSYS script.\n"},
        {"another application after a stand-alone one",
         Setup("Platform=ORACLE\nApplications=FK-ENG,PY-ENG\n"),
         standAlone +
             "Please Remove FKDMO or AUSYS before attempting to create other Application scripts.\n"},
        {"missing output folder",
         "[Setup]\nPlatform=ORACLE\nApplications=PY-ENG\nOutputDir=" + missing + "\n",
         "Directory Error: Directory for Output Scripts\n" + missing +
             "\ndoes not exist.\nPlease correct and try again.\n"},
        {"missing log folder", Setup("Platform=ORACLE\nApplications=PY-ENG\nLogDir=" + missing + "\n"),
         "Directory Error: Directory for Generated Log Files\n" + missing +
             "\ndoes not exist.\nPlease correct and try again.\n"},
        {"emptied output folder", "[Setup]\nPlatform=ORACLE\nApplications=PY-ENG\nOutputDir=\n",
         "Directory Error: Directory for Output Scripts\n\ndoes not exist.\nPlease correct and try again.\n"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult run = RunResponse(c.rsp);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(WrittenFiles(), std::vector<std::string>{});
    }
}

TEST_F(ResponseModeTest, AStartUpFailureShowsItsMessage) {
    secondArgument.reset();
    const ProgramResult run = RunResponse(Setup("Platform=ORACLE\nApplications=PY-ENG\n"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Zentrik Database Setup: Load Error\nMissing required command line parameter.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(WrittenFiles(), std::vector<std::string>{});
}

// None of TEMP, temp, TMP, tmp and TMPDIR set, as in many desktop sessions:
// the run goes on with /tmp, also as the log folder.
TEST_F(ResponseModeTest, WithoutATemporaryFolderVariableTheRunTakesTmp) {
    env.erase("TEMP");
    const ProgramResult run = RunResponse(Setup("Platform=ORACLE\nApplications=PY-ENG\nMergeDbFiles=0\n"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string script = ReadFile(Out() / "HRDMOORA.LWS");
    EXPECT_NE(script.find("set log /tmp/pyengd1.log;"), std::string::npos) << script;
    EXPECT_EQ(WrittenFiles(), std::vector<std::string>{"out/HRDMOORA.LWS"});
}

// An unusable response file: status 2, one line naming the file, the line and
// what is wrong, and nothing written.
struct RefusalCase {
    const char* name;
    std::string rsp;
    std::string line;  // after "<file>:"
};

TEST_F(ResponseModeTest, RefusesAnUnusableResponseFileInOneLine) {
    const RefusalCase cases[] = {
        {"mistyped key", "[Setup]\nPlatform=ORACLE\nAplications=PY-ENG\n",
         "3: unknown key Aplications in [Setup]; did you mean Applications?"},
        {"mistyped parameter",
         "[Setup]\nPlatform=ORACLE\nApplications=PY-ENG\n[Parameters]\nDatabseName=HR\n",
         "5: unknown key DatabseName in [Parameters]; did you mean DatabaseName?"},
        {"unknown section", "[Setpu]\nPlatform=ORACLE\n", "1: unknown section [Setpu]; did you mean Setup?"},
        {"bad kind", "[Setup]\nPlatform=ORACLE\nKind=Large\nApplications=PY-ENG\n",
         "3: Kind Large is neither Demo nor System"},
        {"bad platform", "[Setup]\nPlatform=ORACEL\nApplications=PY-ENG\n",
         "2: Platform ORACEL is not a DBType value; use one of SQLBASE, DB2, ORACLE, INFORMIX, DB2UNIX, "
         "SYBASE, "
         "MICROSFT, DB2400, DB2MDI, DB2ODBC"},
        {"bad merge value", "[Setup]\nPlatform=ORACLE\nApplications=PY-ENG\nMergeDbFiles=yes\n",
         "4: MergeDbFiles yes is neither 0 nor 1"},
        {"not an application entry", "[Setup]\nPlatform=ORACLE\nApplications=PY-ENG,,PY-FRA\n",
         "3: Applications: '' is not an application entry such as HR-ENG (or * for all)"},
        {"application not in the catalog", "[Setup]\nPlatform=ORACLE\nApplications=PY-ENG,ZZ-ENG\n",
         "3: Applications: ZZ-ENG is not in the applications list (Kind=Demo); available: AU-ENG, BN-ENG, "
         "BN-FRA, FK-ENG, GL-ENG, GL-FRA, PY-FRA"},
        {"base product, never listed", "[Setup]\nKind=System\nPlatform=DB2\nApplications=HR-ENG\n",
         "4: Applications: HR-ENG is not in the applications list (Kind=System); available: AU-ENG, BN-ENG, "
         "BN-FRA, FK-ENG, GL-ENG, GL-FRA, PY-ENG, PY-FRA"},
        {"application named twice", "[Setup]\nPlatform=ORACLE\nApplications=PY-ENG,PY-FRA,PY-ENG\n",
         "3: Applications names PY-ENG twice"},
        {"no applications", "[Setup]\nPlatform=ORACLE\n",
         " [Setup] names no Applications: list the applications to add (Applications=HR-ENG,PY-FRA) or give "
         "* "
         "for all"},
        {"no platform", "[Setup]\nApplications=PY-ENG\n",
         " the installed tool set names no platform, so the window asks for one: add Platform=<DBType> to "
         "[Setup], one of SQLBASE, DB2, ORACLE, INFORMIX, DB2UNIX, SYBASE, MICROSFT, DB2400, DB2MDI, "
         "DB2ODBC"},
        {"a tab in a value",
         "[Setup]\nPlatform=ORACLE\nApplications=PY-ENG\n[Parameters]\nAccessId=SYS\tADM\n",
         "5: AccessId holds a control character (code 9), which cannot be typed into a field"},
        {"a field the platform does not show",
         "[Setup]\nPlatform=ORACLE\nApplications=PY-ENG\n[Parameters]\n"
         "TableOwner=OWNER\n",
         "5: TableOwner: the window for Oracle has no Table Owner field; leave the key out"},
        {"a merge without a base product", "[Setup]\nPlatform=ORACLE\nApplications=FK-ENG\nMergeDbFiles=1\n",
         "4: MergeDbFiles=1, but Merge DB Files is disabled: the last application added has no base product "
         "to "
         "merge with; set MergeDbFiles=0 or leave it out"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rsp = Response(c.rsp);
        const ProgramResult run = RunOnCd({"--response", rsp});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, rsp + ":" + c.line + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(WrittenFiles(), std::vector<std::string>{});
    }
}

TEST_F(ResponseModeTest, RefusesAPlatformOtherThanTheInstalledToolSets) {
    InstallToolSet("SYBASE");
    const std::string rsp = Response(Setup("Platform=ORACLE\nApplications=PY-ENG\n"));
    const ProgramResult run = RunOnCd({"--response", rsp});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              rsp +
                  ":3: Platform ORACLE differs from the DBType of the installed tool set (SYBASE, "
                  "HKEY_CURRENT_USER\\Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS), which the window "
                  "takes; remove Platform or correct it\n");
    EXPECT_EQ(WrittenFiles(), std::vector<std::string>{});
}

TEST_F(ResponseModeTest, RefusesAnAccessPasswordGivenTwiceOrMissingOnStandardInput) {
    const std::string rsp =
        Response(Setup("Platform=ORACLE\nApplications=PY-ENG\n[Parameters]\nAccessPassword=x\n"));
    const ProgramResult twice = RunOnCd({"--response", rsp, "--password-stdin"}, "secret\n");
    EXPECT_EQ(twice.status, 2);
    EXPECT_EQ(twice.err,
              rsp + ":6: AccessPassword is given here and with --password-stdin; leave it out of the file\n");

    const ProgramResult none =
        RunResponse(Setup("Platform=ORACLE\nApplications=PY-ENG\n"), {"--password-stdin"}, "");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "schemagen: --password-stdin: standard input ended before the password line\n");
    EXPECT_EQ(WrittenFiles(), std::vector<std::string>{});
}

TEST_F(ResponseModeTest, AddAllAddsEveryApplicationButTheStandAloneOnes) {
    const ProgramResult run =
        RunResponse(Setup("Platform=ORACLE\nKind=System\nApplications=*\nMergeDbFiles=0\n"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Summary(Out().string(), "HRSYSORA.LWS"));
    ExpectGolden(Out() / "HRSYSORA.LWS", "addall-oracle-system.LWS");
}

// The README's example is a response file that works, folders aside.
TEST_F(ResponseModeTest, TheReadmesExampleIsAWorkingResponseFile) {
    std::string rsp = ReadmeBlock("## Response-file mode", "```ini\n");
    ASSERT_FALSE(rsp.empty());
    for (const char* key : {"OutputDir=", "LogDir="}) {
        const std::size_t at = rsp.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        const std::size_t lineEnd = rsp.find('\n', at);
        rsp.replace(at, lineEnd - at, key + (key[0] == 'O' ? Out() : Temp()).string());
    }

    const ProgramResult run = RunResponse(rsp, {"--password-stdin"}, "pw\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Summary(Out().string(), "HRSYSDB2.LWS"));
    EXPECT_EQ(WrittenFiles(), std::vector<std::string>{"out/HRSYSDB2.LWS"});
}

// The README's excerpt of a setup script is what the sample's response file
// writes: every line shown, in its place, each "[... N lines: ...]" standing
// for N lines, up to the last; its folders and creation time aside.
TEST_F(ResponseModeTest, TheReadmesScriptExcerptIsWhatTheSampleWrites) {
    const std::string excerpt = ReadmeBlock("## What schemagen writes", "```text\n");
    ASSERT_FALSE(excerpt.empty());

    const ProgramResult run =
        RunOnCd({"--response", (Cd() / "setup/oracle-demo.rsp").string(), "--password-stdin"}, "secret1\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // The folders as the README's run had them.
    std::string script = ReadFile(Cd() / "scripts/HRDMOORA.LWS");
    for (const auto& [folder, shown] : {std::pair{Cd().string(), std::string("/tmp/demo/build/sample-cd")},
                                        std::pair{Temp().string(), std::string("/tmp")}}) {
        script = ReplaceAll(std::move(script), folder, shown);
    }
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < script.size();) {
        const std::size_t lineEnd = script.find("\r\n", from);
        ASSERT_NE(lineEnd, std::string::npos) << "a line without CR LF";
        lines.push_back(script.substr(from, lineEnd - from));
        from = lineEnd + 2;
    }

    std::size_t next = 0;  // the script's line the excerpt has reached
    std::size_t from = 0;
    while (from < excerpt.size()) {
        const std::size_t lineEnd = excerpt.find('\n', from);
        const std::string shown = excerpt.substr(from, lineEnd - from);
        from = lineEnd + 1;
        SCOPED_TRACE("README: " + shown);
        if (shown.starts_with("[... ")) {
            next += std::stoul(shown.substr(5));
            continue;
        }
        ASSERT_LT(next, lines.size());
        if (shown.starts_with("REM - Created by SCHEMAGEN 7.00.17   ")) {
            EXPECT_TRUE(lines[next].starts_with("REM - Created by SCHEMAGEN 7.00.17   ")) << lines[next];
        } else {
            EXPECT_EQ(lines[next], shown);
        }
        ++next;
    }
    EXPECT_EQ(next, lines.size()) << "the excerpt ends before the script";
}

}  // namespace
}  // namespace schemagen
