// The automation client of the Windows half against ztdfm.exe, the stand-in
// merge program as a local automation server: created by its class name,
// driven by name, its end reported by a click on a hidden button of ours.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "setup/platform/Automation.h"
#include "setup/platform/HiddenWindows.h"
#include "setup/ui/Control.h"
#include "setup/ui/Form.h"
#include "setup/ui/UiApp.h"
#include "tests/support/RecordingUiHost.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// DeleteClassesTree spells the same name inside its key, so the two have to change together.
constexpr const char* kClass = "ZTDFM.Document";
// The codes are turned into int once here, because AutomationError carries its number as an int
// and the tests compare against that.
constexpr int kClassNotRegistered = static_cast<int>(AutomationErrorCode::ClassNotRegistered);
constexpr int kServerCannotStart = static_cast<int>(AutomationErrorCode::ServerCannotStart);
constexpr int kServerGone = static_cast<int>(AutomationErrorCode::ServerGone);
constexpr int kUnknownMember = static_cast<int>(AutomationErrorCode::UnknownMember);
constexpr int kServerFailure = static_cast<int>(AutomationErrorCode::ServerFailure);
constexpr int kBadArguments = static_cast<int>(AutomationErrorCode::BadArguments);

// Reads the bytes as they are, with no line end translation. A file that is missing reads as an
// empty text, so a comparison with the expected content fails instead of this function.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binary mode keeps each "\r\n" as given, where text mode on Windows would write "\r\r\n". The
// temporary stream closes at the end of the statement, so the file is complete before the caller
// goes on.
void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs a program and waits for it; its exit status, or -1 when it did not start.
int RunAndWait(const fs::path& program, const std::wstring& arguments) {
    // The quotes keep a path with spaces in one piece. The line is not const because
    // CreateProcessW may write into the buffer it is given.
    std::wstring line = L"\"" + program.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return -1;
    ::WaitForSingleObject(process.hProcess, 30000);
    // The wait above ends after 30 seconds at the latest. A program still running then reports
    // STILL_ACTIVE, which is not 0, so a caller that expects 0 sees a failure.
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

// Removes both halves of a registration, the class name and the class id it leads to. The results
// are not looked at, so a key that was never there is no failure.
void DeleteClassesTree(HKEY root) {
    ::RegDeleteTreeW(root, L"Software\\Classes\\ZTDFM.Document");
    ::RegDeleteTreeW(root, L"Software\\Classes\\CLSID\\{96DDB222-C335-462D-98DC-9D8CDDD520E9}");
}

// A hidden window with a hidden button, as the host hands the merge program.
class HiddenButton {
public:
    HiddenButton() {
        // STATIC and BUTTON are classes the system provides, so no window class has to be
        // registered. Without WS_VISIBLE the window stays hidden.
        window_ = ::CreateWindowExW(0, L"STATIC", L"frmDbPrompt", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                    nullptr, nullptr, nullptr);
        button_ = ::CreateWindowExW(0, L"BUTTON", L"btnDAT", WS_CHILD, 0, 0, 10, 10, window_, nullptr,
                                    nullptr, nullptr);
    }
    // Destroying the window destroys its child button too, so the button needs no call of its own.
    ~HiddenButton() {
        if (window_) ::DestroyWindow(window_);
    }
    // A copy would destroy the same window a second time.
    HiddenButton(const HiddenButton&) = delete;
    HiddenButton& operator=(const HiddenButton&) = delete;

    // Window handles have only 32 significant bits, even in a 64-bit process, so the narrowed
    // number still names the window. The button's handle is passed in the same way.
    std::int32_t window() const {
        return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(window_));
    }
    std::int32_t button() const {
        return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(button_));
    }

private:
    HWND window_ = nullptr;
    HWND button_ = nullptr;
};

// Gives a test its own directory, its own copy of the server and a registry without the class. A
// test sets its switches first, then calls Register, Create and StartMerge in that order, leaving
// out the steps it doesn't need. Nothing is registered until the test asks for it, which the test
// of the unregistered class relies on.
class AutomationClient : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs side by side apart. The name of a
        // parameterized test contains a slash, as in HasTheNumberAndTextOfItsCause/UnknownMember,
        // so its directory lies one level deeper, and create_directories below makes both levels.
        const fs::path base =
            fs::temp_directory_path() / ("automation-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        root_ = base;
        data_ = root_ / "data";
        fs::create_directories(data_);
        // The server is a copy of its own, so that a test may take it away.
        server_ = root_ / "ztdfm.exe";
        fs::copy_file(SCHEMAGEN_ZTDFM, server_);
        DeleteClassesTree(HKEY_CURRENT_USER);
        DeleteClassesTree(HKEY_LOCAL_MACHINE);
        // The three inputs differ, so the merged file shows their order as well as their presence:
        // "base;first;second;".
        WriteAll(data_ / "BAENGS1.DB", "base;");
        WriteAll(data_ / "AAENGS1.DB", "first;");
        WriteAll(data_ / "AAENGS2.DB", "second;");
        param_ = root_ / "datfiles.txt";
        // The parameter file goes line by line: the data directory twice, the log's path, a line
        // of two backslashes, the name of the merged file, then the inputs in the order they are
        // to be joined.
        WriteAll(param_, data_.string() + "\r\n" + data_.string() + "\r\n" +
                             (root_ / "dbmerge.log").string() +
                             "\r\n\\\\\r\nBAENGS.DB\r\nBAENGS1.DB\r\nAAENGS1.DB\r\nAAENGS2.DB\r\n");
    }

    void TearDown() override {
        // A null value removes the variable, so a switch doesn't reach the servers of later tests
        // in this process.
        for (const auto& [name, value] : switches_) ::SetEnvironmentVariableA(name.c_str(), nullptr);
        // The object goes before the files do, because a running server keeps its program file
        // from being deleted.
        object_.reset();
        DeleteClassesTree(HKEY_CURRENT_USER);
        DeleteClassesTree(HKEY_LOCAL_MACHINE);
        std::error_code ignored;
        // The released server may still be ending and holding its program.
        for (int i = 0; i < 50 && fs::exists(root_, ignored); ++i) {
            // Up to 50 tries with 100 ms between them give the server about five seconds to end.
            // The error code overloads don't throw, so a directory that still can't be removed is
            // left behind without failing the test.
            fs::remove_all(root_, ignored);
            if (fs::exists(root_, ignored)) ::Sleep(100);
        }
    }

    // Test switches reach the server through the environment it inherits.
    void Switch(const std::string& name, const std::string& value) {
        // Remembered so that TearDown can unset it. A process gets its environment when it starts,
        // so a switch has to be set before Create to have an effect.
        switches_[name] = value;
        ::SetEnvironmentVariableA(name.c_str(), value.c_str());
    }

    // Runs the test's own copy, so the registration names server_, and waits for it to end, so the
    // class can be created as soon as this returns.
    void Register() { ASSERT_EQ(RunAndWait(server_, L"/RegisterOnly"), 0); }

    // The fixture keeps the object, so the reference holds until TearDown or the next Create. A
    // failure can't be returned as a reference, so it is thrown, after the expectation has printed
    // the error's number and text. GoogleTest reports the exception as a failure of the test.
    AutomationObject& Create() {
        AutomationCreation created = CreateAutomationObject(kClass, AutomationContext{});
        EXPECT_FALSE(created.error) << created.error->number << " " << created.error->text;
        object_ = created.object;
        if (!object_) throw std::runtime_error("no object");
        return *object_;
    }

    // The merge start's calls, as the program makes them; the first failure.
    std::optional<AutomationError> StartMerge(AutomationObject& object, const HiddenButton& hidden) {
        std::optional<AutomationError> failure;
        // Keeps the first error but doesn't stop at it: the remaining calls are still made, and a
        // later error doesn't replace the earlier one.
        const auto attempt = [&](const std::optional<AutomationError>& error) {
            if (error && !failure) failure = error;
        };
        attempt(object.Call("SetVisible", {true}).error);
        attempt(object.SetProperty("ParamFileName", param_.string()));
        attempt(object.SetProperty("WindowHandle", hidden.window()));
        attempt(object.SetProperty("ButtonHandle", hidden.button()));
        // RunMerge comes last because the server refuses it while its properties are unset, as the
        // case RunMergeBeforeItsProperties shows.
        attempt(object.Call("RunMerge").error);
        return failure;
    }

    fs::path root_, data_, server_, param_;
    std::map<std::string, std::string> switches_;
    std::shared_ptr<AutomationObject> object_;
};

TEST_F(AutomationClient, MergesAndReportsTheEndByClickingTheButtonItWasGiven) {
    Register();
    HiddenButton hidden;
    AutomationObject& object = Create();
    const std::optional<AutomationError> failure = StartMerge(object, hidden);
    ASSERT_FALSE(failure) << failure->number << " " << failure->text;
    ASSERT_NE(object.NotificationSource(), nullptr);
    // The 20 seconds are only an upper limit; the wait returns as soon as there is something to
    // read.
    ASSERT_TRUE(object.NotificationSource()->WaitForNews(20s));
    const AutomationObject::Notifications news = object.ReadNotifications();
    ASSERT_EQ(news.received.size(), 1u);
    EXPECT_EQ(news.received[0].name, "Click");
    ASSERT_EQ(news.received[0].arguments.size(), 1u);
    // The click carries the handle exactly as it was set in ButtonHandle, which is how a receiver
    // tells which button was meant.
    EXPECT_EQ(std::get<std::int32_t>(news.received[0].arguments[0]), hidden.button());
    EXPECT_FALSE(news.ended);
    // The click came after the merge, not before it.
    EXPECT_EQ(ReadAll(data_ / "BAENGS.DB"), "base;first;second;");
    EXPECT_NE(ReadAll(root_ / "dbmerge.log").find("The merge is complete"), std::string::npos);
}

TEST_F(AutomationClient, EveryClickOfTheServerArrivesAsANotification) {
    Switch("ZTDFM_CLICKS", "2");
    Register();
    HiddenButton hidden;
    AutomationObject& object = Create();
    ASSERT_FALSE(StartMerge(object, hidden));
    ASSERT_TRUE(object.NotificationSource()->WaitForNews(20s));
    // The two clicks may arrive together or apart. When the first read has only one, a second wait
    // collects the other, 1 + 1; when it already has both, there is no further wait.
    std::size_t clicks = object.ReadNotifications().received.size();
    if (clicks < 2 && object.NotificationSource()->WaitForNews(2s))
        clicks += object.ReadNotifications().received.size();
    EXPECT_EQ(clicks, 2u);
}

TEST_F(AutomationClient, AMergeThatNeverCompletesLeavesTheWaitToItsTimeLimit) {
    Switch("ZTDFM_NEVER_COMPLETE", "1");
    Register();
    HiddenButton hidden;
    AutomationObject& object = Create();
    ASSERT_FALSE(StartMerge(object, hidden));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(object.NotificationSource()->WaitForNews(1500ms));
    // The lower bound shows that the wait used up its time and didn't return early for another
    // reason. It lies 100 ms under the limit to leave room for the clock's coarseness.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1400ms);
    const AutomationObject::Notifications news = object.ReadNotifications();
    EXPECT_TRUE(news.received.empty());
    EXPECT_FALSE(news.ended);
}

TEST_F(AutomationClient, AClassThatIsNotRegisteredIsSaidSo) {
    AutomationCreation created = CreateAutomationObject(kClass, AutomationContext{});
    ASSERT_TRUE(created.error);
    EXPECT_EQ(created.error->number, kClassNotRegistered);
    EXPECT_NE(created.error->text.find(kClass), std::string::npos) << created.error->text;
    EXPECT_FALSE(created.object);
    // The lookup alone reports the same number through its out parameter, so the cause can be
    // known without trying to create an object.
    AutomationError error;
    EXPECT_FALSE(FindAutomationRegistration(AutomationContext{}, kClass, &error));
    EXPECT_EQ(error.number, kClassNotRegistered);
}

TEST_F(AutomationClient, ARegistrationNamesTheServerProgram) {
    Register();
    const std::optional<AutomationRegistration> found =
        FindAutomationRegistration(AutomationContext{}, kClass, nullptr);
    ASSERT_TRUE(found);
    // Compared as paths, not as strings, so a different kind of separator makes no difference.
    EXPECT_EQ(fs::path(found->serverPath), server_);
}

// A registration written for the server (as the dry run's) keeps the class id
// under which the server offers its objects.
TEST_F(AutomationClient, ARegistrationOfTheProgramKeepsTheClassIdItsServerOffers) {
    Register();
    const fs::path moved = root_ / "moved.exe";
    fs::copy_file(server_, moved);
    ASSERT_FALSE(RegisterAutomationClass(AutomationContext{}, {kClass, moved.string()}));
    const std::optional<AutomationRegistration> found =
        FindAutomationRegistration(AutomationContext{}, kClass, nullptr);
    ASSERT_TRUE(found);
    EXPECT_EQ(fs::path(found->serverPath), moved);
    // This starts the moved program. It succeeds only if the registration still has the class id
    // that the program offers its objects under; a new id would leave the client with a server
    // that doesn't know it.
    AutomationCreation created = CreateAutomationObject(kClass, AutomationContext{});
    EXPECT_FALSE(created.error) << created.error->number << " " << created.error->text;
}

TEST_F(AutomationClient, AServerProgramThatIsGoneCannotStart) {
    Register();
    // Only the file goes and the registry keys stay, so the error has to be that of a server that
    // cannot start, not that of an unregistered class.
    fs::remove(server_);
    AutomationCreation created = CreateAutomationObject(kClass, AutomationContext{});
    ASSERT_TRUE(created.error);
    EXPECT_EQ(created.error->number, kServerCannotStart) << created.error->text;
    EXPECT_NE(created.error->text.find("does not exist"), std::string::npos) << created.error->text;
    EXPECT_FALSE(created.object);
}

// One row of the table: a call that must fail on a freshly created object with no properties set,
// and the error number it must give.
struct CallFailureCase {
    const char* name;
    const char* failSwitch;  // ZTDFM_FAIL, or empty
    int expectedNumber;
    std::function<std::optional<AutomationError>(AutomationObject&)> call;
};

void PrintTo(const CallFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class AutomationCallFailure : public AutomationClient,
                              public ::testing::WithParamInterface<CallFailureCase> {};

TEST_P(AutomationCallFailure, HasTheNumberAndTextOfItsCause) {
    // An empty string means that the server runs without a switch and the call fails by itself.
    if (*GetParam().failSwitch) Switch("ZTDFM_FAIL", GetParam().failSwitch);
    Register();
    AutomationObject& object = Create();
    const std::optional<AutomationError> error = GetParam().call(object);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, GetParam().expectedNumber) << error->text;
    EXPECT_FALSE(error->text.empty());
    // A failed call leaves the server there for the next.
    EXPECT_FALSE(object.ServerGone());
    // The same object is used again, with a call that none of the rows makes the server refuse.
    EXPECT_FALSE(object.Call("SetVisible", {true}).error);
}

// The rows separate causes that lie close together. A member that exists but is used as the wrong
// kind counts as unknown, a wrong number of arguments has a number of its own, and a refusal by
// the server itself has another. The row names become part of the test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, AutomationCallFailure,
    ::testing::Values(CallFailureCase{"UnknownMember", "", kUnknownMember,
                                      [](AutomationObject& o) { return o.Call("Frobnicate").error; }},
                      CallFailureCase{"PropertyCalledAsMethod", "", kUnknownMember,
                                      [](AutomationObject& o) {
                                          return o.Call("ParamFileName", {std::string("x")}).error;
                                      }},
                      CallFailureCase{"MethodSetAsProperty", "", kUnknownMember,
                                      [](AutomationObject& o) { return o.SetProperty("RunMerge", true); }},
                      CallFailureCase{"WrongArgumentCount", "", kBadArguments,
                                      [](AutomationObject& o) { return o.Call("SetVisible").error; }},
                      CallFailureCase{"ServerRefusesTheCall", "ParamFileName", kServerFailure,
                                      [](AutomationObject& o) {
                                          return o.SetProperty("ParamFileName", std::string("c:\\x"));
                                      }},
                      CallFailureCase{"RunMergeBeforeItsProperties", "", kServerFailure,
                                      [](AutomationObject& o) { return o.Call("RunMerge").error; }}),
    [](const ::testing::TestParamInfo<CallFailureCase>& info) { return std::string(info.param.name); });

TEST_F(AutomationClient, AServerThatEndsInACallIsGone) {
    Switch("ZTDFM_CRASH", "RunMerge");
    Register();
    HiddenButton hidden;
    AutomationObject& object = Create();
    // StartMerge returns the first failure, so an error in one of the property calls would show up
    // here in place of the one from RunMerge.
    const std::optional<AutomationError> error = StartMerge(object, hidden);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, kServerGone) << error->text;
    EXPECT_TRUE(object.ServerGone());
    // Once the server is gone there is nothing left to wait on, so code that waits must check this
    // pointer first.
    EXPECT_EQ(object.NotificationSource(), nullptr);
}

TEST_F(AutomationClient, AServerThatEndsDuringTheMergeEndsTheWait) {
    Switch("ZTDFM_FAIL", "Merge");
    Register();
    HiddenButton hidden;
    AutomationObject& object = Create();
    // Here RunMerge itself succeeds; the server ends afterwards, while it merges. That is the
    // difference from a server that ends inside the call.
    ASSERT_FALSE(StartMerge(object, hidden));
    // The server's end counts as news too, so a true result doesn't yet mean a click. Only the
    // ended flag and the empty list tell the two apart.
    ASSERT_TRUE(object.NotificationSource()->WaitForNews(20s));
    const AutomationObject::Notifications news = object.ReadNotifications();
    EXPECT_TRUE(news.received.empty());
    EXPECT_TRUE(news.ended);
}

// The response mode's windows: never shown, but real, so that the merge
// program's click on the handle of btnDAT comes back as that control's.
TEST_F(AutomationClient, TheClickOnAHiddenWindowsButtonNamesItsControl) {
    Register();
    schemagen::testing::RecordingUiHost host;
    // Declared before the app, which is handed a plain pointer to it, so that it is destroyed
    // after the app, the form and the buttons.
    const std::unique_ptr<WindowHandleSource> windows = MakeHiddenWindows();
    ASSERT_NE(windows, nullptr);
    UiApp app(host, windows.get());
    Form form(app, "frmDbPrompt");
    // A second button on the same form, so that the lookup at the end has to pick the right
    // control by its handle.
    CommandButton other(form, "cmdCreate");
    CommandButton btnDAT(form, "btnDAT");
    // The handle is widened through intptr_t, which extends the sign and so reverses the narrowing
    // to 32 bits.
    ASSERT_TRUE(::IsWindow(reinterpret_cast<HWND>(static_cast<std::intptr_t>(btnDAT.handle()))));
    EXPECT_FALSE(::IsWindowVisible(reinterpret_cast<HWND>(static_cast<std::intptr_t>(form.handle()))));

    AutomationObject& object = Create();
    // The same sequence as StartMerge, written out because the handles come from the form and its
    // button here, not from a HiddenButton.
    ASSERT_FALSE(object.Call("SetVisible", {true}).error);
    ASSERT_FALSE(object.SetProperty("ParamFileName", param_.string()));
    ASSERT_FALSE(object.SetProperty("WindowHandle", static_cast<std::int32_t>(form.handle())));
    ASSERT_FALSE(object.SetProperty("ButtonHandle", static_cast<std::int32_t>(btnDAT.handle())));
    ASSERT_FALSE(object.Call("RunMerge").error);
    ASSERT_TRUE(object.NotificationSource()->WaitForNews(20s));
    const AutomationObject::Notifications news = object.ReadNotifications();
    ASSERT_EQ(news.received.size(), 1u);
    // Comparing addresses shows that the handle leads back to this very control object, not merely
    // to one with the same name.
    EXPECT_EQ(app.FindByHandle(std::get<std::int32_t>(news.received[0].arguments[0])), &btnDAT);
}

}  // namespace
}  // namespace schemagen
