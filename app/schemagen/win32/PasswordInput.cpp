#include "app/schemagen/PasswordInput.h"

#include <windows.h>
// After windows.h, which it needs.
#include <io.h>

#include <cerrno>
#include <string>

#include "setup/platform/win32/ConsoleText.h"
#include "setup/platform/win32/Utf16.h"

namespace schemagen {

struct PasswordInput::State {
    HANDLE input = INVALID_HANDLE_VALUE;
    bool console = false;
    DWORD savedMode = 0;
    // A console's line is read whole, as UTF-16, and handed out as UTF-8.
    std::string line;
    std::size_t taken = 0;
    bool lineRead = false;
};

PasswordInput::PasswordInput(int fd) : state_(std::make_unique<State>()) {
    state_->input = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (::GetConsoleMode(state_->input, &state_->savedMode)) {
        state_->console = true;
        ::SetConsoleMode(state_->input, (state_->savedMode | ENABLE_LINE_INPUT) & ~ENABLE_ECHO_INPUT);
        const char prompt[] = "Access password: ";
        DWORD shown = 0;
        ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), prompt, sizeof prompt - 1, &shown, nullptr);
    }
}

PasswordInput::~PasswordInput() {
    if (!state_->console) return;
    ::SetConsoleMode(state_->input, state_->savedMode);
    // The line end the echo did not show.
    DWORD shown = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), "\r\n", 2, &shown, nullptr);
}

int PasswordInput::Next(char& c, int* error) {
    State& state = *state_;
    if (state.console) {
        if (!state.lineRead) {
            state.lineRead = true;
            std::wstring wide;
            wchar_t chunk[256];
            for (;;) {
                DWORD got = 0;
                if (!::ReadConsoleW(state.input, chunk, 256, &got, nullptr)) {
                    *error = EIO;
                    return -1;
                }
                if (got == 0) break;
                wide.append(chunk, got);
                if (wide.back() == L'\n') break;
            }
            state.line = win32::Narrow(wide);
        }
        if (state.taken == state.line.size()) return 0;
        c = state.line[state.taken++];
        return 1;
    }
    DWORD got = 0;
    if (::ReadFile(state.input, &c, 1, &got, nullptr)) return got == 1 ? 1 : 0;
    // A pipe whose writer has gone has ended.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    *error = EIO;
    return -1;
}

bool StandardErrorIsTerminal() {
    return win32::StandardConsole(STD_ERROR_HANDLE).has_value();
}

}  // namespace schemagen
