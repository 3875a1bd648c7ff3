// Whether the window's display can be reached, told before Qt is started:
// the sockets a display name stands for, and the decision on real sockets
// that listen or do not.
#include "app/schemagen/DisplayCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/LoopbackXPort.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

using ::testing::HasSubstr;
using ::testing::Optional;
using Kind = DisplaySocket::Kind;
using testing::TempDir;

struct NameCase {
    std::string name;
    std::optional<std::vector<DisplaySocket>> sockets;
};

TEST(XDisplaySocketsTest, FollowsTheXClientsRulesForADisplayName) {
    const DisplaySocket abstract0{Kind::Abstract, "/tmp/.X11-unix/X0"};
    const DisplaySocket path0{Kind::Path, "/tmp/.X11-unix/X0"};
    const NameCase cases[] = {
        // This machine: its local socket (abstract, then in the file system),
        // then TCP to localhost.
        {":0", {{abstract0, path0, {Kind::Tcp, "localhost", 6000}}}},
        {":0.1", {{abstract0, path0, {Kind::Tcp, "localhost", 6000}}}},
        {":987",
         {{{Kind::Abstract, "/tmp/.X11-unix/X987"},
           {Kind::Path, "/tmp/.X11-unix/X987"},
           {Kind::Tcp, "localhost", 6987}}}},
        // "unix" as host or protocol: the local socket only.
        {"unix:0", {{abstract0, path0}}},
        {"unix/:0", {{abstract0, path0}}},
        // Another host: TCP port 6000 + display.
        {"localhost:10.0", {{{Kind::Tcp, "localhost", 6010}}}},
        {"tcp/example.org:2", {{{Kind::Tcp, "example.org", 6002}}}},
        {"[::1]:3", {{{Kind::Tcp, "::1", 6003}}}},
        // The path of a socket, with or without its screen.
        {"/run/x/display:0", {{{Kind::Path, "/run/x/display:0"}}}},
        {"/run/x/sock.0", {{{Kind::Path, "/run/x/sock.0"}, {Kind::Path, "/run/x/sock"}}}},
        // No display name.
        {"", std::nullopt},
        {"host", std::nullopt},
        {":", std::nullopt},
        {":x", std::nullopt},
        {":0.", std::nullopt},
        {":99999", std::nullopt},
        {"host::0", std::nullopt},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XDisplaySockets(c.name), c.sockets);
    }
}

TEST(WaylandDisplaySocketTest, NamesASocketInTheRuntimeFolderOrAPath) {
    EXPECT_THAT(WaylandDisplaySocket("wayland-1", "/run/user/7"),
                Optional(DisplaySocket{Kind::Path, "/run/user/7/wayland-1"}));
    EXPECT_THAT(WaylandDisplaySocket("/tmp/w", std::nullopt), Optional(DisplaySocket{Kind::Path, "/tmp/w"}));
    EXPECT_EQ(WaylandDisplaySocket("wayland-0", std::nullopt), std::nullopt);
}

// A Unix socket that listens (and never answers) for as long as it lives.
class Listener {
public:
    explicit Listener(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 4) != 0)
            ADD_FAILURE() << "cannot listen at " << path;
    }
    ~Listener() { ::close(fd_); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

private:
    int fd_;
};

class DisplayProblemTest : public ::testing::Test {
protected:
    std::optional<std::string> Problem(const std::optional<std::string>& platformOption = std::nullopt,
                                       const std::optional<std::string>& displayOption = std::nullopt) const {
        return DisplayProblem(env, platformOption, displayOption, std::chrono::seconds(2));
    }
    std::string Socket(const std::string& name) const { return (folder.path() / name).string(); }

    TempDir folder;
    MapEnvironment env;
};

TEST_F(DisplayProblemTest, WithoutAnyDisplayNamedSaysSo) {
    EXPECT_THAT(Problem(), Optional(HasSubstr("there is no display to show the window on (DISPLAY and "
                                              "WAYLAND_DISPLAY are not set)")));
}

TEST_F(DisplayProblemTest, ADisplayThatListensLetsQtGoOn) {
    const Listener x(Socket("X"));
    env.Set("DISPLAY", Socket("X"));
    EXPECT_EQ(Problem(), std::nullopt);

    const testing::LoopbackXPort tcp;
    env.Set("DISPLAY", tcp.Display());
    EXPECT_EQ(Problem(), std::nullopt);

    const Listener wayland(Socket("wayland-3"));
    env.Unset("DISPLAY");
    env.Set("WAYLAND_DISPLAY", "wayland-3");
    env.Set("XDG_RUNTIME_DIR", folder.path().string());
    EXPECT_EQ(Problem(), std::nullopt);
}

TEST_F(DisplayProblemTest, ADisplayNamedButGoneIsNamedInOneLine) {
    const std::string tail = "; --response <file> runs schemagen without a display (see schemagen --help)";
    env.Set("DISPLAY", Socket("X5"));
    EXPECT_EQ(Problem(),
              "schemagen: the display DISPLAY names (" + Socket("X5") + ") cannot be reached" + tail);

    // -display stands for DISPLAY.
    EXPECT_EQ(Problem(std::nullopt, Socket("X6")),
              "schemagen: the display -display names (" + Socket("X6") + ") cannot be reached" + tail);

    env.Set("WAYLAND_DISPLAY", "wayland-9");
    env.Set("XDG_RUNTIME_DIR", folder.path().string());
    EXPECT_EQ(Problem(), "schemagen: neither the display DISPLAY names (" + Socket("X5") +
                             ") nor the Wayland display WAYLAND_DISPLAY names (wayland-9) can be reached" +
                             tail);

    // A name that is no display name cannot be reached either.
    env.Unset("WAYLAND_DISPLAY");
    env.Set("DISPLAY", "nonsense");
    EXPECT_EQ(Problem(), "schemagen: the display DISPLAY names (nonsense) cannot be reached" + tail);
}

struct PlatformCase {
    std::optional<std::string> qtQpaPlatform;
    std::optional<std::string> platformOption;
    bool problem;
};

TEST_F(DisplayProblemTest, ThePlatformQtIsToUseDecidesWhatIsChecked) {
    env.Set("DISPLAY", Socket("X5"));  // named, gone
    const Listener wayland(Socket("wayland-0"));
    env.Set("XDG_RUNTIME_DIR", folder.path().string());
    const PlatformCase cases[] = {
        {"offscreen", std::nullopt, false},
        {"minimal:enable_fonts", std::nullopt, false},
        {"xcb", std::nullopt, true},
        {"xcb:nograb", std::nullopt, true},
        {"xcb;offscreen", std::nullopt, false},  // Qt falls back to the next one
        {"xcb;wayland", std::nullopt, false},    // wayland-0 is there, though WAYLAND_DISPLAY is not set
        {"xcb", "offscreen", false},             // -platform before QT_QPA_PLATFORM
        {"offscreen", "xcb", true},
        {std::nullopt, std::nullopt, true},  // the default looks at DISPLAY and WAYLAND_DISPLAY only
    };
    for (const PlatformCase& c : cases) {
        SCOPED_TRACE(c.qtQpaPlatform.value_or("-") + " / " + c.platformOption.value_or("-"));
        if (c.qtQpaPlatform) {
            env.Set("QT_QPA_PLATFORM", *c.qtQpaPlatform);
        } else {
            env.Unset("QT_QPA_PLATFORM");
        }
        EXPECT_EQ(Problem(c.platformOption).has_value(), c.problem) << Problem(c.platformOption).value_or("");
    }
}

}  // namespace
}  // namespace schemagen
