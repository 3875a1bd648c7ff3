#include "app/schemagen/DisplayCheck.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "setup/platform/posix/PosixPipes.h"

namespace schemagen {
namespace {

constexpr int kXTcpPort = 6000;
constexpr std::string_view kXSocketBase = "/tmp/.X11-unix/X";

// Empty text is refused, so a name ending in a bare colon or dot does not pass as having a number.
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Connects without blocking and waits for the answer up to the limit. A
// listener whose queue is full is there all the same.
bool ConnectWithin(int family, const sockaddr* address, socklen_t length, std::chrono::milliseconds limit) {
    const posix::UniqueFd fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return false;
    if (::connect(fd.Get(), address, length) == 0) return true;
    // A Unix socket with a full queue reports EAGAIN on a non-blocking connect, while a TCP
    // connect still under way reports EINPROGRESS and goes on to the poll.
    if (errno == EAGAIN) return true;
    if (errno != EINPROGRESS) return false;
    pollfd watch{fd.Get(), POLLOUT, 0};
    int ready = 0;
    do {
        ready = ::poll(&watch, 1, static_cast<int>(limit.count()));
    } while (ready < 0 && errno == EINTR);
    // Zero means the time ran out, a negative value that poll itself failed.
    if (ready <= 0) return false;
    // A refused connection also ends the poll, so being ready proves nothing yet. SO_ERROR holds
    // the outcome of the connect: 0 when it succeeded, else an errno value such as ECONNREFUSED.
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool LocalAnswers(const DisplaySocket& socket, std::chrono::milliseconds limit) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const bool abstract = socket.kind == DisplaySocket::Kind::Abstract;
    const std::size_t offset = abstract ? 1 : 0;  // an abstract name begins with a NUL
    // One extra byte is needed either way: the leading NUL of an abstract name or the closing NUL
    // of a path. The copy below relies on this check, as it has no bound of its own.
    if (socket.address.size() + offset + (abstract ? 0 : 1) > sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, socket.address.data(), socket.address.size());
    // The length ends an abstract name, and zeros counted past it would make it a different name,
    // so no closing NUL is included there. On Linux, where sun_path starts at byte 2,
    // "/tmp/.X11-unix/X0" (17 bytes) gives 2 + 1 + 17 = 20 as an abstract name and 2 + 17 + 1 = 20
    // as a path.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               socket.address.size() + (abstract ? 0 : 1));
    return ConnectWithin(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, limit);
}

bool TcpAnswers(const DisplaySocket& socket, std::chrono::milliseconds limit) {
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are wanted; a server may listen on just one of them.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(socket.address.c_str(), std::to_string(socket.port).c_str(), &hints, &found) != 0)
        return false;
    bool answered = false;
    // The addresses are tried in the resolver's order until one answers, each with the full limit.
    for (const addrinfo* a = found; a != nullptr && !answered; a = a->ai_next) {
        answered = ConnectWithin(a->ai_family, a->ai_addr, a->ai_addrlen, limit);
    }
    ::freeaddrinfo(found);
    return answered;
}

// The platform names of a -platform value or of QT_QPA_PLATFORM, which Qt
// tries in order: "wayland;xcb", each perhaps with ":options".
std::vector<std::string> PlatformNames(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        // Without a separator find returns npos, and substr then takes the rest.
        // "wayland;;xcb:opt" gives "wayland" and "xcb": the empty item is dropped and the options
        // are cut off.
        const std::size_t semicolon = list.find(';');
        std::string_view item = list.substr(0, semicolon);
        item = item.substr(0, item.find(':'));
        if (!item.empty()) names.emplace_back(item);
        list = semicolon == std::string_view::npos ? std::string_view() : list.substr(semicolon + 1);
    }
    return names;
}

// The outcome for one platform. The text is filled in even when no socket could be tried, because
// Unreachable builds its line from it.
struct Tried {
    std::string what;  // the display, as the line names it
    bool answered = false;
};

Tried TryX(const Environment& env, const std::optional<std::string>& displayOption,
           std::chrono::milliseconds limit) {
    // The option wins even when its text is empty. Such a name has no colon, so it yields no
    // sockets and counts as unanswered instead of falling back to DISPLAY.
    const std::optional<std::string> name = displayOption ? displayOption : env.GetNonEmpty("DISPLAY");
    if (!name) return {"an X display (DISPLAY is not set)"};
    Tried tried{std::string("the display ") + (displayOption ? "-display" : "DISPLAY") + " names (" + *name +
                ")"};
    if (const auto sockets = XDisplaySockets(*name)) {
        // Stops at the first socket that answers, so the later candidates are not contacted.
        tried.answered = std::any_of(sockets->begin(), sockets->end(),
                                     [&](const DisplaySocket& s) { return SocketAnswers(s, limit); });
    }
    return tried;
}

Tried TryWayland(const Environment& env, std::chrono::milliseconds limit) {
    const std::optional<std::string> given = env.GetNonEmpty("WAYLAND_DISPLAY");
    // Without the variable, a Wayland client looks for wayland-0.
    const std::string name = given.value_or("wayland-0");
    Tried tried{given ? "the Wayland display WAYLAND_DISPLAY names (" + name + ")"
                      : "the Wayland display " + name + " (WAYLAND_DISPLAY is not set)"};
    // A plain name without XDG_RUNTIME_DIR gives no socket, and the display stays unanswered.
    if (const auto socket = WaylandDisplaySocket(name, env.GetNonEmpty("XDG_RUNTIME_DIR"))) {
        tried.answered = SocketAnswers(*socket, limit);
    }
    return tried;
}

// Expects at least one entry. Two platform names can lead to the same display, as
// "wayland;wayland-egl" does, so equal texts are named once. One name reads "A cannot be reached",
// two "neither A nor B can be reached", three "none of A, B and C can be reached".
std::string Unreachable(const std::vector<Tried>& tried) {
    std::vector<std::string> names;
    for (const Tried& t : tried) {
        if (std::find(names.begin(), names.end(), t.what) == names.end()) names.push_back(t.what);
    }
    std::string line = "schemagen: ";
    if (names.size() == 1) {
        line += names.front() + " cannot be reached";
    } else {
        line += names.size() == 2 ? "neither " : "none of ";
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0) line += i + 1 < names.size() ? ", " : (names.size() == 2 ? " nor " : " and ");
            line += names[i];
        }
        line += " can be reached";
    }
    return line + kWithoutDisplayAdvice;
}

}  // namespace

std::optional<std::vector<DisplaySocket>> XDisplaySockets(std::string_view name) {
    // A leading slash is tested before the colon, so a socket path may itself contain colons.
    if (name.starts_with('/')) {
        std::vector<DisplaySocket> sockets{{DisplaySocket::Kind::Path, std::string(name)}};
        // "/tmp/x.0" gives that path first and then "/tmp/x", since the ending may belong to the
        // file name or be a screen number. "/tmp/x.sock" gives just itself.
        const std::size_t dot = name.rfind('.');
        if (dot != std::string_view::npos && dot > name.rfind('/') && AllDigits(name.substr(dot + 1))) {
            sockets.push_back({DisplaySocket::Kind::Path, std::string(name.substr(0, dot))});
        }
        return sockets;
    }
    std::string_view protocol;
    // The last colon separates the display number, which leaves the colons of an IPv6 host alone:
    // "[::1]:0" splits into "[::1]" and "0", and the brackets come off below.
    const std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = name.substr(0, colon);
    if (const std::size_t slash = host.find('/'); slash != std::string_view::npos) {
        protocol = host.substr(0, slash);
        host = host.substr(slash + 1);
    }
    if (host.ends_with(':')) return std::nullopt;  // DECnet's host::display
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    std::string_view number = name.substr(colon + 1);
    // The screen must be a number but is then dropped, because the screens of a display share its
    // socket.
    if (const std::size_t dot = number.find('.'); dot != std::string_view::npos) {
        if (!AllDigits(number.substr(dot + 1))) return std::nullopt;
        number = number.substr(0, dot);
    }
    // Five digits at most keep std::stoi within int. The next check then holds the display to
    // 59535, so that 6000 + display stays a valid port.
    if (!AllDigits(number) || number.size() > 5) return std::nullopt;
    const int display = std::stoi(std::string(number));
    if (display > 65535 - kXTcpPort) return std::nullopt;

    // The protocol "unix" makes a name local whatever its host, so "unix/box:1" uses the local
    // sockets. "tcp/:1" has no host but asks for another protocol, and becomes TCP to localhost on
    // port 6001.
    const bool local = protocol == "unix" || host.empty() || host == "unix";
    if (!local || (!protocol.empty() && protocol != "unix")) {
        return std::vector<DisplaySocket>{
            {DisplaySocket::Kind::Tcp, host.empty() ? "localhost" : std::string(host), kXTcpPort + display}};
    }
    const std::string path = std::string(kXSocketBase) + std::string(number);
    // ":0" gives the abstract socket, the path and TCP port 6000, in that order; "unix:0" gives
    // the first two.
    std::vector<DisplaySocket> sockets{{DisplaySocket::Kind::Abstract, path},
                                       {DisplaySocket::Kind::Path, path}};
    // Only a name without host and protocol falls back to TCP on this machine.
    if (protocol.empty() && host.empty())
        sockets.push_back({DisplaySocket::Kind::Tcp, "localhost", kXTcpPort + display});
    return sockets;
}

std::optional<DisplaySocket> WaylandDisplaySocket(std::string_view name,
                                                  const std::optional<std::string>& runtimeDir) {
    if (name.starts_with('/')) return DisplaySocket{DisplaySocket::Kind::Path, std::string(name)};
    if (!runtimeDir) return std::nullopt;
    return DisplaySocket{DisplaySocket::Kind::Path, *runtimeDir + "/" + std::string(name)};
}

// Path and abstract sockets differ just in how their address is filled in, so LocalAnswers serves
// both.
bool SocketAnswers(const DisplaySocket& socket, std::chrono::milliseconds limit) {
    return socket.kind == DisplaySocket::Kind::Tcp ? TcpAnswers(socket, limit) : LocalAnswers(socket, limit);
}

std::optional<std::string> DisplayProblem(const Environment& env,
                                          const std::optional<std::string>& platformOption,
                                          const std::optional<std::string>& displayOption,
                                          std::chrono::milliseconds limit) {
    // The option replaces the variable altogether. A value that holds no names, such as ";",
    // leaves the list empty and so leads to the default choice below.
    const std::optional<std::string> platforms =
        platformOption ? platformOption : env.GetNonEmpty("QT_QPA_PLATFORM");
    const std::vector<std::string> names = platforms ? PlatformNames(*platforms) : std::vector<std::string>{};
    std::vector<Tried> tried;
    if (names.empty()) {
        // Qt's own choice: X, or Wayland in a Wayland session.
        const bool x = displayOption || env.GetNonEmpty("DISPLAY");
        const bool wayland = env.GetNonEmpty("WAYLAND_DISPLAY").has_value();
        if (!x && !wayland) {
            return "schemagen: there is no display to show the window on (DISPLAY and WAYLAND_DISPLAY are "
                   "not set).\nRun it on a desktop, or without a display with --response <file>; see "
                   "schemagen --help.";
        }
        // Here both displays are probed before the result is judged at the end, unlike the loop
        // below, which returns at the first answer.
        if (x) tried.push_back(TryX(env, displayOption, limit));
        if (wayland) tried.push_back(TryWayland(env, limit));
    } else {
        for (const std::string& platform : names) {
            if (platform == "xcb") {
                tried.push_back(TryX(env, displayOption, limit));
            } else if (platform.starts_with("wayland")) {
                tried.push_back(TryWayland(env, limit));
            } else {
                // Returns even if earlier platforms did not answer: with "xcb;offscreen" Qt can
                // still fall back to the second.
                return std::nullopt;  // offscreen, minimal, vnc, a frame buffer: no display to check here
            }
            if (tried.back().answered) return std::nullopt;
        }
    }
    // Matters for the default choice; the loop over named platforms has already returned on an
    // answer.
    if (std::any_of(tried.begin(), tried.end(), [](const Tried& t) { return t.answered; }))
        return std::nullopt;
    return Unreachable(tried);
}

}  // namespace schemagen
