#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// hashfix's text is the system's 8-bit (ANSI) code page, as its arguments and
// its screen are; the system's calls take UTF-16. Every text crosses between
// the two here, and every system error becomes the error number the
// run-time library words.
namespace hashfix::win32 {

std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

// The error number (errno) for a system error code.
int errorNumberOf(DWORD systemError);
// The same for the last error of the calling thread.
int lastErrorNumber();

}  // namespace hashfix::win32
