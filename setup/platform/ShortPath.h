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
    // Why there is none and what to do, where "File not found" alone would
    // mislead (the path exists); empty otherwise.
    std::string reason = {};

    bool ok() const { return errorNumber == 0; }
};

// POSIX file systems have no short names: a path without blanks that exists
// (a file or a folder) is its own short form; a missing path is error 53
// "File not found", and so is a path that holds a blank, with the reason,
// since no form of it without blanks can be had for the setup script's lines.
ShortPathResult GetShortPath(std::string_view path);

}  // namespace schemagen
