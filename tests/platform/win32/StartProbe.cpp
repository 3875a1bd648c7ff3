// Started by the Win32 half's tests in place of the merge program: writes,
// into the file its first argument names, the arguments behind it (one a
// line, as the run-time library took them apart), the variable PROBE_VALUE
// and whether it was asked to show its window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    std::FILE* out = ::_wfopen(argv[1], L"w, ccs=UTF-8");
    if (out == nullptr) return 3;
    for (int i = 2; i < argc; ++i) std::fwprintf(out, L"argument=%ls\n", argv[i]);
    const wchar_t* value = ::_wgetenv(L"PROBE_VALUE");
    std::fwprintf(out, L"PROBE_VALUE=%ls\n", value != nullptr ? value : L"(unset)");
    STARTUPINFOW startup{};
    ::GetStartupInfoW(&startup);
    const bool hidden = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 && startup.wShowWindow == SW_HIDE;
    std::fwprintf(out, L"window=%ls\n", hidden ? L"hidden" : L"shown");
    std::fclose(out);
    return 0;
}
