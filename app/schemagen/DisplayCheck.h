#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/platform/Environment.h"

namespace schemagen {

// Whether the window can reach a display, found out before a QApplication is
// made: Qt aborts when the display a variable names is gone, with advice to
// reinstall the program, which helps nobody.

// One socket a display client tries.
struct DisplaySocket {
    enum class Kind { Path, Abstract, Tcp };
    Kind kind = Kind::Path;
    std::string address;  // the socket's path or abstract name, or the host
    int port = 0;         // TCP only
    bool operator==(const DisplaySocket&) const = default;
};

// The sockets an X client tries, in its order, for an X display name:
// [protocol/][host]:display[.screen], where no host or "unix" means this
// machine's local socket (then TCP to localhost, when neither was named), and
// another host means TCP port 6000 + display; or the path of a socket, with
// or without a ".screen". nullopt when the name is no X display name.
std::optional<std::vector<DisplaySocket>> XDisplaySockets(std::string_view name);

// The socket of a Wayland display name: a path as it is, else the name in
// the runtime folder. nullopt without a runtime folder for a plain name.
std::optional<DisplaySocket> WaylandDisplaySocket(std::string_view name,
                                                  const std::optional<std::string>& runtimeDir);

// Whether something accepts a connection on the socket within the time limit.
bool SocketAnswers(const DisplaySocket& socket, std::chrono::milliseconds limit);

// The end of every line that says the window cannot be shown.
inline constexpr const char* kWithoutDisplayAdvice =
    "; --response <file> runs schemagen without a display (see schemagen --help)";

// What the window would be shown on: the platforms Qt is to try (the -platform
// option, else QT_QPA_PLATFORM, else its default of X or Wayland), the X
// display (-display, else DISPLAY) and the Wayland display. nullopt when Qt
// may go on: a display answers, or a platform needs none (offscreen) or one
// this check does not know. Otherwise the one line to show, which says what
// cannot be reached and that --response runs without a display.
std::optional<std::string> DisplayProblem(const Environment& env,
                                          const std::optional<std::string>& platformOption,
                                          const std::optional<std::string>& displayOption,
                                          std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace schemagen
