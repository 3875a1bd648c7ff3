#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>
#include <string>

#include "setup/platform/Automation.h"
#include "setup/platform/Process.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

int Code(AutomationErrorCode code) {
    return static_cast<int>(code);
}

// The stand-in merge program driven directly through the automation layer.
class ZtdfmTest : public ::testing::Test {
protected:
    ZtdfmTest() {
        // Keeping the data home inside the temporary folder puts the registration file there too,
        // where the first test reads it back under data/zentrik/automation.
        context.dataHome = (dir.path() / "data").string();
        context.startLimit = 30s;
        context.callLimit = 30s;
    }

    std::shared_ptr<AutomationObject> Create() {
        // The registering run must have exited before the object is created, because creation
        // names just the class and the file written here ties that name to the server's path.
        DetachedStart registering =
            StartDetached({ZTDFM_BINARY, {"/RegisterOnly"}, context.ServerEnvironment()});
        EXPECT_FALSE(registering.error);
        EXPECT_TRUE(registering.process.WaitForExit(30s));
        AutomationCreation created = CreateAutomationObject("ZTDFM.Document", context);
        EXPECT_FALSE(created.error) << created.error->text;
        return created.object;
    }

    TempDir dir;
    AutomationContext context;
};

TEST_F(ZtdfmTest, RegistersItselfAndRefusesWhatItsMembersDoNotTake) {
    const std::shared_ptr<AutomationObject> server = Create();
    ASSERT_TRUE(server);
    EXPECT_EQ(ReadFile(dir.path() / "data/zentrik/automation/ZTDFM.Document.ini"),
              "; Automation class registration\n[Automation]\nClass=ZTDFM.Document\nServer=\"" +
                  fs::canonical(ZTDFM_BINARY).string() + "\"\n");
    // The rows run in order against one server. RunMerge comes twice: assigned as a property it is
    // unknown, while called it is found and fails, since the empty ParamFileName two rows earlier
    // was refused.
    const struct {
        const char* member;
        bool set;
        std::vector<AutomationValue> values;
        AutomationErrorCode code;
    } cases[] = {
        {"SetVisible", false, {std::int32_t{1}}, AutomationErrorCode::BadArguments},
        {"WindowHandle", true, {std::string("12")}, AutomationErrorCode::BadArguments},
        {"ParamFileName", true, {std::string()}, AutomationErrorCode::BadArguments},
        {"RunMerge", true, {true}, AutomationErrorCode::UnknownMember},
        {"ButtonHandle", false, {}, AutomationErrorCode::UnknownMember},
        {"Quit", false, {}, AutomationErrorCode::UnknownMember},
        {"RunMerge", false, {}, AutomationErrorCode::ServerFailure},  // before ParamFileName
    };
    for (const auto& c : cases) {
        const std::optional<AutomationError> error =
            c.set ? server->SetProperty(c.member, c.values.at(0)) : server->Call(c.member, c.values).error;
        ASSERT_TRUE(error) << c.member;
        EXPECT_EQ(error->number, Code(c.code)) << c.member << ": " << error->text;
    }
    EXPECT_FALSE(server->Call("SetVisible", {true}).error);
}

TEST_F(ZtdfmTest, AParameterFileCannotMakeItWriteOutsideTheDataFolder) {
    dir.Write("cd/data/A1.DB", "a");
    const std::string param =
        dir.Write("log/datfiles.txt", dir.path().string() + "/cd/data\r\n" + dir.path().string() +
                                          "/cd/data\r\n" + dir.path().string() +
                                          "/log/dbmerge.log\r\n\\\\\r\n"
                                          "../../escaped.DB\r\nA1.DB\r\n")
            .string();
    const std::shared_ptr<AutomationObject> server = Create();
    ASSERT_TRUE(server);
    ASSERT_FALSE(server->SetProperty("ParamFileName", param));
    ASSERT_FALSE(server->SetProperty("ButtonHandle", std::int32_t{7}));
    ASSERT_FALSE(server->Call("RunMerge").error);
    ASSERT_NE(server->NotificationSource(), nullptr);
    ASSERT_TRUE(server->NotificationSource()->WaitForNews(std::chrono::seconds(30)));
    const AutomationObject::Notifications n = server->ReadNotifications();
    EXPECT_TRUE(n.received.empty());
    EXPECT_TRUE(n.ended) << "a parameter file it cannot use ends the merge program";
    EXPECT_FALSE(fs::exists(dir.path() / "escaped.DB"));
    EXPECT_FALSE(fs::exists(dir.path() / "cd/escaped.DB"));
}

TEST_F(ZtdfmTest, TheSwitchesLetItHangOrEndAtAMember) {
    // The shorter limit and the switch must be in place before Create, which hands the context on.
    // With 30s the hanging call would hold the test that long.
    context.callLimit = 500ms;
    context.serverEnvironment = {{"ZTDFM_HANG", "ParamFileName"}};
    std::shared_ptr<AutomationObject> server = Create();
    ASSERT_TRUE(server);
    EXPECT_FALSE(server->Call("SetVisible", {true}).error);
    std::optional<AutomationError> error = server->SetProperty("ParamFileName", std::string("/x"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, Code(AutomationErrorCode::ServerNotAnswering));

    // Assigning the list replaces it, so the hang switch is gone for the second server.
    context.serverEnvironment = {{"ZTDFM_CRASH", "WindowHandle"}};
    server = Create();
    ASSERT_TRUE(server);
    error = server->SetProperty("WindowHandle", std::int32_t{1});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, Code(AutomationErrorCode::ServerGone));
}

}  // namespace
}  // namespace schemagen
