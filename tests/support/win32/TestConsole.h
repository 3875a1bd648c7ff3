#pragma once

// A console of the test's own, with a screen buffer that a program the test
// starts can write to and the test reads back, character by character as
// the console shows them. Wine gives a test run a console without a window,
// whose buffers cannot be read: the console made here has one (under Wine,
// on the build's display).

#include <windows.h>

#include <string>

namespace schemagen::testing {

class TestConsole {
public:
    TestConsole() {
        ::FreeConsole();
        if (!::AllocConsole()) return;
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        buffer_ =
            ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
        if (buffer_ == INVALID_HANDLE_VALUE) buffer_ = nullptr;
    }
    ~TestConsole() {
        if (buffer_ != nullptr) ::CloseHandle(buffer_);
        ::FreeConsole();
    }
    TestConsole(const TestConsole&) = delete;
    TestConsole& operator=(const TestConsole&) = delete;

    // The screen buffer, inherited by the programs the test starts; null
    // when no console could be made.
    HANDLE Buffer() const { return buffer_; }

    // What the rows from `first` show, one after the other as a line that is
    // too long for one runs on into the next, without the blanks behind.
    std::wstring Rows(short first, short count = 1) const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!::GetConsoleScreenBufferInfo(buffer_, &info)) return L"<no screen buffer>";
        std::wstring text(static_cast<std::size_t>(info.dwSize.X) * static_cast<std::size_t>(count), L' ');
        DWORD got = 0;
        ::ReadConsoleOutputCharacterW(buffer_, text.data(), static_cast<DWORD>(text.size()), COORD{0, first},
                                      &got);
        text.resize(got);
        text.erase(text.find_last_not_of(L' ') + 1);
        return text;
    }

private:
    HANDLE buffer_ = nullptr;
};

}  // namespace schemagen::testing
