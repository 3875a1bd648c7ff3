/*
 * Runs the automation client against real server processes, small sh scripts written for each
 * test. Registering a class writes an ini file below the data folder; creating an object reads it,
 * starts the server and waits for its READY line. Each call or property then goes out as one
 * numbered line and is matched to the reply with the same number, while notifications come in on a
 * descriptor of their own. Releasing the object closes the server's input and ends a server that
 * stays on. The context's time limits bound these steps, and several tests check that no child
 * process remains.
 */
#include "setup/platform/posix/AutomationProtocol.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScratchFiles.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

using namespace std::chrono_literals;
using testing::ReadFile;
using testing::TempDir;
namespace fs = std::filesystem;

constexpr const char* kClass = "Test.Object";

// With WNOHANG, waitpid gives 0 for a child still running and a process id for one that has ended
// but was not reaped. Only -1 with ECHILD means there is none at all, so a forgotten zombie counts
// as left. It looks at all children of the test process, not just the server.
bool NoChildLeft() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// The object's notifications have news within the limit: some arrived or
// the server went.
bool Readable(AutomationObject& object, std::chrono::milliseconds limit) {
    // There is no source any more once the end of the notifications has been read.
    Watchable* source = object.NotificationSource();
    return source != nullptr && source->WaitForNews(limit);
}

// Small servers written in sh, each registered as Test.Object in a data
// folder of the test's own.
class AutomationTest : public ::testing::Test {
protected:
    // The data folder lies in the test's own folder, so the user's registrations are neither read
    // nor changed. The limits are generous for a slow machine; a test that wants to run into one
    // shortens it before it creates the object.
    void SetUp() override {
        context.dataHome = (dir.path() / "data").string();
        context.startLimit = 10s;
        context.callLimit = 10s;
        context.releaseLimit = 2s;
    }

    // A server that reports ready and then runs `loop` for every request
    // line ($line, with its id in $id); requests are logged to requests.log.
    fs::path Server(const std::string& loop, const std::string& beforeReady = "",
                    const std::string& afterLoop = "") {
        // In the script, set -f keeps the shell from expanding a * in a request into file names,
        // and read -r with an empty IFS keeps blanks and backslashes as sent. The id is the text
        // before the first blank, so "4 CALL Answer" gives 4. What stands in afterLoop runs when
        // the server's input ends.
        const fs::path path =
            dir.Write("server.sh", "#!/bin/sh\nset -f\nlog='" + (dir.path() / "requests.log").string() +
                                       "'\n" + beforeReady + "echo 'READY " + kClass +
                                       "'\nwhile IFS= read -r line; do\n"
                                       "  printf '%s\\n' \"$line\" >> \"$log\"\n"
                                       "  id=${line%% *}\n" +
                                       loop + "\ndone\n" + afterLoop);
        fs::permissions(path, fs::perms::owner_all);
        // The call returns an error or nothing, so false is success. It is EXPECT because ASSERT
        // cannot be used in a function that returns a value.
        EXPECT_FALSE(RegisterAutomationClass(context, {kClass, path.string()}));
        return path;
    }

    TempDir dir;
    AutomationContext context;
};

TEST(AutomationWireTest, ValuesSurviveTheirWireForm) {
    // The smallest integer is written as a subtraction because 2147483648 does not fit an int as a
    // literal. The last text mixes quotes, a line break, a tab, control characters and bytes that
    // are not valid UTF-8.
    const AutomationValue values[] = {true,
                                      false,
                                      std::int32_t{0},
                                      std::int32_t{-2147483647 - 1},
                                      std::int32_t{2147483647},
                                      std::string(),
                                      std::string("C:\\temp\\datfiles.txt"),
                                      std::string("say \"hi\"\r\nnext\tline\x01\x7f end \xe9t\xe9")};
    std::string line;
    for (const AutomationValue& value : values) {
        if (!line.empty()) line += ' ';
        line += FormatAutomationValue(value);
    }
    // Requests and replies end at the line break, so a raw one within a value would cut the
    // message in two.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a value must keep to its line";
    const auto parsed = ParseAutomationValues(line);
    ASSERT_TRUE(parsed) << line;
    EXPECT_EQ(*parsed, std::vector<AutomationValue>(std::begin(values), std::end(values)));
    EXPECT_EQ(FormatAutomationValue(std::string("a\"b\\c\n")), R"("a\"b\\c\n")");
}

TEST(AutomationWireTest, RefusesMalformedValues) {
    // In turn: a string without its end, one more than the largest 32-bit integer, a plus sign,
    // text right behind the closing quote, an unknown escape, a hex escape with one digit, a word
    // that is no value, and a number running into a letter.
    for (const char* text : {"\"open", "2147483648", "+1", "\"a\"b", "\"\\q\"", "\"\\x4\"", "yes", "1x"}) {
        EXPECT_FALSE(ParseAutomationValues(text)) << text;
    }
    EXPECT_TRUE(IsAutomationName("ButtonHandle"));
    for (const char* name : {"", "1st", "Set Visible", "a-b", "a\n"})
        EXPECT_FALSE(IsAutomationName(name)) << name;
}

TEST_F(AutomationTest, AClassWithoutUsableRegistrationIsNotRegistered) {
    // Nothing is registered yet. The message has to help the user on, so it must name the folder
    // that was searched and the option that registers the class.
    AutomationCreation created = CreateAutomationObject(kClass, context);
    ASSERT_TRUE(created.error);
    EXPECT_FALSE(created.object);
    EXPECT_EQ(created.error->number, static_cast<int>(AutomationErrorCode::ClassNotRegistered));
    EXPECT_NE(created.error->text.find(context.RegistrationFolder()), std::string::npos)
        << created.error->text;
    EXPECT_NE(created.error->text.find("/RegisterOnly"), std::string::npos) << created.error->text;

    // The server is given by a relative path, and the registration is reported as damaged; the
    // error number stays the same as for a missing one.
    dir.Write("data/zentrik/automation/Test.Object.ini",
              "[Automation]\nClass=Test.Object\nServer=bin/server\n");
    created = CreateAutomationObject(kClass, context);
    ASSERT_TRUE(created.error);
    EXPECT_EQ(created.error->number, static_cast<int>(AutomationErrorCode::ClassNotRegistered));
    EXPECT_NE(created.error->text.find("damaged"), std::string::npos) << created.error->text;

    // A context with no data folder has nowhere to look, which is an ordinary error and not a
    // crash.
    AutomationContext nowhere;
    EXPECT_EQ(CreateAutomationObject(kClass, nowhere).error->number,
              static_cast<int>(AutomationErrorCode::ClassNotRegistered));
    // Class names become file names, and this one would lead out of the registration folder.
    EXPECT_EQ(CreateAutomationObject("../Test.Object", context).error->number,
              static_cast<int>(AutomationErrorCode::ClassNotRegistered));
}

// Written whole in place of the one there was, leaving nothing beside it.
TEST_F(AutomationTest, RegisteringReplacesTheRegistrationWhole) {
    const fs::path file = dir.Write("data/zentrik/automation/Test.Object.ini",
                                    "[Automation]\nClass=Test.Object\nServer=/old\n");
    ASSERT_FALSE(RegisterAutomationClass(context, {kClass, "/new/server"}));
    EXPECT_EQ(ReadFile(file),
              "; Automation class registration\n[Automation]\nClass=Test.Object\nServer=\"/new/server\"\n");
    // A temporary file left over from the writing would show up here.
    EXPECT_EQ(testing::Listing(file.parent_path()), std::vector<std::string>{"Test.Object.ini"});

    fs::remove(file);
    // A folder in the file's place makes the writing fail even for root, which a file mode would
    // not.
    fs::create_directory(file);
    const std::optional<AutomationError> refused = RegisterAutomationClass(context, {kClass, "/new/server"});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->number, static_cast<int>(AutomationErrorCode::ClassNotRegistered));
    EXPECT_EQ(refused->text, "Cannot write the registration " + file.string() + ": Is a directory.");
}

TEST_F(AutomationTest, TheDataFolderComesFromTheEnvironment) {
    EXPECT_EQ(
        AutomationContext::FromEnvironment(MapEnvironment({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/h"}}))
            .RegistrationFolder(),
        "/x/data/zentrik/automation");
    // An XDG_DATA_HOME that is empty or relative is passed over and the folder below HOME serves.
    for (const char* data : {"", "relative/data"}) {
        EXPECT_EQ(
            AutomationContext::FromEnvironment(MapEnvironment({{"XDG_DATA_HOME", data}, {"HOME", "/h"}}))
                .RegistrationFolder(),
            "/h/.local/share/zentrik/automation")
            << data;
    }
    EXPECT_EQ(AutomationContext::FromEnvironment(MapEnvironment()).RegistrationFolder(), "");
}

TEST_F(AutomationTest, CallsAndSetsByNameOneLineEachAndReadsTheReplies) {
    // Handed to the server on top of what the client sets itself; the script writes it to the file
    // "started", which is checked at the end.
    context.serverEnvironment = {{"PROBE", "given"}};
    Server(R"(  case "$line" in
    *" CALL Answer"*) echo "$id OK 42" ;;
    *" CALL Name"*) echo "$id OK \"ZT \\\"doc\\\"\"" ;;
    *" CALL Missing"*) echo "$id ERR 1004 \"Test.Object has no member Missing.\"" ;;
    *" CALL Broken"*) echo "$id ERR 77 \"The disk is full.\"" ;;
    *) echo "$id OK" ;;
  esac)",
           "printf '%s|%s|%s' \"$*\" \"$XDG_DATA_HOME\" \"$PROBE\" > \"" + (dir.path() / "started").string() +
               "\"\n");
    // Another case than the registered name: the registration is found all the same, and the
    // server still reports READY as Test.Object.
    AutomationCreation created = CreateAutomationObject("test.object", context);
    ASSERT_FALSE(created.error) << created.error->text;
    AutomationObject& object = *created.object;

    EXPECT_FALSE(object.Call("SetVisible", {true}).error);
    EXPECT_FALSE(object.SetProperty("ParamFileName", std::string("/tmp/log dir/datfiles.txt")));
    EXPECT_FALSE(object.SetProperty("WindowHandle", std::int32_t{-5}));
    const AutomationReply answer = object.Call("Answer");
    EXPECT_EQ(answer.value, AutomationValue(std::int32_t{42}));
    // The quotes inside arrive escaped on the wire and come out plain.
    EXPECT_EQ(object.Call("Name").value, AutomationValue(std::string("ZT \"doc\"")));
    const AutomationReply missing = object.Call("Missing", {std::string("x"), std::int32_t{1}});
    ASSERT_TRUE(missing.error);
    // The server's number 1004 is the one the client uses for an unknown member, while a number of
    // the server's own, such as 77 below, is passed through as it is.
    EXPECT_EQ(missing.error->number, static_cast<int>(AutomationErrorCode::UnknownMember));
    EXPECT_EQ(missing.error->text, "Test.Object has no member Missing.");
    const AutomationReply broken = object.Call("Broken");
    ASSERT_TRUE(broken.error);
    EXPECT_EQ(broken.error->number, 77);
    EXPECT_EQ(broken.error->text, "The disk is full.");
    // Refused before anything is sent, since a blank in the name would change the meaning of the
    // line. That is why the log below ends at request 7.
    EXPECT_EQ(object.Call("Not a name").error->number, static_cast<int>(AutomationErrorCode::UnknownMember));

    // Calls and properties share one count that starts at 1, and each takes exactly one line.
    EXPECT_EQ(ReadFile(dir.path() / "requests.log"),
              "1 CALL SetVisible true\n"
              "2 SET ParamFileName \"/tmp/log dir/datfiles.txt\"\n"
              "3 SET WindowHandle -5\n"
              "4 CALL Answer\n"
              "5 CALL Name\n"
              "6 CALL Missing \"x\" 1\n"
              "7 CALL Broken\n");
    // The server was started with the single argument /Automation and with the client's data
    // folder in its environment.
    EXPECT_EQ(ReadFile(dir.path() / "started"), "/Automation|" + context.dataHome + "|given");
}

TEST_F(AutomationTest, AServerThatCannotStartIsReportedInTime) {
    context.startLimit = 300ms;
    const struct {
        const char* script;  // empty: the registered file is missing
        const char* why;
    } cases[] = {
        {"", "No such file or directory"},
        {"#!/bin/sh\nexit 3\n", "ended before it was ready"},
        {"#!/bin/sh\necho 'READY Other.Class'\nread x\n", "instead of READY"},
        {"#!/bin/sh\nexec sleep 30\n", "did not report ready within 300 ms"},
    };
    for (const auto& c : cases) {
        const fs::path path = dir.path() / "server.sh";
        fs::remove(path);
        if (*c.script) {
            dir.Write("server.sh", c.script);
            fs::permissions(path, fs::perms::owner_all);
        }
        ASSERT_FALSE(RegisterAutomationClass(context, {kClass, path.string()}));
        const auto before = std::chrono::steady_clock::now();
        const AutomationCreation created = CreateAutomationObject(kClass, context);
        EXPECT_LT(std::chrono::steady_clock::now() - before, 8s) << c.why;
        ASSERT_TRUE(created.error) << c.why;
        EXPECT_EQ(created.error->number, static_cast<int>(AutomationErrorCode::ServerCannotStart));
        EXPECT_NE(created.error->text.find(c.why), std::string::npos) << created.error->text;
        EXPECT_NE(created.error->text.find(path.string()), std::string::npos) << created.error->text;
        EXPECT_TRUE(NoChildLeft()) << c.why;
    }
}

TEST_F(AutomationTest, AServerThatEndsDuringACallIsGone) {
    Server(R"(  case "$line" in *" CALL Quit"*) exit 0 ;; *) echo "$id OK" ;; esac)");
    AutomationCreation created = CreateAutomationObject(kClass, context);
    ASSERT_FALSE(created.error) << created.error->text;
    const AutomationReply quit = created.object->Call("Quit");
    ASSERT_TRUE(quit.error);
    EXPECT_EQ(quit.error->number, static_cast<int>(AutomationErrorCode::ServerGone));
    EXPECT_TRUE(created.object->ServerGone());
    EXPECT_TRUE(NoChildLeft()) << "a server that has gone is reaped before its release";
    const AutomationReply after = created.object->Call("RunMerge");
    ASSERT_TRUE(after.error);
    EXPECT_EQ(after.error->number, static_cast<int>(AutomationErrorCode::ServerGone));
    EXPECT_NE(after.error->text.find("RunMerge"), std::string::npos);
    created.object.reset();
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(AutomationTest, ASilentServerRunsIntoTheTimeLimitAndItsLateReplyIsDropped) {
    context.callLimit = 300ms;
    Server(R"(  case "$id" in 1) sleep 0.5; echo "1 OK 1" ;; *) echo "$id OK $id" ;; esac)");
    AutomationCreation created = CreateAutomationObject(kClass, context);
    ASSERT_FALSE(created.error) << created.error->text;
    const auto before = std::chrono::steady_clock::now();
    const AutomationReply first = created.object->Call("RunMerge");
    EXPECT_LT(std::chrono::steady_clock::now() - before, 450ms);
    ASSERT_TRUE(first.error);
    EXPECT_EQ(first.error->number, static_cast<int>(AutomationErrorCode::ServerNotAnswering));
    EXPECT_NE(first.error->text.find("RunMerge within 300 ms"), std::string::npos) << first.error->text;

    // By now the late reply waits in the pipe ahead of the next one.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(created.object->Call("Next").value, AutomationValue(std::int32_t{2}));
}

TEST_F(AutomationTest, AReplyForALaterRequestIsAProtocolError) {
    Server(R"(  echo "99 OK")");
    AutomationCreation created = CreateAutomationObject(kClass, context);
    ASSERT_FALSE(created.error) << created.error->text;
    const AutomationReply reply = created.object->Call("RunMerge");
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->number, static_cast<int>(AutomationErrorCode::ProtocolError));
}

TEST_F(AutomationTest, NotificationsArriveOnTheirOwnSourceUntilTheServerEnds) {
    Server(R"(  case "$line" in
    *" CALL Click "*) echo "$id OK"; printf 'noise\nEVENT Click %s\nEVENT Bad "x\n' "${line##* }" >&3 ;;
    *" CALL Quit"*) exit 0 ;;
  esac)");
    AutomationCreation created = CreateAutomationObject(kClass, context);
    ASSERT_FALSE(created.error) << created.error->text;
    AutomationObject& object = *created.object;
    ASSERT_NE(object.NotificationSource(), nullptr);
    EXPECT_GE(object.NotificationSource()->SystemWaitHandle(), 0) << "a descriptor an event loop can watch";
    EXPECT_TRUE(object.ReadNotifications().received.empty());

    ASSERT_FALSE(object.Call("Click", {std::int32_t{4242}}).error);
    ASSERT_TRUE(Readable(object, 10s));
    std::vector<AutomationNotification> received;
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         received.empty() && std::chrono::steady_clock::now() < deadline;) {
        Readable(object, 100ms);
        received = object.ReadNotifications().received;
    }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].name, "Click");
    EXPECT_EQ(received[0].arguments, std::vector<AutomationValue>{std::int32_t{4242}});

    EXPECT_TRUE(object.Call("Quit").error);
    ASSERT_TRUE(Readable(object, 10s));
    EXPECT_TRUE(object.ReadNotifications().ended);
    EXPECT_EQ(object.NotificationSource(), nullptr);
}

TEST_F(AutomationTest, ReleasingEndsTheServerAndKillsOneThatStaysOn) {
    const fs::path mark = dir.path() / "released";
    Server("  echo \"$id OK\"", "", "echo bye > '" + mark.string() + "'\n");
    AutomationCreation created = CreateAutomationObject(kClass, context);
    ASSERT_FALSE(created.error) << created.error->text;
    created.object.reset();
    EXPECT_EQ(ReadFile(mark), "bye\n") << "the server must see the end of its input";
    EXPECT_TRUE(NoChildLeft());

    context.releaseLimit = 200ms;
    Server("", "trap '' TERM\nexec 0</dev/null\necho 'READY Test.Object'\nexec sleep 30\n");
    created = CreateAutomationObject(kClass, context);
    ASSERT_FALSE(created.error) << created.error->text;
    const auto before = std::chrono::steady_clock::now();
    created.object.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_TRUE(NoChildLeft());
}

}  // namespace
}  // namespace schemagen
