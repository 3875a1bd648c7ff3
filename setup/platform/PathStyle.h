#pragma once

#include <string>
#include <string_view>

namespace schemagen {

// How paths are cut and joined: the rules that build folder and file names are
// written once over a style, so the Windows forms can be tested here while the
// native build uses the POSIX one.
struct PathStyle {
    char separator;       // '\\' or '/'
    bool hasDrives;       // "D:" prefixes
    bool caseSensitive;   // whether the file system tells case apart

    static const PathStyle& Windows();
    static const PathStyle& Posix();
    // The style of the machine the program runs on.
    static const PathStyle& Native();

    bool IsSeparator(char c) const;
    // folder + separator + name.
    std::string Join(std::string_view folder, std::string_view name) const;
};

}  // namespace schemagen
