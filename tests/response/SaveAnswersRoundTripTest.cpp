#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "setup/response/BatchHost.h"
#include "setup/state/PlatformProfile.h"
#include "setup/window/frmDbtype.h"
#include "tests/response/SaveAnswersFixture.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::SaveAnswersFixture;

struct Session {
    const char* name;
    std::function<void(SaveAnswersFixture&)> clicks;
    const char* toolsDbName = "";  // the tool set's DBName
    // When set, no platform is handed to SetDbType and the test picks it in the frmDbtype dialog;
    // toolsDbName is then not used.
    bool platformFromDialog = false;
};

// Types a value into every parameter field the platform's window shows, in
// mixed case, so the key filters have something to change.
void TypeEveryShownField(SaveAnswersFixture& f) {
    frmDbPrompt& w = *f.window;
    const std::pair<TextBox*, const char*> fields[] = {
        {&w.txtDBname, "hr test"},    {&w.txtAccessID, "SysAdm2"}, {&w.txtAccessPW, "Pw ;1 "},
        {&w.txtConnectID, "Zt User"}, {&w.txtRecowner, "owner1"},  {&w.txtTableSto, "sgSpc"},
        {&w.txtIndexSto, "sgIdx"},
    };
    for (const auto& [box, text] : fields) {
        // The platform decides which boxes are shown, so one table serves them all and a hidden
        // box is passed over.
        if (box->visible()) f.Type(*box, text);
    }
}

// A click toggles the box, so it is clicked only when checked; clicking an unchecked one would
// turn merging on. Sessions call this after their last Add or Remove, because adding can leave the
// box checked.
void MergeOff(SaveAnswersFixture& f) {
    if (f.window->chkDAT.value() == CheckValue::Checked) f.window->UserClick(f.window->chkDAT);
}

const Session kSessions[] = {
    {"OneAddWithTypedFields",
     [](SaveAnswersFixture& f) {
         f.Add("PY-ENG");
         MergeOff(f);
         TypeEveryShownField(f);
     }},
    {"AddsInAnotherOrderThanTheListsAndARemove",
     [](SaveAnswersFixture& f) {
         for (const char* entry : {"PY-FRA", "GL-FRA", "PY-ENG", "GL-ENG"}) f.Add(entry);
         f.Remove("GL-FRA");
         MergeOff(f);
     }},
    {"AddAllThenRemove",
     [](SaveAnswersFixture& f) {
         f.window->UserClick(f.window->btnAddall);
         f.Remove("PY-FRA");
         MergeOff(f);
         f.Type(f.window->txtDBname, "all");
     }},
    {"KindSwitchedBackAndForth",
     [](SaveAnswersFixture& f) {
         frmDbPrompt& w = *f.window;
         f.Add("GL-ENG");
         w.UserClick(w.optSystem);
         f.Add("PY-FRA");
         // The kind goes to System, to Demo and back to System with entries added in between. A
         // file that recorded Demo would replay to a script of another name.
         w.UserClick(w.optDemo);
         w.UserClick(w.optSystem);
         f.Add("PY-ENG");
         f.Add("GL-FRA");
         MergeOff(f);
         TypeEveryShownField(f);
     }},
    // AU sorts before FK, and once it is first no other stand-alone entry goes in.
    {"StandAloneFkAddedBeforeAu",
     [](SaveAnswersFixture& f) {
         f.Add("FK-ENG");
         f.Add("AU-ENG");
     }},
#ifndef _WIN32
    // POSIX only: Windows takes the blanks off the end of a folder name.
    {"ChangedFolders",
     [](SaveAnswersFixture& f) {
         f.Add("PY-ENG");
         MergeOff(f);
         // Blanks at both ends and a semicolon: written in quotes. The log
         // folder stands in the script's paths, which can carry neither.
         const std::string output = (f.cd.path() / " out ;2 ").string() + " ";
         fs::create_directories(output);
         f.Type(f.window->txtLWSOutputDir, output);
         const fs::path logs = f.cd.path() / "log-files";
         fs::create_directories(logs);
         f.Type(f.window->txtLogDir, logs.string() + "/");
     }},
#endif
    {"MergeBoxClickedThreeTimes",
     [](SaveAnswersFixture& f) {
         f.Add("PY-ENG");
         // The box is checked once PY-ENG is in, so three clicks take it to unchecked, checked and
         // unchecked again.
         for (int i = 0; i < 3; ++i) f.window->UserClick(f.window->chkDAT);
         ASSERT_EQ(f.window->chkDAT.value(), CheckValue::Unchecked);
     }},
    // The window fills the database name in from the tool set, in lower case,
    // which typing could not give back.
    {"ToolSetDatabaseNameKept",
     [](SaveAnswersFixture& f) {
         f.Add("GL-ENG");
         f.Add("PY-ENG");
         MergeOff(f);
     },
     "hrlive"},
    {"PlatformFromTheChoiceDialog",
     [](SaveAnswersFixture& f) {
         f.Add("GL-ENG");
         f.Type(f.window->txtAccessPW, "");
     },
     "", true},
};

class SaveAnswersRoundTrip : public ::testing::TestWithParam<std::tuple<const Session*, std::string_view>>,
                             public SaveAnswersFixture {};

// Saving the answers of a session and replaying them with the response-file
// mode writes the same setup script (but for its date) from the same
// scripts-to-create list, and ends with the same summary.
TEST_P(SaveAnswersRoundTrip, TheReplayWritesTheSameScript) {
    const auto [session, dbType] = GetParam();
    if (session->platformFromDialog) {
        SetDbType(std::nullopt);
        const std::string wanted(dbType);
        host.OnModal("frmDbtype", [wanted](Form& form) {
            auto& dialog = static_cast<frmDbtype&>(form);
            const std::vector<std::string>& items = dialog.lstDbType.items();
            const auto found = std::find(items.begin(), items.end(), wanted);
            ASSERT_NE(found, items.end());
            dialog.UserSelect(dialog.lstDbType, static_cast<int>(found - items.begin()));
            dialog.UserClick(dialog.btnOk);
        });
    } else {
        SetDbType(std::string(dbType), session->toolsDbName);
    }
    ASSERT_EQ(Start(), std::nullopt);
    frmDbPrompt& w = *window;
    Type(w.txtLWSOutputDir, Out());
    session->clicks(*this);
    ASSERT_FALSE(HasFatalFailure());

    SaveAnswers(Answers());
    ASSERT_TRUE(host.messages.empty()) << host.messages[0].text;
    ASSERT_TRUE(fs::is_regular_file(Answers()));
    const std::string password = w.txtAccessPW.text();
    w.UserClick(w.btnScripts);
    ASSERT_EQ(host.messages.size(), 1u);
    ASSERT_TRUE(IsScriptsCreatedSummary(host.messages[0])) << host.messages[0].text;
    const fs::path script = fs::path(w.txtLWSOutputDir.text()) / w.scriptRun().lastScriptName;
    const std::string written = testing::ReadFile(script);
    fs::remove(script);

    // The replay gives the password as the file says.
    const bool keepWindowsPassword =
        testing::ReadFile(Answers()).find("leave out --password-stdin") != std::string::npos;
    const Replay replay =
        ReplayResponseFile(Answers(), keepWindowsPassword ? std::nullopt : std::optional(password));
    // A password the window fills in itself is said to be used, never shown.
    if (keepWindowsPassword) {
        EXPECT_TRUE(replay.err.starts_with(
            Answers() + ": no AccessPassword and no --password-stdin: the setup script gets "))
            << replay.err;
        EXPECT_EQ(std::count(replay.err.begin(), replay.err.end(), '\n'), 1) << replay.err;
        if (!password.empty()) {
            EXPECT_EQ(replay.err.find(password), std::string::npos) << replay.err;
        }
    } else {
        EXPECT_EQ(replay.err, "");
    }
    ASSERT_EQ(replay.status, kExitScriptsCreated) << testing::ReadFile(Answers());
    EXPECT_EQ(replay.out, MessageAsText(host.messages[0]));
    ASSERT_TRUE(fs::is_regular_file(script));
    EXPECT_EQ(testing::WithoutScriptDate(testing::ReadFile(script)), testing::WithoutScriptDate(written))
        << testing::ReadFile(Answers());
    EXPECT_EQ(replay.state->scriptFileList, state.scriptFileList);
}

std::vector<std::string_view> DbTypes() {
    std::vector<std::string_view> values;
    // The values come from the table itself, so a row added there is tested without a change here.
    for (const PlatformProfile& row : PlatformTable()) values.push_back(row.dbTypeValue);
    return values;
}

std::vector<const Session*> Sessions() {
    std::vector<const Session*> sessions;
    // The loop variable must stay a reference: the address of a copy would dangle, while kSessions
    // lives as long as the tests run.
    for (const Session& session : kSessions) sessions.push_back(&session);
    return sessions;
}

INSTANTIATE_TEST_SUITE_P(EveryPlatform, SaveAnswersRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(Sessions()), ::testing::ValuesIn(DbTypes())),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and wants them unique, which binds the session names and the
                             // platform values alike.
                             return std::string(std::get<0>(info.param)->name) + "_" +
                                    std::string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace schemagen
