#include "setup/platform/ProcessStart.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <iostream>
#include <optional>

#include "setup/platform/win32/ConsoleText.h"
#include "setup/platform/win32/Utf16.h"

namespace schemagen {
namespace {

// A standard stream that goes to a console, written there as UTF-16 for the
// rest of the run; at the end what waits is written out and the stream gets
// its own buffer back, before the run-time library flushes it a last time.
class ConsoleStream {
public:
    ConsoleStream(std::ostream& stream, HANDLE console)
        : stream_(stream), buffer_(console), original_(stream.rdbuf(&buffer_)) {
        // Each output at once, as the run-time library writes to a console:
        // standard output and standard error keep their order on the screen.
        stream_.setf(std::ios::unitbuf);
    }
    ~ConsoleStream() {
        stream_.flush();
        stream_.rdbuf(original_);
    }
    ConsoleStream(const ConsoleStream&) = delete;
    ConsoleStream& operator=(const ConsoleStream&) = delete;

private:
    std::ostream& stream_;
    win32::ConsoleTextBuffer buffer_;
    std::streambuf* original_;
};

}  // namespace

std::vector<std::string> ProcessArguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(win32::Narrow(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

void PrepareConsoleProcess() {
    // A drive without its disk is a failed search or open, reported as any
    // other, rather than a dialog box that waits for someone to answer it.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // Text for a console goes there as UTF-16; redirected, it stays UTF-8.
    static std::optional<ConsoleStream> output;
    static std::optional<ConsoleStream> error;
    if (const auto console = win32::StandardConsole(STD_OUTPUT_HANDLE); console && !output)
        output.emplace(std::cout, *console);
    if (const auto console = win32::StandardConsole(STD_ERROR_HANDLE); console && !error)
        error.emplace(std::cerr, *console);
}

}  // namespace schemagen
