#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "setup/response/ScriptCheck.h"
#include "tests/response/SaveAnswersFixture.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

class ScriptCheckTest : public ::testing::Test, public testing::SaveAnswersFixture {};

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
// The outline of a written script: its line count and its section lines, as
// --check keeps them, from the file. The sample's input scripts hold no line
// that would pass for a section line.
CheckedScript OutlineOf(const std::string& path) {
    CheckedScript outline{path, 0, {}};
    const std::string text = ReadFile(path);
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        ++outline.lines;
        const std::string line = text.substr(start, end - start);
        if (line.starts_with("REM - ") || line.starts_with("set input ")) outline.sections.push_back(line);
    }
    return outline;
}

// The header's second line without its date and time.
std::vector<std::string> WithoutDate(std::vector<std::string> sections) {
    if (sections.size() > 1) sections[1] = sections[1].substr(0, sections[1].find("   "));
    return sections;
}

// The check outlines the script Create Scripts then writes, from every field
// of the window, and writes nothing itself.
TEST_F(ScriptCheckTest, OutlinesTheScriptTheCommandWritesAndWritesNothing) {
    frmDbPrompt& w = Started("DB2", Out() + "/");
    Add("PY-ENG");
    Add("GL-FRA");
    const std::pair<TextBox*, const char*> fields[] = {
        {&w.txtDBname, "HRCHK"},   {&w.txtAccessID, "ADM1"}, {&w.txtAccessPW, "PW1"},
        {&w.txtConnectID, "CON1"}, {&w.txtRecowner, "OWN1"}, {&w.txtTableSto, "TSG1"},
        {&w.txtIndexSto, "ISG1"},
    };
    for (const auto& [box, text] : fields) Type(*box, text);

    ScriptCheck check(automation);
    w.UseScriptCheck(&check);
    w.UserClick(w.btnScripts);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
    ASSERT_TRUE(check.script());
    EXPECT_EQ(check.script()->path, Out() + "/HRDMODB2.LWS");
    EXPECT_FALSE(check.merge());
    EXPECT_TRUE(fs::is_empty(Out()));

    w.UseScriptCheck(nullptr);
    w.UserClick(w.btnScripts);
    ASSERT_EQ(host.messages.size(), 1u);
    const CheckedScript written = OutlineOf(Out() + "/HRDMODB2.LWS");
    EXPECT_EQ(check.script()->lines, written.lines);
    EXPECT_EQ(WithoutDate(check.script()->sections), WithoutDate(written.sections));
    EXPECT_GT(written.sections.size(), 5u);
}

// Lines copied from an input script are counted but never kept, whatever
// they begin with: the sections are the writer's own lines.
TEST_F(ScriptCheckTest, KeepsNoCopiedLine) {
    const fs::path input = fs::path(Cd()) / "scripts/HRENGD.LWS";
    std::string script = ReadFile(input);
    const std::size_t block = script.find("set insert_data_once");
    ASSERT_NE(block, std::string::npos);
    const std::size_t next = script.find("\r\n", block) + 2;
    script.insert(next, "REM - a copied line\r\nset input copied.db;\r\n");
    testing::WriteFile(input, script);
    frmDbPrompt& w = Started();
    Add("PY-ENG");
    if (w.chkDAT.value() == CheckValue::Checked) w.UserClick(w.chkDAT);

    ScriptCheck check(automation);
    w.UseScriptCheck(&check);
    w.UserClick(w.btnScripts);
    ASSERT_TRUE(check.script());
    w.UseScriptCheck(nullptr);
    w.UserClick(w.btnScripts);
    const CheckedScript written = OutlineOf(Out() + "/HRDMOORA.LWS");
    EXPECT_EQ(check.script()->lines, written.lines);
    std::vector<std::string> own;
    for (const std::string& line : written.sections) {
        if (line.find("copied") == std::string::npos) own.push_back(line);
    }
    EXPECT_EQ(own.size() + 2, written.sections.size());
    EXPECT_EQ(WithoutDate(check.script()->sections), WithoutDate(own));
}

// A refusal is the command's own message, naming the output folder.
TEST_F(ScriptCheckTest, ARefusedScriptIsReportedWithTheOutputFolder) {
    frmDbPrompt& w = Started();
    Add("GL-ENG");
    fs::create_directories(cd.path() / "out/GLDMOORA.LWS");
    ScriptCheck check(automation);
    w.UseScriptCheck(&check);
    w.UserClick(w.btnScripts);
    EXPECT_FALSE(check.script());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(testing::Lines(host.messages[0].text),
              "Create Scripts File Error : 21\nIs a directory\nInput file :  " + Cd() +
                  "/scripts/GLENGD.LWS\nOutput file: " + Out() +
                  "/GLDMOORA.LWS\n\nVerify that Input file and Output file directory exists.");
    EXPECT_TRUE(fs::is_empty(Out() + "/GLDMOORA.LWS"));
    EXPECT_EQ(testing::Listing(Out()), std::vector<std::string>{"GLDMOORA.LWS"});
}
#endif

}  // namespace
}  // namespace schemagen
