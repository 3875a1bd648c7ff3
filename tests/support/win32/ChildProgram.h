#pragma once

// The Windows half of the child runner (tests/support/ChildProgram.h): the
// program is started with CreateProcessW, its standard streams on pipes that
// threads of the runner feed and drain, so that none can fill up and stall it.

#include <windows.h>

#include <chrono>
#include <climits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace schemagen::testing {

namespace detail {

inline std::wstring Widen(std::string_view text, unsigned codePage) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

// One argument as the run-time library's parser takes it apart again: in
// double quotes when it holds a blank, a tab or a quote (or is empty), a
// quote escaped, and the backslashes before a quote or the closing one doubled.
inline std::wstring QuotedArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L'"';
}

inline std::string SystemErrorText(const char* what) {
    return std::string(what) + " failed, system error " + std::to_string(::GetLastError());
}

// Both ends of a pipe; the child's end is inherited, the runner's is not.
struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    explicit Pipe(bool childReads) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        if (!::CreatePipe(&read, &write, &inherit, 0))
            throw std::runtime_error(SystemErrorText("CreatePipe"));
        ::SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
    }
};

inline void CloseIfOpen(HANDLE& handle) {
    if (handle != nullptr) ::CloseHandle(handle);
    handle = nullptr;
}

}  // namespace detail

// The whole environment is the run's, but for the variables without which
// the system cannot start a program at all; those come from the runner's own
// environment unless the run names them.
inline ProgramResult RunProgram(const ProgramRun& run) {
    std::wstring commandLine = detail::QuotedArgument(detail::Widen(run.program, run.codePage));
    for (const std::string& argument : run.arguments)
        commandLine += L" " + detail::QuotedArgument(detail::Widen(argument, run.codePage));

    std::map<std::wstring, std::wstring> variables;
    for (const char* name : {"SystemRoot", "SystemDrive", "windir", "WINEPREFIX"}) {
        char value[MAX_PATH];
        const DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
        if (length > 0 && length < sizeof value)
            variables[detail::Widen(name, CP_UTF8)] = detail::Widen(value, CP_ACP);
    }
    for (const auto& [name, value] : run.environment)
        variables[detail::Widen(name, run.codePage)] = detail::Widen(value, run.codePage);
    std::wstring environment;
    for (const auto& [name, value] : variables) environment += name + L"=" + value + L'\0';
    environment += L'\0';

    detail::Pipe in(true), out(false), err(false);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.read;
    startup.hStdOutput = run.consoleBuffer != nullptr ? run.consoleBuffer : out.write;
    startup.hStdError = run.consoleBuffer != nullptr ? run.consoleBuffer : err.write;
    PROCESS_INFORMATION process{};
    const std::wstring folder = run.workingFolder.wstring();
    ProgramResult result;
    // On the runner's console the program shares it; else it gets none.
    const DWORD console = run.consoleBuffer != nullptr ? 0 : CREATE_NO_WINDOW;
    const BOOL started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                          CREATE_UNICODE_ENVIRONMENT | console, environment.data(),
                                          folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    if (!started) result.startError = detail::SystemErrorText("CreateProcessW");
    // The child holds its ends now; once it ends, the reads see the end.
    detail::CloseIfOpen(in.read);
    detail::CloseIfOpen(out.write);
    detail::CloseIfOpen(err.write);

    const auto drain = [](HANDLE from, std::string& into) {
        char chunk[65536];
        DWORD got = 0;
        while (::ReadFile(from, chunk, sizeof chunk, &got, nullptr) && got > 0) into.append(chunk, got);
    };
    std::thread outReader(drain, out.read, std::ref(result.out));
    std::thread errReader(drain, err.read, std::ref(result.err));
    std::thread inWriter([&run, input = in.write]() {
        std::size_t done = 0;
        while (done < run.standardInput.size()) {
            DWORD put = 0;
            const auto left =
                static_cast<DWORD>(std::min<std::size_t>(run.standardInput.size() - done, 1 << 16));
            if (!::WriteFile(input, run.standardInput.data() + done, left, &put, nullptr)) break;
            done += put;
        }
        ::CloseHandle(input);
    });
    if (started) {
        const DWORD limit =
            run.hangLimit ? static_cast<DWORD>(std::chrono::milliseconds(*run.hangLimit).count()) : INFINITE;
        if (::WaitForSingleObject(process.hProcess, limit) == WAIT_TIMEOUT) {
            result.hung = true;
            ::TerminateProcess(process.hProcess, 1);
            ::WaitForSingleObject(process.hProcess, INFINITE);
        }
        DWORD status = 0;
        if (!result.hung && ::GetExitCodeProcess(process.hProcess, &status))
            result.status = static_cast<int>(status);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    inWriter.join();
    outReader.join();
    errReader.join();
    ::CloseHandle(out.read);
    ::CloseHandle(err.read);
    return result;
}

}  // namespace schemagen::testing
