/*
 * Starts programs that run on their own, and tries out whether a program can be started at all.
 * StartDetached gives the new process's handle to the DetachedProcess it returns; WaitForExit
 * waits on that handle and drops it once the process has ended. CheckStart creates the process
 * suspended and ends it again, so it leaves nothing running. Failures of both go through
 * CannotStart with an error number and its text.
 */
#include "setup/platform/Process.h"

#include <windows.h>

#include <map>

#include "setup/platform/FileChecks.h"
#include "setup/platform/win32/CommandLineText.h"
#include "setup/platform/win32/Utf16.h"

namespace schemagen {

// Setting kNone afterwards makes a second call do nothing, so the handle is closed only once.
void SystemHandle::Reset() {
    if (value_ != kNone) ::CloseHandle(reinterpret_cast<HANDLE>(value_));
    value_ = kNone;
}

bool DetachedProcess::WaitForExit(std::chrono::milliseconds limit) {
    if (!exitWatch_) return true;
    // INFINITE would mean a wait without end, so a longer limit is cut to one millisecond less,
    // 4294967294.
    const auto wait = static_cast<DWORD>(std::min<long long>(limit.count(), INFINITE - 1));
    if (::WaitForSingleObject(reinterpret_cast<HANDLE>(exitWatch_.Get()), wait) != WAIT_OBJECT_0)
        return false;
    // From here on the check at the top answers true at once.
    exitWatch_.Reset();
    return true;
}

DetachedStart StartDetached(const ProcessStart& start) {
    DetachedStart result;
    const auto fail = [&](const FileError& error) {
        DetachedStart failed;
        failed.error = CannotStart(start.program, error.number, error.text);
        return failed;
    };
    // Its standard streams on the null device, inherited by it alone.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Has to stay open until CreateProcessW returns, which is when the child has its own copy.
    const win32::Handle null(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                           nullptr));
    if (!null) return fail(win32::LastError());

    // The program's name comes first on the command line too, since the child reads its first word
    // as argv[0].
    std::wstring commandLine = win32::CommandLineArgument(win32::Widen(start.program));
    for (const std::string& argument : start.arguments)
        commandLine += L" " + win32::CommandLineArgument(win32::Widen(argument));
    const std::wstring environment = win32::EnvironmentBlock(start.environment);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = null.Get();
    PROCESS_INFORMATION process{};
    std::wstring program = win32::Widen(start.program);
    // CreateProcessW may write into the command line, so it gets a buffer of our own that can be
    // changed. Handle inheritance must be on for the null device to reach the child, and the new
    // process group keeps this console's Ctrl+C from it.
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP,
                          const_cast<wchar_t*>(environment.c_str()), nullptr, &startup, &process)) {
        return fail(win32::LastError());
    }
    ::CloseHandle(process.hThread);
    result.process = DetachedProcess(static_cast<int>(process.dwProcessId),
                                     SystemHandle(reinterpret_cast<std::intptr_t>(process.hProcess)));
    return result;
}

std::optional<ProcessError> CheckStart(const std::string& program) {
    // Asked first, so that a program refused here never becomes a process.
    if (const std::optional<FileError> refusal = StartRefusal(program))
        return CannotStart(program, refusal->number, refusal->text);
    std::wstring path = win32::Widen(program);
    std::wstring commandLine = win32::CommandLineArgument(path);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Suspended, the process has run nothing of the program yet: the system
    // has only checked and mapped it.
    if (!::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
        const FileError error = win32::LastError();
        return CannotStart(program, error.number, error.text);
    }
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return std::nullopt;
}

}  // namespace schemagen
