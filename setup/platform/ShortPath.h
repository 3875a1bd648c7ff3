#pragma once

#include <string>
#include <string_view>

namespace schemagen {

// The error number and text of "File not found", as the system reports it.
inline constexpr int kErrorFileNotFound = 53;
inline constexpr const char* kErrorFileNotFoundText = "File not found";

// The short (8.3) form of a path, or the error that kept the system from giving one.
struct ShortPathResult {
    std::string path;     // the short form; meaningful when errorNumber is 0
    int errorNumber = 0;  // 0, or kErrorFileNotFound
    std::string errorText;

    bool ok() const { return errorNumber == 0; }
};

// POSIX file systems have no short names: the path itself when it exists (a
// file or a folder), otherwise error 53 "File not found".
ShortPathResult GetShortPath(std::string_view path);

}  // namespace schemagen
