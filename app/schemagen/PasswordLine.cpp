#include "app/schemagen/PasswordLine.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace schemagen {
namespace {

constexpr std::size_t kMaxPasswordLength = 4096;

}  // namespace

std::optional<std::string> ReadPasswordLine(int fd, std::string* error) {
    const bool terminal = isatty(fd) == 1;
    termios saved{};
    if (terminal && tcgetattr(fd, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        quiet.c_lflag |= ECHONL;
        const char prompt[] = "Access password: ";
        [[maybe_unused]] const ssize_t shown = write(STDERR_FILENO, prompt, sizeof prompt - 1);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::string line;
    bool any = false;
    bool failed = false;
    bool tooLong = false;
    int readError = 0;
    for (;;) {
        char c = 0;
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            failed = true;
            readError = errno;
            break;
        }
        if (got == 0) break;
        any = true;
        if (c == '\n') break;
        // Reading stops here: a password cut short would be wrong, and an
        // input without line ends (/dev/zero) would be read for ever.
        if (line.size() == kMaxPasswordLength + 1) {
            tooLong = true;
            break;
        }
        line += c;
    }
    if (terminal) tcsetattr(fd, TCSAFLUSH, &saved);
    if (failed) {
        if (error) *error = std::string("standard input cannot be read: ") + std::strerror(readError);
        return std::nullopt;
    }
    // One byte more is allowed for the CR of a CR LF line end.
    if (tooLong || (line.size() > kMaxPasswordLength && line.back() != '\r')) {
        if (error) *error = "the password line is longer than " + std::to_string(kMaxPasswordLength) + " bytes";
        return std::nullopt;
    }
    if (!any) {
        if (error) *error = "standard input ended before the password line";
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace schemagen
