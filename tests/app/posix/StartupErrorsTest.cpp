// Start-up errors of the built program that must point the user the right
// way: a display that is named but gone, a window system Qt cannot start,
// and a first argument that is no file of the CD's setup folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/LoopbackXPort.h"
#include "tests/app/ResponseModeFixture.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using testing::ProgramResult;
using testing::ResponseModeFixture;

const std::string kWithoutDisplay =
    "; --response <file> runs schemagen without a display (see schemagen --help)\n";

class StartupErrorsTest : public ::testing::Test, public ResponseModeFixture {
protected:
    // The window mode, on the display the test names.
    ProgramResult Window(const std::string& display) {
        env["QT_QPA_PLATFORM"] = "";
        env["DISPLAY"] = display;
        return RunOnCd({});
    }
};

TEST_F(StartupErrorsTest, ADisplayNamedButGoneIsSaidInOneLine) {
    if (fs::exists("/tmp/.X11-unix/X987")) GTEST_SKIP() << "this machine has an X display :987";
    const ProgramResult run = Window(":987");
    EXPECT_EQ(run.signal, 0) << run;
    EXPECT_EQ(run.status, 1) << run;
    EXPECT_EQ(run.err, "schemagen: the display DISPLAY names (:987) cannot be reached" + kWithoutDisplay);
    EXPECT_EQ(run.out, "");
}

// An X server on a TCP port of this machine that refuses every client, as a
// server does to a client without its authorisation.
class RefusingXServer {
public:
    RefusingXServer() : thread_([this] { Serve(); }) {}
    ~RefusingXServer() {
        stop_ = true;
        thread_.join();
    }
    RefusingXServer(const RefusingXServer&) = delete;
    RefusingXServer& operator=(const RefusingXServer&) = delete;
    std::string Display() const { return port_.Display(); }

private:
    void Serve() {
        while (!stop_) {
            pollfd watch{port_.fd(), POLLIN, 0};
            if (::poll(&watch, 1, 50) <= 0) continue;
            const int client = ::accept(port_.fd(), nullptr, nullptr);
            if (client < 0) continue;
            char request[4096];
            [[maybe_unused]] const ssize_t got = ::read(client, request, sizeof request);
            // The reply "Failed", protocol 11.0, with its reason padded to 4 bytes.
            const std::string reason = "No protocol specified";
            std::string reply = {'\0', static_cast<char>(reason.size()),           11, 0, 0,
                                 0,    static_cast<char>((reason.size() + 3) / 4), 0};
            reply += reason + std::string((4 - reason.size() % 4) % 4, '\0');
            [[maybe_unused]] const ssize_t sent = ::write(client, reply.data(), reply.size());
            ::close(client);
        }
    }

    testing::LoopbackXPort port_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(StartupErrorsTest, AWindowSystemQtCannotStartEndsTheProgramInOneLineOfItsOwn) {
    // The display answers, so only Qt finds out: it would abort.
    const RefusingXServer server;
    const ProgramResult refused = Window(server.Display());
    EXPECT_EQ(refused.signal, 0) << refused;
    EXPECT_EQ(refused.status, 1) << refused;
    EXPECT_THAT(refused.err, EndsWith("schemagen: the window system cannot be started (could not connect to "
                                      "display " +
                                      server.Display() + ")" + kWithoutDisplay));
    EXPECT_EQ(refused.err.find("Reinstalling"), std::string::npos) << refused.err;

    env["QT_QPA_PLATFORM"] = "no-such-platform";
    env["DISPLAY"] = "";
    const ProgramResult unknown = RunOnCd({});
    EXPECT_EQ(unknown.signal, 0) << unknown;
    EXPECT_EQ(unknown.status, 1) << unknown;
    EXPECT_EQ(unknown.err,
              "schemagen: the window system cannot be started (Could not find the Qt platform plugin "
              "\"no-such-platform\" in \"\")" +
                  kWithoutDisplay);
}

struct WrongCdCase {
    std::string name;
    std::vector<std::string> dataFiles;  // in <root>/wrong/data; none: no data folder at all
    bool dataFolder;
    std::string response;
    std::string reason;  // after "the data folder searched, <root>/wrong/data, "
};

TEST_F(StartupErrorsTest, AnEmptyApplicationsListSaysWhichDataFolderWasSearched) {
    // The first argument is a file of the CD, but not in its setup folder.
    const fs::path start = root.Write("wrong/setup/setup.inf", testing::ReadFile(SetupFile()));
    const std::string data = (root.path() / "wrong/data").string();
    const std::string firstArgument =
        "; the first argument (" + start.string() +
        ") must be a file in the CD's setup folder (<CD>/setup/setup.inf), so that "
        "<CD>/data is searched";
    const WrongCdCase cases[] = {
        {"no data folder", {}, false, "Applications=PY-ENG", "does not exist" + firstArgument},
        {"no data file",
         {"README.TXT"},
         true,
         "Applications=PY-ENG",
         "holds no System data file (?????S*.DB)" + firstArgument},
        {"Add All", {}, false, "Applications=*", "does not exist" + firstArgument},
        {"the other kind's files",
         {"PYENGD1.DB"},
         true,
         "Applications=PY-ENG",
         "holds Demo data files only (?????D*.DB); give Kind=Demo"},
    };
    for (const WrongCdCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        if (c.dataFolder) fs::create_directories(data);
        for (const std::string& file : c.dataFiles) root.Write("wrong/data/" + file, "");
        const std::string rsp = Response("[Setup]\nPlatform=DB2\nKind=System\n" + c.response + "\n");
        const ProgramResult run = RunWith({start.string(), "/S", "--response", rsp});
        EXPECT_EQ(run.status, 2) << run;
        const std::string list =
            c.response == "Applications=*"
                ? rsp +
                      ": Applications=* added nothing: the applications list (Kind=System) "
                      "is empty: "
                : rsp +
                      ":4: Applications: PY-ENG is not in the applications list "
                      "(Kind=System), which is empty: ";
        EXPECT_EQ(run.err, list + "the data folder searched, " + data + ", " + c.reason + "\n");
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace schemagen
