#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "setup/platform/FdStreams.h"

// The one place where the program's text (UTF-8) becomes the system's
// (UTF-16) and back, and where the system's error codes become the error
// numbers and texts the messages show. For the Win32 half of the platform
// layer only.
namespace schemagen::win32 {

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// The error number (as errno counts, so that the run-time library's texts
// name it) of a system error code.
int ErrorNumberOf(DWORD systemError);
// The error, number and text, of a system error code, and of the calling
// thread's last one.
FileError FileErrorOf(DWORD systemError);
FileError LastError();

// A handle closed when the object goes; null and INVALID_HANDLE_VALUE both
// stand for none.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Handle() { Reset(); }
    Handle(Handle&& other) noexcept : handle_(other.Release()) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = other.Release();
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    HANDLE Release() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void Reset() {
        if (handle_ != nullptr) ::CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace schemagen::win32
