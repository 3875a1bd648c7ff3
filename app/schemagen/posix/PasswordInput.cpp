#include "app/schemagen/PasswordInput.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace schemagen {

struct PasswordInput::State {
    int fd = -1;
    bool terminal = false;
    termios saved{};
};

PasswordInput::PasswordInput(int fd) : state_(std::make_unique<State>()) {
    state_->fd = fd;
    if (isatty(fd) == 1 && tcgetattr(fd, &state_->saved) == 0) {
        state_->terminal = true;
        termios quiet = state_->saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        quiet.c_lflag |= ECHONL;
        const char prompt[] = "Access password: ";
        [[maybe_unused]] const ssize_t shown = write(STDERR_FILENO, prompt, sizeof prompt - 1);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
}

PasswordInput::~PasswordInput() {
    if (state_->terminal) tcsetattr(state_->fd, TCSAFLUSH, &state_->saved);
}

int PasswordInput::Next(char& c, int* error) {
    for (;;) {
        const ssize_t got = read(state_->fd, &c, 1);
        if (got >= 0) return static_cast<int>(got);
        if (errno == EINTR) continue;
        *error = errno;
        return -1;
    }
}

}  // namespace schemagen
