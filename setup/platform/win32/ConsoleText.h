#pragma once

#include <windows.h>

#include <optional>
#include <streambuf>
#include <string>

namespace schemagen::win32 {

// The standard handle when it is a console: a console has a mode; a file, a
// pipe and the NUL device have none.
std::optional<HANDLE> StandardConsole(DWORD standardHandle);

// Text for a console, written as UTF-16: the console shows every character,
// whatever its code page, where the program's UTF-8 bytes would be read in
// that code page. A UTF-8 sequence cut at the end of what was written so far
// waits for its rest; anything malformed is shown as the replacement
// character. For a handle the console owns (GetConsoleMode says so).
class ConsoleTextBuffer final : public std::streambuf {
public:
    explicit ConsoleTextBuffer(HANDLE console) : console_(console) {}
    // What is left is written out, a cut sequence too.
    ~ConsoleTextBuffer() override { WriteOut(true); }
    ConsoleTextBuffer(const ConsoleTextBuffer&) = delete;
    ConsoleTextBuffer& operator=(const ConsoleTextBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    bool WriteOut(bool all);

    HANDLE console_;
    std::string pending_;
};

}  // namespace schemagen::win32
