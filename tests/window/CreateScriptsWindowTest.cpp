#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "setup/window/frmDbPrompt.h"
#include "tests/support/MainWindowFixture.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::MainWindowFixture;

class CreateScriptsWindowTest : public ::testing::Test, public MainWindowFixture {};

// A value that would break the statement it stands in sends the user back to
// its field, whole text selected, as a folder error does.
TEST_F(CreateScriptsWindowTest, AValueThatWouldBreakAStatementSelectsItsField) {
    cd.Write("cd/scripts/HRENGD.LWS", "import *;\r\n");
    AddDataFiles({"HRENGD1.DB", "PYENGD1.DB", "PYENGD2.DB"});
    fs::create_directories(cd.path() / "out");
    SetDbType("DB2");
    ASSERT_EQ(Start(), std::nullopt);
    frmDbPrompt& w = *window;
    Type(w.txtLWSOutputDir, (cd.path() / "out").string());
    Add("PY-ENG");
    Type(w.txtTableSto, "SG;DROP DATABASE HR");
    w.UserFocus(w.txtDBname);

    w.UserClick(w.btnScripts);

    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text.rfind("The Tablespace Storage Group field holds a semicolon", 0), 0u);
    EXPECT_EQ(host.messages[0].text.find("DROP"), std::string::npos);
    EXPECT_EQ(w.focus(), &w.txtTableSto);
    EXPECT_EQ(w.txtTableSto.text(), "SG;DROP DATABASE HR");
    EXPECT_EQ(w.txtTableSto.selStart(), 0);
    EXPECT_EQ(w.txtTableSto.selLength(), static_cast<int>(w.txtTableSto.text().size()));
    EXPECT_FALSE(host.busy);
    EXPECT_TRUE(fs::is_empty(cd.path() / "out"));
}

}  // namespace
}  // namespace schemagen
