#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hashfix {

// The separator that joins folder and name on this platform.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

bool isPathSeparator(char c);

// The parts of a Filespec. Concatenated they give the Filespec back.
struct FileSpecParts {
    std::string drive;      // "c:" on Windows; always empty on POSIX
    std::string folder;     // up to and including the last separator
    std::string name;       // up to the last '.' behind the folder
    std::string extension;  // from that '.' on
};

FileSpecParts splitFileSpec(std::string_view filespec);

// '*' matches any run of characters, '?' exactly one; letters match without
// regard to case. As on the original platform, a pattern ending in ".*" also
// matches names without that dot ("*.*" matches every name).
bool matchesWildcard(std::string_view pattern, std::string_view name);

struct FoundEntry {
    std::string name;  // as it is stored in the folder
    bool isFolder = false;
};

// The entries of the Filespec's folder (the current folder when it has
// none) whose names match its name and extension parts, "." and ".." left
// out, in a stable order: by name without regard to case. Empty when the
// folder cannot be searched.
std::vector<FoundEntry> findEntries(const FileSpecParts& filespec);

}  // namespace hashfix
