#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "setup/window/frmDbPrompt.h"
#include "tests/support/MainWindowFixture.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::Lines;

// The main window over a copy of the sample CD with the stand-in merge
// program in place; the fixture plays the event loop's part for the merge
// program's descriptor.
class MainWindowMergeTest : public ::testing::Test, public testing::MainWindowFixture {
protected:
    void SetUp() override {
        fs::copy(fs::path(SCHEMAGEN_SOURCE_DIR) / "examples/cd", cd.path() / "cd",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        PlaceMergeProgram(ZTDFM_BINARY);
        fs::create_directories(cd.path() / "out");
        SetDbType("ORACLE");
    }

    // Starts the window, types the output folder and adds PY-ENG, whose base product is HR.
    void Begin() {
        ASSERT_EQ(Start(), std::nullopt);
        Type(window->txtLWSOutputDir, (cd.path() / "out").string());
        Add("PY-ENG");
        ASSERT_EQ(window->chkDAT.value(), CheckValue::Checked);
    }
};

TEST_F(MainWindowMergeTest, TheCompletionClickShowsTheSummaryWithTheFolderOfThatMoment) {
    Begin();
    frmDbPrompt& w = *window;
    w.UserClick(w.btnScripts);
    ASSERT_TRUE(host.messages.empty()) << host.messages[0].text;
    EXPECT_TRUE(host.busy);
    ASSERT_TRUE(w.scriptRun().mergeActive);
    // The user edits the folder field while the merge runs.
    w.UserFocus(w.txtLWSOutputDir);
    w.TypeText("x");
    ASSERT_TRUE(RunWatchUntilAMessage()) << "the window stopped watching the merge program";
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "Loadwright Scripts Created");
    std::string shown = (cd.path() / "out").string() + "x";
    for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Lines(host.messages[0].text),
              "SCHEMAGEN created the following Loadwright script files in " + shown + "\n\nHRDMOORA.LWS");
    EXPECT_FALSE(w.scriptRun().mergeActive);
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(host.watched, nullptr);
    EXPECT_TRUE(fs::exists(cd.path() / "cd/data/HRENGD.DB"));
    // With no merge running the window closes without a question.
    EXPECT_TRUE(w.RequestClose(CloseReason::User));
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(MainWindowMergeTest, ClosingDuringAMergeAsksAndNoKeepsTheWindow) {
    automation.serverEnvironment = {{"ZTDFM_NEVER_COMPLETE", "1"}};
    Begin();
    frmDbPrompt& w = *window;
    w.UserClick(w.btnScripts);
    ASSERT_TRUE(w.scriptRun().mergeActive);

    host.AnswerNext(MessageResult::No);
    EXPECT_FALSE(w.RequestClose(CloseReason::User));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(host.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(host.messages[0].defaultButton, MessageResult::No);
    EXPECT_EQ(Lines(host.messages[0].text),
              "The Database Merge Process is still Active.\nCancelling now will Abort this Process.\n"
              "Are you sure you want to end this Process?");
    EXPECT_TRUE(w.visible());

    host.AnswerNext(MessageResult::Yes);
    EXPECT_TRUE(w.RequestClose(CloseReason::User));
    EXPECT_FALSE(w.visible());
}

}  // namespace
}  // namespace schemagen
