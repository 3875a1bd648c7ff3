#pragma once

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

// The two names are the same but for the case of their letters, as the
// search matches them.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

struct FoundEntry {
    std::string name;  // as it is stored in the folder
    bool isFolder = false;
    // The folder's entry says it is a regular file itself, not a link or
    // anything else: its name is the only way to it from this folder.
    bool isPlainFile = false;
};

struct SearchResult {
    std::vector<FoundEntry> entries;
    // 0, or the error number of the listing that failed: then the entries
    // found are not all there are.
    int error = 0;
};

// The entries of the open folder whose names match the pattern (a Filespec's
// name and extension parts), "." and ".." left out, in a stable order: by
// name without regard to case. The kind comes from the directory entry where
// the file system gives it; only links and entries of unknown kind are
// looked up.
SearchResult findEntries(int folderFd, std::string_view pattern);

}  // namespace hashfix
