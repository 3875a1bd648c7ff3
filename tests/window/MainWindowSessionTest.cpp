#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "setup/window/frmDbPrompt.h"
#include "tests/support/MainWindowFixture.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::Lines;
using testing::MainWindowFixture;
using testing::ReadFile;

// The lines of a setup script, with the date and time of the header left out.
[[maybe_unused]] std::vector<std::string> ScriptLines(const fs::path& path) {
    const std::string text = ReadFile(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF in " << path;
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (lines.size() > 1 && lines[1].starts_with("REM - Created by SCHEMAGEN 7.00.17   ")) {
        lines[1] = "REM - Created by SCHEMAGEN 7.00.17   <date>";
    }
    return lines;
}

// Compares line by line, so a failure names the first line that differs.
[[maybe_unused]] void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        ASSERT_EQ(actual[i], expected[i]) << "line " << i + 1;
    }
    EXPECT_EQ(actual.size(), expected.size());
}

[[maybe_unused]] std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Whole sessions, from start-up to a written setup script, as a person clicks.
class MainWindowSessionTest : public ::testing::Test, public MainWindowFixture {
protected:
    void SetUp() override {
        cd.Write("cd/setup/dbcodes.inf", "[dbcodes]\nHR=Base,HR\nAA=Sample,HR\nFK=Framekit\n");
        AddDataFiles(kDataFiles);
        const std::string base = "set insert_data_once HR1;\r\nload HR1;\r\nimport *;\r\n"
                                 "set insert_data_once HR2;\r\nload HR2;\r\nimport *;\r\n";
        cd.Write("cd/scripts/HRENGD.LWS", base);
        cd.Write("cd/scripts/HRENGS.LWS", base);
        std::string app;
        for (int block = 1; block <= 4; ++block) {
            app += "set insert_data_once AA" + std::to_string(block) + ";\r\nload AA" + std::to_string(block) +
                   ";\r\nimport *;\r\n";
        }
        cd.Write("cd/scripts/AAENGD.LWS", app);
        cd.Write("cd/scripts/AAENGS.LWS", app);
        cd.Write("cd/scripts/FKENGD.LWS", "REM nothing to copy\r\n");
        fs::create_directories(cd.path() / "out");
    }

    frmDbPrompt& Started(const std::string& dbType) {
        SetDbType(dbType);
        EXPECT_EQ(Start(), std::nullopt);
        Type(window->txtLWSOutputDir, Out());
        return *window;
    }
    std::string Out() const { return (cd.path() / "out").string(); }
    std::string Data() const { return Cd() + "/data"; }
    std::string Log() const { return (cd.path() / "Temp").string() + "/"; }
    // The CD's data files, in upper case as real CDs hold them; HRENGS1.DB is missing.
    inline static const std::vector<std::string> kDataFiles = {"HRENGD1.DB", "AAENGD1.DB", "AAENGD2.DB",
                                                               "AAENGS1.DB", "AAENGS2.DB", "FKENGD.DB"};
    // The loader is to open a data file by the name the CD gives it; one the CD
    // lacks keeps the lower-case name.
    static std::string DataFile(const std::string& stem) {
        std::string upper = stem + ".db";
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return std::find(kDataFiles.begin(), kDataFiles.end(), upper) != kDataFiles.end() ? upper
                                                                                          : stem + ".db";
    }
    std::vector<std::string> Pass(const std::string& stem, std::vector<std::string> settings,
                                  std::vector<std::string> block, bool ignoreDups = false) const {
        std::vector<std::string> lines = {"set log " + Log() + stem + ".log;",
                                          "set input " + Data() + "/" + DataFile(stem) + ";"};
        lines.insert(lines.end(), settings.begin(), settings.end());
        lines.insert(lines.end(), {"set no view;", "set no space;", "set no trace;"});
        if (ignoreDups) lines.push_back("set ignore_dups;");
        lines.insert(lines.end(), block.begin(), block.end());
        lines.insert(lines.end(), {"import *;", ""});
        return lines;
    }
    void ExpectSummary(const std::string& name) {
        ASSERT_EQ(host.messages.size(), 1u);
        std::string upper = Out();
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(host.messages[0].title, "Loadwright Scripts Created");
        EXPECT_EQ(Lines(host.messages[0].text),
                  "SCHEMAGEN created the following Loadwright script files in " + upper + "\n\n" + name);
        EXPECT_FALSE(host.busy);
    }
    static std::vector<std::string> Block(const std::string& name) {
        return {"set insert_data_once " + name + ";", "load " + name + ";"};
    }
};

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST_F(MainWindowSessionTest, OracleDemoWithABaseProduct) {
    frmDbPrompt& w = Started("ORACLE");
    Add("AA-ENG");
    w.UserClick(w.chkDAT);  // no merge
    ASSERT_EQ(w.chkDAT.value(), CheckValue::Unchecked);
    Type(w.txtAccessPW, "secret");
    w.UserClick(w.btnScripts);
    ExpectSummary("HRDMOORA.LWS");
    const std::vector<std::string> expected = Concat({
        {"REM - HRDMOORA.LWS", "REM - Created by SCHEMAGEN 7.00.17   <date>", "/",
         "REM - Base  HRDMO US English Database import", "/"},
        Pass("hrengs1", {}, Block("HR1")),
        Pass("hrengd1", {}, Block("HR2")),
        {"REM - Sample  AADMO US English Database import", "/"},
        Pass("aaengs1", {}, Block("AA1")),
        Pass("aaengs2", {}, Block("AA2"), true),
        Pass("aaengd1", {}, Block("AA3")),
        Pass("aaengd2", {}, Block("AA4"), true),
        {"REM - Final Database cleanup for Oracle installations.", "/",
         "insert into ZT.ZTDBOWNER values('HRDMO','SYSADM');", "update ZTLOCK set OWNERID = 'SYSADM';",
         "update ZTOPRDEFN set ACCESSID = 'SYSADM', ACCESSPSWD = 'SECRET', OPERPSWD = '7391739173917391' where "
         "OPRTYPE = 0;",
         "update ZTACCESSPRFL set ACCESSID = 'SYSADM', ACCESSPSWD = 'SECRET', VERSION = 0, ENCRYPTED = 0;",
         "update ZTOPTIONS set SPLITDATABASE = 'Y';"},
    });
    const std::vector<std::string> script = ScriptLines(cd.path() / "out" / "HRDMOORA.LWS");
    ASSERT_GT(script.size(), expected.size());
    ExpectLines(std::vector<std::string>(script.begin(), script.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(script[expected.size()], "create view syskeys");
    EXPECT_EQ(std::vector<std::string>(script.end() - 3, script.end()),
              (std::vector<std::string>{"set log " + Log() + "grant.log;", "grant_user *;", "encrypt_password *;"}));
}
#endif

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST_F(MainWindowSessionTest, Db2MvsSystemWithTypedParameters) {
    frmDbPrompt& w = Started("DB2");
    w.UserClick(w.optSystem);
    Add("AA-ENG");
    w.UserClick(w.chkDAT);
    Type(w.txtDBname, "hrprod");
    Type(w.txtRecowner, "owner1");
    Type(w.txtTableSto, "");
    Type(w.txtConnectID, "");
    w.UserClick(w.btnScripts);
    ExpectSummary("HRSYSDB2.LWS");
    const std::vector<std::string> mvs = {
        "set execute_sql set current sqlid = 'OWNER1';",
        "set ddl table space  * input stogroup as ;",
        "set ddl index        * input stogroup as ZTSGIDX;",
        "set ddl unique index * input stogroup as ZTSGIDX;",
        "set ddl record       * input dbname   as HRPROD;",
        "set ddl record       * input owner    as OWNER1.;",
        "set ddl index        * input owner    as OWNER1.;",
        "set ddl unique index * input owner    as OWNER1.;",
        "set ddl index        * input owner2   as OWNER1.;",
        "set ddl unique index * input owner2   as OWNER1.;",
    };
    const std::vector<std::string> expected = Concat({
        {"REM - HRSYSDB2.LWS", "REM - Created by SCHEMAGEN 7.00.17   <date>", "/",
         "REM - Base  HRSYS US English Database import", "/"},
        Pass("hrengs1", mvs, Block("HR1")),
        {"REM - Sample  AASYS US English Database import", "/"},
        Pass("aaengs1", mvs, Block("AA1")),
        Pass("aaengs2", mvs, Block("AA2"), true),
        {"REM - Final Database cleanup for DB2/MVS installations.", "/",
         "delete from ZT.ZTDBOWNER where DBNAME='HRPROD';",
         "insert into ZT.ZTDBOWNER values('HRPROD','OWNER1','Y');", "update ZTLOCK set OWNERID = 'OWNER1';",
         "update ZTOPRDEFN set ACCESSID = 'SYSADM', ACCESSPSWD = 'SYSADM', OPERPSWD = '' where OPRTYPE = 0;",
         "update ZTACCESSPRFL set ACCESSID = 'SYSADM', ACCESSPSWD = 'SYSADM', VERSION = 0, ENCRYPTED = 0;",
         "update ZTOPTIONS set SPLITDATABASE = 'Y';", "set log " + Log() + "grant.log;", "grant_user *;",
         "encrypt_password *;"},
    });
    ExpectLines(ScriptLines(cd.path() / "out" / "HRSYSDB2.LWS"), expected);
}
#endif

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST_F(MainWindowSessionTest, FrameworkStandAloneOnDb2400) {
    frmDbPrompt& w = Started("DB2400");
    Add("FK-ENG");
    EXPECT_EQ(w.chkDAT.value(), CheckValue::Unchecked);
    Type(w.txtConnectID, "");
    w.UserClick(w.btnScripts);
    ExpectSummary("FKDMODB4.LWS");
    const std::vector<std::string> expected = Concat({
        {"REM - FKDMODB4.LWS", "REM - Created by SCHEMAGEN 7.00.17   <date>", "/",
         "REM - Framekit  FKDMO US English Database import", "/", "CREATE COLLECTION FKDMO;"},
        Pass("fkengd", {}, {}),
        {"REM - Final Database cleanup for DB2/400 installations.", "/",
         "delete from ZT.ZTDBOWNER where DBNAME='FKDMO';", "insert into ZT.ZTDBOWNER values('FKDMO','FKDMO');",
         "update ZTLOCK set OWNERID = 'FKDMO';",
         "update ZTOPRDEFN set ACCESSID = 'FKDMO', ACCESSPSWD = 'FKDMO', OPERPSWD = '' where OPRTYPE = 0;",
         "update ZTACCESSPRFL set ACCESSID = 'FKDMO', ACCESSPSWD = 'FKDMO', VERSION = 0, ENCRYPTED = 0;",
         "update ZTOPTIONS set HIGHORDERSORT = '9F';", "update ZTOPTIONS set SPLITDATABASE = 'N';",
         "set log " + Log() + "grant.log;", "grant_user FKDMO;", "encrypt_password *;",
         "grant select on ZTLOCK to FKDMO;", "grant select on ZTOPRDEFN to FKDMO;"},
    });
    ExpectLines(ScriptLines(cd.path() / "out" / "FKDMODB4.LWS"), expected);
}
#endif

TEST_F(MainWindowSessionTest, AFolderErrorSelectsTheFieldItNames) {
    frmDbPrompt& w = Started("ORACLE");
    Add("AA-ENG");
    Type(w.txtLogDir, (cd.path() / "no-such-log").string());
    // The focus starts on another field, so the check below shows that the error moved it.
    w.UserFocus(w.txtLWSOutputDir);
    w.UserClick(w.btnScripts);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "Directory Error");
    EXPECT_EQ(w.focus(), &w.txtLogDir);
    EXPECT_EQ(w.txtLogDir.selStart(), 0);
    EXPECT_EQ(w.txtLogDir.selLength(), static_cast<int>(w.txtLogDir.text().size()));
    EXPECT_FALSE(host.busy);
}

}  // namespace
}  // namespace schemagen
