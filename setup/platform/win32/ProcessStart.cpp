#include "setup/platform/ProcessStart.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "setup/platform/win32/Utf16.h"

namespace schemagen {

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
}

}  // namespace schemagen
