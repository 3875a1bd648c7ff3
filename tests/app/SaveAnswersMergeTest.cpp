// Save Answers with Merge DB Files checked: the window's merge and the
// replay's, both through the real stand-in merge program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "setup/response/BatchHost.h"
#include "tests/response/SaveAnswersFixture.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;

class SaveAnswersMergeTest : public ::testing::Test, public testing::SaveAnswersFixture {
protected:
    void SetUp() override {
        PlaceMergeProgram(ZTDFM_PATH);
        // An application with a base product comes in two parts of each kind.
        AddDataFiles({"PYENGS2.DB", "PYENGD2.DB", "PYFRAS2.DB", "PYFRAD2.DB"});
    }
};

// Added in another order than the list's, Merge DB Files cleared by an
// application without a base product and checked again once that is gone:
// the replay merges the same way.
TEST_F(SaveAnswersMergeTest, TheReplayMergesAndWritesTheSameScript) {
    frmDbPrompt& w = Started();
    Add("PY-FRA");
    Add("PY-ENG");
    Add("GL-ENG");
    ASSERT_FALSE(w.chkDAT.enabled());
    Remove("GL-ENG");
    ASSERT_FALSE(w.chkDAT.enabled());
    Remove("PY-ENG");
    Add("PY-ENG");
    ASSERT_TRUE(w.chkDAT.enabled());
    w.UserClick(w.chkDAT);
    ASSERT_EQ(w.chkDAT.value(), CheckValue::Checked);

    SaveAnswers(Answers());
    ASSERT_TRUE(host.messages.empty()) << host.messages[0].text;
    EXPECT_NE(testing::ReadFile(Answers()).find("\nMergeDbFiles=1\n"), std::string::npos);
    const std::string password = w.txtAccessPW.text();
    w.UserClick(w.btnScripts);
    ASSERT_TRUE(w.scriptRun().mergeActive) << (host.messages.empty() ? "" : host.messages[0].text);
    ASSERT_TRUE(RunWatchUntilAMessage()) << "the window stopped watching the merge program";
    ASSERT_EQ(host.messages.size(), 1u);
    ASSERT_TRUE(IsScriptsCreatedSummary(host.messages[0])) << host.messages[0].text;
    const fs::path script = fs::path(Out()) / "HRDMOORA.LWS";
    const std::string written = testing::ReadFile(script);
    fs::remove(script);
    const std::string merged = testing::ReadFile(cd.path() / "cd/data/HRFRAD.DB");
    fs::remove(cd.path() / "cd/data/HRFRAD.DB");

    const Replay replay = ReplayResponseFile(Answers(), password);
    // The replay only says that it waits for the merge, and when the wait ends.
    EXPECT_THAT(replay.err,
                ::testing::MatchesRegex("schemagen: waiting for the DB Merger to report the end of "
                                        "the merge \\(at most [0-9]+ seconds, --merge-timeout\\)\n"
                                        "schemagen: the wait for the DB Merger ended after [0-9]+ "
                                        "seconds?\n"));
    ASSERT_EQ(replay.status, kExitScriptsCreated) << testing::ReadFile(Answers());
    EXPECT_EQ(replay.out, MessageAsText(host.messages[0]));
    EXPECT_EQ(testing::WithoutScriptDate(testing::ReadFile(script)), testing::WithoutScriptDate(written));
    EXPECT_EQ(replay.state->scriptFileList, state.scriptFileList);
    EXPECT_EQ(testing::ReadFile(cd.path() / "cd/data/HRFRAD.DB"), merged);
}

}  // namespace
}  // namespace schemagen
