#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "setup/response/ScriptCheck.h"
#include "tests/response/SaveAnswersFixture.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

class ScriptCheckTest : public ::testing::Test, public testing::SaveAnswersFixture {
protected:
    // The check's private folder goes below the fixture's.
    ScriptCheckTest() {
        fs::create_directories(Private());
        env.Set("TMPDIR", Private().string());
    }
    fs::path Private() const { return cd.path() / "private"; }
};

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
// The check forms, byte for byte, the script Create Scripts then writes, from
// every field of the window, and writes nothing itself.
TEST_F(ScriptCheckTest, FormsTheScriptTheCommandWritesAndWritesNothing) {
    frmDbPrompt& w = Started("DB2", Out() + "/");
    Add("PY-ENG");
    Add("GL-FRA");
    const std::pair<TextBox*, const char*> fields[] = {
        {&w.txtDBname, "HRCHK"},   {&w.txtAccessID, "ADM1"}, {&w.txtAccessPW, "PW1"},
        {&w.txtConnectID, "CON1"}, {&w.txtRecowner, "OWN1"}, {&w.txtTableSto, "TSG1"},
        {&w.txtIndexSto, "ISG1"},
    };
    for (const auto& [box, text] : fields) Type(*box, text);

    ScriptCheck check(automation, env);
    w.UseScriptCheck(&check);
    w.UserClick(w.btnScripts);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
    ASSERT_TRUE(check.script());
    EXPECT_EQ(check.script()->path, Out() + "/HRDMODB2.LWS");
    EXPECT_FALSE(check.merge());
    EXPECT_TRUE(fs::is_empty(Out()));
    EXPECT_TRUE(fs::is_empty(Private())) << "the private folder stayed";

    w.UseScriptCheck(nullptr);
    w.UserClick(w.btnScripts);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(testing::WithoutScriptDate(ReadFile(Out() + "/HRDMODB2.LWS")),
              testing::WithoutScriptDate(check.script()->text));
    for (const auto& [box, text] : fields) {
        EXPECT_NE(check.script()->text.find(text), std::string::npos) << text;
    }
}
#endif

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
// A refusal is the command's own message, naming the output folder, and
// leaves no private folder behind.
TEST_F(ScriptCheckTest, ARefusedScriptIsReportedWithTheOutputFolder) {
    frmDbPrompt& w = Started();
    Add("GL-ENG");
    fs::create_directories(cd.path() / "out/GLDMOORA.LWS");
    ScriptCheck check(automation, env);
    w.UseScriptCheck(&check);
    w.UserClick(w.btnScripts);
    EXPECT_FALSE(check.script());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(testing::Lines(host.messages[0].text),
              "Create Scripts File Error : 21\nIs a directory\nInput file :  " + Cd() +
                  "/scripts/GLENGD.LWS\nOutput file: " + Out() +
                  "/GLDMOORA.LWS\n\nVerify that Input file and Output file directory exists.");
    EXPECT_TRUE(fs::is_empty(Private()));
}
#endif

}  // namespace
}  // namespace schemagen
