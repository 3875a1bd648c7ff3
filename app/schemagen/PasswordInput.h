#pragma once

#include <memory>

namespace schemagen {

// The standard input a password line is read from, a byte at a time. On a
// terminal (a console on Windows) a prompt goes to standard error and the
// echo is off while the object lives. Each system has its half
// (posix/PasswordInput.cpp, win32/PasswordInput.cpp).
class PasswordInput {
public:
    explicit PasswordInput(int fd);
    ~PasswordInput();
    PasswordInput(const PasswordInput&) = delete;
    PasswordInput& operator=(const PasswordInput&) = delete;

    // 1 with the next byte in c, 0 at the end of the input, -1 with the
    // system's error number in *error.
    int Next(char& c, int* error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace schemagen
